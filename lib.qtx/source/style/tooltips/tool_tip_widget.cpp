#include "lib.qtx/source/style/tooltips/tool_tip_widget.h"

#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/style/tooltips/rich_tool_tip.h"
#include "lib.qtx/source/style/tooltips/tool_tip_help.h"
#include "lib.qtx/source/style/tooltips/tool_tip_screen.h"
#include "lib.qtx/source/style/tooltips/tool_tip_text.h"
#include "lib.qtx/source/widgets/popup_arrow.h"
#include "lib.qtx/source/widgets/popup_text.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <algorithm>

namespace {

constexpr int kToolTipWidgetRestDelayMs = 300;
constexpr int kToolTipWidgetMaxWidth = 400;
const QLatin1String kToolTipWidgetWhatsThisTarget("_WhatsThis_");

TToolTipWidget*& ToolTipWidgetCurrent()
{
    static TToolTipWidget* window = nullptr;
    return window;
}

// Long or multi-line texts wrap; short plain ones stay on one line.
bool ToolTipWidgetWraps(const QString& text)
{
    return text.contains(QLatin1String("<br>")) || text.contains(u'\n') || text.size() > 49
        || (Qt::mightBeRichText(text) && text.startsWith(QLatin1String("<span>")));
}

bool ToolTipWidgetKeepsOpenFor(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

} // namespace

TToolTipWidget::TToolTipWidget(const QString& text, QWidget* parent, int kind, int marginKind)
    : AToolTipWindow(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_kind(kind)
{
    setAttribute(Qt::WA_TranslucentBackground);
    delete ToolTipWidgetCurrent();
    ToolTipWidgetCurrent() = this;

    setObjectName(QStringLiteral("tooltip_label"));
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    ensurePolished();
    m_label = new QLabel(this);
    m_label->setForegroundRole(QPalette::ToolTipText);
    m_label->setBackgroundRole(QPalette::ToolTipBase);
    const int margin = style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this)
        + (marginKind == 1 ? 10 : 4);
    m_label->setContentsMargins(margin, margin, margin, margin);
    m_label->setFrameStyle(QFrame::NoFrame);
    m_label->setAlignment(Qt::AlignLeft);
    m_label->setTextFormat(Qt::RichText);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                     | Qt::LinksAccessibleByKeyboard);
    m_label->setMaximumWidth(kToolTipWidgetMaxWidth);
    setMaximumWidth(kToolTipWidgetMaxWidth);
    applyWordWrap(text);

    qApp->installEventFilter(this);
    setText(text);
}

TToolTipWidget::~TToolTipWidget()
{
    if (ToolTipWidgetCurrent() == this)
        ToolTipWidgetCurrent() = nullptr;
}

TToolTipWidget* TToolTipWidget::current()
{
    return ToolTipWidgetCurrent();
}

void TToolTipWidget::InstallAsToolTipWindow()
{
    SetToolTipWindowFactory([](const QString& text, QWidget* widget, int kind, int look) -> AToolTipWindow* {
        return new TToolTipWidget(text, widget, kind, look);
    });
}

int TToolTipWidget::DisplayTimeFor(qsizetype textLength)
{
    return 40 * (250 + int(std::max<qsizetype>(0, textLength - 100)));
}

QString TToolTipWidget::text() const
{
    return m_label->text();
}

void TToolTipWidget::applyWordWrap(const QString& text)
{
    m_label->setWordWrap(ToolTipWidgetWraps(text));
}

void TToolTipWidget::fitToText()
{
    const QFontMetrics metrics(m_label->font());
    const int extraHeight = metrics.descent() == 2 && metrics.ascent() > 10 ? 1 : 0;
    resize(sizeHint() + QSize(1, extraHeight));
}

