#include "lib.qtx/source/docking/panel_frame_title_bar.h"

#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/docking/dock_model.h"
#include "lib.qtx/source/docking/fake_panel_data.h"
#include "lib.qtx/source/docking/panel_frame_hooks.h"
#include "lib.qtx/source/style/dock_title_option.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/modern_style.h"

#include "foundation/system/elapsed_time.h"

#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <algorithm>

namespace {

constexpr int kTitleBarFontRole = 11;
constexpr int kTitleBarMinimumThickness = 17;
constexpr int kTitleBarFoldedThickness = 5;

} // namespace

// ---------------------------------------------------------------- button

TTitleBarButton::TTitleBarButton(QWidget* titleBar)
    : QAbstractButton(titleBar)
{
    setFocusPolicy(Qt::NoFocus);
    setContentsMargins(0, 0, 0, 0);
}

QSize TTitleBarButton::sizeHint() const
{
    int side = 2 * style()->pixelMetric(QStyle::PM_DockWidgetTitleBarButtonMargin, nullptr, this);
    if (!icon().isNull()) {
        const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
        const QSize actual = icon().actualSize(QSize(iconSize, iconSize));
        side += std::max(actual.width(), actual.height());
    }
    return QSize(side, side);
}

void TTitleBarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionToolButton option;
    option.initFrom(this);
    option.state |= QStyle::State_AutoRaise;
    if (isCheckable()) {
        QStyleOptionToolButton panel = option;
        if (isEnabled() && underMouse() && !isChecked() && !isDown())
            panel.state |= QStyle::State_Raised;
        if (isChecked())
            panel.state |= QStyle::State_On;
        if (isDown())
            panel.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &panel, &painter, this);
    }
    option.icon = icon();
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.features = QStyleOptionToolButton::None;
    option.arrowType = Qt::NoArrow;
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    option.iconSize = QSize(iconSize, iconSize);
    style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);
}

// ---------------------------------------------------------------- title bar

TPanelFrameTitleBar::TPanelFrameTitleBar(TPanelFrame* frame)
    : QWidget(frame)
    , m_frame(frame)
{
    setAttribute(Qt::WA_Hover);
    connect(frame, &TPanelFrame::signalFolded, this, &TPanelFrameTitleBar::_Folded);
    m_layout = new QGridLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (!isPreview()) {
        const TPanelFrame::EFeatures features = frame->features();
        m_menuButton = new TTitleBarButton(this);
        connect(m_menuButton, &QAbstractButton::pressed, frame, &TPanelFrame::_ExecSystemMenu);
        if (features & TPanelFrame::kFrameClosable) {
            m_closeButton = new TTitleBarButton(this);
            m_closeButton->setToolTip(tr("Close"));
            connect(m_closeButton, &QAbstractButton::clicked, frame, &QWidget::close);
        }
        if (features & TPanelFrame::kFrameFoldable) {
            m_foldButton = new TTitleBarButton(this);
            m_foldButton->setToolTip(tr("Fold"));
            connect(m_foldButton, &QAbstractButton::clicked, frame, &TPanelFrame::_Fold);
        }
        setButtonIcons();
    }
    connect(frame, &TPanelFrame::signalFeaturesChanged, this, &TPanelFrameTitleBar::_FeaturesChanged);
    connect(frame, &TPanelFrame::signalTopLevelChanged, this, &TPanelFrameTitleBar::_SyncAutoFoldStateEx);
    // Workspaces live higher up: their signal is reached by name.
    if (QWidget* window = frame->window(); window && window->inherits("TWorkspace"))
        connect(window, SIGNAL(signalAppliedLayoutConfig()), this, SLOT(_SyncAutoFoldState()), Qt::QueuedConnection);
    updateButtonVisibility();
    _FeaturesChanged(frame->features());
}

TPanelFrameTitleBar::~TPanelFrameTitleBar()
{
    stopHoldTimer();
}

void TPanelFrameTitleBar::setButtonIcons()
{
    if (m_menuButton)
        m_menuButton->setIcon(MakeThemeAwareIcon(GetNamedIcon("dock_menu 16"), this, 0));
    QStyleOptionDockWidget option;
    m_frame->initStyleOption(&option);
    if (m_closeButton)
        m_closeButton->setIcon(m_frame->style()->standardIcon(QStyle::SP_TitleBarCloseButton, &option, m_frame));
    if (m_foldButton)
        m_foldButton->setIcon(m_frame->style()->standardIcon(QStyle::SP_TitleBarShadeButton, &option, m_frame));
}

