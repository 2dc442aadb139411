#include "source/audio_process/gain.h"

#include "source/audio_process/gain_dialog.h"
#include "source/audio_process/offline_runner.h"
#include "source/audio_process/process_errors.h"
#include "source/audio_process/process_presets.h"

#include "source/audio_engine/fade_curves.h"
#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"

#include "dsp/vector/vector_scale.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <bit>

namespace {

// Both commands of the gain share the preset folder of the configuration.
constexpr const char* kGainWindowCommand = "ActGain";
constexpr const char* kGainPresetCommand = "ActExplicitGain";

} // namespace

// ---- TGainConfig

TGainConfig::TGainConfig()
    : APreset("Gain", "Presets/Gain")
{
    ap_setDefaultValues(kDefaultsFromDialog, 0);
}

TGainConfig::TGainConfig(const TGainConfig& other) = default;
TGainConfig& TGainConfig::operator=(const TGainConfig& other) = default;
TGainConfig::~TGainConfig() = default;

int TGainConfig::ap_compare(const APreset& other, int) const
{
    const auto* preset = dynamic_cast<const TGainConfig*>(&other);
    if (!preset)
        return 1;
    // A NaN never compares equal, so it always counts as a change.
    const bool sameGain = gain == preset->gain;
    return sameGain && crossfadeType == preset->crossfadeType ? 0 : 1;
}

std::unique_ptr<APreset> TGainConfig::ap_clone() const
{
    return std::make_unique<TGainConfig>(*this);
}

std::unique_ptr<APreset> TGainConfig::ap_createDefault(int* kind) const
{
    if (kind)
        *kind = 0;
    return std::make_unique<TGainConfig>();
}

bool TGainConfig::ap_setDefaultValues(EDefaultValues, int)
{
    gain = 1.0f;
    crossfadeType = kInnerCrossfade;
    return true;
}

void TGainConfig::ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    const TArchiveWriteSection section(writer, key);
    writeCommon(writer, TArchiveKey("bas", key.extra));
    writer.writeFloat(gain, TArchiveKey("gai"));
    writer.writeInt(crossfadeType, TArchiveKey("xft"));
}

bool TGainConfig::ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    readCommon(reader, TArchiveKey("bas", key.extra));
    gain = reader.readFloat(gain, TArchiveKey("gai"));
    crossfadeType = reader.readInt(crossfadeType, TArchiveKey("xft"));
    return true;
}

APreset* NewGainConfig()
{
    return new TGainConfig();
}

const TProcessPresetRegistration& GainPresetRegistration()
{
    static const TProcessPresetRegistration registration(kGainWindowCommand, kGainPresetCommand, "TGainConfig",
                                                         [] { return NewGainConfig(); });
    return registration;
}

const TTransactionInfo& GainTransactionInfo()
{
    return WaveKinds::kLevelChanged;
}

// ---- TGainProcessor

TGainProcessor::TGainProcessor(int32_t channels, float gain, int64_t totalLength, int32_t fadeInLength,
                               int32_t fadeOutLength)
    : m_gain(gain)
    , m_fadeInLength(std::max(fadeInLength, 0))
    , m_fadeOutLength(std::max(fadeOutLength, 0))
    , m_channelCount(std::max(channels, 0))
    , m_curve(Wave::Preferences().defFadeShape)
{
    // A one-frame fade changes nothing audible.
    if (m_fadeInLength <= 1 && m_fadeOutLength <= 1) {
        m_fadeInLength = 0;
        m_fadeOutLength = 0;
    }
    m_fadeOutStart = totalLength - m_fadeOutLength;
    m_inputs.reserve(size_t(m_channelCount));
    m_outputs.reserve(size_t(m_channelCount));
}

