#pragma once

// The level normaliser: the highest peak of a range brought to a chosen
// level. A first pass measures the sample or true peaks per channel, a
// second applies per-channel gains; with stereo link every channel gets
// the gain of the loudest, and a two-channel range can instead be mixed to
// one channel that opens as a new audio file, the source left as it was.
// Its preset (TNormalizerConfig, "Presets/Normalizer"), its block processor
// and its runs; the window is TNormalizerDialog (level_normalizer_dialog.h).
// Main thread.

#include "source/audio_objects/audio_range.h"
#include "source/audio_process/block_processor.h"
#include "source/shared/retain_ptr.h"

#include "lib.qtx/source/dialogs/preset.h"

#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <vector>

class QWidget;
class TProcessPresetRegistration;
class TWave;

namespace Halvorn::DSP {
class TruePeak;
}

// The peak kinds of the preset: 1 true peaks, any other value sample peaks.
enum ENormalizerPeakType : int32_t {
    kNormalizerSamplePeaks = 0,
    kNormalizerTruePeaks = 1,
};

class TNormalizerConfig final : public APreset
{
public:
    TNormalizerConfig();
    TNormalizerConfig(const TNormalizerConfig& other);
    TNormalizerConfig& operator=(const TNormalizerConfig& other);
    ~TNormalizerConfig() override;

    int ap_compare(const APreset& other, int flags) const override;
    std::unique_ptr<APreset> ap_clone() const override;
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override;
    bool ap_setDefaultValues(EDefaultValues kind, int extra) override;
    // Section under key: "bas" (the common fields), "Lev", "Pk", "Ste", "Noc", "Mix".
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override;
    // A missing key leaves its value; false when the section is absent.
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override;

    friend bool operator==(const TNormalizerConfig& a, const TNormalizerConfig& b);

    float level = 1.0f; // linear peak level to reach
    int32_t peakType = kNormalizerSamplePeaks;
    bool stereoLink = true;
    bool onlyIfClipping = false; // edited and stored; the run does not read it
    bool mixToMono = false;
};

// The factory of the registration row.
APreset* NewNormalizerConfig();
// "AutoRegisterPresetActNormalizerTNormalizerConfig": "ActNormalizer" and
// "ActExplicitNormalize".
const TProcessPresetRegistration& NormalizerPresetRegistration();

// Pass 0 measures the peak of every channel (or of the mono sum when
// mixing); its end turns the peaks into gains and asks for a second pass
// only when a gain is not 1 or when mixing. Pass 1 writes the scaled
// channels (or the scaled sum). Holds one value per channel, for any count.
class TNormalizerProcessor final : public IReadWriteProcessor<double>
{
public:
    // Mixing applies only below three channels; true peaks (peak type 1)
    // are measured with 4-times oversampling in blocks of 4096 frames.
    TNormalizerProcessor(int32_t peakType, double sampleRate, int32_t channels, bool mixToMono);
    ~TNormalizerProcessor();
    TNormalizerProcessor(const TNormalizerProcessor&) = delete;
    TNormalizerProcessor& operator=(const TNormalizerProcessor&) = delete;

    EProcessResult process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                           EProcessInput flag) override;

    // The gains from the peaks of the first channels; whether a second
    // pass is needed. A gain within 0.0001 of 1 is 1; a silent channel keeps 1.
    bool computeGains(int32_t channels);

    // Peaks during the first pass, gains after it.
    double value(int32_t channel) const { return m_values[size_t(channel)]; }
    int32_t channelCount() const { return int32_t(m_values.size()); }
    int32_t passCount() const { return m_pass; }
    bool mixes() const { return m_mixToMono; }

    double target = 1.0;
    bool stereoLink = false;

private:
    void measure(const double* const* channels, int32_t channelCount, int32_t frames);

    std::vector<double> m_values;
    std::vector<double> m_mix; // the mono sum of a block
    std::unique_ptr<Halvorn::DSP::TruePeak> m_truePeak;
    int32_t m_pass = 0;
    bool m_mixToMono = false;
};

// The run over the range. Nothing for a level at or below 0. Without
// mixing the result goes back over the range as one "Level Normalizer"
// step; with mixing (two channels and mixToMono) it becomes a new
// one-channel document, handed to newDocument when given. True when the
// runner succeeded; raises its TException (a cancel too).
bool RunLevelNormalizer(QWidget* parent, TWave& document, TAudioRange range, const TNormalizerConfig& configuration,
                        int32_t midSideMode, TRetainPtr<TWave>* newDocument = nullptr);
// The busy check (the document shows its own refusal), then the run over
// the document's process range. False when nothing ran.
bool LevelNormalizeRange(QWidget* parent, TWave* document, const TNormalizerConfig& configuration,
                         int32_t midSideMode);
// A stored preset loaded into a default configuration, then
// LevelNormalizeRange. False when the preset does not load or nothing ran.
bool LevelNormalizeFromPreset(QWidget* parent, TWave* document, const QString& presetPath, int32_t midSideMode);
