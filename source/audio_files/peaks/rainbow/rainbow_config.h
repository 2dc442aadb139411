#pragma once

// TRainbowConfig: how the rainbow waveform colours an audio file: the colour
// of each frequency (a colour map on a logarithmic axis from 20 Hz at 0 to
// 20 kHz at 1), whether the average or the dominant frequency decides,
// regions of high dynamics in an overlay colour, and the frequency filter
// of the analysis. The filter is stored in every rainbow image, so a change
// makes the rainbow images stale.
//
// These are the values and their archive fields. The preset class of the
// dialog layer ("RainbowConfig", folder "Presets/Rainbow") wraps them: it
// writes the common preset fields under "bas", then writeFields, and loads
// the shared configuration from its default preset file at start-up. One
// shared configuration serves every audio file and montage; a document may
// hold a private copy. Main thread only.

#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QRgb>

#include <array>
#include <cstdint>
#include <memory>

class TArchiveDeserializer;
class TArchiveSerializer;
class IWaveformAudioObject;
struct TArchiveKey;

// The colours the display takes from the colour map: 512 steps from the
// lowest frequency up, and the same dimmed for a brightness percentage.
// Never stored, never copied.
struct TRainbowColorLookup
{
    std::array<QRgb, 512> colors{};
    std::array<QRgb, 512> dimmedColors{};
    int64_t brightness = 100; // the percentage the dimmed colours were made for
    uint8_t stale = 1; // until the colours are built from the colour map
};

enum ERainbowFrequencyMapping : uint8_t {
    kAverageFrequency = 0, // "Average Frequency"
    kDominantFrequency = 1, // "Dominant Frequency"
};

class TRainbowConfig
{
public:
    TRainbowConfig();
    // Copies every value but the colour lookup, which the copy builds anew.
    TRainbowConfig(const TRainbowConfig& other);
    TRainbowConfig& operator=(const TRainbowConfig& other);
    ~TRainbowConfig();

    // 0 when the colour maps (count, positions as doubles, colours), the
    // sensitivity (a NaN differs), the overlay colour, the mapping, the
    // overlay switch and the filter are equal; else 1.
    int compare(const TRainbowConfig& other) const;
    std::unique_ptr<TRainbowConfig> clone() const;
    void setDefaultValues();

    // "cpt" (a list section: "cnt", then "itm" i with "pos" and "col";
    // nothing for an empty map), "dsy", "tco", "frq", "dtr", "Fil".
    void writeFields(TArchiveSerializer& writer) const;
    // Keeps the current value of every missing key; a colour map that is
    // empty afterwards becomes the default one. A damaged stop count reads
    // at most the stops that are there.
    void readFields(TArchiveDeserializer& reader);
    // The fields in a section under the key; false when it is absent.
    void writeTo(TArchiveSerializer& writer, TArchiveKey key) const;
    bool readFrom(TArchiveDeserializer& reader, TArchiveKey key);

    // Made on first use, stale; the settings dialog marks it stale after
    // every change.
    TRainbowColorLookup& colorLookup() const;
    bool hasColorLookup() const { return m_colorLookup != nullptr; }

    QGradientStops colorMap; // "cpt"
    QColor overlayColor{255, 0, 0}; // "tco"
    float sensitivity = 0.5f; // "dsy", 0 to 1
    uint8_t frequencyMapping = kAverageFrequency; // "frq"
    int32_t filter = 0; // "Fil", 0 to 10
    bool overlayRegions = false; // "dtr"

private:
    mutable std::unique_ptr<TRainbowColorLookup> m_colorLookup;
};

// The seven stops from black at 20 Hz to red at 20 kHz.
QGradientStops DefaultRainbowColorMap();

// The one process-wide configuration, made on first request.
TRainbowConfig& SharedRainbowConfig();
// The document's private configuration, else the shared one.
const TRainbowConfig& EffectiveRainbowConfig(const IWaveformAudioObject* document);
// The filter a build for the document uses: 0 without a document.
uint32_t RainbowFilterFor(const IWaveformAudioObject* document);

// Low-frequency and high-frequency gain in dB of a filter value: 1..5 reduce
// the lows by 6, 12, 18, 24, 36 dB, 6..10 the highs; anything else 0 and 0.
struct TRainbowFilterGains
{
    float low = 0.0f;
    float high = 0.0f;
};
TRainbowFilterGains RainbowFilterGains(int32_t filter);

// The FFT bin of 20 kHz: n × 20000 / rate rounded half away from zero,
// within 0 … n / 2 - 1.
int32_t RainbowUpperBin(int32_t fftSize, int32_t sampleRate);

// The colour-map axis: 0 at or below 20 Hz, 1 at 20 kHz, logarithmic.
double RainbowPositionOfFrequency(double frequency);
double RainbowFrequencyOfPosition(double position);
