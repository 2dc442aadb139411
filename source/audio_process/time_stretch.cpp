#include "source/audio_process/time_stretch.h"

#include "source/audio_engine/read_map/read_map.h"
#include "source/audio_process/file_output_task.h"
#include "source/audio_process/process_envelopes.h"
#include "source/audio_process/process_errors.h"
#include "source/wave/wave.h"
#include "source/wave/wave_input_streamer.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/envelope_editor.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/temp_messages.h"
#include "lib.qtx/source/dialogs/progress/scoped_progress_bar.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr char kStretchClassKey[] = "TimeStretching";
constexpr char kStretchFolder[] = "Presets/TimeStretching";
constexpr int32_t kStretchPlainBlock = 512;

bool StretchUsableFactor(double factor)
{
    return std::isfinite(factor) && factor > 0.0;
}

RubberBand::RubberBandStretcher::Options StretchKitOptions(const TStretchJob& job)
{
    using Kit = RubberBand::RubberBandStretcher;
    Kit::Options options = Kit::OptionProcessRealTime | Kit::OptionThreadingNever;
    switch (job.algorithm) {
    case kStretchFastPreview:
        options |= Kit::OptionEngineFaster;
        break;
    case kStretchMonophonic:
        options |= Kit::OptionEngineFiner | Kit::OptionChannelsTogether;
        break;
    case kStretchSpeech:
        options |= Kit::OptionEngineFiner | Kit::OptionWindowShort;
        break;
    default:
        options |= Kit::OptionEngineFiner;
        break;
    }
    // Factors that change while running need the kit's consistent pitch path.
    if (job.useEnvelope || job.pitchBend)
        options |= Kit::OptionPitchHighConsistency;
    else
        options |= Kit::OptionPitchHighQuality;
    if (job.formant)
        options |= Kit::OptionFormantPreserved;
    return options;
}

// mid = (l + r) / 2, side = (l - r) / 2 and back.
void StretchToMidSide(std::vector<float*>& channels, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i) {
        const float l = channels[0][i];
        const float r = channels[1][i];
        channels[0][i] = (l + r) * 0.5f;
        channels[1][i] = (l - r) * 0.5f;
    }
}

void StretchFromMidSide(std::vector<float*>& channels, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i) {
        const float m = channels[0][i];
        const float s = channels[1][i];
        channels[0][i] = m + s;
        channels[1][i] = m - s;
    }
}

// Per-channel float storage with a pointer array for the kit.
struct TStretchBlock
{
    TStretchBlock(int32_t channels, int32_t frames)
        : storage(size_t(channels), std::vector<float>(size_t(std::max(frames, 1)), 0.0f))
    {
        for (std::vector<float>& channel : storage)
            pointers.push_back(channel.data());
    }
    void clear()
    {
        for (std::vector<float>& channel : storage)
            std::fill(channel.begin(), channel.end(), 0.0f);
    }
    std::vector<std::vector<float>> storage;
    std::vector<float*> pointers;
};

// The document's range read in float, from the first frame on.
class TStretchRangeInput final : public IStretchInput
{
public:
    TStretchRangeInput(const TRetainPtr<TWaveModel>& version, uint64_t mask, int64_t first, int64_t last)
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

// The job's output into the process output task, which takes doubles.
class TStretchTaskOutput final : public IStretchOutput
{
public:
    TStretchTaskOutput(TFileOutputTask& task, int32_t channels)
        : m_task(task)
        , m_block(size_t(channels))
    {
    }
    bool write(const float* const* channels, int32_t frames) override
    {
        std::vector<const double*> pointers;
        for (size_t c = 0; c < m_block.size(); ++c) {
            m_block[c].assign(channels[c], channels[c] + frames);
            pointers.push_back(m_block[c].data());
        }
        return m_task.write(pointers.data(), frames);
    }

private:
    TFileOutputTask& m_task;
    std::vector<std::vector<double>> m_block;
};

} // namespace

// ---- TTimeStretchConfig

TTimeStretchConfig::TTimeStretchConfig()
    : APreset(kStretchClassKey, kStretchFolder)
{
}

