#include "source/audio_process/level_envelope.h"

#include "source/audio_process/level_envelope_dialog.h"
#include "source/audio_process/offline_runner.h"
#include "source/audio_process/process_envelopes.h"
#include "source/audio_process/process_errors.h"
#include "source/audio_process/process_presets.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave.h"
#include "source/wave_view/envelope_editor.h"

#include "audio_types/envelope/envelope_render_cache.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace {

constexpr const char* kLevelEnvelopeWindowCommand = "ActWaveLevelEnvelope";
constexpr const char* kLevelEnvelopePresetCommand = "ActExplicitLevelEnvelope";

} // namespace

bool IsNeutralLevelEnvelope(const TEnvelope& envelope)
{
    return envelope.typeKey.code != kVolume && envelope.points.size() == 2 && envelope.points[0].level == 1.0f
        && envelope.points[1].level == 1.0f;
}

// ---- TLevelEnvelopeConfig

TLevelEnvelopeConfig::TLevelEnvelopeConfig()
    : APreset("VolEnvelope", "Presets/Level Envelope")
{
    ap_setDefaultValues(kDefaultsFromDialog, 0);
}

TLevelEnvelopeConfig::TLevelEnvelopeConfig(const TLevelEnvelopeConfig& other) = default;

TLevelEnvelopeConfig& TLevelEnvelopeConfig::operator=(const TLevelEnvelopeConfig& other)
{
    if (this == &other)
        return *this;
    APreset::operator=(other);
    envelopes = other.envelopes;
    return *this;
}

TLevelEnvelopeConfig::~TLevelEnvelopeConfig() = default;

TRetainPtr<TEnvelope> TLevelEnvelopeConfig::makeDefaultEnvelope()
{
    TRetainPtr<TEnvelope> envelope(new TEnvelope());
    envelope->resetFlatUnity(nullptr, kDefaultEnvelopeLength);
    return envelope;
}

int TLevelEnvelopeConfig::ap_compare(const APreset& other, int) const
{
    const auto* preset = dynamic_cast<const TLevelEnvelopeConfig*>(&other);
    if (!preset)
        return 1;
    return SameEnvelopeLists(envelopes, preset->envelopes) ? 0 : 1;
}

std::unique_ptr<APreset> TLevelEnvelopeConfig::ap_clone() const
{
    return std::make_unique<TLevelEnvelopeConfig>(*this);
}

std::unique_ptr<APreset> TLevelEnvelopeConfig::ap_createDefault(int* kind) const
{
    if (kind)
        *kind = 0;
    return std::make_unique<TLevelEnvelopeConfig>();
}

bool TLevelEnvelopeConfig::ap_setDefaultValues(EDefaultValues, int)
{
    envelopes = {makeDefaultEnvelope()};
    return true;
}

void TLevelEnvelopeConfig::ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    const TArchiveWriteSection section(writer, key);
    writeCommon(writer, TArchiveKey("bas", key.extra));
    WriteProcessEnvelopes(writer, envelopes, TArchiveKey("env"));
}

bool TLevelEnvelopeConfig::ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    readCommon(reader, TArchiveKey("bas", key.extra));
    if (!ReadProcessEnvelopes(reader, envelopes, TArchiveKey("env")))
        envelopes = {makeDefaultEnvelope()};
    return true;
}

APreset* NewLevelEnvelopeConfig()
{
    return new TLevelEnvelopeConfig();
}

const TProcessPresetRegistration& LevelEnvelopePresetRegistration()
{
    static const TProcessPresetRegistration registration(kLevelEnvelopeWindowCommand, kLevelEnvelopePresetCommand,
                                                         "TLevelEnvelopeConfig",
                                                         [] { return NewLevelEnvelopeConfig(); });
    return registration;
}

// ---- TGainEnvelopeProcessor

QList<TLevelEnvelopePoint> LevelEnvelopePolyline(const TEnvelope& envelope)
{
    TEnvelopeRenderCache cache;
    envelope.render(cache);
    const TEnvelopeRenderState* state = cache.findState(envelope.uid);
    QList<TLevelEnvelopePoint> points;
    if (state && !state->rendered.isEmpty()) {
        points.reserve(state->rendered.size());
        for (const TRenderedPoint& point : state->rendered)
            points.append({point.position, point.level});
        return points;
    }
    // Nothing rendered: the stored points as straight segments.
    for (const TEnvelopePoint& point : envelope.points)
        points.append({int64_t(std::llround(point.position)), point.level});
    return points;
}

