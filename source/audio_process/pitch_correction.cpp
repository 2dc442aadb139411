#include "source/audio_process/pitch_correction.h"

#include "source/audio_process/file_output_task.h"
#include "source/audio_process/process_envelopes.h"
#include "source/audio_process/process_errors.h"
#include "source/audio_process/process_presets.h"

#include "source/audio_engine/read_map/read_map.h"
#include "source/wave/wave.h"
#include "source/wave/wave_document_info.h"
#include "source/wave/wave_input_streamer.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/envelope_editor.h"
#include "source/wave_view/wave_notification_center.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/dialogs/progress/scoped_progress_bar.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr const char* kPitchCorrectionClassKey = "PitchCorrection";
constexpr const char* kPitchCorrectionFolder = "Presets/PitchCorrection";
constexpr const char* kPitchCorrectionPresetCommand = "ActExplicitPitchCorrection";
constexpr const char* kPitchCorrectionConfigClass = "TPitchCorrectionConfig";
// The document's range read in float, from its first frame on.
class TPitchCorrectionInput final : public IStretchInput
{
public:
    TPitchCorrectionInput(const TRetainPtr<TWaveModel>& version, uint64_t mask, int64_t first, int64_t last)
        : m_streamer(version, mask, TWaveInputStreamer<float>::DefaultReadSpec(), TReadMapSystem(first, last + 1))
    {
    }
    int32_t read(float* const* channels, int32_t frames) override
    {
        TReadBlockRequest request;
        request.readAhead = true;
        return std::max(m_streamer.readBlock(channels, 0, frames, request), 0);
    }

private:
    TWaveInputStreamer<float> m_streamer;
};

// The job's frames into the output task, which takes doubles.
class TPitchCorrectionOutput final : public IStretchOutput
{
public:
    TPitchCorrectionOutput(TFileOutputTask& task, int32_t channels)
        : m_task(task)
        , m_block(size_t(channels))
        , m_pointers(size_t(channels), nullptr)
    {
    }
    bool write(const float* const* channels, int32_t frames) override
    {
        for (size_t c = 0; c < m_block.size(); ++c) {
            m_block[c].assign(channels[c], channels[c] + frames);
            m_pointers[c] = m_block[c].data();
        }
        return m_task.write(m_pointers.data(), frames);
    }

private:
    TFileOutputTask& m_task;
    std::vector<std::vector<double>> m_block;
    std::vector<const double*> m_pointers;
};

TClipPitchCorrectionRunner& PitchCorrectionClipRunner()
{
    static TClipPitchCorrectionRunner runner;
    return runner;
}

} // namespace

// ---- TPitchCorrectionConfig

TPitchCorrectionConfig::TPitchCorrectionConfig()
    : APreset(kPitchCorrectionClassKey, kPitchCorrectionFolder)
{
    envelopes = {makeNeutralEnvelope()};
}

TPitchCorrectionConfig::TPitchCorrectionConfig(const TPitchCorrectionConfig& other) = default;
TPitchCorrectionConfig& TPitchCorrectionConfig::operator=(const TPitchCorrectionConfig& other) = default;
TPitchCorrectionConfig::~TPitchCorrectionConfig() = default;

TRetainPtr<TEnvelope> TPitchCorrectionConfig::makeNeutralEnvelope()
{
    TRetainPtr<TEnvelope> envelope(new TEnvelope());
    envelope->resetFlatUnity(nullptr, kDefaultEnvelopeLength);
    return envelope;
}

int TPitchCorrectionConfig::ap_compare(const APreset& other, int flags) const
{
    (void)flags;
    const auto* config = dynamic_cast<const TPitchCorrectionConfig*>(&other);
    if (!config)
        return 1;
    const bool same = engine == config->engine && semitones == config->semitones && cents == config->cents
                      && lengthPreservation == config->lengthPreservation
                      && formantCorrection == config->formantCorrection && direction == config->direction
                      && quality == config->quality && algorithm == config->algorithm
                      && accuracy == config->accuracy && useEnvelope == config->useEnvelope
                      && SameEnvelopeLists(envelopes, config->envelopes);
    return same ? 0 : 1;
}

std::unique_ptr<APreset> TPitchCorrectionConfig::ap_clone() const
{
    return std::make_unique<TPitchCorrectionConfig>(*this);
}

std::unique_ptr<APreset> TPitchCorrectionConfig::ap_createDefault(int* kind) const
{
    if (kind)
        *kind = 0;
    return std::make_unique<TPitchCorrectionConfig>();
}

