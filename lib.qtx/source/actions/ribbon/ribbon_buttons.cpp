#include "lib.qtx/source/actions/ribbon/ribbon_buttons.h"

#include "lib.qtx/source/actions/ribbon/ribbon_hooks.h"
#include "lib.qtx/source/actions/ribbon/ribbon_panel_base.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtGui/QActionEvent>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionToolButton>
#include <QtWidgets/QStylePainter>
#include <qdrawutil.h>

namespace {

// The option feature that says the button has a menu.
constexpr int kHasMenuFeature = 0x10;

} // namespace

QSize ribbonIconSize(const QIcon& icon, int kind)
{
    switch (kind) {
    case 0:
        return {16, 16};
    case 1:
        return {24, 24};
    case 2:
        return {32, 32};
    case 3: {
        const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
        return sizes.isEmpty() ? QSize(16, 16) : sizes.first();
    }
    default:
        return {-1, -1};
    }
}

// --- TRibbonToolButton ---

TRibbonToolButton::TRibbonToolButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
}

QSize TRibbonToolButton::sizeHint() const
{
    ensurePolished();
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const int contentHeight = RibbonPanelContentHeight(this);
    const QFontMetrics& metrics = option.fontMetrics;

    int iconWidth = 0;
    if (option.toolButtonStyle != Qt::ToolButtonTextOnly) {
        iconWidth = option.iconSize.width();
        if (defaultAction() != nullptr && !defaultAction()->icon().isNull())
            iconWidth = defaultAction()->icon().actualSize(iconSize()).width();
    }
    const bool hasPopup = popupMode() == QToolButton::MenuButtonPopup || popupMode() == QToolButton::InstantPopup;
    bool indicatorBelow = false;

    QSize size;
    switch (option.toolButtonStyle) {
    case Qt::ToolButtonIconOnly:
        size = QSize(contentHeight / 3, contentHeight / 3);
        break;
    case Qt::ToolButtonTextUnderIcon: {
        QString first;
        QString second;
        SplitRibbonButtonText(option.text, &first, &second);
        int textWidth = -1;
        if (!first.isEmpty())
            textWidth = metrics.size(Qt::TextShowMnemonic, first).width();
        if (!second.isEmpty())
            textWidth = std::max(textWidth, metrics.size(Qt::TextShowMnemonic, second).width());
        size = QSize(std::max(iconWidth, textWidth) + (hasPopup ? 8 : 10), contentHeight);
        indicatorBelow = second.isEmpty() && (option.features & kHasMenuFeature) != 0;
        break;
    }
    default: {
        const QSize textSize = metrics.size(Qt::TextShowMnemonic, option.text);
        const int textWidth = textSize.width() + 2 * metrics.horizontalAdvance(QLatin1Char(' '));
        size = QSize(textWidth + 3, contentHeight / 3);
        if (option.toolButtonStyle == Qt::ToolButtonTextBesideIcon) {
            size.rwidth() += iconWidth;
            if (popupMode() != QToolButton::InstantPopup)
                size.rwidth() += 3;
            size.setHeight(std::max(size.height(), textSize.height()));
        }
        break;
    }
    }
    if (hasPopup && !indicatorBelow && !property("_cm_ForceNoPopupMenuArrow").toBool())
        size.rwidth() += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
    return size.expandedTo(QSize(0, 0));
}

// --- TRibbonPanelControlSeparator ---

TRibbonPanelControlSeparator::TRibbonPanelControlSeparator(QWidget* panel) : QWidget(panel)
{
    const auto* ribbonPanel = qobject_cast<const ARibbonPanel*>(panel);
    drawn = ribbonPanel == nullptr || ribbonPanel->panelKind() != ARibbonPanel::GroupsInRows;
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

void TRibbonPanelControlSeparator::initOption(QStyleOption* option) const
{
    option->initFrom(this);
    option->state |= QStyle::State_Horizontal;
}

QSize TRibbonPanelControlSeparator::sizeHint() const
{
    if (!drawn)
        return {0, 0};
    QStyleOption option;
    initOption(&option);
    const int extent = style()->pixelMetric(QStyle::PM_ToolBarSeparatorExtent, &option, parentWidget());
    return {extent, RibbonPanelContentHeight(this)};
}

void TRibbonPanelControlSeparator::paintEvent(QPaintEvent*)
{
    if (!drawn)
        return;
    QStyleOption option;
    initOption(&option);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &painter, this);
}

// --- TRibbonPanelOptionButton ---

TRibbonPanelOptionButton::TRibbonPanelOptionButton(ARibbonPanel* panel) : QToolButton(panel)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(7, 7));
    setIcon(RibbonNamedIcon(QStringLiteral("panel_option 7")));
}

QSize TRibbonPanelOptionButton::sizeHint() const
{
    return {14, 14};
}

void TRibbonPanelOptionButton::actionEvent(QActionEvent* event)
{
    QToolButton::actionEvent(event);
    if (event->type() == QEvent::ActionChanged && event->action() != nullptr)
        setPopupMode(event->action()->menu() != nullptr ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
}

// --- TFoldedRibbonPanelButton ---

TFoldedRibbonPanelButton::TFoldedRibbonPanelButton(QWidget* parent, ARibbonPanel* ribbonPanel)
    : QToolButton(parent), panel(ribbonPanel)
{
    if (ribbonPanel != nullptr)
        ribbonPanel->adjustSize();
    ensurePolished();
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Maximum);
    setPopupMode(QToolButton::MenuButtonPopup);
    if (ribbonPanel != nullptr)
        setText(ribbonPanel->title());
}