TGainEnvelopeProcessor::TGainEnvelopeProcessor(const TEnvelope& envelope, int64_t rangeLength)
    : TGainEnvelopeProcessor(LevelEnvelopePolyline(envelope), rangeLength)
{
}

TGainEnvelopeProcessor::TGainEnvelopeProcessor(QList<TLevelEnvelopePoint> points, int64_t rangeLength)
    : m_points(std::move(points))
    , m_lastIndex(int32_t(m_points.size()) - 1)
    , m_rangeLength(rangeLength)
{
}

float TGainEnvelopeProcessor::factorAt(int64_t position)
{
    if (m_lastIndex < 0)
        return 1.0f;
    if (position >= m_points[m_index].position) {
        do {
            // Past the last point every frame keeps the factor of the one before.
            if (m_index >= m_lastIndex)
                return m_lastFactor;
            ++m_index;
        } while (m_points[m_index].position < position);
        const TLevelEnvelopePoint& start = m_points[m_index - 1];
        const TLevelEnvelopePoint& end = m_points[m_index];
        // A vertical jump keeps the slope, so its first frame still gets the start factor.
        if (end.position != start.position)
            m_slope = (end.factor - start.factor) / float(end.position - start.position);
        m_segmentStart = start;
    }
    const float factor = float(position - m_segmentStart.position) * m_slope + m_segmentStart.factor;
    m_lastFactor = factor;
    return factor;
}

EProcessResult TGainEnvelopeProcessor::process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                                               EProcessInput flag)
{
    if (flag == kEndOfInput)
        return kFinished;
    if (flag != kBlock || input.frameCount <= 0)
        return kOutputReady;

    const int32_t frames = input.frameCount;
    output.setSize(output.channelCount(), frames);
    const int32_t channels = std::min(input.channelCount, output.channelCount());
    for (int32_t frame = 0; frame < frames; ++frame) {
        const double factor = factorAt(m_position);
        ++m_position;
        for (int32_t c = 0; c < channels; ++c)
            output.channel(c)[frame] = factor * input.channels[c][frame];
    }
    return kOutputReady;
}

// ---- Runs

bool ApplyLevelEnvelope(QWidget* parent, TWave& document, const TAudioRange& range, const TEnvelope& envelope,
                        int32_t stereoMode)
{
    if (IsNeutralLevelEnvelope(envelope) || range.isEmpty())
        return false;
    TGainEnvelopeProcessor processor(envelope, range.length());

    const uint64_t all = document.channelMask();
    const uint64_t mask = range.channelMask == 0 ? all : range.channelMask & all;
    TProcessWaveRangeOptions options;
    options.format = TAudioFileFormatConfig(document.audioFormat(), 1);
    if (std::popcount(mask) == 1)
        options.format.channelMode = kChannelsMonoMix;
    options.title = QCoreApplication::translate("Audio", "Level envelope");
    options.stereoMode = stereoMode;
    options.withUndo = true;
    return ProcessWaveRange(parent, document, range, processor, std::move(options));
}

bool RunLevelEnvelopePreset(QWidget* parent, TWave& document, const TLevelEnvelopeConfig& configuration,
                            int32_t stereoMode)
{
    if (document.doc_isBusy(true, 1))
        return false;
    const TEnvelope* envelope = configuration.firstEnvelope();
    if (!envelope)
        return false;
    // The runner's delivery makes the undo step; no transaction here.
    return ApplyLevelEnvelope(parent, document, GetProcessRange(document), *envelope, stereoMode);
}

void ShowLevelEnvelopeWindow()
{
    ShowProcessWindow<TLevelEnvelopeDialog>(QStringLiteral("LevelEnvelope"));
}

bool RunExplicitLevelEnvelopePreset(const QString& path)
{
    TLevelEnvelopeConfig configuration;
    try {
        return RunExplicitPresetOnActiveFile(path, configuration, [&configuration](TWave& document, int32_t mode) {
            (void)RunLevelEnvelopePreset(TMainWorkspace::instance(), document, configuration, mode);
        });
    } catch (const TException& error) {
        LogProcessError(error);
    }
    return false;
}
