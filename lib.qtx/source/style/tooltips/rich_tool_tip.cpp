#include "lib.qtx/source/style/tooltips/rich_tool_tip.h"

#include "foundation/system/elapsed_time.h"
#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/tool_tip_request.h"
#include "lib.qtx/source/style/help/help_text.h"
#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/tooltips/ribbon_tool_tip.h"
#include "lib.qtx/source/style/tooltips/tool_tip_help.h"
#include "lib.qtx/source/style/tooltips/tool_tip_screen.h"
#include "lib.qtx/source/style/tooltips/tool_tip_text.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QToolTip>

#include <algorithm>

namespace {

constexpr int kRichToolTipHideDelayMs = 2000;
constexpr int kRichToolTipRestDelayMs = 300;
const QLatin1String kRichToolTipWhatsThisTarget("_WhatsThis_");

TRichToolTip*& RichToolTipCurrent()
{
    static TRichToolTip* tip = nullptr;
    return tip;
}

// Monotonic ms; starts at the first use so that the first tip waits.
int64_t& RichToolTipLastHideTime()
{
    static int64_t time = ElapsedMilliseconds();
    return time;
}

QFont RichToolTipFont(int role, int variant)
{
    if (const TFontRegistry* registry = TFontRegistry::instance())
        return registry->font(role, variant);
    QFont font = QApplication::font();
    font.setBold(variant == TFontRegistry::Bold);
    return font;
}

int RichToolTipFrameWidth(const QWidget* widget)
{
    return widget->style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, widget) + 1;
}

QSize RichToolTipIconSize(const QIcon& icon)
{
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    return sizes.isEmpty() ? QSize(0, 0) : sizes.first();
}

} // namespace

// --- TToolTipExpandEventFilter ---

TToolTipExpandEventFilter::TToolTipExpandEventFilter(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("tool_tip_expand_helper"));
}

bool TToolTipExpandEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        emit signalLinkActivated(static_cast<QMouseEvent*>(event));
        event->accept();
        return true;
    case QEvent::Enter:
    case QEvent::Hide:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        event->accept();
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

// --- TRichToolTip ---

TRichToolTip::TRichToolTip(const QString& title, const QString& body, const QIcon& icon, QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    delete RichToolTipCurrent();
    RichToolTipCurrent() = this;

    const int frameWidth = RichToolTipFrameWidth(this);
    m_label = new QLabel(this);
    m_label->setForegroundRole(QPalette::ToolTipText);
    m_label->setBackgroundRole(QPalette::ToolTipBase);
    m_label->setPalette(QToolTip::palette());
    m_label->setFont(RichToolTipFont(14, TFontRegistry::Regular));
    m_label->setWordWrap(true);
    m_label->ensurePolished();
    m_label->setContentsMargins(frameWidth, frameWidth, frameWidth, frameWidth);
    m_label->setFrameStyle(QFrame::NoFrame);
    m_label->setObjectName(QStringLiteral("TRichToolTip Label"));

    m_expandFilter = new TToolTipExpandEventFilter(this);
    m_label->installEventFilter(m_expandFilter);
    connect(m_expandFilter, &TToolTipExpandEventFilter::signalLinkActivated, this, [this](QMouseEvent* event) {
        if (activateLink(event))
            m_expandFilter->setLinkHandled(true);
        else
            hideTipImmediately();
    });

    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setPalette(QToolTip::palette());
    setFont(RichToolTipFont(14, TFontRegistry::Regular));
    ensurePolished();
    setMargin(frameWidth);
    setFrameStyle(QFrame::NoFrame);
    setWindowOpacity(style()->styleHint(QStyle::SH_ToolTipLabel_Opacity, nullptr, this) / 255.0);
    setMouseTracking(true);

    setIcon(icon);
    reuseTip(title, body);
    qApp->installEventFilter(this);
    if (TGuiApplication* application = TheGuiApplication()) {
        connect(this, &TRichToolTip::signalLinkActivated, application,
                [application](const QString& url, const QPointer<QWidget>& widget, const QString&) {
                    application->_LinkActivated(widget, url);
                },
                Qt::QueuedConnection);
    }
}

TRichToolTip::~TRichToolTip()
{
    stopTimers();
    if (RichToolTipCurrent() == this)
        RichToolTipCurrent() = nullptr;
}

TRichToolTip* TRichToolTip::current()
{
    return RichToolTipCurrent();
}

QString TRichToolTip::body() const
{
    return m_label->text();
}

int TRichToolTip::DisplayTimeFor(qsizetype textLength)
{
    return 40 * (200 + int(std::max<qsizetype>(0, textLength - 80)));
}

void TRichToolTip::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    relayout();
}