TFoldedRibbonPanelButton::~TFoldedRibbonPanelButton()
{
    if (popupLoop != nullptr)
        popupLoop->exit();
}

QSize TFoldedRibbonPanelButton::sizeHint() const
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    return {RibbonFoldedButtonWidth(option, this), panel != nullptr ? panel->sizeHint().height() : 0};
}

void TFoldedRibbonPanelButton::paintEvent(QPaintEvent*)
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (pressed)
        option.features |= QStyleOptionToolButton::ToolButtonFeatures(kHasMenuFeature);
    option.rect.adjust(0, 0, 0, -1);
    QStylePainter painter(this);
    if (DrawsRibbonElements(this))
        DrawRibbonElement(ERibbonElement::FoldedPanelButton, option, &painter, this);
    else
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

void TFoldedRibbonPanelButton::mousePressEvent(QMouseEvent* event)
{
    if (panel == nullptr || !panel->isFolded() || popupMode() != QToolButton::MenuButtonPopup)
        return;
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QRect menuRect = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
    if (!menuRect.isValid() || !menuRect.contains(event->position().toPoint()))
        return;

    const QRect button = rect();
    const QRect screen = RibbonScreenGeometry(this);
    QPoint topLeft;
    if (mapToGlobal(button.bottomLeft()).y() + button.height() > screen.height())
        topLeft = mapToGlobal(button.topLeft() - QPoint(0, button.height()));
    else
        topLeft = mapToGlobal(button.bottomLeft());
    const QSize hint = panel->sizeHint();
    const int frame = style()->pixelMetric(QStyle::PM_MenuDesktopFrameWidth, nullptr, this);
    if (topLeft.x() + hint.width() - 1 > screen.right() - frame)
        topLeft.setX(screen.right() - hint.width() - frame + 1);
    topLeft.setX(std::max(topLeft.x(), screen.left() + frame));

    pressed = true;
    panel->setGeometry(QRect(topLeft, hint));
    panel->show();
    update();

    const QMetaObject::Connection connection =
        connect(panel.data(), &ARibbonPanel::signalHidedPopup, this, &TFoldedRibbonPanelButton::_NeedExitMenu);
    QPointer<TFoldedRibbonPanelButton> alive(this);
    QEventLoop loop;
    popupLoop = &loop;
    loop.exec();
    if (alive.isNull())
        return;
    // The loop lived on this stack frame: never keep pointing at it, even
    // when the panel went away meanwhile.
    popupLoop = nullptr;
    pressed = false;
    if (panel != nullptr)
        disconnect(connection);
    update();
}

void TFoldedRibbonPanelButton::mouseReleaseEvent(QMouseEvent* event)
{
    pressed = false;
    QToolButton::mouseReleaseEvent(event);
}

void TFoldedRibbonPanelButton::_NeedExitMenu()
{
    if (popupLoop != nullptr)
        popupLoop->exit();
    const QPoint global = QCursor::pos();
    QCoreApplication::postEvent(this, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(mapFromGlobal(global)),
                                                      QPointF(global), Qt::LeftButton, Qt::NoButton,
                                                      Qt::NoModifier));
    update();
}

// --- TThumbnailButton ---

TThumbnailButton::TThumbnailButton(QWidget* parent) : QAbstractButton(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    resize(160, 70);
}

void TThumbnailButton::setThumbnailFrom()
{
    QWidget* window = RibbonHooks().mainWindow ? RibbonHooks().mainWindow() : nullptr;
    if (window == nullptr) {
        clearThumbnail();
        return;
    }
    if (source.isNull() || sourceIdentity != window) {
        source = window;
        sourceIdentity = window;
        thumbnail = RibbonHooks().windowThumbnail ? RibbonHooks().windowThumbnail(window) : QPixmap();
    }
    hasThumbnail = !thumbnail.isNull();
    if (!hasThumbnail)
        return;
    innerRect = rect().adjusted(2, 2, -2, -2);
    const qreal ratio = thumbnail.devicePixelRatio();
    const QSize target(qRound(innerRect.width() * ratio), qRound(innerRect.height() * ratio));
    thumbnail = thumbnail.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    thumbnail.setDevicePixelRatio(ratio);
    updateGeometry();
    update();
}

void TThumbnailButton::clearThumbnail()
{
    thumbnail = QPixmap();
    hasThumbnail = false;
    source = nullptr;
    sourceIdentity = nullptr;
    updateGeometry();
    update();
}

QSize TThumbnailButton::sizeHint() const
{
    if (hasThumbnail && !thumbnail.isNull())
        return thumbnail.deviceIndependentSize().toSize() + QSize(4, 4);
    return {20, 20};
}

void TThumbnailButton::paintEvent(QPaintEvent*)
{
    if (!hasThumbnail || thumbnail.isNull())
        return;
    QPainter painter(this);
    const QSize pixmapSize = thumbnail.deviceIndependentSize().toSize();
    const int x = 2;
    const int y = (height() - pixmapSize.height()) / 2;
    painter.drawPixmap(x, y, thumbnail);
    const QColor frame = palette().color(underMouse() ? QPalette::Highlight : QPalette::WindowText);
    qDrawPlainRect(&painter, QRect(QPoint(x - 2, y - 2), pixmapSize + QSize(4, 4)), frame, 2);
}
