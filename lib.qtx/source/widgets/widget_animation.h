#pragma once

// The cross-fade of a widget's old and new appearance that the application
// style runs when it repaints a widget in a new state. The style fills the
// images, the duration and the start time and keeps the animation in its
// list until it stops running. Main thread only.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTime>
#include <QtGui/QImage>

class QPainter;
class QRect;
class QWidget;

class TWidgetAnimation : public QObject
{
public:
    TWidgetAnimation();
    ~TWidgetAnimation() override;

    // Watches the widget; hiding it clears the target.
    void setTarget(QWidget* widget);
    QWidget* target() const { return m_target.data(); }

    void setStartTime(const QTime& time) { m_startTime = time; }
    QTime startTime() const { return m_startTime; }
    void setFromImage(const QImage& image) { m_fromImage = image; }
    void setToImage(const QImage& image) { m_toImage = image; }
    QImage frameImage() const { return m_frameImage; }
    void setDuration(int milliseconds) { m_durationMs = milliseconds; }
    int duration() const { return m_durationMs; }
    bool isRunning() const { return m_running; }
    // Cleared, the fade ends at its next frame.
    void setRunning(bool running) { m_running = running; }

    // The frame of this moment: a blend while the cross-fade runs, the new
    // appearance once it is over (which also ends it).
    void paint(QPainter* painter, const QRect& rect);
    // Draws the new appearance blended over the old by progress (0 to 1).
    // Only images of one size in a 32-bit format are blended; otherwise the
    // new appearance is drawn as it is.
    void drawBlend(QPainter* painter, const QRect& rect, float progress);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool canBlend() const;

    QPointer<QWidget> m_target;
    QTime m_startTime;
    QImage m_fromImage;
    QImage m_toImage;
    QImage m_frameImage;
    int m_durationMs = 0;
    bool m_running = true;
};
