#pragma once

// TPopupText: the one small frameless window that shows a value next to the
// pointer while the user drags (a gain, a time, a hint over an area). The
// editors drive it through the free functions below; at most one lives at
// a time. Main thread only.

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

// Flag bits of the popup text.
namespace PopupTextFlag {
inline constexpr int StayWhileButtonHeld = 0x1;
inline constexpr int KeepFirstX = 0x2;
inline constexpr int KeepFirstY = 0x4;
// Argument only: forget the first placement; never stored.
inline constexpr int PlaceAnew = 0x8;
inline constexpr int Warning = 0x10;
inline constexpr int LightGreen = 0x20;
inline constexpr int LightCyan = 0x40;
inline constexpr int Yellow = 0x80;
inline constexpr int MayCoverPointer = 0x100;
} // namespace PopupTextFlag

// Where the window goes relative to its target point.
namespace PopupTextAnchor {
inline constexpr int BelowPointer = 0;
inline constexpr int Above = 1;
inline constexpr int Below = 2;
inline constexpr int Right = 4;
inline constexpr int AboveRight = 5;
inline constexpr int BelowRight = 6;
inline constexpr int Left = 8;
} // namespace PopupTextAnchor

class TPopupText : public QWidget
{
public:
    TPopupText(const QString& text, QWidget* owner, const QRect& area, int showDelay, int hideDelay, int flags);
    ~TPopupText() override;

    QString text() const { return m_text; }
    int flags() const { return m_flags; }
    QWidget* owner() const { return m_owner.data(); }
    QRect area() const { return m_area; }
    bool isClosing() const { return m_closing; }
    QSize textSize() const { return m_size; }

    void setPlacement(const QPoint& position, int anchor, int distance);
    // Stores what differs; a visible popup is measured, placed and painted
    // again, an invisible one shows at once without a show delay.
    void setContent(const QString& text, int flags, const QRect& area, bool placeAnew);
    void restartHideTimer();
    // Places a visible popup again at its stored position and anchor.
    void placeAgain();
    // Shows the popup when its area still holds the pointer.
    void showNow();
    // Sets the closing flag and deletes the window later.
    void closeLater();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    bool isMultiLine() const;
    void measure();
    void positionText();
    bool pointerInsideArea() const;

    QString m_text;
    int m_flags = 0;
    QPointer<QWidget> m_owner;
    QRect m_area;
    int m_showDelay = 0;
    int m_hideDelay = 0;
    QPoint m_position;
    int m_anchor = PopupTextAnchor::Above;
    int m_distance = 30;
    QSize m_size;
    bool m_hasFirstPlacement = false;
    QPoint m_firstPosition;
    int m_firstWidth = -1;
    QPoint m_pointerAtPlacement;
    int m_showTimer = 0;
    int m_hideTimer = 0;
    QPoint m_pointerAtShowTimer;
    bool m_closing = false;
};

// The popup above the pointer (anchor 1, 30 pixels), alive while the pointer
// stays inside the area (owner coordinates; empty: anywhere). Delays in ms,
// 0 at once and never by time. Null for an empty text.
TPopupText* ShowPopupText(const QString& text, QWidget* owner, const QRect& area, int showDelay, int hideDelay,
                          int flags);
// The same at a global position ((0, 0): the pointer) and anchor.
TPopupText* ShowPopupTextAt(const QString& text, QWidget* owner, const QPoint& globalPosition, int anchor,
                            int distance, int showDelay, int hideDelay, int flags);
// Removes the popup of the owner (any popup for null).
void HidePopupText(QWidget* owner);
// The live popup when this call may reuse it; one that may not is deleted.
TPopupText* FindPopupText(QWidget* owner, const QString& text, int flags);
// The live popup, or null.
TPopupText* CurrentPopupText();