void TPanelFrameTitleBar::_Folded(bool folded)
{
    if (!m_foldButton)
        return;
    QStyleOptionDockWidget option;
    m_frame->initStyleOption(&option);
    const QStyle::StandardPixmap pixmap = folded ? QStyle::SP_TitleBarUnshadeButton : QStyle::SP_TitleBarShadeButton;
    m_foldButton->setIcon(m_frame->style()->standardIcon(pixmap, &option, m_frame));
}

// ---------------------------------------------------------------- fold state

bool TPanelFrameTitleBar::SetFolded(bool folded)
{
    ++m_foldChangeDepth;
    const bool changed = folded != m_folded;
    if (changed) {
        m_folded = folded;
        updateButtonVisibility();
    }
    --m_foldChangeDepth;
    return changed;
}

void TPanelFrameTitleBar::_ToggleFoldState()
{
    SetFolded(!m_folded);
    m_rememberedFoldState = m_folded;
}

void TPanelFrameTitleBar::_SyncAutoFoldState()
{
}

void TPanelFrameTitleBar::_SyncAutoFoldStateEx(bool topLevel)
{
    // A floating frame is never folded; a docked one takes the user's choice.
    if (!SetFolded(!topLevel && m_rememberedFoldState))
        updateButtonVisibility();
}

void TPanelFrameTitleBar::SetFoldButtonAllowed(bool allowed)
{
    m_foldButtonAllowed = allowed;
    updateButtonVisibility();
}

void TPanelFrameTitleBar::updateButtonVisibility()
{
    const TPanelFrame::EFeatures features = m_frame->features();
    if (m_foldButton)
        m_foldButton->setVisible((features & TPanelFrame::kFrameFoldable) && m_foldButtonAllowed);
    if (m_closeButton)
        m_closeButton->setVisible(!m_folded && (features & TPanelFrame::kFrameClosable));
    if (m_menuButton)
        m_menuButton->setVisible(!m_folded);
    updateGeometry();
}

void TPanelFrameTitleBar::_FeaturesChanged(TPanelFrame::EFeatures features)
{
    if (m_spacer) {
        m_layout->removeItem(m_spacer);
        delete m_spacer;
        m_spacer = nullptr;
    }
    for (QWidget* button : {static_cast<QWidget*>(m_foldButton), static_cast<QWidget*>(m_menuButton),
                            static_cast<QWidget*>(m_closeButton)}) {
        if (button)
            m_layout->removeWidget(button);
    }
    const bool stretch = features & (TPanelFrame::kFrameClosable | TPanelFrame::kFrameFloatable);
    QList<QWidget*> order;
    if (features & TPanelFrame::kFrameVerticalCaption) {
        if (features & TPanelFrame::kFrameClosable)
            order << m_closeButton;
        if (features & TPanelFrame::kFrameFoldable)
            order << m_foldButton;
        order << m_menuButton;
        int row = 0;
        for (QWidget* button : order) {
            if (button)
                m_layout->addWidget(button, row++, 0);
        }
        if (stretch) {
            m_spacer = new QSpacerItem(1, 1000, QSizePolicy::Ignored, QSizePolicy::Expanding);
            m_layout->addItem(m_spacer, row, 0);
        }
    } else {
        int column = 0;
        if (stretch) {
            m_spacer = new QSpacerItem(1000, 1, QSizePolicy::Expanding, QSizePolicy::Ignored);
            m_layout->addItem(m_spacer, 0, column++);
        }
        if (features & TPanelFrame::kFrameFoldable)
            order << m_foldButton;
        order << m_menuButton;
        if (features & TPanelFrame::kFrameClosable)
            order << m_closeButton;
        for (QWidget* button : order) {
            if (button)
                m_layout->addWidget(button, 0, column++);
        }
    }
    updateButtonVisibility();
}

// ---------------------------------------------------------------- sizes

QSize TPanelFrameTitleBar::minimumSizeHint() const
{
    int height = 17;
    int width = 100;
    if (const TFontRegistry* fonts = TFontRegistry::instance()) {
        const QRect bounds = fonts->fontMetrics(kTitleBarFontRole, TFontRegistry::Regular)
                                 .boundingRect(m_frame->windowTitle());
        height = bounds.height();
        width = bounds.width() + 8;
    }
    const TPanelFrame::EFeatures features = m_frame->features();
    int thickness = std::max(height, kTitleBarMinimumThickness);
    if (m_closeButton && (features & TPanelFrame::kFrameClosable))
        thickness = std::max(thickness, m_closeButton->sizeHint().height());
    if (m_foldButton && (features & TPanelFrame::kFrameFoldable))
        thickness = std::max(thickness, m_foldButton->sizeHint().height());
    const int barWidth = std::max(width, QWidget::minimumSizeHint().width());
    if (features & TPanelFrame::kFrameVerticalCaption)
        return QSize(thickness, barWidth);
    return QSize(barWidth, thickness + 2);
}