void TRichToolTip::setBody(const QString& body)
{
    if (body == m_label->text())
        return;
    m_label->setText(body);
    relayout();
}

void TRichToolTip::setIcon(const QIcon& icon)
{
    m_icon = icon.isNull() ? QIcon() : MakeThemeAwareIcon(icon, nullptr, 1);
    relayout();
}

void TRichToolTip::setMargin(int margin)
{
    if (margin == m_margin)
        return;
    m_margin = margin;
    relayout();
}

void TRichToolTip::relayout()
{
    m_label->adjustSize();
    updateGeometry();
    update(contentsRect());
}

void TRichToolTip::reuseTip(const QString& title, const QString& body)
{
    setTitle(title);
    setBody(body);
    const QFontMetrics metrics(font());
    const int extraHeight = metrics.descent() == 2 && metrics.ascent() > 10 ? 1 : 0;
    resize(sizeHint() + QSize(1, extraHeight));
    restartExpireTimer();
}

void TRichToolTip::restartExpireTimer()
{
    m_displayTime = DisplayTimeFor(m_label->text().size());
    m_expireTimer.start(m_displayTime, this);
    m_hideTimer.stop();
}

void TRichToolTip::hideTip()
{
    if (!m_hideTimer.isActive())
        m_hideTimer.start(kRichToolTipHideDelayMs, this);
}

void TRichToolTip::cancelHide()
{
    m_hideTimer.stop();
}

void TRichToolTip::hideTipImmediately()
{
    stopTimers();
    if (m_closing)
        return;
    m_closing = true;
    close();
    deleteLater();
    if (RichToolTipCurrent() == this)
        RichToolTipCurrent() = nullptr;
}

void TRichToolTip::stopTimers()
{
    m_hideTimer.stop();
    m_expireTimer.stop();
    m_showTimer.stop();
}

void TRichToolTip::startShowTimer(int delayMs, const QPoint& cursorPos)
{
    if (isVisible())
        return;
    stopTimers();
    m_showTimer.start(delayMs, this);
    m_showPos = cursorPos;
}

void TRichToolTip::setTipRect(QWidget* widget, const QRect& rect)
{
    m_tipWidget = widget;
    m_tipRect = rect;
}

bool TRichToolTip::tipChanged(const QPoint& localPos, const QString& body, const QString& title,
                              QWidget* widget) const
{
    if (m_label->text() != body || m_title != title || widget != m_tipWidget.data())
        return true;
    if (m_tipRect.isNull())
        return false;
    return !m_tipRect.contains(localPos);
}

void TRichToolTip::placeTip(const QPoint& globalPos, QWidget* widget)
{
    const QRect screen = ToolTipScreenGeometry(globalPos, widget);
    const int right = screen.right();
    const int bottom = screen.bottom();
    int x = globalPos.x();
    if (x + width() > right + 1)
        x = widget ? widget->mapToGlobal(QPoint(0, 0)).x() - width() : x - width() - 4;
    if (x + width() > right + 1)
        x = right + 1 - width();
    x = std::max(x, screen.left());
    int y = globalPos.y();
    if (y + height() > bottom + 1)
        y = y - height() - 24;
    if (y + height() > bottom + 1)
        y = bottom + 1 - height();
    y = std::max(y, screen.top());
    move(x, y);
}

QString TRichToolTip::linkAt(const QPoint& labelPos) const
{
    // The label's own document, laid out as it is painted.
    m_label->ensurePolished();
    auto* document = m_label->findChild<QTextDocument*>();
    if (document == nullptr || document->documentLayout() == nullptr)
        return {};
    const int inner = m_label->margin();
    const QRect area = m_label->contentsRect().adjusted(inner, inner, -inner, -inner);
    // The width the label lays its text out with when it paints; a press
    // may come before the first paint.
    if (m_label->wordWrap())
        document->setTextWidth(area.width());
    QPointF origin = area.topLeft();
    const qreal spare = area.height() - document->size().height();
    if (m_label->alignment() & Qt::AlignVCenter)
        origin.ry() += spare / 2;
    else if (m_label->alignment() & Qt::AlignBottom)
        origin.ry() += spare;
    return document->documentLayout()->anchorAt(QPointF(labelPos) - origin);
}

bool TRichToolTip::activateLink(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    const QPoint global = event->globalPosition().toPoint();
    if (!HoldsHtmlLink(m_label->text()) || !rect().contains(mapFromGlobal(global)))
        return false;
    // Only the link under the press opens; a press elsewhere opens nothing.
    const QString url = linkAt(m_label->mapFromGlobal(global));
    if (url.isEmpty())
        return false;
    if (url == kRichToolTipWhatsThisTarget) {
        ExpandRichToolTip(QCursor::pos(), m_tipWidget.data());
        return true;
    }
    emit signalLinkActivated(url, m_tipWidget, QString());
    return true;
}