TTimeStretchConfig::TTimeStretchConfig(const TTimeStretchConfig& source)
    : APreset(source)
{
    *this = source;
}

TTimeStretchConfig& TTimeStretchConfig::operator=(const TTimeStretchConfig& source)
{
    if (this == &source)
        return *this;
    APreset::operator=(source);
    engine = source.engine;
    stretchRatio = source.stretchRatio;
    pitchFactor = source.pitchFactor;
    lengthPreservation = source.lengthPreservation;
    direction = source.direction;
    quality = source.quality;
    algorithm = source.algorithm;
    accuracy = source.accuracy;
    keepPitch = source.keepPitch;
    pitchBendMode = source.pitchBendMode;
    useEnvelope = source.useEnvelope;
    envelopes = source.envelopes;
    return *this;
}

TTimeStretchConfig::~TTimeStretchConfig() = default;

int TTimeStretchConfig::ap_compare(const APreset& other, int flags) const
{
    (void)flags;
    const auto* config = dynamic_cast<const TTimeStretchConfig*>(&other);
    if (!config)
        return 1;
    // A NaN factor never equals anything.
    const bool same = engine == config->engine && stretchRatio == config->stretchRatio
                      && pitchFactor == config->pitchFactor && direction == config->direction
                      && quality == config->quality && algorithm == config->algorithm
                      && accuracy == config->accuracy && keepPitch == config->keepPitch
                      && pitchBendMode == config->pitchBendMode && useEnvelope == config->useEnvelope
                      && SameEnvelopeLists(envelopes, config->envelopes);
    return same ? 0 : 1;
}

std::unique_ptr<APreset> TTimeStretchConfig::ap_clone() const
{
    return std::make_unique<TTimeStretchConfig>(*this);
}

std::unique_ptr<APreset> TTimeStretchConfig::ap_createDefault(int* kind) const
{
    if (kind)
        *kind = 0;
    return std::make_unique<TTimeStretchConfig>();
}

bool TTimeStretchConfig::ap_setDefaultValues(EDefaultValues kind, int extra)
{
    (void)kind;
    (void)extra;
    const TTimeStretchConfig defaults;
    engine = defaults.engine;
    stretchRatio = defaults.stretchRatio;
    pitchFactor = defaults.pitchFactor;
    lengthPreservation = defaults.lengthPreservation;
    direction = defaults.direction;
    quality = defaults.quality;
    algorithm = defaults.algorithm;
    accuracy = defaults.accuracy;
    keepPitch = defaults.keepPitch;
    pitchBendMode = defaults.pitchBendMode;
    useEnvelope = defaults.useEnvelope;
    envelopes = defaults.envelopes;
    return true;
}

void TTimeStretchConfig::ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    writeCommon(writer, TArchiveKey("bas", key.extra));
    writer.writeInt(engine, TArchiveKey("eng"));
    writer.writeDouble(stretchRatio, TArchiveKey("rat"));
    writer.writeDouble(pitchFactor, TArchiveKey("pit"));
    writer.writeInt(direction, TArchiveKey("dir"));
    writer.writeInt(quality, TArchiveKey("qua"));
    writer.writeInt(algorithm, TArchiveKey("zal"));
    writer.writeInt(accuracy, TArchiveKey("zac"));
    writer.writeBool(keepPitch, TArchiveKey("kpi"));
    writer.writeBool(pitchBendMode, TArchiveKey("pib"));
    writer.writeBool(useEnvelope, TArchiveKey("uev"));
    WriteProcessEnvelopes(writer, envelopes, TArchiveKey("env"));
}

