#pragma once

// The linear slider of the plug-in generic editors and the base of the gain
// fader: a middle click, a Control-click or a double click on the handle asks
// the owner for the default value; the handle is dragged from where it was
// grabbed instead of jumping; presses beside the useful groove are ignored.
// Main thread only.

#include "lib.qtx/source/application/wait_cursor.h"

#include <QtWidgets/QSlider>
#include <QtWidgets/QStyle>

class TSlider : public QSlider
{
    Q_OBJECT

public:
    explicit TSlider(QWidget* parent = nullptr);
    ~TSlider() override;

    // The groove less half a handle at each end, as wide as the handle
    // across the axis; presses off the handle count only inside it.
    QRect activeStrip() const;

signals:
    void signalResetValueRequest();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    // For subclasses such as the gain fader.
    TOverrideCursorStack m_overrideCursors;

private:
    QStyle::SubControl hitTest(const QPoint& point) const;
};
