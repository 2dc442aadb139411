#pragma once

// What the audio controls ask of the layers above the widgets: the reference
// pitch of the preferences, the memorized position and range of the
// application, the playback-range switches of the main window and the ruler
// colours of the application style. Those layers install their entries at
// start; an entry that is not installed gives the neutral answer noted
// beside it. Main thread only.

#include <QtGui/QColor>
#include <QtGui/QPixmap>

#include <functional>

// Colours and the anchor pixmap of rulers, from the application style.
struct TRulerColors
{
    QColor background;
    QColor pen;
    QColor range;
    QColor edge;
    QPixmap anchor;
};

// A memorized position or range in samples at a sample rate; an empty
// range has its end before its start.
struct TMemorizedTime
{
    qint64 start = 0;
    qint64 end = -1;
    double sampleRate = 0.0;
};

struct TAudioControlHooks
{
    // The pitch of A in octave 3 in Hz; 440.
    std::function<double()> referencePitch;
    // The memorized audio position (start only); none (sample rate 0).
    std::function<TMemorizedTime()> memorizedPosition;
    // The memorized audio range; an empty range.
    std::function<TMemorizedTime()> memorizedRange;
    // The show switches of the playback range, its anchor and its roll
    // times; all off.
    std::function<bool()> showPlaybackRange;
    std::function<bool()> showPlaybackAnchor;
    std::function<bool()> showPlaybackRollTimes;
    // The style's ruler colours; derived from the application palette.
    std::function<TRulerColors()> rulerColors;
};

TAudioControlHooks& AudioControlHooks();

double ReferencePitch();
TMemorizedTime MemorizedPosition();
TMemorizedTime MemorizedRange();
bool ShowPlaybackRange();
bool ShowPlaybackAnchor();
bool ShowPlaybackRollTimes();
// Called at every paint: an installed entry must not allocate once warm.
const TRulerColors& RulerColors();