void TToolTipWidget::setText(const QString& text)
{
    m_expanding = false;
    m_expanded = false;
    applyWordWrap(text);
    m_label->setText(text);
    fitToText();
    stopTimer(m_expireTimerId);
    stopTimer(m_hideTimerId);
    if (!m_linksConnected && HoldsHtmlLink(text)) {
        connect(m_label, &QLabel::linkActivated, this, [this](const QString& url) {
            if (url == kToolTipWidgetWhatsThisTarget) {
                stopTimer(m_hideTimerId);
                expand(QString(m_whatsThis));
            } else {
                emitLink(url);
            }
        });
        if (TGuiApplication* application = TheGuiApplication()) {
            connect(this, &TToolTipWidget::signalLinkActivated, application,
                    [application](const QString& url, const QPointer<QWidget>& widget, const QString&) {
                        application->_LinkActivated(widget, url);
                    },
                    Qt::QueuedConnection);
        }
        m_linksConnected = true;
    }
}

void TToolTipWidget::setTipRect(QWidget* widget, const QRect& rect, const QPoint& pos)
{
    m_tipWidget = widget;
    m_tipRect = rect;
    m_tipPos = pos;
}

void TToolTipWidget::place(const QPoint& pos, QWidget* refWidget, int placement)
{
    m_placePos = pos;
    const QSize size = this->size();
    QPoint p;
    switch (placement) {
    case 0:
        p = {pos.x() + 2, pos.y() + 16};
        break;
    case 1:
        p = {pos.x() + 2, pos.y() - size.height() - 15};
        break;
    case 2:
        p = {pos.x() - size.width() + 2, pos.y()};
        break;
    default:
        p = {pos.x() + 2, pos.y()};
        break;
    }
    const QRect screen = ToolTipScreenGeometry(pos, refWidget);
    if (placement == 0 || placement == 1) {
        QRect wanted(p, sizeHint());
        const QRect inner = screen.adjusted(8, 8, -8, -8);
        if (!inner.contains(wanted)) {
            if (wanted.left() < inner.left())
                wanted.moveLeft(inner.left());
            if (wanted.top() < inner.top())
                wanted.moveTop(inner.top());
            if (wanted.right() > inner.right())
                wanted.moveRight(inner.right());
            if (wanted.bottom() > inner.bottom())
                wanted.moveBottom(inner.bottom());
            setGeometry(wanted);
            return;
        }
        resize(sizeHint());
    }
    if (p.x() + width() > screen.right() + 1)
        p.setX(screen.right() + 1 - width());
    p.setX(std::max(p.x(), screen.left()));
    move(p);
}

void TToolTipWidget::startShowTimer(int delayMs, const QPoint& pos)
{
    if (isVisible())
        return;
    stopTimer(m_showTimerId);
    m_showTimerId = startTimer(delayMs, Qt::CoarseTimer);
    m_showPos = pos;
}

void TToolTipWidget::showNow()
{
    show();
}

bool TToolTipWidget::hideTip()
{
    if (m_hideTimerId != 0)
        return false;
    if (m_hideDelay != 0)
        m_hideTimerId = startTimer(m_hideDelay, Qt::CoarseTimer);
    return true;
}

void TToolTipWidget::hideTipImmediately()
{
    if (m_hidingQuietly || m_closed)
        return;
    m_closed = true;
    qApp->removeEventFilter(this);
    stopTimer(m_hideTimerId);
    stopTimer(m_showTimerId);
    stopTimer(m_expireTimerId);
    m_expanding = false;
    close();
    deleteLater();
    if (ToolTipWidgetCurrent() == this)
        ToolTipWidgetCurrent() = nullptr;
    // The request side keeps its own pointer; it lets go of a closed window.
    if (CurrentToolTipWindow() == this)
        HideToolTip();
}

void TToolTipWidget::hideQuietly()
{
    m_hidingQuietly = true;
    hide();
    m_hidingQuietly = false;
}