QSize TRichToolTip::sizeHint() const
{
    const int m = m_margin;
    int titleWidth = 0;
    int titleHeight = 0;
    if (!m_title.isEmpty()) {
        const QFontMetrics metrics(RichToolTipFont(8, TFontRegistry::Bold));
        const QRect bounds = metrics.boundingRect(QRect(0, 0, 80 * metrics.averageCharWidth(), 2000),
                                                  Qt::TextSingleLine | Qt::TextExpandTabs | Qt::TextHideMnemonic,
                                                  m_title);
        titleHeight = bounds.height() + 20;
        titleWidth = bounds.width() + 2 * metrics.horizontalAdvance(u'x') + 4;
    }
    int iconWidth = 0;
    int iconHeight = 0;
    if (!m_icon.isNull()) {
        const QSize size = RichToolTipIconSize(m_icon);
        if (size.height() > 16)
            iconWidth = size.width() + 5;
        else if (!m_title.isEmpty())
            titleWidth += size.width() + 3;
        else
            iconWidth = size.height() + 3;
        iconHeight = size.height();
    }
    const QSize label = m_label->sizeHint();
    int width = label.width() + 20 + iconWidth;
    int height = std::max(iconHeight, label.height());
    if (!m_title.isEmpty()) {
        width = std::max(width + 25, titleWidth);
        height += titleHeight;
    }
    return {width + 2 * m + 4, height + 2 * m + 4};
}

void TRichToolTip::_MoveLabel(QPoint pos)
{
    m_label->move(pos);
    m_label->show();
}

void TRichToolTip::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawFrame(&painter);
    QStyleOptionFrame option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelTipLabel, &option, &painter, this);

    const int inset = m_margin + 4;
    QRect area = contentsRect().adjusted(inset, inset, -inset, -inset);
    const QSize iconSize = RichToolTipIconSize(m_icon);
    bool iconOnTitleLine = false;
    int titleIndent = 0;
    if (!m_icon.isNull() && iconSize.isValid() && !iconSize.isEmpty() && qobject_cast<QMenu*>(parentWidget())) {
        painter.drawPixmap(area.topLeft(), m_icon.pixmap(16, 16));
        iconOnTitleLine = true;
        if (m_title.isEmpty())
            area.setLeft(area.left() + 19);
        else
            titleIndent = 19;
    }
    if (!m_title.isEmpty()) {
        painter.save();
        QFont bold = painter.font();
        bold.setBold(true);
        painter.setFont(bold);
        const int flags = Qt::TextSingleLine | Qt::TextExpandTabs | Qt::TextHideMnemonic;
        const QRect titleArea(area.left() + 2 + titleIndent, area.top() + 2, area.width(), area.height());
        style()->drawItemText(&painter, titleArea, flags, palette(), isEnabled(), m_title,
                              QPalette::ToolTipText);
        const QRect bounds = painter.fontMetrics().boundingRect(titleArea, flags, m_title);
        area.setLeft(area.left() + 10);
        area.setTop(area.top() + bounds.height() + 12);
        painter.restore();
    }
    if (!m_icon.isNull() && !iconOnTitleLine) {
        const QPixmap pixmap = m_icon.pixmap(iconSize);
        painter.drawPixmap(area.topLeft(), pixmap);
        area.setLeft(area.left() + iconSize.width() + 5);
    }
    if (area.topLeft() != m_label->pos())
        QMetaObject::invokeMethod(this, "_MoveLabel", Qt::QueuedConnection, Q_ARG(QPoint, area.topLeft()));
}

void TRichToolTip::showEvent(QShowEvent* event)
{
    // The show paths stop every timer first; a tip that shows starts its
    // display time here, or it would never expire.
    restartExpireTimer();
    QFrame::showEvent(event);
}

void TRichToolTip::hideEvent(QHideEvent* event)
{
    RichToolTipLastHideTime() = ElapsedMilliseconds();
    QFrame::hideEvent(event);
}

void TRichToolTip::resizeEvent(QResizeEvent* event)
{
    QStyleHintReturnMask mask;
    QStyleOption option;
    option.initFrom(this);
    if (style()->styleHint(QStyle::SH_ToolTip_Mask, &option, this, &mask))
        setMask(mask.region);
    QFrame::resizeEvent(event);
}

void TRichToolTip::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tipRect.isNull()) {
        QPoint pos = event->globalPosition().toPoint();
        if (m_tipWidget)
            pos = m_tipWidget->mapFromGlobal(pos);
        if (!m_tipRect.contains(pos))
            hideTip();
    }
    QFrame::mouseMoveEvent(event);
}