bool TTimeStretchConfig::ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    readCommon(reader, TArchiveKey("bas", key.extra));
    (void)reader.readInt(engine, TArchiveKey("eng"));
    engine = 0;
    // A factor that is no positive number cannot be stretched by: the current one stays.
    const double ratio = reader.readDouble(stretchRatio, TArchiveKey("rat"));
    if (StretchUsableFactor(ratio))
        stretchRatio = ratio;
    const double pitch = reader.readDouble(pitchFactor, TArchiveKey("pit"));
    if (StretchUsableFactor(pitch))
        pitchFactor = pitch;
    direction = reader.readInt(direction, TArchiveKey("dir"));
    quality = reader.readInt(quality, TArchiveKey("qua"));
    algorithm = reader.readInt(algorithm, TArchiveKey("zal"));
    accuracy = reader.readInt(accuracy, TArchiveKey("zac"));
    keepPitch = reader.readBool(keepPitch, TArchiveKey("kpi"));
    pitchBendMode = reader.readBool(pitchBendMode, TArchiveKey("pib"));
    useEnvelope = reader.readBool(useEnvelope, TArchiveKey("uev"));
    if (!ReadProcessEnvelopes(reader, envelopes, TArchiveKey("env")))
        envelopes.clear();
    return true;
}

const TProcessPresetRegistration& TimeStretchPresetRegistration()
{
    static TProcessPresetRegistration registration("ActTimeStretching", "ActExplicitTimeStretch",
                                                   "TTimeStretchConfig", [] { return new TTimeStretchConfig(); });
    return registration;
}

// ---- The job

int32_t StretchBlockSize(int32_t sampleRate, bool withEnvelope)
{
    if (!withEnvelope)
        return kStretchPlainBlock;
    int32_t size = int32_t(std::round(double(sampleRate) * 0.01));
    size = (size + 15) / 16 * 16;
    if (size <= 0)
        size = 256;
    return std::min(size, 1024);
}

std::pair<double, double> StretchFactorsAt(const TStretchJob& job, double o)
{
    const double stretch = job.stretchFactor;
    const double pitch = job.pitchFactor;
    if (stretch != 1.0 && pitch == 1.0) {
        const double delta = (stretch - 1.0) * o;
        return {o >= 0.0 ? 1.0 + delta : 1.0 / (1.0 - delta), 1.0};
    }
    if (job.pitchBend) {
        const double delta = (pitch - 1.0) * o;
        const double q = o >= 0.0 ? 1.0 + delta : 1.0 / (1.0 - delta);
        return {(1.0 - 1.0 / q) * job.lengthPreservation + 1.0 / q, q};
    }
    return {stretch, pitch};
}

double StretchEnvelopeValue(const TEnvelope& envelope, int64_t frame, int64_t rangeLength)
{
    if (envelope.points.size() == 0)
        return 0.0;
    const int64_t span = envelope.lastPosition();
    const int64_t position =
        rangeLength > 1 ? int64_t(std::llround(double(frame) * double(span) / double(rangeLength - 1))) : 0;
    return std::clamp(double(envelope.findGermLevelAt(position)) - 1.0, -1.0, 1.0);
}