bool TPitchCorrectionConfig::ap_setDefaultValues(EDefaultValues kind, int extra)
{
    (void)kind;
    (void)extra;
    const TPitchCorrectionConfig defaults;
    engine = defaults.engine;
    semitones = defaults.semitones;
    cents = defaults.cents;
    lengthPreservation = defaults.lengthPreservation;
    formantCorrection = defaults.formantCorrection;
    direction = defaults.direction;
    quality = defaults.quality;
    algorithm = defaults.algorithm;
    accuracy = defaults.accuracy;
    envelopes = defaults.envelopes;
    useEnvelope = defaults.useEnvelope;
    return true;
}

void TPitchCorrectionConfig::ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    const TArchiveWriteSection section(writer, key);
    writeCommon(writer, TArchiveKey("bas", key.extra));
    writer.writeInt(engine, TArchiveKey("eng"));
    writer.writeInt(semitones, TArchiveKey("sem"));
    writer.writeInt(cents, TArchiveKey("cen"));
    writer.writeInt(lengthPreservation, TArchiveKey("lpr"));
    writer.writeBool(formantCorrection, TArchiveKey("for"));
    writer.writeBool(useEnvelope, TArchiveKey("uev"));
    writer.writeInt(quality, TArchiveKey("qua"));
    writer.writeInt(direction, TArchiveKey("dir"));
    writer.writeInt(algorithm, TArchiveKey("zal"));
    writer.writeInt(accuracy, TArchiveKey("zac"));
    WriteProcessEnvelopes(writer, envelopes, TArchiveKey("env"));
}

bool TPitchCorrectionConfig::ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    readCommon(reader, TArchiveKey("bas", key.extra));
    (void)reader.readInt(engine, TArchiveKey("eng"));
    engine = 0; // the only engine there is
    semitones = reader.readInt(semitones, TArchiveKey("sem"));
    cents = reader.readInt(cents, TArchiveKey("cen"));
    lengthPreservation = reader.readInt(lengthPreservation, TArchiveKey("lpr"));
    formantCorrection = reader.readBool(formantCorrection, TArchiveKey("for"));
    useEnvelope = reader.readBool(useEnvelope, TArchiveKey("uev"));
    direction = reader.readInt(direction, TArchiveKey("dir"));
    quality = reader.readInt(quality, TArchiveKey("qua"));
    algorithm = reader.readInt(algorithm, TArchiveKey("zal"));
    accuracy = reader.readInt(accuracy, TArchiveKey("zac"));
    envelopes.clear();
    if (!ReadProcessEnvelopes(reader, envelopes, TArchiveKey("env")))
        envelopes = {makeNeutralEnvelope()};
    return true;
}

APreset* NewPitchCorrectionConfig()
{
    return new TPitchCorrectionConfig();
}

const TProcessPresetRegistration& PitchCorrectionPresetRegistration()
{
    static TProcessPresetRegistration registration("ActPitchCorrection", kPitchCorrectionPresetCommand,
                                                   kPitchCorrectionConfigClass, &NewPitchCorrectionConfig);
    return registration;
}

const TProcessPresetRegistration& ClipPitchCorrectionPresetRegistration()
{
    static TProcessPresetRegistration registration("ActClipPitchCorrect", kPitchCorrectionPresetCommand,
                                                   kPitchCorrectionConfigClass, &NewPitchCorrectionConfig);
    return registration;
}

// ---- Factors

double PitchCorrectionFactor(int32_t semitones, int32_t cents)
{
    const double octaves = (double(cents) / 100.0 + double(semitones)) / 12.0;
    return double(float(std::exp(octaves * std::numbers::ln2)));
}

double PitchCorrectionStretchFactor(double pitchFactor, int32_t lengthPreservation)
{
    const double time = double(lengthPreservation) / 100.0 * (1.0 - pitchFactor) + pitchFactor;
    return 1.0 / time;
}

std::optional<TPitchShiftAmount> RequiredPitchShift(double detected, double target)
{
    if (!(detected > 0.0) || !(target > 0.0) || !std::isfinite(detected) || !std::isfinite(target))
        return std::nullopt;
    const float ratio = float(target / detected);
    const double centsExact = double(std::log(ratio)) * 1200.0 / std::numbers::ln2;
    const int64_t total = std::llround(centsExact); // halves away from zero
    TPitchShiftAmount amount;
    amount.semitones = int32_t(total / 100);
    amount.cents = int32_t(total - 100 * int64_t(amount.semitones));
    return amount;
}

// ---- The run