EProcessResult TGainProcessor::process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                                       EProcessInput flag)
{
    if (flag == kEndOfInput)
        return kFinished;
    if (flag != kBlock)
        return kOutputReady;

    const int32_t frames = input.frameCount;
    output.setSize(output.channelCount(), frames);
    const int32_t channels = std::min(input.channelCount, output.channelCount());
    m_inputs.assign(input.channels, input.channels + std::max(channels, 0));
    m_outputs.clear();
    for (int32_t c = 0; c < channels; ++c)
        m_outputs.push_back(output.channel(c));

    const auto curve = EFadeCurve(m_curve);
    const double gain = m_gain;
    int32_t frame = 0;
    for (; m_fadeInLength > 0 && frame < frames; ++frame) {
        const double shape = FadeCurveValue(curve, double(m_position) / double(m_fadeInLength));
        const double factor = shape * (gain - 1.0) + 1.0;
        for (int32_t c = 0; c < channels; ++c)
            m_outputs[size_t(c)][frame] = factor * m_inputs[size_t(c)][frame];
        if (++m_position >= m_fadeInLength)
            m_fadeInLength = 0;
    }

    const int32_t remaining = frames - frame;
    if (remaining <= 0)
        return kOutputReady;
    if (m_fadeOutLength == 0 || m_position + remaining <= m_fadeOutStart) {
        for (int32_t c = 0; c < channels; ++c)
            VectorScale(gain, m_inputs[size_t(c)] + frame, m_outputs[size_t(c)] + frame, remaining);
        m_position += remaining;
        return kOutputReady;
    }
    for (; frame < frames; ++frame) {
        double factor = gain;
        if (m_position >= m_fadeOutStart) {
            const double shape = FadeCurveValue(curve, double(m_position - m_fadeOutStart) / double(m_fadeOutLength));
            factor = shape * (1.0 - gain) + gain;
        }
        for (int32_t c = 0; c < channels; ++c)
            m_outputs[size_t(c)][frame] = factor * m_inputs[size_t(c)][frame];
        ++m_position;
    }
    return kOutputReady;
}

// ---- Runs

bool ApplyGain(QWidget* parent, TWave& document, const TAudioRange& range, float gain, int32_t crossfadeType,
               int32_t stereoMode)
{
    const TAudioRange file({0, document.length() - 1}, document.channelMask());
    const int32_t rate = document.audioFormat().sampleRate;
    const int32_t timeMs = Wave::Preferences().defFadeTimeMs;

    TAudioRange runRange = range;
    int64_t fadeIn = 0;
    int64_t fadeOut = 0;
    if (!range.isEmpty() && crossfadeType == kOuterCrossfade) {
        const TAudioRange before(OuterZoneBefore(file.range(), range.range(), timeMs, rate));
        const TAudioRange after(OuterZoneAfter(file.range(), range.range(), timeMs, rate));
        fadeIn = before.length();
        fadeOut = after.length();
        runRange.first -= fadeIn;
        runRange.last += fadeOut;
    } else if (!range.isEmpty() && crossfadeType == kInnerCrossfade) {
        const uint64_t lengths = InnerCrossfadeLengths(file, range, timeMs, rate);
        fadeIn = FadeInOfLengths(lengths);
        fadeOut = FadeOutOfLengths(lengths);
    }

    const uint64_t all = document.channelMask();
    const uint64_t mask = range.channelMask == 0 ? all : range.channelMask & all;
    const int32_t selectedChannels = std::popcount(mask);
    const int32_t channels = stereoMode == 1 ? 2 : selectedChannels;
    TGainProcessor processor(channels, gain, runRange.length(), int32_t(fadeIn), int32_t(fadeOut));

    TProcessWaveRangeOptions options;
    options.format = TAudioFileFormatConfig(document.audioFormat(), 1);
    if (selectedChannels == 1)
        options.format.channelMode = kChannelsMonoMix;
    options.title = gain == 0.0f ? QCoreApplication::translate("Audio", "Silence")
                                 : QCoreApplication::translate("Audio", "Change gain");
    options.stereoMode = stereoMode;
    // The caller's transaction makes the undo step.
    options.withUndo = false;
    return ProcessWaveRange(parent, document, runRange, processor, std::move(options));
}

bool RunGainPreset(QWidget* parent, TWave& document, const TGainConfig& configuration, int32_t stereoMode)
{
    if (document.doc_isBusy(true, 1))
        return false;
    TScopedWaveTransaction transaction(document, GainTransactionInfo());
    bool delivered = false;
    try {
        delivered = ApplyGain(parent, document, GetProcessRange(document), configuration.gain,
                              configuration.crossfadeType, stereoMode);
    } catch (...) {
        transaction.disable();
        throw;
    }
    // A run that delivered nothing leaves no undo step.
    if (!delivered)
        transaction.disable();
    return delivered;
}

void ShowGainWindow()
{
    ShowProcessWindow<TGainDialog>(QStringLiteral("Gain"));
}

bool RunExplicitGainPreset(const QString& path)
{
    TGainConfig configuration;
    try {
        return RunExplicitPresetOnActiveFile(path, configuration, [&configuration](TWave& document, int32_t mode) {
            (void)RunGainPreset(TMainWorkspace::instance(), document, configuration, mode);
        });
    } catch (const TException& error) {
        LogProcessError(error);
    }
    return false;
}
