#include "lib.qtx/source/style/help/whats_this_popup.h"

#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/style/help/help_text.h"

#include <QtCore/QTimer>
#include <QtCore/QtMath>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QWhatsThis>

namespace {

constexpr int kWhatsThisLeftMargin = 12;
constexpr int kWhatsThisTopMargin = 8;
// Left and right, top and bottom margins together.
constexpr int kWhatsThisExtraWidth = 24;
constexpr int kWhatsThisExtraHeight = 16;
// The popup sits this far right of and below the pointer, or this far above it.
constexpr int kWhatsThisOffsetX = 10;
constexpr int kWhatsThisOffsetY = 12;
constexpr int kWhatsThisGapAbove = 11;
// A popup of the same text that touches this square around a new position stays.
constexpr int kWhatsThisStaySquare = 200;
const QColor kWhatsThisDocumentationColor(232, 255, 232);

TWhatsThisWidget* gWhatsThisWidget = nullptr;
TWhatsThisPrivate* gWhatsThisPrivate = nullptr;

QPoint WhatsThisMargins()
{
    return {kWhatsThisLeftMargin, kWhatsThisTopMargin};
}

// Clicks that leave the state alone: enabled tabs, navigation widgets, menus.
bool IsWhatsThisNeutralPress(QWidget* widget, const QMouseEvent* event)
{
    if (auto* tabBar = qobject_cast<QTabBar*>(widget)) {
        const int tab = tabBar->tabAt(event->position().toPoint());
        return tab >= 0 && tabBar->isTabEnabled(tab) && tabBar->isEnabled();
    }
    if (widget->isEnabled() && widget->property("_cm_NavigationWidget").isValid())
        return true;
    return qobject_cast<QMenu*>(widget) != nullptr;
}

bool IsWhatsThisNeutralKey(QWidget* widget, const QKeyEvent* event)
{
    if (widget->testAttribute(Qt::WA_CustomWhatsThis))
        return true;
    switch (event->key()) {
    case Qt::Key_Menu:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
        return true;
    case Qt::Key_F10:
        return (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            == Qt::ShiftModifier;
    default:
        return false;
    }
}

// The application's "_ExitWhatsThis" once control is back in the event
// loop; the state ends here when the application (or its absence) left it.
void QueueWhatsThisExit()
{
    QTimer::singleShot(0, qApp, [] {
        if (TGuiApplication* application = TheGuiApplication())
            application->_ExitWhatsThis();
        if (IsWhatsThisActive())
            ExitWhatsThisMode();
    });
}

} // namespace

// --- TWhatsThisWidget ---

TWhatsThisWidget::TWhatsThisWidget(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_document(std::make_unique<QTextDocument>())
{
    delete gWhatsThisWidget;
    gWhatsThisWidget = this;
    setObjectName(QStringLiteral("WhatsThisPopup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    m_document->setUndoRedoEnabled(false);
}

TWhatsThisWidget::~TWhatsThisWidget()
{
    if (gWhatsThisWidget == this)
        gWhatsThisWidget = nullptr;
}

TWhatsThisWidget* TWhatsThisWidget::current()
{
    return gWhatsThisWidget;
}

void TWhatsThisWidget::setContent(const QString& text, bool documentationLook, QWidget* target)
{
    m_text = text;
    m_documentationLook = documentationLook;
    m_target = target;
    m_pressed = false;
    m_pressedAnchor.clear();
    if (text.isEmpty()) {
        m_document->clear();
        resize(1, 1);
        return;
    }
    m_document->setDefaultFont(font());
    m_document->setHtml(text);
    m_document->adjustSize();
    const QSizeF size = m_document->size();
    resize(qCeil(size.width()) + kWhatsThisExtraWidth, qCeil(size.height()) + kWhatsThisExtraHeight);
}

QString TWhatsThisWidget::anchorAt(const QPoint& point) const
{
    if (m_text.isEmpty())
        return {};
    return m_document->documentLayout()->anchorAt(point - WhatsThisMargins());
}

void TWhatsThisWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton && rect().contains(point))
        m_pressedAnchor = anchorAt(point);
    m_pressed = true;
    event->accept();
}

void TWhatsThisWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const QPoint point = event->position().toPoint();
    QString link;
    // Pressing one link and releasing on another opens neither.
    if (m_target && event->button() == Qt::LeftButton && rect().contains(point)) {
        const QString anchor = anchorAt(point);
        if (anchor == m_pressedAnchor)
            link = anchor;
    }
    m_pressedAnchor.clear();
    const QPointer<QWidget> target = m_target;
    closePopup();
    QueueWhatsThisExit();
    if (!link.isEmpty() && target) {
        QWhatsThisClickedEvent clicked(link);
        QCoreApplication::sendEvent(target.data(), &clicked);
    }
}

void TWhatsThisWidget::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    closePopup();
}

void TWhatsThisWidget::closePopup()
{
    // Deleted later: a new popup must not take this one for the current.
    if (gWhatsThisWidget == this)
        gWhatsThisWidget = nullptr;
    releaseKeyboard();
    close();
}

void TWhatsThisWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QPalette& colors = palette();
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    QPen pen(colors.color(QPalette::ToolTipText), 0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(m_documentationLook ? kWhatsThisDocumentationColor : colors.color(QPalette::ToolTipBase));
    painter.drawRect(frame);
    QPen inner(colors.color(QPalette::Dark), 0);
    inner.setCosmetic(true);
    painter.setPen(inner);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(1, 1, -1, -1));

    const QRect textArea = rect().adjusted(kWhatsThisLeftMargin, kWhatsThisTopMargin, -kWhatsThisLeftMargin,
                                           -kWhatsThisTopMargin);
    painter.translate(WhatsThisMargins());
    const QRect clip(QPoint(0, 0), textArea.size());
    painter.setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, colors.color(QPalette::ToolTipText));
    context.clip = clip;
    m_document->documentLayout()->draw(&painter, context);
}

// --- TWhatsThisPrivate ---

TWhatsThisPrivate::TWhatsThisPrivate()
{
    gWhatsThisPrivate = this;
    qApp->installEventFilter(this);
}

TWhatsThisPrivate::~TWhatsThisPrivate()
{
    qApp->removeEventFilter(this);
    if (gWhatsThisPrivate == this)
        gWhatsThisPrivate = nullptr;
}

bool TWhatsThisPrivate::eventFilter(QObject* watched, QEvent* event)
{
    if (m_ended || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    TWhatsThisWidget* popup = TWhatsThisWidget::current();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (popup && (widget == popup || popup->isAncestorOf(widget)))
            return false;
        if (IsWhatsThisNeutralPress(widget, static_cast<QMouseEvent*>(event)))
            return false;
        m_filtering = true;
        ExitWhatsThisMode();
        return false;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape && IsWhatsThisNeutralKey(widget, key))
            return false;
        const bool onPopup = popup && widget == popup;
        m_filtering = true;
        ExitWhatsThisMode();
        return onPopup;
    }
    default:
        return false;
    }
}

// --- free operations ---

void ShowWhatsThisFromLink(const QPoint& globalPosition, const QString& text, QWidget* widget)
{
    if (!gWhatsThisPrivate)
        new TWhatsThisPrivate;
    ShowWhatsThisText(globalPosition, text, widget);
}

void ShowWhatsThisText(const QPoint& globalPosition, const QString& text, QWidget* widget)
{
    // A bare page name is a key for the help assistant, not a text.
    if (!text.isEmpty() && LooksLikeHtmlPage(text))
        return;
    QString shown;
    bool documentationLook = false;
    if (text.startsWith(QLatin1String("<a")) && text.endsWith(QLatin1String("/a>"))) {
        shown = QCoreApplication::translate("TWhatsThisWidget", "Open documentation about:") + QLatin1String("<br>")
            + text;
        documentationLook = true;
    } else {
        shown = PrepareHelpTextForDisplay(text, true);
    }
    if (TWhatsThisWidget* popup = TWhatsThisWidget::current()) {
        QRect square(0, 0, kWhatsThisStaySquare, kWhatsThisStaySquare);
        square.moveCenter(globalPosition);
        if (popup->isVisible() && popup->text() == shown && popup->frameGeometry().intersects(square))
            return;
    }
    ShowWhatsThisPopup(widget, shown, documentationLook, globalPosition);
}

void ShowWhatsThisPopup(QWidget* widget, const QString& text, bool documentationLook, const QPoint& globalPosition)
{
    TWhatsThisWidget* popup = TWhatsThisWidget::current();
    if (!popup)
        popup = new TWhatsThisWidget(QApplication::activeModalWidget());
    popup->setContent(text, documentationLook, widget);

    QScreen* screen = widget ? widget->screen() : QGuiApplication::screenAt(globalPosition);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(globalPosition, popup->size());
    const QSize size = popup->size();
    QPoint place = globalPosition + QPoint(kWhatsThisOffsetX, kWhatsThisOffsetY);
    const int areaRight = area.x() + area.width();
    if (place.x() + size.width() > areaRight) {
        int right = areaRight;
        if (widget) {
            const int widgetRight = widget->mapToGlobal(QPoint(widget->width(), 0)).x();
            right = qMin(right, widgetRight);
        }
        place.setX(right - size.width());
    }
    if (place.y() + size.height() >= area.y() + area.height())
        place.setY(globalPosition.y() - kWhatsThisGapAbove - size.height());
    place.setX(qMax(place.x(), area.x()));
    place.setY(qMax(place.y(), area.y()));
    popup->move(place);
    popup->show();
    popup->grabKeyboard();
}

void HideWhatsThisPopup()
{
    TWhatsThisWidget* popup = TWhatsThisWidget::current();
    if (!popup)
        return;
    // Event handling of the popup may still be on the stack.
    gWhatsThisWidget = nullptr;
    popup->releaseKeyboard();
    popup->hide();
    popup->deleteLater();
}

void ExitWhatsThisMode()
{
    HideWhatsThisPopup();
    if (TWhatsThisPrivate* controller = gWhatsThisPrivate) {
        gWhatsThisPrivate = nullptr;
        qApp->removeEventFilter(controller);
        controller->m_ended = true;
        // Called from the controller's own filter: it must outlive the call.
        if (controller->m_filtering)
            controller->deleteLater();
        else
            delete controller;
    }
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        QEvent leave(QEvent::LeaveWhatsThisMode);
        QCoreApplication::sendEvent(window, &leave);
    }
    if (TGuiApplication* application = TheGuiApplication())
        emit application->signalWhatsThisActivated(false);
}

bool IsWhatsThisActive()
{
    return gWhatsThisPrivate != nullptr;
}