void TToolTipWidget::restartExpireTimer()
{
    stopTimer(m_expireTimerId);
    m_expireInterval = DisplayTimeFor(m_label->text().size());
    m_expireTimerId = startTimer(m_expireInterval, Qt::CoarseTimer);
}

void TToolTipWidget::startExpireTimer()
{
    stopTimer(m_expireTimerId);
    if (m_displayTime != 0) {
        m_expireInterval = m_displayTime;
        m_expireTimerId = startTimer(m_displayTime, Qt::CoarseTimer);
    } else {
        restartExpireTimer();
    }
}

int TToolTipWidget::tipChanged(const QPoint& pos, const QRect& rect, const QString& text, QWidget* widget) const
{
    if (widget != m_tipWidget.data())
        return 1;
    if (text != m_label->text())
        return m_kind == 1 && m_expanded ? 0 : 1;
    if (rect != m_tipRect)
        return 2;
    if (m_closeOnClick && pos != m_tipPos)
        return 3;
    return 0;
}

void TToolTipWidget::updateFromRequest(const TToolTipRequest& request)
{
    bool visible = isVisible();
    const int code = tipChanged(request.position, request.area, request.text, request.widget.data());
    if (code == 0) {
        if (visible) {
            stopTimer(m_hideTimerId);
            return;
        }
    } else {
        if (visible && m_kind == 1) {
            hideQuietly();
            visible = false;
        }
        if (visible && code == 2)
            return;
    }
    if (visible)
        startExpireTimer();
    else
        m_displayTime = request.valueA;
    m_whatsThis = request.secondaryText;
    setText(request.text);
    setTipRect(request.widget.data(), request.area, request.position);
    place(request.position, request.widget.data(), request.placement);
    m_closeOnClick = request.flagA;
    if (visible || m_showTimerId != 0)
        return;
    int delay = kToolTipWidgetRestDelayMs;
    if (request.kind == 1 && request.widget && request.widget->style())
        delay = request.widget->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, request.widget.data());
    startShowTimer(delay, request.position);
}

void TToolTipWidget::expand(const QString& whatsThis)
{
    const bool wasExpanding = m_expanding;
    m_expanding = true;
    m_label->setWordWrap(true);
    QString text;
    if (m_tipWidget && !m_tipWidget->toolTip().isEmpty() && !m_tipWidget->whatsThis().isEmpty())
        text = HtmlBold(WithoutFirstHtmlLink(m_label->text())) + m_tipWidget->whatsThis();
    else
        text = whatsThis;
    text.replace(QStringLiteral("\n\n"), QStringLiteral("<p>"));
    if (!text.contains(QLatin1String("<br>")))
        text.replace(u'\n', QStringLiteral("<br>"));
    m_label->setText(text);
    fitToText();
    place(m_placePos, this, 0);
    restartExpireTimer();
    m_expanded = true;
    m_expanding = wasExpanding;
}

bool TToolTipWidget::linkUnderCursor(const QPoint& globalPos) const
{
    QWidget* under = QApplication::widgetAt(globalPos);
    return (under == this || under == m_label) && !m_expanding && HoldsHtmlLink(m_label->text());
}

void TToolTipWidget::emitLink(const QString& url)
{
    if (isVisible())
        emit signalLinkActivated(url, m_tipWidget, m_whatsThis);
}

void TToolTipWidget::setSecondaryText(const QString& text)
{
    m_whatsThis = text;
}

void TToolTipWidget::setOwner(QWidget* widget, const QRect& area, const QPoint& position)
{
    setTipRect(widget, area, position);
}

void TToolTipWidget::placeAt(const QPoint& position, QWidget* widget, int placement)
{
    place(position, widget, placement);
}

void TToolTipWidget::setExtras(bool closeOnClick, bool flagB, int displayTime, int hideDelay)
{
    Q_UNUSED(flagB);
    m_closeOnClick = closeOnClick;
    m_displayTime = displayTime;
    m_hideDelay = hideDelay;
}