bool TStretchJob::run()
{
    outputFrames = 0;
    cancelled = false;
    if (inputLength < int64_t(sampleRate) * kStretchMinimumMs / 1000 || inputLength <= 0)
        RaiseException({}, QCoreApplication::translate("Audio", "This process must be applied to at least %1 "
                                                                "milliseconds of audio.")
                               .arg(kStretchMinimumMs),
                       0);
    if (!input || !output || channelCount <= 0 || sampleRate <= 0 || !StretchUsableFactor(stretchFactor)
        || !StretchUsableFactor(pitchFactor))
        return false;

    const bool modulated = useEnvelope && !envelopes.isEmpty() && envelopes.first();
    const int32_t blockSize = StretchBlockSize(sampleRate, modulated);
    const double o0 = modulated ? StretchEnvelopeValue(*envelopes.first(), 0, inputLength) : 1.0;
    auto [stretch, pitch] = modulated ? StretchFactorsAt(*this, o0) : std::make_pair(stretchFactor, pitchFactor);
    // Both factors are met exactly by this kit, whichever the accuracy asks to favour.
    RubberBand::RubberBandStretcher kit(size_t(sampleRate), size_t(channelCount), StretchKitOptions(*this), stretch,
                                        pitch);
    kit.setMaxProcessSize(size_t(blockSize));
    const auto formantScale = [](double o, double p) { return std::pow(p, -(o + 1.0) / 2.0); };
    if (modulated && formant)
        kit.setFormantScale(formantScale(o0, pitch));

    const bool midSide = midSideMode == 1 && channelCount == 2;
    TStretchBlock in(channelCount, blockSize);
    TStretchBlock out(channelCount, blockSize * 4);

    // The kit needs a lead-in of silence and gives that much delay back first.
    int64_t skip = int64_t(kit.getStartDelay());
    for (int64_t pad = int64_t(kit.getPreferredStartPad()); pad > 0;) {
        const int32_t n = int32_t(std::min<int64_t>(pad, blockSize));
        kit.process(in.pointers.data(), size_t(n), false);
        pad -= n;
    }

    double wanted = 0.0; // output frames the input read so far stands for
    int64_t framesRead = 0;
    int64_t reported = -1;
    const auto drain = [&]() -> bool {
        for (int available = kit.available(); available > 0; available = kit.available()) {
            const int32_t n = int32_t(kit.retrieve(out.pointers.data(), size_t(std::min(available, blockSize * 4))));
            int32_t from = 0;
            if (skip > 0) {
                from = int32_t(std::min<int64_t>(skip, n));
                skip -= from;
            }
            const int64_t room = std::max<int64_t>(int64_t(std::llround(wanted)) - outputFrames, 0);
            const int32_t take = int32_t(std::min<int64_t>(n - from, room));
            if (take <= 0)
                continue;
            std::vector<float*> at;
            for (float* channel : out.pointers)
                at.push_back(channel + from);
            if (midSide)
                StretchFromMidSide(at, take);
            if (!output->write(at.data(), take))
                return false;
            outputFrames += take;
        }
        return true;
    };

    while (framesRead < inputLength) {
        if (modulated) {
            const double o = StretchEnvelopeValue(*envelopes.first(), framesRead, inputLength);
            const auto [s, p] = StretchFactorsAt(*this, o);
            if (s != stretch || p != pitch) {
                stretch = s;
                pitch = p;
                kit.setTimeRatio(stretch);
                kit.setPitchScale(pitch);
            }
            if (formant)
                kit.setFormantScale(formantScale(o, pitch));
        }
        in.clear();
        const int32_t want = int32_t(std::min<int64_t>(blockSize, inputLength - framesRead));
        int32_t n = input->read(in.pointers.data(), want);
        // A source that ends early still gives the length asked for, as silence.
        if (n <= 0)
            n = want;
        if (midSide)
            StretchToMidSide(in.pointers, n);
        framesRead += n;
        wanted += double(n) * stretch;
        const bool final = framesRead >= inputLength;
        kit.process(in.pointers.data(), size_t(n), final);
        if (!drain())
            return false;
        // Reported only when the per mille moves: each report may pump events.
        const int64_t perMille = framesRead * 1000 / inputLength;
        if (perMille != reported) {
            reported = perMille;
            if (!SetCurrentProgress(perMille, false) || IsProgressCancelled()) {
                cancelled = true;
                return false;
            }
        }
    }
    // The kit's tail: ask until it says it has given everything.
    for (int32_t rounds = 0; rounds < 64 && kit.available() != -1 && outputFrames < std::llround(wanted); ++rounds) {
        if (kit.available() == 0) {
            in.clear();
            kit.process(in.pointers.data(), 0, true);
        }
        if (!drain())
            return false;
    }
    return true;
}

// ---- The run

