#pragma once

// The loudness normalizer's engine: its preset (TLoudnessNormalizerConfig),
// the opcode pack that carries the preset as 15 parameters
// (TRmsNormalizerOpcodePack) and the queue element that measures and
// processes (TRmsNormalizerPlugIn). Loudness values are linear loudness
// factors: L LUFS is held as DbToGain(L - 3.0103); a factor f reads as
// f * sqrt(2) in dB.
//
// The element runs in passes: an optional DC pass, the analysis pass, then
// simulation passes of gain plus limiter that search the gain whose
// limited result meets the target, and the writing pass. Runner thread;
// the pack may be exchanged from another thread under the element's lock.

#include "audio_types/sample_buffer.h"
#include "source/audio_engine/ae_abstract_plugin.h"
#include "source/audio_engine/opcode_pack.h"

#include "lib.qtx/source/dialogs/preset.h"

#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <vector>

class TLimiter;
class TParallelTaskSet;

namespace Halvorn::DSP {
class Loudness;
class TruePeak;
} // namespace Halvorn::DSP

inline constexpr const char* kLoudnessNormalizerName = "Loudness Normalizer";
// 10 log10(2): a loudness factor is an amplitude 3.01 dB under its LUFS value.
inline constexpr double kLoudnessFactorOffsetDb = 3.010299956639812;
inline constexpr double kLoudnessFactorDisplay = 1.4142135623730951;
// ln -> dB, as single precision would hold 20 / ln 10.
inline constexpr double kNepersToDb = 8.6858896;

// The loudness reference of the analysis settings ("LoudnessHelper", key
// "ref"), in LUFS; -23 unless the user changed it.
double LoudnessReferenceLufs();
void SetLoudnessReferenceLufs(double lufs);

// DbToGain(lufs - 3.0103) with the -144 dB floor.
double LoudnessFactorFromLufs(double lufs);
// The factor shown in LUFS: 20 log10(f sqrt 2), floored at -144.
double LoudnessFactorToLufs(double factor);

// The loudness measures a preset can aim at.
enum ELoudnessMethod : int32_t {
    kLoudnessIntegrated = 0,
    kLoudnessMaxShortTerm = 1,
    kLoudnessTopOfRange = 2,
};

// The meter's value for the method as a loudness factor; 0 without a meter.
double LoudnessByReference(const Halvorn::DSP::Loudness* meter, int32_t method);

class TLoudnessNormalizerConfig : public APreset
{
public:
    // Stored in "Presets/Loudness Normalizer" under the class key "RmsNormalizer".
    TLoudnessNormalizerConfig();
    TLoudnessNormalizerConfig(const TLoudnessNormalizerConfig& other);
    TLoudnessNormalizerConfig& operator=(const TLoudnessNormalizerConfig& other);
    ~TLoudnessNormalizerConfig() override;

    int ap_compare(const APreset& other, int flags) const override;
    std::unique_ptr<APreset> ap_clone() const override;
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override;
    bool ap_setDefaultValues(EDefaultValues kind, int extra) override;
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override;
    // The peak type always reads back as digital peaks and the filter as 0;
    // the pass count reads back as at least 1.
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override;

    // The values alone, without the preset's identity.
    void assignValues(const TLoudnessNormalizerConfig& other);
    bool sameValues(const TLoudnessNormalizerConfig& other) const;

    float DesiredRms; // loudness factor of the target
    int32_t windowAsMs = 2000;
    int32_t softness = 0; // limiter, -5 to 5
    float maxPeak = 1.0f; // linear ceiling
    float precision = 0.2f; // dB either way
    int32_t filter = 0;
    int32_t nMaxPasses = 5; // measuring passes after the analysis; at least 1
    float maxOverload; // deepest limiter reduction, linear
    int32_t peakType = 0; // 0 digital, 1 true peaks
    int32_t method = kLoudnessIntegrated;
    bool slidingAnalysis = false;
    bool stereoLinkRms = false;
    bool stereoLinkPeak = false;
    bool removeDC = true;
    bool warnIfNotMatched = true;
};

class TRmsNormalizerOpcodePack final : public AOpcodePack, public TLoudnessNormalizerConfig
{
public:
    static constexpr int32_t kParameterCount = 15;

    TRmsNormalizerOpcodePack();
    TRmsNormalizerOpcodePack(const TRmsNormalizerOpcodePack& other);
    ~TRmsNormalizerOpcodePack() override;

