#include "source/audio_process/level_normalizer.h"

#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/audio_process/offline_runner.h"
#include "source/audio_process/process_presets.h"
#include "source/wave/wave.h"

#include "dsp/loudness/true_peak.h"
#include "dsp/vector/vector_arithmetic.h"
#include "dsp/vector/vector_scale.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/threads/named_thread_pools.h"
#include "foundation/threads/thread_pool.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace {

constexpr char kNormalizerClassKey[] = "Normalizer";
constexpr char kNormalizerFolder[] = "Presets/Normalizer";
constexpr char kNormalizerWindowCommand[] = "ActNormalizer";
constexpr char kNormalizerPresetCommand[] = "ActExplicitNormalize";
constexpr int32_t kNormalizerTruePeakBlock = kProcessBlockFrames;
constexpr float kNormalizerOversampling = 4.0f;
// The pool priority of the true-peak meter's per-channel work.
constexpr uint8_t kNormalizerPoolPriority = 2;
// Gains this close to 1 leave the range alone (about 0.00087 dB).
constexpr double kNormalizerUnityTolerance = 0.0001;
// The channel arrangement of a one-channel output.
constexpr int32_t kNormalizerOneChannel = 3;

} // namespace

TNormalizerConfig::TNormalizerConfig()
    : APreset(kNormalizerClassKey, kNormalizerFolder)
{
}

TNormalizerConfig::TNormalizerConfig(const TNormalizerConfig& other) = default;

TNormalizerConfig& TNormalizerConfig::operator=(const TNormalizerConfig& other)
{
    if (this == &other)
        return *this;
    APreset::operator=(other);
    level = other.level;
    peakType = other.peakType;
    stereoLink = other.stereoLink;
    onlyIfClipping = other.onlyIfClipping;
    mixToMono = other.mixToMono;
    return *this;
}

TNormalizerConfig::~TNormalizerConfig() = default;

bool operator==(const TNormalizerConfig& a, const TNormalizerConfig& b)
{
    return a.level == b.level && a.peakType == b.peakType && a.stereoLink == b.stereoLink
           && a.onlyIfClipping == b.onlyIfClipping && a.mixToMono == b.mixToMono;
}

int TNormalizerConfig::ap_compare(const APreset& other, int) const
{
    const auto* config = dynamic_cast<const TNormalizerConfig*>(&other);
    return config && *config == *this ? 0 : 1;
}

std::unique_ptr<APreset> TNormalizerConfig::ap_clone() const
{
    return std::make_unique<TNormalizerConfig>(*this);
}

std::unique_ptr<APreset> TNormalizerConfig::ap_createDefault(int* kind) const
{
    if (kind)
        *kind = 0;
    return std::make_unique<TNormalizerConfig>();
}

bool TNormalizerConfig::ap_setDefaultValues(EDefaultValues, int)
{
    const TNormalizerConfig defaults;
    level = defaults.level;
    peakType = defaults.peakType;
    stereoLink = defaults.stereoLink;
    onlyIfClipping = defaults.onlyIfClipping;
    mixToMono = defaults.mixToMono;
    return true;
}

void TNormalizerConfig::ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    writeCommon(writer, TArchiveKey("bas", key.extra));
    writer.writeFloat(level, TArchiveKey("Lev"));
    writer.writeInt(peakType, TArchiveKey("Pk"));
    writer.writeBool(stereoLink, TArchiveKey("Ste"));
    writer.writeBool(onlyIfClipping, TArchiveKey("Noc"));
    writer.writeBool(mixToMono, TArchiveKey("Mix"));
}

bool TNormalizerConfig::ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    readCommon(reader, TArchiveKey("bas", key.extra));
    level = reader.readFloat(level, TArchiveKey("Lev"));
    peakType = reader.readInt(peakType, TArchiveKey("Pk"));
    stereoLink = reader.readBool(stereoLink, TArchiveKey("Ste"));
    onlyIfClipping = reader.readBool(onlyIfClipping, TArchiveKey("Noc"));
    mixToMono = reader.readBool(mixToMono, TArchiveKey("Mix"));
    return true;
}

APreset* NewNormalizerConfig()
{
    return new TNormalizerConfig();
}

const TProcessPresetRegistration& NormalizerPresetRegistration()
{
    static const TProcessPresetRegistration registration(kNormalizerWindowCommand, kNormalizerPresetCommand,
                                                         "TNormalizerConfig", [] { return NewNormalizerConfig(); });
    return registration;
}

TNormalizerProcessor::TNormalizerProcessor(int32_t peakType, double sampleRate, int32_t channels, bool mixToMono)
    : m_values(size_t(std::max(channels, 1)), 0.0)
    , m_mixToMono(mixToMono && channels < 3)
{
    if (peakType == kNormalizerTruePeaks) {
        m_truePeak = std::make_unique<Halvorn::DSP::TruePeak>(sampleRate, kNormalizerTruePeakBlock,
                                                              kNormalizerOversampling);
        (void)m_truePeak->activate();
        m_truePeak->reset();
        const int32_t measured = m_mixToMono ? 1 : std::max(channels, 1);
        m_truePeak->setupChannels(measured, measured, 0);
    }
    if (m_mixToMono)
        m_mix.assign(size_t(kProcessBlockFrames), 0.0);
}

TNormalizerProcessor::~TNormalizerProcessor()
{
    if (m_truePeak)
        (void)m_truePeak->deactivate();
}