void RunTimeStretch(QWidget* widget, TWave* document, const TTimeStretchConfig& preset, int32_t midSideMode)
{
    if (!document)
        return;
    const std::optional<TAudioRange> processRange = ProcessRunRange(*document);
    if (!processRange)
        return;
    const TRetainPtr<TWaveModel> version = document->currentModel();
    const uint64_t versionMask = version->channelMask();
    const uint64_t mask = (processRange->channelMask & versionMask) ? (processRange->channelMask & versionMask)
                                                                     : versionMask;
    if (midSideMode == 1 && std::popcount(mask) == 1) {
        ShowTempInfoMessage(QCoreApplication::translate("TWave", "This tool can't be used in Mid/Side edit mode, on "
                                                                 "a single channel"),
                            2000);
        return;
    }
    const TAudioRange range(processRange->range(), mask);

    auto transaction = std::make_unique<TScopedWaveTransaction>(*document, WaveKinds::kTimeStretching);
    try {
        const int32_t channels = std::popcount(mask);
        const int32_t sampleRate = document->audioFormat().sampleRate;
        const QString title = QCoreApplication::translate("TWave", "Time Stretching");

        TStretchJob job;
        job.engine = preset.engine;
        job.channelCount = channels;
        job.sampleRate = sampleRate;
        job.inputLength = range.length();
        job.stretchFactor = preset.stretchRatio;
        job.pitchFactor = preset.pitchBendMode ? preset.pitchFactor
                          : preset.keepPitch   ? 1.0
                                               : 1.0 / preset.stretchRatio;
        job.pitchBend = preset.pitchBendMode;
        job.lengthPreservation = preset.lengthPreservation;
        job.direction = preset.direction;
        job.quality = preset.quality;
        job.algorithm = preset.algorithm;
        job.accuracy = preset.accuracy;
        job.useEnvelope = preset.useEnvelope;
        job.envelopes = preset.envelopes;
        job.midSideMode = midSideMode == 1 && channels == 2 ? 1 : 0;

        std::optional<TStretchRangeInput> input;
        if (!range.isEmpty())
            input.emplace(version, mask, range.first, range.last);
        TFileOutputTask task(TSamplePattern(kFormatFloat64, TChannelLayout::fromChannelMask(mask), sampleRate),
                             TAudioFileFormatConfig(), title, document, range, mask, nullptr);
        TStretchTaskOutput output(task, channels);
        job.input = input ? &*input : nullptr;
        job.output = &output;

        bool completed = false;
        {
            TScopedProgressBar progress(widget, 1000, title, 1, 500, false);
            completed = job.run();
            if (job.cancelled || IsProgressCancelled())
                RaiseUntitledException({});
        }
        if (!completed)
            RaiseException({}, QCoreApplication::translate("TWave", "The stretched audio could not be written."), 0);

        const int64_t produced = task.framesWritten();
        if (document->rawMarkers()->count() > 0 && produced != range.length())
            document->writableMarkers().stretchRange(range.range(), produced, 0);

        TProcessFinishRecord record;
        record.openTransaction = std::move(transaction);
        record.openResult = true;
        if (!task.terminate(true, record, false, nullptr))
            RaiseException({}, QCoreApplication::translate("TWave", "The stretched audio could not be written."), 0);

        const TWaveEditState& state = document->waveEditState();
        if (state.selectionLast >= state.selectionFirst && produced > 0)
            document->setSelectedRange({range.first, range.first + produced - 1}, mask, BUserAction(false));
    } catch (...) {
        if (transaction)
            transaction->disable();
        throw;
    }
}

bool RunExplicitTimeStretchPreset(const QString& path)
{
    TTimeStretchConfig configuration;
    try {
        return RunExplicitPresetOnActiveFile(path, configuration, [&configuration](TWave& document, int32_t mode) {
            RunTimeStretch(TMainWorkspace::instance(), &document, configuration, mode);
        });
    } catch (const TException& error) {
        LogProcessError(error, true);
    }
    return false;
}

// ---- Engines and methods

std::pair<double, double> StretchEngineFactorRange(int32_t engine)
{
    if (engine == 0 || engine == 1)
        return {0.5, 2.0};
    return {1.0, 1.0};
}

int32_t DefaultStretchEngine()
{
    return 0;
}

int32_t StretchEngineCount()
{
    return 1;
}

bool FillStretchEngineCombo(QComboBox* combo, int32_t engine)
{
    (void)engine;
    if (combo)
        combo->hide();
    return StretchEngineCount() > 1;
}

TStretchMethodBinding::TStretchMethodBinding(QComboBox* engineCombo, QComboBox* algorithmCombo,
                                             QComboBox* accuracyCombo, TNumericSpinBox* factorField,
                                             const TFields& fields, QList<int32_t> allowedAlgorithms,
                                             bool pitchShifting)
    : m_engineCombo(engineCombo)
    , m_algorithmCombo(algorithmCombo)
    , m_accuracyCombo(accuracyCombo)
    , m_factorField(factorField)
    , m_fields(fields)
    , m_allowedAlgorithms(std::move(allowedAlgorithms))
    , m_pitchShifting(pitchShifting)
{
}

