#pragma once

// The rainbow twin of ReadPeakColumns: for every display column the colour
// of its frequency (average or dominant, as the configuration says) on the
// logarithmic axis from 20 Hz to 20 kHz, from the colour map of the rainbow
// configuration in effect, and the same dimmed; where the overlay is on and
// the audio is very dynamic (a high crest byte in the peak image), the
// overlay colour. Colours come from the rainbow images of the audio files
// under the object's segments. Main thread only.

#include "source/audio_files/peaks/display/waveform_zoom.h"
#include "source/audio_files/peaks/rainbow/rainbow_config.h"
#include "source/audio_files/peaks/waveform_image_format.h"

#include <QtGui/QColor>

#include <cstdint>
#include <functional>
#include <vector>

class IWaveformAudioObject;
class TAudioFile;
class TWavePhotoCache;
template <class T>
struct TWaveformLevel;

// What the view layer installs: whether the active audio object has a view.
// Empty: there is none.
struct TRainbowDisplayHooks
{
    std::function<bool()> hasActiveAudioView;
};
TRainbowDisplayHooks& RainbowDisplayHooks();

// request: image kind 2 or 3 in the lower 32 bits, display channel count in
// the upper. 0 done; 5 without an active audio view; otherwise the non-zero
// answer of EnsureWaveformImage (1 building, 3 cannot be built), at once.
// colors[i] and dimmed[i] receive column 0 of display channel i; a column
// without audio gets an invalid colour.
int32_t ReadRainbowColumns(TWavePhotoCache& cache, IWaveformAudioObject& object, int64_t request,
                           int32_t brightness, const TWaveformZoom& zoom, int64_t firstFrame,
                           std::vector<const QColor*>& colors, std::vector<const QColor*>& dimmed,
                           int32_t columnCount);

// Builds the 512 colours from the colour map when the lookup is stale: the
// map drawn as a linear gradient, row i giving colour i; with an opacity, a
// grey veil over it. 1 when it rebuilt, 0 when nothing was stale.
int32_t BuildRainbowColors(TRainbowColorLookup& lookup, const QGradientStops& colorMap, double opacity);
// Dimmed colour i: colour i with its HSV value times the factor.
void DimRainbowColors(TRainbowColorLookup& lookup, double factor);

// The colour index (0 to 511) of a frequency: clamped to 20..20000 Hz,
// placed on the logarithmic axis, times 512.
int32_t RainbowColorIndex(int32_t frequency);

// The level of an audio file's image of the kind for a column width: the
// coarsest level not wider than it (else the first); empty when the image
// is not open.
TWaveformLevel<TRainbow> RainbowImageLevel(TAudioFile& file, int32_t kind, int64_t width);
TWaveformLevel<TPeak> PeakImageLevel(TAudioFile& file, int32_t kind, int64_t width);
