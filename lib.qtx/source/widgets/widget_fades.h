#pragma once

// Windows and overlays that appear and disappear smoothly: a widget slid
// between a hidden and a shown position, a window's opacity (or the blend
// value of a blendable widget) faded between two values, a coloured shadow
// overlay, a pixmap shown with an opacity, a self-deleting time line, and
// the common fades as free functions. Finished animations delete
// themselves later; a fade also ends when its target is hidden or
// destroyed. Main thread only.

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QTimeLine>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class QPropertyAnimation;

// Slides a widget between its hidden position (time-line value 0) and its
// shown position (1); reversing half-way continues from where it stands.
// Owned by its creator, reusable for any number of slides.
class TWidgetMover : public QObject
{
    Q_OBJECT

public:
    explicit TWidgetMover(QObject* parent = nullptr);
    ~TWidgetMover() override;

    void slide(QWidget* widget, QWidget* widgetToFocus, const QPoint& hiddenPosition, const QPoint& shownPosition,
               bool show);
    bool isShowing() const;
    bool isHiding() const;
    // Ends a running slide-in at the shown position.
    void finishShowing();

    QTimeLine& timeLine() { return m_timeLine; }

signals:
    void signalEndProgressiveShow(QWidget* widgetToMove);
    void signalEndProgressiveHide(QWidget* widgetToMove);

private slots:
    void _FinishedSliding();
    void _Slide(double value);
    void _StateChanged(QTimeLine::State state);

private:
    QTimeLine m_timeLine;
    QPointer<QWidget> m_widget;
    QPoint m_hiddenPosition;
    QPoint m_shownPosition;
    bool m_hiding = false;
};

// A time line of 600 ms that deletes itself when it finishes.
class TAutoTimeLine : public QTimeLine
{
    Q_OBJECT

public:
    TAutoTimeLine();
};

// A widget whose look follows a blend value that fades drive; it paints
// nothing itself.
class TBlendableWidget : public QWidget
{
    Q_OBJECT

public:
    TBlendableWidget(QWidget* parent, Qt::WindowFlags flags, float blend);

    float blend() const { return m_blend; }
    // Stores the value and repaints.
    virtual void setBlend(float blend);

private:
    float m_blend = 0;
};

// A coloured overlay over its whole parent whose alpha is the blend value.
class TShadowWidget : public TBlendableWidget
{
public:
    TShadowWidget(QWidget* parent, const QColor& color, float blend);

    QColor color() const { return m_color; }
    void setBlend(float blend) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// A pixmap shown at its own size with an opacity: frameless and transparent
// for input; without parent a tool window that stays on top.
class TPixmapWidget : public QWidget
{
public:
    TPixmapWidget(QWidget* parent, const QPixmap& pixmap, float opacity);

    QPixmap pixmap() const { return m_pixmap; }
    float opacity() const { return m_opacity; }
    // A window takes it as window opacity; a child repaints.
    void setOpacity(float opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
    float m_opacity = 1;
};

// Fades a window's opacity, or a blendable widget's blend value, from one
// value to another; shows the target at once. Owns itself: it goes when
// the time line finishes or the target is hidden or destroyed.
class TFadeDriver : public QObject
{
    Q_OBJECT

public:
    TFadeDriver(QWidget* target, float from, float to, int durationMs);
    ~TFadeDriver() override;

    // The target is deleted (later) when the driver ends.
    void setDeleteTarget(bool on) { m_deleteTarget = on; }
    bool deleteTarget() const { return m_deleteTarget; }
    QWidget* target() const { return m_target.data(); }
    QTimeLine& timeLine() { return m_timeLine; }

    // Ends the fade now; a target the driver owns is hidden and deleted.
    void stop();

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void _Fade(double value);
    void _FadeEnd();

private:
    void apply(float value);

    QPointer<QWidget> m_target;
    QTimeLine m_timeLine;
    float m_from = 0;
    float m_to = 0;
    bool m_deleteTarget = false;
};

// A driver when there is something to fade; otherwise sets the end value
// and shows the widget (a visible one with from = to is left alone). Null
// when no driver runs.
TFadeDriver* FadeWidget(QWidget* widget, float from, float to, int durationMs);
// The same over 200 ms.
TFadeDriver* FadeWidgetQuickly(QWidget* widget, float from, float to);
// Fades the widget out from its current opacity and deletes it; a hidden
// widget or a duration of 0 or less deletes it (later) at once.
TFadeDriver* FadeOutAndDelete(QWidget* widget, int durationMs);
// A running "windowOpacity" animation that deletes itself when stopped;
// null when the opacity already is the target.
QPropertyAnimation* AnimateWindowOpacity(QWidget* widget, float target, int durationMs);
