#include "lib.qtx/source/widgets/audio_controls/audio_control_hooks.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

TAudioControlHooks& AudioControlHooks()
{
    static TAudioControlHooks hooks;
    return hooks;
}

double ReferencePitch()
{
    const auto& hook = AudioControlHooks().referencePitch;
    return hook ? hook() : 440.0;
}

TMemorizedTime MemorizedPosition()
{
    const auto& hook = AudioControlHooks().memorizedPosition;
    return hook ? hook() : TMemorizedTime{};
}

TMemorizedTime MemorizedRange()
{
    const auto& hook = AudioControlHooks().memorizedRange;
    return hook ? hook() : TMemorizedTime{};
}

bool ShowPlaybackRange()
{
    const auto& hook = AudioControlHooks().showPlaybackRange;
    return hook && hook();
}

bool ShowPlaybackAnchor()
{
    const auto& hook = AudioControlHooks().showPlaybackAnchor;
    return hook && hook();
}

bool ShowPlaybackRollTimes()
{
    const auto& hook = AudioControlHooks().showPlaybackRollTimes;
    return hook && hook();
}

const TRulerColors& RulerColors()
{
    // Kept between paints so that painting a ruler allocates nothing.
    static TRulerColors colors;
    const auto& hook = AudioControlHooks().rulerColors;
    if (hook) {
        colors = hook();
    } else {
        const QPalette palette = QGuiApplication::palette();
        colors.background = palette.color(QPalette::Button);
        colors.pen = palette.color(QPalette::ButtonText);
        colors.range = palette.color(QPalette::Highlight);
        colors.edge = palette.color(QPalette::Dark);
    }
    return colors;
}
