#pragma once

// TPopupArrow: a yellow label with an arrow tip that points at a global
// position (the snapping target under a dragged object, a drop position).
// The arrows live in one global list; a new one normally replaces the old
// ones. Main thread only.

#include <QtCore/QPointer>
#include <QtGui/QPolygon>
#include <QtWidgets/QWidget>

class TPopupArrow : public QWidget
{
public:
    static constexpr int kTipRight = 0;
    static constexpr int kTipLeft = 1;

    TPopupArrow(const QString& text, int direction, const QPoint& target, int timeout);
    // Takes the arrow out of the list.
    ~TPopupArrow() override;

    QString text() const { return m_text; }
    int direction() const { return m_direction; }
    QPoint target() const { return m_target; }
    bool isClosing() const { return m_closing; }
    // The outline in window coordinates; its tip touches the target.
    QPolygon outline() const { return m_outline; }
    QPoint tipOffset() const { return m_tip; }

    // New content: laid out again, moved, its timeout restarted, repainted.
    void setContent(const QString& text, int direction, const QPoint& target, int timeout);
    void closeLater();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void layOut();

    QString m_text;
    int m_direction = kTipRight;
    QPoint m_target;
    int m_timeout = 0;
    int m_timer = 0;
    QSize m_box;
    QPolygon m_outline;
    QPoint m_tip;
    QPoint m_textOrigin;
    QSize m_sizeHint;
    bool m_closing = false;
};

// The arrow showing the text at the point. With reuse, the first arrow of
// the list is kept when its text, direction and target match (a coordinate
// also matches when its flag in sameX / sameY is set); otherwise every arrow
// goes. The new arrow shows by a queued call.
TPopupArrow* ShowPopupArrow(const QString& text, int direction, const QPoint& target, int timeout, bool reuse,
                            bool anyX = false, bool anyY = false);
TPopupArrow* FindPopupArrow(int direction);
void ClosePopupArrow(const QPointer<TPopupArrow>& arrow);
void CloseAllPopupArrows();
void SetArrowContent(TPopupArrow* arrow, const QString& text, int direction, const QPoint& target, int timeout);
int PopupArrowCount();
