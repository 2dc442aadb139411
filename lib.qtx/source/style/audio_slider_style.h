#pragma once

// TAudioSliderStyle: the look of the audio faders, the application style
// with a taller thumb image centred on the groove line. One shared instance
// lives while the user interface's settings scope is open; fader widgets
// take it as their style when they are built. Main thread only.

#include "lib.qtx/source/style/modern_style.h"

class TAutoSetting;

class TAudioSliderStyle : public TModernStyle
{
public:
    TAudioSliderStyle() = default;
    ~TAudioSliderStyle() override;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget = nullptr) const override;
};

// The shared instance; null outside the user interface's settings scope.
TAudioSliderStyle* AudioSliderStyle();
// The settings group "AudioSliderStyle" that creates (load) and deletes
// (save) the shared instance.
TAutoSetting& AudioSliderStyleGroup();
