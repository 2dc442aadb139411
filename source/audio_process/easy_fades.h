#pragma once

// Fades of the audio-file editor: the seven fade shapes shared with the
// paste crossfades, a fade-in or fade-out over a range of an audio file,
// the crossfaded insertion of a second file's audio at the end of a
// selection, the remembered default shapes (settings group "Fading") and
// the small curve icons of the menus. Main thread.

#include "source/audio_objects/audio_range.h"
#include "source/audio_process/block_processor.h"

#include <QtCore/QString>
#include <QtGui/QPixmap>

#include <cstdint>
#include <vector>

class QWidget;
class TWave;

// Stored values: menus, presets and crossfade words carry these numbers.
enum EFadeShape : int32_t {
    kFadeShapeLinear = 0,
    kFadeShapeSinus = 1,
    kFadeShapeSquareRoot = 2,
    kFadeShapeSinusoid = 3,
    kFadeShapeLogarithmic = 4,
    kFadeShapeExponential = 5, // the square law
    kFadeShapeExponentialPlus = 6,
};
inline constexpr int32_t kFadeShapeCount = 7;
// Asks for the remembered shape of the direction.
inline constexpr int32_t kFadeShapeDefault = -1;

// The name used in icon names ("linear", "exp_plus") and the translated
// label ("Linear", "Exponential+"); any other value reads as linear.
QString FadeShapeInternalName(int32_t shape);
QString FadeShapeLabel(int32_t shape);

// The shapes used when a fade is asked for without one.
struct TFadingSettings
{
    int32_t fadeIn = kFadeShapeLinear;  // "FadeIn"
    int32_t fadeOut = kFadeShapeLinear; // "FadeOut"
};
TFadingSettings& FadingSettings();
// A shape of kFadeShapeDefault becomes the remembered one.
int32_t ResolveFadeShape(int32_t shape, bool fadeOut);

// Gain of frame index (0 <= index < length) of a fade over length frames:
// a fade-in never quite reaches full level, a fade-out starts at it.
double EasyFadeGain(int32_t shape, bool fadeOut, int64_t index, int64_t length);

class TEasyFadeProcessor final : public IReadWriteProcessor<double>
{
public:
    TEasyFadeProcessor(int64_t length, int32_t shape, bool fadeOut)
        : length(length)
        , shape(shape)
        , fadeOut(fadeOut ? 1 : 0)
    {
    }

    EProcessResult process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                           EProcessInput flag) override;

    int64_t length = 0;   // frames of the faded range
    int64_t position = 0; // frames already processed
    int32_t shape = kFadeShapeLinear;
    int32_t fadeOut = 0;

private:
    std::vector<double> m_blockGains; // grows to one block once
};

// Fades the range in place inside the caller's transaction. Small ranges in
// left/right mode (mid/side mode 0) are faded in memory, and ranges of 3
// frames or fewer there stay unchanged and count as done; the rest run
// through the offline runner. False for an empty range, a small range
// outside the file, or a failed run; a cancel raises the runner's silent
// exception.
[[nodiscard]] bool ApplyFade(QWidget* owner, TWave& document, const TAudioRange& range, bool fadeOut,
                             int32_t shape, int32_t midSideMode);

// The end of the destination range fades out while the start of the source
// range fades in on top of it; the rest of the source follows the range.
// One "Audio Crossfaded" step, or nothing at all when a step fails (the
// destination is then left as it was). Refuses one channel shown as
// mid/side with a temporary message, and a destination range of one frame
// or a source range shorter than it. True when the step was made.
bool CrossFadeInsert(QWidget* owner, TWave& destination, const TAudioRange& destinationRange, int32_t shape,
                     TWave& source, TAudioRange::TRange sourceRange, int32_t midSideMode);

// The icon of a name "@fade_in_<shape>" or "@fade_out_<shape>", with an
// optional suffix "_ea" (equal gain partner), "_ep" (equal power partner)
// or "_mid" (their mean); size x size pixels, transparent around the curve.
QPixmap DrawFadeIcon(const QString& name, int size);

// The icon generator's curve value at t of a shape word: the shape times
// 0x100000, plus 0x40000 for the amplitude complement, 0x80000 for the
// power complement or both for their mean. Clamped to [0, 1].
float FadeIconShapeValue(uint32_t shapeWord, double t);

// Makes cropping fade the new edges of a file through ApplyFade. Called
// once at start-up.
void InstallEasyFadeHooks();
