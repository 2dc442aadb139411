#pragma once

// Drawing the user's eye to a control: a translucent yellow overlay
// (optionally with a magenta frame) flashed over a widget that fades out
// and follows the widget when it moves or resizes meanwhile. Main thread
// only.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QRect>
#include <QtCore/QTimeLine>

#include <memory>

class QFrame;
class QWidget;

// Lives from FlashWidget until its time line finishes, then deletes itself
// with its overlay and frame.
class TEyeCatcher : public QObject
{
    Q_OBJECT

public:
    TEyeCatcher(QWidget* target, bool withFrame, int durationMs);
    ~TEyeCatcher() override;

    QWidget* target() const { return m_target.data(); }
    QWidget* overlay() const { return m_overlay.get(); }
    QFrame* frame() const { return m_frame.get(); }
    QRect startRect() const { return m_startRect; }
    QPropertyAnimation* positionAnimation() const { return m_positionAnimation.data(); }
    QPropertyAnimation* sizeAnimation() const { return m_sizeAnimation.data(); }
    QTimeLine& timeLine() { return m_timeLine; }
    // The smaller of the duration and the larger of 300 ms and half of it.
    int followDuration() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void _Flash(double value);

private:
    QPropertyAnimation* follow(QPointer<QPropertyAnimation>& running, const char* property,
                               const QVariant& start, const QVariant& goal);

    QPointer<QWidget> m_target;
    QPointer<QPropertyAnimation> m_positionAnimation;
    QPointer<QPropertyAnimation> m_sizeAnimation;
    QTimeLine m_timeLine;
    std::unique_ptr<QWidget> m_overlay;
    std::unique_ptr<QFrame> m_frame;
    QRect m_startRect;
    int m_durationMs = 0;
};

// Points at a widget that needs attention: 1500 or 1000 ms with the frame,
// 500 ms without. Null (and nothing) for a null widget.
TEyeCatcher* FlashWidget(QWidget* widget, bool withFrame, int durationMs);
