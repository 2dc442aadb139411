#pragma once

// The rich tool tip: one window of the process with a bold title, an
// optional icon and a body of rich text that may hold links. Menus, item
// views and the ribbon show it through ShowRichToolTip; a tool tip with a
// title alone goes to Qt's QToolTip. Main thread only.

#include <QtCore/QBasicTimer>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtGui/QIcon>
#include <QtWidgets/QFrame>

class QLabel;
class QMouseEvent;

// Turns presses on the tool tip's body into link activations and keeps
// the body label from reacting to enter, hide and activation events.
class TToolTipExpandEventFilter : public QObject
{
    Q_OBJECT

public:
    explicit TToolTipExpandEventFilter(QObject* parent);

    bool linkHandled() const { return m_linkHandled; }
    void setLinkHandled(bool handled) { m_linkHandled = handled; }

signals:
    void signalLinkActivated(QMouseEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_linkHandled = false;
};

class TRichToolTip : public QFrame
{
    Q_OBJECT

public:
    // Replaces (deletes) the current rich tool tip.
    TRichToolTip(const QString& title, const QString& body, const QIcon& icon, QWidget* parent);
    ~TRichToolTip() override;

    // The one rich tool tip, or null.
    static TRichToolTip* current();

    QString title() const { return m_title; }
    QString body() const;
    QIcon icon() const { return m_icon; }
    QLabel* label() const { return m_label; }
    QWidget* tipWidget() const { return m_tipWidget.data(); }
    bool isClosing() const { return m_closing; }
    bool isHidePending() const { return m_hideTimer.isActive(); }
    bool isShowPending() const { return m_showTimer.isActive(); }
    bool isExpiring() const { return m_expireTimer.isActive(); }
    int hideTimerId() const { return m_hideTimer.timerId(); }
    int showTimerId() const { return m_showTimer.timerId(); }
    // The display time the expire timer was last started with (ms).
    int displayTime() const { return m_displayTime; }
    // Display time of a body of that many characters (ms).
    static int DisplayTimeFor(qsizetype textLength);

    void setTitle(const QString& title);
    void setBody(const QString& body);
    void setIcon(const QIcon& icon);
    void setMargin(int margin);
    void reuseTip(const QString& title, const QString& body);
    void restartExpireTimer();
    void hideTip();
    void cancelHide();
    void hideTipImmediately();
    void stopTimers();
    void startShowTimer(int delayMs, const QPoint& cursorPos);
    void setTipRect(QWidget* widget, const QRect& rect);
    bool tipChanged(const QPoint& localPos, const QString& body, const QString& title, QWidget* widget) const;
    void placeTip(const QPoint& globalPos, QWidget* widget);
    // A press on the body: opens the link under it. False when there is
    // none (the caller then closes the tool tip).
    bool activateLink(QMouseEvent* event);
    // The target of the link at a position of the body label; empty off a link.
    QString linkAt(const QPoint& labelPos) const;

    QSize sizeHint() const override;

signals:
    void signalLinkActivated(QString url, QPointer<QWidget> associatedWidget, QString whatsThis);

private slots:
    void _MoveLabel(QPoint pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    bool cursorInside() const;
    QWidget* widgetUnderCursor() const;

    QString m_title;
    QIcon m_icon;
    QLabel* m_label = nullptr;
    TToolTipExpandEventFilter* m_expandFilter = nullptr;
    int m_margin = 0;
    QBasicTimer m_hideTimer;
    QBasicTimer m_expireTimer;
    QBasicTimer m_showTimer;
    QPointer<QWidget> m_tipWidget;
    QRect m_tipRect;
    QPoint m_showPos;
    bool m_closing = false;
    int m_displayTime = 0;
};

// Shows, updates or hides the rich tool tip; a title without body shows
// Qt's plain tool tip. expanding: the tool tip expands in place (no new
// show delay).
void ShowRichToolTip(const QPoint& globalPos, const QString& title, const QString& body, const QIcon& icon,
                     QWidget* widget, bool expanding);
void HideRichToolTip();
bool IsRichToolTipVisible();
// The delay before a tool tip of the widget wakes up (ms).
int ToolTipWakeUpDelay(const QWidget* widget);