void TNormalizerProcessor::measure(const double* const* channels, int32_t channelCount, int32_t frames)
{
    const int32_t count = std::min(channelCount, int32_t(m_values.size()));
    if (m_truePeak) {
        m_truePeak->process(TExecutorRef{ConcurrentTasksThreadPool(), kNormalizerPoolPriority}, channels, frames);
        for (int32_t c = 0; c < count; ++c)
            m_values[size_t(c)] = std::max(m_values[size_t(c)], double(m_truePeak->channelPeak(c)));
        return;
    }
    for (int32_t c = 0; c < count; ++c) {
        double peak = m_values[size_t(c)];
        for (int32_t f = 0; f < frames; ++f)
            peak = std::max(peak, std::abs(channels[c][f]));
        m_values[size_t(c)] = peak;
    }
}

bool TNormalizerProcessor::computeGains(int32_t channels)
{
    const int32_t count = std::clamp(channels, 0, int32_t(m_values.size()));
    if (stereoLink && count >= 2) {
        const double loudest = *std::max_element(m_values.begin(), m_values.begin() + count);
        std::fill_n(m_values.begin(), count, loudest);
    }
    bool needed = m_mixToMono;
    for (int32_t c = 0; c < count; ++c) {
        double& value = m_values[size_t(c)];
        double gain = 1.0;
        if (value != 0.0) {
            gain = target / value;
            if (std::abs(gain - 1.0) <= kNormalizerUnityTolerance)
                gain = 1.0;
        }
        if (gain != 1.0)
            needed = true;
        value = gain;
    }
    return needed;
}

EProcessResult TNormalizerProcessor::process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                                             EProcessInput flag)
{
    if (m_pass == 0) {
        if (flag == kBlock) {
            if (m_mixToMono) {
                if (int32_t(m_mix.size()) < input.frameCount)
                    m_mix.resize(size_t(input.frameCount));
                std::fill_n(m_mix.begin(), input.frameCount, 0.0);
                for (int32_t c = 0; c < input.channelCount; ++c)
                    VectorAccumulate(input.channels[c], m_mix.data(), input.frameCount);
                const double* mixed = m_mix.data();
                measure(&mixed, 1, input.frameCount);
            } else {
                measure(input.channels, input.channelCount, input.frameCount);
            }
            return kNeedInput;
        }
        if (flag == kEndOfInput) {
            ++m_pass;
            const int32_t channels = m_mixToMono ? 1 : input.channelCount > 0 ? input.channelCount
                                                                                : int32_t(m_values.size());
            return computeGains(channels) ? kNextPass : kFinished;
        }
        return kNeedInput;
    }

    if (flag != kBlock)
        return kFinished;
    const int32_t frames = input.frameCount;
    output.setSize(output.channelCount(), frames);
    if (m_mixToMono) {
        double* out = output.channel(0);
        std::fill_n(out, frames, 0.0);
        for (int32_t c = 0; c < input.channelCount; ++c)
            VectorAccumulate(input.channels[c], out, frames);
        VectorScaleInPlace(m_values[0], out, frames);
        return kOutputReady;
    }
    const int32_t channels = std::min({output.channelCount(), input.channelCount, int32_t(m_values.size())});
    for (int32_t c = 0; c < channels; ++c)
        VectorScale(m_values[size_t(c)], input.channels[c], output.channel(c), frames);
    return kOutputReady;
}

bool RunLevelNormalizer(QWidget* parent, TWave& document, TAudioRange range, const TNormalizerConfig& configuration,
                        int32_t midSideMode, TRetainPtr<TWave>* newDocument)
{
    if (!(configuration.level > 0.0f))
        return false;
    const uint64_t all = document.channelMask();
    range.channelMask = range.channelMask == 0 || range.channelMask == ~uint64_t(0) ? all : range.channelMask & all;
    const int32_t channels = std::popcount(range.channelMask);
    if (channels == 0)
        return false;
    const bool mix = configuration.mixToMono && channels == 2;

    TNormalizerProcessor processor(configuration.peakType, document.audioFormat().sampleRate, channels, mix);
    processor.target = configuration.level;
    processor.stereoLink = configuration.stereoLink && channels > 1;

    TProcessWaveRangeOptions options;
    options.format = TAudioFileFormatConfig(document.audioFormat(), 1);
    if (mix || channels == 1)
        options.format.channelMode = kNormalizerOneChannel;
    options.channelCount = mix ? 1 : -1;
    options.title = QCoreApplication::translate("TWave", "Level Normalizer");
    options.commitEmpty = false;
    options.withUndo = true;
    options.stereoMode = configuration.mixToMono && midSideMode == 1 ? 0 : midSideMode;
    if (mix) {
        options.toNewDocument = true;
        options.dockLocation = TDockLocation();
        options.newDocument = newDocument;
    }
    return ProcessWaveRange(parent, document, range, processor, std::move(options));
}

bool LevelNormalizeRange(QWidget* parent, TWave* document, const TNormalizerConfig& configuration,
                         int32_t midSideMode)
{
    if (!document)
        return false;
    const std::optional<TAudioRange> range = ProcessRunRange(*document);
    if (!range)
        return false;
    return RunLevelNormalizer(parent, *document, *range, configuration, midSideMode);
}

bool LevelNormalizeFromPreset(QWidget* parent, TWave* document, const QString& presetPath, int32_t midSideMode)
{
    TNormalizerConfig configuration;
    bool ran = false;
    const bool loaded = RunExplicitPreset(document, midSideMode, presetPath, configuration,
                                          [&](TWave& target, int32_t stereoMode) {
                                              ran = LevelNormalizeRange(parent, &target, configuration, stereoMode);
                                          });
    return loaded && ran;
}