    TOpcodePackHeader* clone() const override;
    // Every parameter of the other pack, by index.
    void assign(const TOpcodePackHeader& other) override;
    bool hasParameter(int32_t index) const override;
    QString parameterTitle(int32_t index) const override;
    const char* parameterKey(int32_t index) const override;
    void parameterInfo(int32_t index, TOpcodeParameterInfo& info) const override;
    double getValue(int32_t index) override;
    // Floats are stored in single precision, ints truncated, a bool is any
    // value but 0; the pass count stays at least 1.
    void setValue(int32_t index, double value) override;

    TLoudnessNormalizerConfig& config() { return *this; }
    const TLoudnessNormalizerConfig& config() const { return *this; }
};

// The descriptor "Loudness Normalizer" (kind multi-pass, category
// "Mastering"), made once with its element and pack factories.
TPluginDescriptorHandle LoudnessNormalizerDescriptor();
// The built-in plug-ins of the offline processes: enters the loudness
// normalizer's descriptor among the system descriptors. Main thread, once.
void RegisterBuiltInPlugins();

class alignas(64) TRmsNormalizerPlugIn final : public APlugin
{
public:
    static constexpr int32_t kAllocationFailed = 1002;

    // Copies the values of source when given; analysisOnly measures (DC pass
    // and analysis pass) and writes nothing.
    TRmsNormalizerPlugIn(IAudioQueue* owner, const TRmsNormalizerOpcodePack* source, bool analysisOnly);
    ~TRmsNormalizerPlugIn() override;

    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount,
                                       TSpeakerMap::Ptr& speakerMap) override;
    TAudioQueueResult ap_prepareProcessingPass(const TAudioQueueContext& context) override;
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override;
    TAudioQueueResult ap_finalizeProcessingPass(const TPassOutput* output) override;
    TAudioQueueResult ap_afterProcessingPass(bool lastPass, bool failed) override;
    void ap_setParameter(TOpcodePackHeader* pack) override;
    void ap_getParameter(TOpcodePackHeader* pack) override;
    int32_t ap_getPassCount(int32_t passesToRun) override;
    bool ap_canSkipRemainingPasses() override;

    const TRmsNormalizerOpcodePack& pack() const { return *m_pack; }
    bool analysisOnly() const noexcept { return m_analysisOnly; }

    // What a run leaves behind for its caller.
    const std::vector<double>& dcOffsets() const noexcept { return m_dcOffsets; }
    const std::vector<double>& peaks() const noexcept { return m_peaks; }
    double maxPeak() const noexcept { return m_maxPeak; }
    double measured() const noexcept { return m_measured; }
    bool needsLimiting() const noexcept { return m_needsLimiting; }
    double gain() const noexcept { return m_gain; }
    double exactGain() const noexcept { return m_exactGain; }
    double bestGain() const noexcept { return m_bestGain; }
    double maxGain() const noexcept { return m_maxGain; }
    double ceilingFactor() const noexcept { return m_ceilingFactor; }
    bool settled() const noexcept { return m_settled; }
    int32_t pass() const noexcept { return m_pass; }
    int32_t limiterPass() const noexcept { return m_limiterPass; }
    int64_t frameCount() const noexcept { return m_frameCount; }

private:
    bool removesDc() const { return m_pack->removeDC || m_analysisOnly; }
    int32_t analysisPass() const { return removesDc() ? 1 : 0; }
    // The frames of a limiter or writing pass; passThrough copies them.
    int32_t processBlock(const double* const* in, double* const* out, int32_t frames, bool passThrough);
    void measure(double* const* channels, int32_t frames);
    void collectPeaks();
    void measureLoudness();
    void deleteMeters();

    std::unique_ptr<TRmsNormalizerOpcodePack> m_pack;
    const bool m_analysisOnly;
    int32_t m_pass = 0;
    int64_t m_frameCount = 0;
    std::vector<double> m_sums;
    std::vector<double> m_dcOffsets;
    std::vector<double> m_peaks;
    double m_maxPeak = 0.0;
    double m_measured = 0.0;
    double m_exactGain = 1.0;
    double m_gain = 1.0;
    double m_bestGain = 1.0;
    double m_bestError = 3.4028234663852886e38;
    double m_maxGain = 31622.77660168384;
    double m_gainStep = 1.1220184543019633;
    double m_truePeakRatio = 1.0;
    double m_ceilingFactor = 1.0;
    bool m_needsLimiting = false;
    bool m_settled = false;
    int32_t m_limiterPass = -1;
    std::unique_ptr<Halvorn::DSP::Loudness> m_loudnessMeter;
    std::unique_ptr<Halvorn::DSP::TruePeak> m_truePeakMeter;
    std::unique_ptr<TLimiter> m_limiter;
    std::unique_ptr<TParallelTaskSet> m_taskSet;
    TSampleBuffer<double> m_work;
    TSampleBuffer<double> m_tail;
};