namespace {

void StretchSelectData(QComboBox* combo, int32_t value)
{
    if (!combo)
        return;
    const int index = combo->findData(value);
    combo->setCurrentIndex(index >= 0 ? index : (combo->count() > 0 ? 0 : -1));
}

} // namespace

int32_t TStretchMethodBinding::selectEngine()
{
    int32_t engine = DefaultStretchEngine();
    if (m_engineCombo && m_engineCombo->currentIndex() >= 0 && m_engineCombo->currentData().isValid())
        engine = m_engineCombo->currentData().toInt();
    else if (m_fields.engine)
        engine = *m_fields.engine;
    if (engine < 0 || engine >= StretchEngineCount())
        engine = DefaultStretchEngine();

    struct TItem
    {
        int32_t value;
        const char* text;
    };
    static constexpr TItem kAlgorithms[] = {
        {kStretchHighQuality, QT_TRANSLATE_NOOP("Audio", "High Quality (Multi-Purpose)")},
        {kStretchFastPreview, QT_TRANSLATE_NOOP("Audio", "Fast Preview")},
        {kStretchMonophonic, QT_TRANSLATE_NOOP("Audio", "Monophonic Material")},
        {kStretchSpeech, QT_TRANSLATE_NOOP("Audio", "Speech")},
    };
    static constexpr TItem kAccuracies[] = {
        {0, QT_TRANSLATE_NOOP("Audio", "Favor Duration Accuracy")},
        {1, QT_TRANSLATE_NOOP("Audio", "Favor Pitch Accuracy")},
    };
    if (m_algorithmCombo) {
        const QSignalBlocker block(m_algorithmCombo);
        m_algorithmCombo->clear();
        for (const TItem& item : kAlgorithms) {
            if (m_allowedAlgorithms.contains(item.value))
                m_algorithmCombo->addItem(QCoreApplication::translate("Audio", item.text), item.value);
        }
    }
    if (m_accuracyCombo) {
        const QSignalBlocker block(m_accuracyCombo);
        m_accuracyCombo->clear();
        for (const TItem& item : kAccuracies)
            m_accuracyCombo->addItem(QCoreApplication::translate("Audio", item.text), item.value);
    }
    (void)m_pitchShifting;
    if (m_fields.engine)
        *m_fields.engine = engine;
    writeCombos();
    return engine;
}

void TStretchMethodBinding::readCombos()
{
    if (m_fields.engine)
        *m_fields.engine = m_engineCombo && m_engineCombo->currentData().isValid() ? m_engineCombo->currentData().toInt()
                                                                                  : DefaultStretchEngine();
    if (m_fields.algorithm && m_algorithmCombo && m_algorithmCombo->currentIndex() >= 0)
        *m_fields.algorithm = m_algorithmCombo->currentData().toInt();
    if (m_fields.accuracy && m_accuracyCombo && m_accuracyCombo->currentIndex() >= 0)
        *m_fields.accuracy = m_accuracyCombo->currentData().toInt();
}

void TStretchMethodBinding::writeCombos()
{
    const int32_t engine = m_fields.engine ? *m_fields.engine : DefaultStretchEngine();
    if (m_engineCombo) {
        const QSignalBlocker block(m_engineCombo);
        StretchSelectData(m_engineCombo, engine);
    }
    if (m_algorithmCombo && m_fields.algorithm) {
        const QSignalBlocker block(m_algorithmCombo);
        StretchSelectData(m_algorithmCombo, *m_fields.algorithm);
    }
    if (m_accuracyCombo && m_fields.accuracy) {
        const QSignalBlocker block(m_accuracyCombo);
        StretchSelectData(m_accuracyCombo, *m_fields.accuracy);
    }
    if (m_factorField) {
        const auto [low, high] = StretchEngineFactorRange(engine);
        m_factorField->setRange(low * 100.0, high * 100.0);
    }
}