bool TRichToolTip::cursorInside() const
{
    return rect().contains(mapFromGlobal(QCursor::pos()));
}

QWidget* TRichToolTip::widgetUnderCursor() const
{
    return QApplication::widgetAt(QCursor::pos());
}

void TRichToolTip::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id == m_hideTimer.timerId()) {
        if (cursorInside())
            return;
        hideTipImmediately();
    } else if (id == m_expireTimer.timerId()) {
        hideTipImmediately();
    } else if (id == m_showTimer.timerId()) {
        const QPoint cursor = QCursor::pos();
        if ((cursor - m_showPos).manhattanLength() > 1) {
            startShowTimer(kRichToolTipRestDelayMs, cursor);
        } else {
            stopTimers();
            show();
        }
    } else {
        QFrame::timerEvent(event);
    }
}

bool TRichToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (m_closing)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
        QWidget* under = widgetUnderCursor();
        // An open pop-up menu takes every press, also those on this window
        // beside it: a press on the label's link still opens the link.
        if (event->type() == QEvent::MouseButtonPress && under == m_label && watched != m_label
            && QApplication::activePopupWidget() && !m_expandFilter->linkHandled()
            && activateLink(static_cast<QMouseEvent*>(event)))
            m_expandFilter->setLinkHandled(true);
        if (under != m_label || m_expandFilter->linkHandled())
            hideTipImmediately();
        break;
    }
    case QEvent::MouseMove:
        if (watched == m_tipWidget.data() && !m_tipRect.isNull()
            && !m_tipRect.contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            hideTip();
        break;
    case QEvent::Enter:
        if (watched == m_label)
            cancelHide();
        break;
    case QEvent::Leave:
        if (watched == m_label)
            hideTip();
        else if (!HoldsHtmlLink(m_label->text()) && widgetUnderCursor() != m_label)
            hideTipImmediately();
        break;
    case QEvent::Wheel:
        hideTipImmediately();
        break;
    default:
        break;
    }
    return false;
}

// --- free functions ---

int ToolTipWakeUpDelay(const QWidget* widget)
{
    if (widget == nullptr || widget->style() == nullptr)
        return 300;
    return widget->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, widget);
}

void ShowRichToolTip(const QPoint& globalPos, const QString& title, const QString& body, const QIcon& icon,
                     QWidget* widget, bool expanding)
{
    if (ToolTipLatencySetting() < 1)
        return;
    const QString shownTitle = ToolTipTitleText(title);
    const QString shownBody = body.isEmpty() ? QString() : PrepareRichText(body);
    if (!shownTitle.isEmpty() && shownBody.isEmpty()) {
        // Qt would take a title such as "<Untitled>" for markup.
        const QString plain = Qt::mightBeRichText(shownTitle) ? QStringLiteral("<span>") + shownTitle.toHtmlEscaped()
                                                              : shownTitle;
        QToolTip::showText(globalPos, plain, widget, QRect(), -1);
        return;
    }
    const int wakeUpDelay = ToolTipWakeUpDelay(widget);
    if (TRichToolTip* tip = TRichToolTip::current()) {
        if (shownBody.isEmpty()) {
            tip->hideTip();
            return;
        }
        const QPoint localPos = widget ? widget->mapFromGlobal(globalPos) : globalPos;
        if (tip->tipChanged(localPos, shownBody, shownTitle, widget)) {
            tip->setIcon(icon);
            tip->reuseTip(shownTitle, shownBody);
            tip->setTipRect(widget, QRect());
            tip->placeTip(globalPos, widget);
            if (!expanding)
                tip->startShowTimer(wakeUpDelay, QCursor::pos());
        }
        return;
    }
    if (shownBody.isEmpty())
        return;
    HideToolTip();
    HideWhatsThisForToolTip();
    auto* tip = new TRichToolTip(shownTitle, shownBody, icon, widget);
    tip->setTipRect(widget, QRect());
    tip->placeTip(globalPos, widget);
    tip->stopTimers();
    const int64_t elapsed = ElapsedMilliseconds() - RichToolTipLastHideTime();
    if (elapsed < wakeUpDelay)
        tip->startShowTimer(int(wakeUpDelay - elapsed), QCursor::pos());
    else
        tip->show();
}

void HideRichToolTip()
{
    TRichToolTip* tip = TRichToolTip::current();
    if (tip && tip->isVisible())
        tip->hideTipImmediately();
}

bool IsRichToolTipVisible()
{
    const TRichToolTip* tip = TRichToolTip::current();
    return tip && tip->isVisible();
}
