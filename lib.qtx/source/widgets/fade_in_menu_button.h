#pragma once

// The small pop-up hint button of tab groups: it fades in over 400 ms and
// reports a hover only once it is nearly opaque. Main thread only.

#include "lib.qtx/source/widgets/pixmap_button.h"

#include <QtCore/QRect>
#include <QtCore/QTimeLine>

class TFadeInMenuButton : public TPixmapButton
{
    Q_OBJECT

public:
    // Shown at once, fully transparent, as its own top-level window.
    TFadeInMenuButton();
    ~TFadeInMenuButton() override;

    int data() const { return m_data; }
    void setData(int data) { m_data = data; }
    bool isWindowMode() const { return m_windowMode; }
    QTimeLine& timeLine() { return m_timeLine; }

    // The window opacity in window mode, else the paint opacity.
    void setFade(float fade);
    float fade() const;

signals:
    // The pointer rests on the button (data, the button in global
    // coordinates).
    void signalEntered(int data, QRect rect);

public slots:
    void _FadeIn(double value);
    void _FadeInEnd();

protected:
    void enterEvent(QEnterEvent* event) override;

private slots:
    void _PostEnterEvent();

private:
    QTimeLine m_timeLine;
    int m_data = 0;
    bool m_windowMode = true;
};