int64_t RunPitchCorrection(QWidget* widget, TWave& document, const TAudioRange& processRange,
                           const TPitchCorrectionConfig& config, int32_t midSideMode)
{
    const TDocumentLocker locker(&document);

    const TRetainPtr<TWaveModel> version = document.currentModel();
    const uint64_t versionMask = version->channelMask();
    const uint64_t mask = (processRange.channelMask & versionMask) ? (processRange.channelMask & versionMask)
                                                                    : versionMask;
    if (midSideMode == 1 && std::popcount(mask) == 1) {
        ShowMidSideSingleChannelMessage();
        return -1;
    }
    const int32_t stereoMode = midSideMode == 1 ? 1 : 0;
    const TAudioRange range(processRange.range(), mask);

    auto transaction = std::make_unique<TScopedWaveTransaction>(document, WaveKinds::kPitchShifted);
    try {
        const double pitch = PitchCorrectionFactor(config.semitones, config.cents);
        const double stretch = PitchCorrectionStretchFactor(pitch, config.lengthPreservation);
        const int32_t channels = std::popcount(mask);
        const int32_t sampleRate = document.audioFormat().sampleRate;
        const QString title = QCoreApplication::translate("TWave", "Pitch Shifting");

        std::optional<TPitchCorrectionInput> input;
        if (!range.isEmpty())
            input.emplace(version, mask, range.first, range.last);
        TFileOutputTask task(TSamplePattern(kFormatFloat64, TChannelLayout::fromChannelMask(mask), sampleRate),
                             TAudioFileFormatConfig(), title, &document, range, mask, nullptr);
        TPitchCorrectionOutput output(task, channels);

        TStretchJob job;
        job.engine = config.engine;
        job.input = input ? &*input : nullptr;
        job.output = &output;
        job.channelCount = channels;
        job.sampleRate = sampleRate;
        job.inputLength = range.length();
        job.outputFrames = 0;
        job.stretchFactor = stretch;
        job.pitchFactor = pitch;
        job.lengthPreservation = 0.0;
        job.direction = config.direction;
        job.quality = config.quality;
        job.algorithm = config.algorithm;
        job.accuracy = config.accuracy;
        job.formant = config.formantCorrection ? 1 : 0;
        job.pitchBend = 0;
        job.useEnvelope = config.useEnvelope ? 1 : 0;
        job.envelopes = config.envelopes;
        job.midSideMode = stereoMode;

        bool completed = false;
        {
            TScopedProgressBar progress(widget, 1000, title, 1, 500, false);
            completed = job.run();
            if (job.cancelled || IsProgressCancelled())
                RaiseUntitledException({});
        }
        if (!completed)
            RaiseException({}, QCoreApplication::translate("TWave", "The pitch-shifted audio could not be written."),
                           0);

        const int64_t produced = task.framesWritten();
        if (document.rawMarkers()->count() > 0 && produced != range.length())
            document.writableMarkers().stretchRange(range.range(), produced, 0);

        // The delivery replaces the range and gives every channel the
        // longest one's length again.
        TProcessFinishRecord record;
        record.openTransaction = std::move(transaction);
        record.openResult = true;
        if (!task.terminate(true, record, false, nullptr))
            RaiseException({}, QCoreApplication::translate("TWave", "The pitch-shifted audio could not be written."),
                           0);

        const TWaveEditState& state = document.waveEditState();
        if (state.selectionLast >= state.selectionFirst && produced > 0)
            document.setSelectedRange({range.first, range.first + produced - 1}, mask, BUserAction(false));
        return produced;
    } catch (...) {
        if (transaction)
            transaction->disable();
        throw;
    }
}

void PitchCorrectRange(QWidget* widget, TWave* document, const TPitchCorrectionConfig& config, int32_t midSideMode)
{
    if (!document)
        return;
    const std::optional<TAudioRange> range = ProcessRunRange(*document);
    if (!range)
        return;
    (void)RunPitchCorrection(widget, *document, *range, config, midSideMode);
}

bool PitchCorrectionFromPreset(QWidget* widget, TWave* document, const QString& presetPath, int32_t midSideMode)
{
    TPitchCorrectionConfig configuration;
    try {
        return RunExplicitPreset(document, midSideMode, presetPath, configuration, [&](TWave& wave, int32_t mode) {
            PitchCorrectRange(widget, &wave, configuration, mode);
        });
    } catch (const TException& error) {
        LogProcessError(error);
    } catch (const std::exception& error) {
        LogProcessError(TException(QString::fromLocal8Bit(error.what()), 0));
    }
    return false;
}

bool RunExplicitPitchCorrectionPreset(const QString& path)
{
    if (!GetWaveNotificationCenter()->activeDocument()) {
        const TClipPitchCorrectionRunner& clipRunner = PitchCorrectionClipRunner();
        return clipRunner && clipRunner(path);
    }
    TPitchCorrectionConfig configuration;
    try {
        return RunExplicitPresetOnActiveFile(path, configuration, [&configuration](TWave& document, int32_t mode) {
            PitchCorrectRange(TMainWorkspace::instance(), &document, configuration, mode);
        });
    } catch (const TException& error) {
        LogProcessError(error);
    } catch (const std::exception& error) {
        LogProcessError(TException(QString::fromLocal8Bit(error.what()), 0));
    }
    return false;
}

void SetClipPitchCorrectionRunner(TClipPitchCorrectionRunner runner)
{
    PitchCorrectionClipRunner() = std::move(runner);
}
