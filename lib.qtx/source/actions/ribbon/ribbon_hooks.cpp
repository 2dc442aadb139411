#include "lib.qtx/source/actions/ribbon/ribbon_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyleOptionToolButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

TRibbonHooks& RibbonHooks()
{
    static TRibbonHooks hooks;
    return hooks;
}

int RibbonPanelContentHeight(const QWidget* widget)
{
    return RibbonHooks().panelContentHeight ? RibbonHooks().panelContentHeight(widget) : 66;
}

int RibbonFoldedButtonWidth(const QStyleOptionToolButton& option, const QWidget* widget)
{
    if (RibbonHooks().foldedButtonWidth)
        return RibbonHooks().foldedButtonWidth(option, widget);
    return option.fontMetrics.horizontalAdvance(option.text) + 16;
}

int RibbonTabBarHeight()
{
    return RibbonHooks().tabBarHeight ? RibbonHooks().tabBarHeight() : 26;
}

bool DrawsRibbonElements(const QWidget* widget)
{
    return RibbonHooks().drawsRibbonElements && RibbonHooks().drawsRibbonElements(widget);
}

void DrawRibbonElement(ERibbonElement element, const QStyleOption& option, QPainter* painter,
                       const QWidget* widget)
{
    if (RibbonHooks().drawElement)
        RibbonHooks().drawElement(element, option, painter, widget);
}

QColor RibbonNamedColor(const QString& category, const QString& name)
{
    return RibbonHooks().namedColor ? RibbonHooks().namedColor(category, name) : QColor();
}

int RibbonColorScheme()
{
    return RibbonHooks().colorScheme ? RibbonHooks().colorScheme() : 0;
}

QIcon RibbonNamedIcon(const QString& nameAndSize)
{
    return RibbonHooks().namedIcon ? RibbonHooks().namedIcon(nameAndSize) : QIcon();
}

QRect RibbonScreenGeometry(const QWidget* widget)
{
    if (RibbonHooks().screenAvailableGeometry)
        return RibbonHooks().screenAvailableGeometry(widget);
    QScreen* screen = widget != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

void SplitRibbonButtonText(const QString& text, QString* first, QString* second)
{
    if (RibbonHooks().splitButtonText) {
        RibbonHooks().splitButtonText(text, first, second);
        return;
    }
    const QString trimmed = text.trimmed();
    const int middle = trimmed.size() / 2;
    int best = -1;
    for (int i = 0; i < trimmed.size(); ++i) {
        if (trimmed.at(i) == QLatin1Char(' ') && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
            best = i;
    }
    if (best < 0) {
        *first = trimmed;
        second->clear();
        return;
    }
    *first = trimmed.left(best);
    *second = trimmed.mid(best + 1);
}

void SendRibbonLayoutRequest(QWidget* widget)
{
    if (widget == nullptr)
        return;
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(widget, &request);
    widget->update();
}

bool RibbonLayoutsDeferred()
{
    return RibbonHooks().layoutsDeferred && RibbonHooks().layoutsDeferred();
}

bool RibbonNoEditAreaMaximize()
{
    return RibbonHooks().noEditAreaMaximize && RibbonHooks().noEditAreaMaximize();
}

QWidget* RibbonMainEditArea()
{
    return RibbonHooks().mainEditArea ? RibbonHooks().mainEditArea() : nullptr;
}

void StartRibbonEyeCatcher(QWidget* widget, int mode, int durationMs)
{
    if (widget != nullptr && RibbonHooks().startEyeCatcher)
        RibbonHooks().startEyeCatcher(widget, mode, durationMs);
}

QIcon RibbonSchemeAdaptedIcon(const QIcon& icon, const QWidget* widget)
{
    return RibbonHooks().schemeAdaptedIcon ? RibbonHooks().schemeAdaptedIcon(icon, widget) : icon;
}

QMenu* CreateRibbonMenu(int kind, QWidget* parent)
{
    if (RibbonHooks().createMenu)
        return RibbonHooks().createMenu(kind, parent);
    return new QMenu(parent);
}

QToolButton* CreateRibbonMenuButton(QWidget* parent)
{
    if (RibbonHooks().createMenuButton)
        return RibbonHooks().createMenuButton(parent);
    auto* button = new QToolButton(parent);
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}
