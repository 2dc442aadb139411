#include "lib.qtx/source/actions/ribbon/composite_menu.h"

#include "lib.qtx/source/actions/ribbon/ribbon_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionSizeGrip>
#include <QtWidgets/QWidgetAction>

TCompositeMenu::TCompositeMenu(QWidget* parent) : QMenu(parent)
{
    setProperty("_cm_PaletteMenu", true);
    setProperty("_cm_WideMenuSeparator", true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_MouseTracking);
    connect(this, &QMenu::aboutToShow, this, &TCompositeMenu::_AboutToShow);
}

QWidgetAction* TCompositeMenu::addWidget(QWidget* widget)
{
    auto* action = new QWidgetAction(this);
    action->setDefaultWidget(widget);
    addAction(action);
    if (widget != nullptr && widget->property("IsResizable").toBool())
        resizable = true;
    return action;
}

QWidget* TCompositeMenu::embeddedGallery() const
{
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && widget->property("_cm_WidgetGallery").toBool())
            return widget;
    }
    return nullptr;
}

QWidget* TCompositeMenu::usableGallery() const
{
    QWidget* gallery = embeddedGallery();
    if (gallery == nullptr || gallery->isWindow() || gallery->isHidden())
        return nullptr;
    return gallery;
}

QRect TCompositeMenu::gripCorner() const
{
    const QRect area = rect();
    return QRect(QPoint(area.right() - 12, area.bottom() - 11), area.bottomRight());
}

void TCompositeMenu::_AboutToShow()
{
    // Lets QMenu's own resize handling run before the menu shows; our own
    // handling ignores an event without a valid old size.
    QResizeEvent event(size(), QSize(-1, -1));
    QCoreApplication::sendEvent(this, &event);
}

QSize TCompositeMenu::sizeHint() const
{
    QSize hint = QMenu::sizeHint();
    if (fixedWidth >= 0) {
        hint.setWidth(fixedWidth);
    } else {
        const QWidget* gallery = embeddedGallery();
        hint.setWidth(std::max(hint.width(), gallery != nullptr ? gallery->baseSize().width() : -1));
    }
    if (resizable)
        hint.rheight() += kGripHeight;
    return hint;
}

void TCompositeMenu::resizeEvent(QResizeEvent* event)
{
    QMenu::resizeEvent(event);
    const QSize old = event->oldSize();
    if (old.width() < 1 || old.height() < 1 || old == event->size())
        return;
    QWidget* gallery = usableGallery();
    if (gallery == nullptr)
        return;
    const int difference = event->size().height() - sizeHint().height();
    if (difference == 0)
        return;
    const QSize base(gallery->baseSize().width(), gallery->baseSize().height() + difference);
    if (base != gallery->size())
        gallery->setBaseSize(base);
}

void TCompositeMenu::paintEvent(QPaintEvent* event)
{
    QMenu::paintEvent(event);
    if (!resizable)
        return;
    QPainter painter(this);
    QStyleOptionSizeGrip option;
    option.initFrom(this);
    option.corner = Qt::BottomRightCorner;
    const QRect area = rect();
    option.rect = QRect(QPoint(1, area.bottom() - 12), QPoint(area.right() - 1, area.bottom() - 1));
    DrawRibbonElement(ERibbonElement::MenuSizeGrip, option, &painter, this);
}

void TCompositeMenu::mousePressEvent(QMouseEvent* event)
{
    if (resizable && event->buttons() == Qt::LeftButton) {
        const QPoint position = event->position().toPoint();
        if (gripCorner().contains(position)) {
            if (QWidget* gallery = usableGallery())
                gallery->setAttribute(Qt::WA_TransparentForMouseEvents);
            resizing = true;
            event->accept();
            return;
        }
        if (position.y() >= rect().bottom() - 11 && position.y() <= rect().bottom()) {
            event->accept();
            return;
        }
    }
    QMenu::mousePressEvent(event);
}

void TCompositeMenu::mouseMoveEvent(QMouseEvent* event)
{
    if (resizable) {
        if (resizing || gripCorner().contains(event->position().toPoint()))
            setCursor(Qt::SizeFDiagCursor);
        else
            unsetCursor();
    }
    if (resizing) {
        if (resizable) {
            const QPoint corner = event->globalPosition().toPoint();
            QRect area = geometry();
            area.setBottomRight(corner);
            setGeometry(area);
            fixedWidth = area.width();
        }
        event->accept();
        return;
    }
    QMenu::mouseMoveEvent(event);
}

void TCompositeMenu::mouseReleaseEvent(QMouseEvent* event)
{
    resizing = false;
    if (QWidget* gallery = usableGallery())
        gallery->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    QMenu::mouseReleaseEvent(event);
}

void TCompositeMenu::moveEvent(QMoveEvent* event)
{
    QMenu::moveEvent(event);
    if (resizing)
        setCursor(Qt::SizeFDiagCursor);
}