QSize TPanelFrameTitleBar::sizeHint() const
{
    QSize hint = minimumSizeHint();
    const TPanelFrame::EFeatures features = m_frame->features();
    const bool foldButtonShown = m_foldButton && !m_foldButton->isHidden();
    if (m_folded && (features & (TPanelFrame::kFrameClosable | TPanelFrame::kFrameFloatable)) && foldButtonShown) {
        if (features & TPanelFrame::kFrameVerticalCaption)
            hint.setWidth(kTitleBarFoldedThickness);
        else
            hint.setHeight(kTitleBarFoldedThickness);
    }
    return hint;
}

// ---------------------------------------------------------------- mouse

void TPanelFrameTitleBar::stopHoldTimer()
{
    if (m_holdTimerId != 0)
        killTimer(m_holdTimerId);
    m_holdTimerId = 0;
}

void TPanelFrameTitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // After the click has been handled.
        DelayedCall(m_frame, "_ExecSystemMenu", 0);
        event->accept();
        return;
    }
    m_frame->rememberGeometry();
    stopHoldTimer();
    m_holdTimerId = startTimer(kHoldTickMs, Qt::CoarseTimer);
    m_lastCursorPosition = QCursor::pos();
    m_holdStartTime = ElapsedMilliseconds();
    // The frame handles the press too.
    event->ignore();
}

void TPanelFrameTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    stopHoldTimer();
    QWidget::mouseReleaseEvent(event);
}

void TPanelFrameTitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        APanel* panel = m_frame->panel();
        TPanelFrameHooks& hooks = PanelFrameHooks();
        const bool docked = panel && hooks.dockAtRememberedLocation && hooks.dockAtRememberedLocation(panel);
        if (!docked && panel && hooks.pickPanelLocation)
            hooks.pickPanelLocation(panel);
        return;
    }
    if (event->button() == Qt::LeftButton)
        DelayedCall(m_frame, "_Fold", 0);
}

void TPanelFrameTitleBar::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_holdTimerId || m_holdTimerId == 0) {
        QWidget::timerEvent(event);
        return;
    }
    if (QApplication::mouseButtons() != Qt::LeftButton) {
        stopHoldTimer();
        return;
    }
    const QPoint cursor = QCursor::pos();
    if (cursor != m_lastCursorPosition) {
        m_lastCursorPosition = cursor;
        m_holdStartTime = ElapsedMilliseconds();
        return;
    }
    if (ElapsedMilliseconds() - m_holdStartTime <= kHoldMs)
        return;
    stopHoldTimer();
    startPanelDrag();
}

void TPanelFrameTitleBar::startPanelDrag()
{
    m_frame->abortDrag();
    APanel* panel = m_frame->panel();
    if (!panel || !PanelFrameHooks().startPanelDrag)
        return;
    TFakePanelData data;
    if (QWidget* content = panel->dockWidget())
        data.preview = content->grab();
    data.startPoint = QCursor::pos();
    data.offset = mapToGlobal(QPoint(0, 0)) - data.startPoint - QPoint(2, 2);
    data.sourceWidget = m_frame;
    // A release away from the stickers always floats the panel.
    data.distanceThreshold = false;
    PanelFrameHooks().startPanelDrag(panel, data);
}

// ---------------------------------------------------------------- painting

void TPanelFrameTitleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    TStyleOptionDockTitle option;
    option.initFrom(this);
    option.rect = contentsRect();
    option.title = m_frame->windowTitle();
    const TPanelFrame::EFeatures features = m_frame->features();
    option.closable = !isPreview() && (features & TPanelFrame::kFrameClosable);
    option.movable = !isPreview() && (features & TPanelFrame::kFrameMovable);
    option.floatable = !isPreview() && (features & TPanelFrame::kFrameFloatable);
    option.verticalTitleBar = false;
    if (isPreview())
        option.state |= QStyle::State_Active;
    if (const APanel* panel = m_frame->panel())
        option.captionText = panel->contentText(0);
    style()->drawControl(QStyle::CE_DockWidgetTitle, &option, &painter, this);
}

void TPanelFrameTitleBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        setButtonIcons();
    QWidget::changeEvent(event);
}

void TPanelFrameTitleBar::SetRoundedTopMask(QWidget* widget)
{
    if (widget && !widget->size().isEmpty())
        SetRoundedPanelMask(widget, 6, 0, true);
}