void TToolTipWidget::updateFrom(const TToolTipRequest& request)
{
    updateFromRequest(request);
}

void TToolTipWidget::dismiss()
{
    hideTipImmediately();
}

QSize TToolTipWidget::sizeHint() const
{
    return m_label->sizeHint().boundedTo(QSize(kToolTipWidgetMaxWidth, QWIDGETSIZE_MAX));
}

void TToolTipWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionFrame option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelTipLabel, &option, &painter, this);
}

void TToolTipWidget::showEvent(QShowEvent* event)
{
    // Showing closes every other transient pop-up, whichever path shows it.
    HideWhatsThisForToolTip();
    HideRichToolTip();
    HidePopupText(nullptr);
    CloseAllPopupArrows();
    startExpireTimer();
    AToolTipWindow::showEvent(event);
}

void TToolTipWidget::handleMove(const QPoint& globalPos)
{
    if (isVisible() && !m_expanded && !m_tipRect.isNull() && !m_tipRect.contains(globalPos))
        hideTip();
}

void TToolTipWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_expanded || m_tipRect.isNull()) {
        event->ignore();
        return;
    }
    if (!m_tipRect.contains(event->globalPosition().toPoint()))
        hideTip();
    AToolTipWindow::mouseMoveEvent(event);
}

void TToolTipWidget::resizeEvent(QResizeEvent* event)
{
    m_label->setGeometry(rect());
    QStyleHintReturnMask mask;
    QStyleOption option;
    option.initFrom(this);
    if (style()->styleHint(QStyle::SH_ToolTip_Mask, &option, this, &mask))
        setMask(mask.region);
    AToolTipWindow::resizeEvent(event);
}

void TToolTipWidget::stopTimer(int& id)
{
    if (id != 0)
        killTimer(id);
    id = 0;
}

bool TToolTipWidget::cursorInside() const
{
    return rect().contains(mapFromGlobal(QCursor::pos()));
}

void TToolTipWidget::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id == 0) {
        AToolTipWindow::timerEvent(event);
    } else if (id == m_hideTimerId) {
        stopTimer(m_hideTimerId);
        if ((m_expanded || HoldsHtmlLink(m_label->text())) && cursorInside()) {
            restartExpireTimer();
            return;
        }
        hideTipImmediately();
    } else if (id == m_showTimerId) {
        const QPoint cursor = QCursor::pos();
        if ((cursor - m_showPos).manhattanLength() <= 1) {
            stopTimer(m_showTimerId);
            showNow();
        } else if (m_tipRect.contains(cursor)) {
            startShowTimer(kToolTipWidgetRestDelayMs, cursor);
        }
    } else if (id == m_expireTimerId) {
        stopTimer(m_expireTimerId);
        hideTipImmediately();
    } else {
        AToolTipWindow::timerEvent(event);
    }
}

bool TToolTipWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (m_closed)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (!isVisible())
            hideTipImmediately();
        else if (linkUnderCursor(global))
            handleMove(global);
        else if (m_closeOnClick)
            hideTipImmediately();
        break;
    }
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        hideTipImmediately();
        break;
    case QEvent::MouseMove:
        handleMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        break;
    case QEvent::KeyPress:
        if (!ToolTipWidgetKeepsOpenFor(static_cast<QKeyEvent*>(event)->key()))
            hideTipImmediately();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::ActivationChange:
    case QEvent::ApplicationActivate:
    case QEvent::ApplicationDeactivate:
        if (!(isVisible() && linkUnderCursor(QCursor::pos())))
            hideTipImmediately();
        break;
    case QEvent::Enter:
        if (watched == this && m_hideTimerId != 0 && HoldsHtmlLink(m_label->text()))
            stopTimer(m_hideTimerId);
        break;
    case QEvent::Leave:
        if (watched == this)
            hideTip();
        break;
    default:
        break;
    }
    return false;
}
