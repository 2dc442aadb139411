#pragma once

// TSpinProgress: the endless busy spinner on the tabs of busy documents:
// twelve rounded spokes fading round the centre, turning one spoke twenty
// times a second on the master timer. Main thread only.

#include "foundation/events/connection.h"
#include "foundation/events/subject.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

class TSpinProgress : public QWidget
{
    Q_OBJECT

public:
    // The rate groups the spinners subscribe to; the GUI application's master
    // timer unless a source is set (tests).
    using TRateGroupSource = std::function<TSubject<void()>&(int rate)>;
    static void setRateGroupSource(TRateGroupSource source);

    explicit TSpinProgress(bool activeColours);
    ~TSpinProgress() override;

    // "Spin Wheel: Active Tab" or "Spin Wheel: Inactive Tab" of the scheme.
    void setActiveColours(bool active);
    void setColour(const QColor& colour);
    void setSide(int side);
    QColor colour() const { return m_colour; }
    int angle() const { return m_angle; }
    bool isSpinning() const;

    QSize sizeHint() const override;

public slots:
    void _StartSpinning();
    void _StopSpinning();

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();

    TSubjectConnection m_timerConnection;
    int m_side = 12;
    int m_angle = 0;
    bool m_hideWhenIdle = true;
    bool m_activeColours = false;
    QColor m_colour;
};
