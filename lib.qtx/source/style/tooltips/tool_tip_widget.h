#pragma once

// The program's ordinary tool-tip window: a rich-text label shown for the
// tool-tip requests of the application layer. It stays open while the user
// moves onto it when it holds links, lets links be clicked, and expands in
// place into its widget's What's This help for the link "_WhatsThis_". One
// window at a time. Main thread only.

#include "lib.qtx/source/application/tool_tip_request.h"

#include <QtCore/QPointer>

class QLabel;

class TToolTipWidget : public AToolTipWindow
{
    Q_OBJECT

public:
    // Replaces (deletes) the current tool-tip window. marginKind 1 gives
    // the wide margins.
    TToolTipWidget(const QString& text, QWidget* parent, int kind, int marginKind);
    ~TToolTipWidget() override;

    // The one window, or null.
    static TToolTipWidget* current();
    // Makes the application's tool-tip requests build this window.
    static void InstallAsToolTipWindow();
    // Display time of a text of that many characters (ms).
    static int DisplayTimeFor(qsizetype textLength);

    QString text() const;
    QLabel* label() const { return m_label; }
    QWidget* tipWidget() const { return m_tipWidget.data(); }
    QRect tipRect() const { return m_tipRect; }
    int kind() const { return m_kind; }
    int hideDelay() const { return m_hideDelay; }
    bool isExpanded() const { return m_expanded; }
    bool closesOnClick() const { return m_closeOnClick; }
    bool isHidePending() const { return m_hideTimerId != 0; }
    bool isShowPending() const { return m_showTimerId != 0; }
    bool isExpiring() const { return m_expireTimerId != 0; }
    int hideTimerId() const { return m_hideTimerId; }
    int showTimerId() const { return m_showTimerId; }
    // The time the expire timer was last started with (ms).
    int expireInterval() const { return m_expireInterval; }

    void setText(const QString& text);
    void setWhatsThisText(const QString& text) { m_whatsThis = text; }
    void setTipRect(QWidget* widget, const QRect& rect, const QPoint& pos);
    void place(const QPoint& pos, QWidget* refWidget, int placement);
    void showNow();
    // False when the hide timer already runs.
    bool hideTip();
    void hideTipImmediately();
    void hideQuietly();
    void restartExpireTimer();
    void startExpireTimer();
    // 0 unchanged, 1 new content, 2 new area, 3 new position.
    int tipChanged(const QPoint& pos, const QRect& rect, const QString& text, QWidget* widget) const;
    void updateFromRequest(const TToolTipRequest& request);
    void expand(const QString& whatsThis);
    bool linkUnderCursor(const QPoint& globalPos) const;
    void emitLink(const QString& url);

    // The window of a tool-tip request.
    void setSecondaryText(const QString& text) override;
    void setOwner(QWidget* widget, const QRect& area, const QPoint& position) override;
    void placeAt(const QPoint& position, QWidget* widget, int placement) override;
    void setExtras(bool closeOnClick, bool flagB, int displayTime, int hideDelay) override;
    void startShowTimer(int delayMs, const QPoint& position) override;
    void updateFrom(const TToolTipRequest& request) override;
    void dismiss() override;

    QSize sizeHint() const override;

signals:
    void signalLinkActivated(QString url, QPointer<QWidget> associatedWidget, QString whatsThis);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyWordWrap(const QString& text);
    void fitToText();
    void stopTimer(int& id);
    bool cursorInside() const;
    void handleMove(const QPoint& globalPos);

    QLabel* m_label = nullptr;
    QPointer<QWidget> m_tipWidget;
    QRect m_tipRect;
    QString m_whatsThis;
    QPoint m_tipPos;
    QPoint m_placePos;
    int m_hideDelay = 300;
    int m_displayTime = 0;
    int m_kind = 0;
    int m_hideTimerId = 0;
    int m_showTimerId = 0;
    int m_expireTimerId = 0;
    int m_expireInterval = 0;
    QPoint m_showPos;
    bool m_expanding = false;
    bool m_expanded = false;
    bool m_hidingQuietly = false;
    bool m_linksConnected = false;
    bool m_closeOnClick = false;
    bool m_closed = false;
};
