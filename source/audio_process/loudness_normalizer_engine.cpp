#include "source/audio_process/loudness_normalizer_engine.h"

#include "dsp/loudness/loudness.h"
#include "dsp/loudness/measurement.h"
#include "dsp/loudness/true_peak.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/containers/object_id.h"
#include "foundation/numbers/number_text.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/tasks/executor.h"
#include "foundation/tasks/parallel_task_set.h"
#include "foundation/threads/named_thread_pools.h"
#include "foundation/threads/thread_pool.h"
#include "source/audio_engine/ae_audio_queue.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/system_plugins/limiter.h"
#include "source/audio_engine/system_plugins/system_descriptors.h"

#include <QtCore/QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr char kLoudnessNormalizerClassKey[] = "RmsNormalizer";
constexpr char kLoudnessNormalizerFolder[] = "Presets/Loudness Normalizer";
constexpr int32_t kLoudnessMeterBlock = 4096;

double& LoudnessReferenceValue()
{
    static double lufs = -23.0;
    return lufs;
}

class TAutoSetting_LoudnessHelper final : public TAutoSetting
{
public:
    TAutoSetting_LoudnessHelper()
        : TAutoSetting(200, "LoudnessHelper", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        LoudnessReferenceValue() = reader.readFloat(float(LoudnessReferenceValue()), "ref");
    }
    void write(TArchiveSerializer& writer) override { writer.writeFloat(float(LoudnessReferenceValue()), "ref"); }
};

TAutoSetting_LoudnessHelper loudnessHelperGroup;

// A parameter value as an int: truncated, NaN as 0, kept inside int range.
int32_t LoudnessParameterInt(double value)
{
    if (std::isnan(value))
        return 0;
    return int32_t(std::clamp(value, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

struct TLoudnessParameterRow
{
    const char* name;
    int32_t kind;
    double minimum;
    double maximum;
    double step;
    const char* unit;
};

const TLoudnessParameterRow kLoudnessParameterRows[TRmsNormalizerOpcodePack::kParameterCount] = {
    {"DesiredRms", 2, 0, 1, double(0.1f), "dB"},
    {"windowAsMs", 1, 0, 60000, 1, ""},
    {"softness", 1, -5, 5, 1, ""},
    {"maxPeak", 2, 0, 1, double(0.1f), "dB"},
    {"precision", 2, 0, 1, double(0.01f), "dB"},
    {"filter", 1, 0, 100, 1, "%"},
    {"nMaxPasses", 1, 0, 100, 1, ""},
    {"maxOverload", 2, 0, 1, 1, ""},
    {"slidingAnalysis", 1, 0, 1, 1, ""},
    {"stereoLinkRms", 1, 0, 1, 1, ""},
    {"stereoLinkPeak", 1, 0, 1, 1, ""},
    {"removeDC", 1, 0, 1, 1, ""},
    {"warnIfNotMatched", 1, 0, 1, 1, ""},
    {"peakType", 1, 0, 1, 1, ""},
    {"method", 1, 0, 2, 1, ""},
};

// The speakers of a plain layout of n channels.
uint64_t LoudnessDefaultArrangement(int32_t channels)
{
    if (channels >= 64)
        return ~uint64_t(0);
    return (uint64_t(1) << std::max(channels, 0)) - 1;
}

} // namespace

double LoudnessReferenceLufs()
{
    return LoudnessReferenceValue();
}

void SetLoudnessReferenceLufs(double lufs)
{
    LoudnessReferenceValue() = lufs;
}

double LoudnessFactorFromLufs(double lufs)
{
    return DbToGain(lufs - kLoudnessFactorOffsetDb, true);
}

double LoudnessFactorToLufs(double factor)
{
    return GainToDb(factor * kLoudnessFactorDisplay, -144.0);
}

double LoudnessByReference(const Halvorn::DSP::Loudness* meter, int32_t method)
{
    if (!meter)
        return 0.0;
    float lufs = meter->integrated();
    if (method == kLoudnessMaxShortTerm)
        lufs = meter->maxShortTerm();
    else if (method == kLoudnessTopOfRange)
        lufs = meter->highLoudness();
    if (!std::isfinite(lufs))
        return 0.0;
    return LoudnessFactorFromLufs(double(lufs));
}

// ---------------------------------------------------------------------------
// TLoudnessNormalizerConfig

TLoudnessNormalizerConfig::TLoudnessNormalizerConfig()
    : APreset(kLoudnessNormalizerClassKey, kLoudnessNormalizerFolder)
    , DesiredRms(float(LoudnessFactorFromLufs(LoudnessReferenceLufs())))
    , maxOverload(float(DbToGain(-12.0)))
{
}

TLoudnessNormalizerConfig::TLoudnessNormalizerConfig(const TLoudnessNormalizerConfig& other)
    : APreset(other)
{
    assignValues(other);
}

TLoudnessNormalizerConfig& TLoudnessNormalizerConfig::operator=(const TLoudnessNormalizerConfig& other)
{
    if (this != &other) {
        APreset::operator=(other);
        assignValues(other);
    }
    return *this;
}

TLoudnessNormalizerConfig::~TLoudnessNormalizerConfig() = default;

void TLoudnessNormalizerConfig::assignValues(const TLoudnessNormalizerConfig& other)
{
    DesiredRms = other.DesiredRms;
    windowAsMs = other.windowAsMs;
    softness = other.softness;
    maxPeak = other.maxPeak;
    precision = other.precision;
    filter = other.filter;
    nMaxPasses = other.nMaxPasses;
    maxOverload = other.maxOverload;
    peakType = other.peakType;
    method = other.method;
    slidingAnalysis = other.slidingAnalysis;
    stereoLinkRms = other.stereoLinkRms;
    stereoLinkPeak = other.stereoLinkPeak;
    removeDC = other.removeDC;
    warnIfNotMatched = other.warnIfNotMatched;
}

bool TLoudnessNormalizerConfig::sameValues(const TLoudnessNormalizerConfig& other) const
{
    return DesiredRms == other.DesiredRms && windowAsMs == other.windowAsMs && softness == other.softness
        && maxPeak == other.maxPeak && precision == other.precision && filter == other.filter
        && nMaxPasses == other.nMaxPasses && maxOverload == other.maxOverload && peakType == other.peakType
        && method == other.method && slidingAnalysis == other.slidingAnalysis
        && stereoLinkRms == other.stereoLinkRms && stereoLinkPeak == other.stereoLinkPeak
        && removeDC == other.removeDC && warnIfNotMatched == other.warnIfNotMatched;
}

int TLoudnessNormalizerConfig::ap_compare(const APreset& other, int flags) const
{
    (void)flags;
    const auto* config = dynamic_cast<const TLoudnessNormalizerConfig*>(&other);
    return config && sameValues(*config) ? 0 : 1;
}

std::unique_ptr<APreset> TLoudnessNormalizerConfig::ap_clone() const
{
    return std::make_unique<TLoudnessNormalizerConfig>(*this);
}

std::unique_ptr<APreset> TLoudnessNormalizerConfig::ap_createDefault(int* kind) const
{
    if (kind)
        *kind = 0;
    return std::make_unique<TLoudnessNormalizerConfig>();
}

bool TLoudnessNormalizerConfig::ap_setDefaultValues(EDefaultValues kind, int extra)
{
    (void)kind;
    (void)extra;
    assignValues(TLoudnessNormalizerConfig());
    return true;
}

void TLoudnessNormalizerConfig::ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    writeCommon(writer, TArchiveKey("bas", key.extra));
    writer.writeFloat(DesiredRms, "rms");
    writer.writeInt(windowAsMs, "win");
    writer.writeInt(softness, "sof");
    writer.writeFloat(maxPeak, "pea");
    writer.writeBool(stereoLinkRms, "srm");
    writer.writeBool(stereoLinkPeak, "spe");
    writer.writeInt(peakType, "Pk");
    writer.writeInt(method, "Met");
    writer.writeBool(slidingAnalysis, "sli");
    writer.writeBool(removeDC, "dc");
    writer.writeBool(warnIfNotMatched, "wnm");
    writer.writeFloat(precision, "pre");
    writer.writeInt(filter, "fil");
    writer.writeInt(nMaxPasses, "mpa");
    writer.writeFloat(maxOverload, "mov");
}

bool TLoudnessNormalizerConfig::ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    readCommon(reader, TArchiveKey("bas", key.extra));
    DesiredRms = reader.readFloat(DesiredRms, "rms");
    windowAsMs = reader.readInt(windowAsMs, "win");
    softness = reader.readInt(softness, "sof");
    maxPeak = reader.readFloat(maxPeak, "pea");
    stereoLinkRms = reader.readBool(stereoLinkRms, "srm");
    stereoLinkPeak = reader.readBool(stereoLinkPeak, "spe");
    (void)reader.readInt(peakType, "Pk");
    peakType = 0; // presets always measure digital peaks
    method = reader.readInt(method, "Met");
    slidingAnalysis = reader.readBool(slidingAnalysis, "sli");
    removeDC = reader.readBool(removeDC, "dc");
    warnIfNotMatched = reader.readBool(warnIfNotMatched, "wnm");
    precision = reader.readFloat(precision, "pre");
    filter = 0;
    // Fewer than one pass after the analysis would write nothing.
    nMaxPasses = std::max(reader.readInt(nMaxPasses, "mpa"), 1);
    maxOverload = reader.readFloat(maxOverload, "mov");
    return true;
}

// ---------------------------------------------------------------------------
// TRmsNormalizerOpcodePack

TRmsNormalizerOpcodePack::TRmsNormalizerOpcodePack()
    : AOpcodePack(kParameterCount)
{
    setDescriptor(LoudnessNormalizerDescriptor());
}

TRmsNormalizerOpcodePack::TRmsNormalizerOpcodePack(const TRmsNormalizerOpcodePack& other)
    : AOpcodePack(other)
    , TLoudnessNormalizerConfig(other)
{
    setDescriptor(other.header.descriptor);
    assign(other.header);
}

TRmsNormalizerOpcodePack::~TRmsNormalizerOpcodePack() = default;

TOpcodePackHeader* TRmsNormalizerOpcodePack::clone() const
{
    return &(new TRmsNormalizerOpcodePack(*this))->header;
}

void TRmsNormalizerOpcodePack::assign(const TOpcodePackHeader& other)
{
    AOpcodePack* source = other.pack;
    if (!source || source == this)
        return;
    for (int32_t index = 0; index < source->parameterCount(); ++index)
        setValue(index, source->getValue(index));
}

bool TRmsNormalizerOpcodePack::hasParameter(int32_t index) const
{
    return index >= 0 && index < kParameterCount;
}

QString TRmsNormalizerOpcodePack::parameterTitle(int32_t index) const
{
    return hasParameter(index) ? QString::fromLatin1(kLoudnessParameterRows[index].name) : QString();
}

const char* TRmsNormalizerOpcodePack::parameterKey(int32_t index) const
{
    return hasParameter(index) ? kLoudnessParameterRows[index].name : nullptr;
}

void TRmsNormalizerOpcodePack::parameterInfo(int32_t index, TOpcodeParameterInfo& info) const
{
    if (!hasParameter(index))
        return;
    const TLoudnessParameterRow& row = kLoudnessParameterRows[index];
    info.kind = row.kind;
    info.minimum = row.minimum;
    info.maximum = row.maximum;
    info.step = row.step;
    info.unit = QString::fromLatin1(row.unit);
}

double TRmsNormalizerOpcodePack::getValue(int32_t index)
{
    if (!isInRange(index))
        return 0.0;
    AOpcodePack::getValue(index);
    switch (index) {
    case 0: return DesiredRms;
    case 1: return windowAsMs;
    case 2: return softness;
    case 3: return maxPeak;
    case 4: return precision;
    case 5: return filter;
    case 6: return nMaxPasses;
    case 7: return maxOverload;
    case 8: return slidingAnalysis ? 1.0 : 0.0;
    case 9: return stereoLinkRms ? 1.0 : 0.0;
    case 10: return stereoLinkPeak ? 1.0 : 0.0;
    case 11: return removeDC ? 1.0 : 0.0;
    case 12: return warnIfNotMatched ? 1.0 : 0.0;
    case 13: return peakType;
    case 14: return method;
    default: return 0.0;
    }
}

void TRmsNormalizerOpcodePack::setValue(int32_t index, double value)
{
    if (!isInRange(index))
        return;
    AOpcodePack::setValue(index, value);
    const bool flag = value != 0.0; // NaN counts as set
    switch (index) {
    case 0: DesiredRms = float(value); break;
    case 1: windowAsMs = LoudnessParameterInt(value); break;
    case 2: softness = LoudnessParameterInt(value); break;
    case 3: maxPeak = float(value); break;
    case 4: precision = float(value); break;
    case 5: filter = LoudnessParameterInt(value); break;
    case 6: nMaxPasses = std::max(LoudnessParameterInt(value), 1); break;
    case 7: maxOverload = float(value); break;
    case 8: slidingAnalysis = flag; break;
    case 9: stereoLinkRms = flag; break;
    case 10: stereoLinkPeak = flag; break;
    case 11: removeDC = flag; break;
    case 12: warnIfNotMatched = flag; break;
    case 13: peakType = LoudnessParameterInt(value); break;
    case 14: method = LoudnessParameterInt(value); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Registration

TPluginDescriptorHandle LoudnessNormalizerDescriptor()
{
    static const TPluginDescriptorHandle descriptor = [] {
        TPluginDescriptorHandle made =
            TPluginDescriptor::make(QString::fromLatin1(kLoudnessNormalizerName), kPluginKindMultiPass,
                                    QByteArray(kLoudnessNormalizerName));
        made->category = QStringLiteral("Mastering");
        made->elementFactory = [](const TPluginDescriptorHandle&,
                                  const TElementConstruction& construction) -> TPluginReference* {
            const auto* pack = construction.pack
                ? dynamic_cast<const TRmsNormalizerOpcodePack*>(construction.pack->pack)
                : nullptr;
            auto* element = new TRmsNormalizerPlugIn(construction.owner, pack, false);
            return &element->reference();
        };
        made->packFactory = [](const TPluginDescriptorHandle&) -> AOpcodePack* {
            return new TRmsNormalizerOpcodePack;
        };
        return made;
    }();
    return descriptor;
}

void RegisterBuiltInPlugins()
{
    RegisterSystemDescriptor(LoudnessNormalizerDescriptor());
}

// ---------------------------------------------------------------------------
// TRmsNormalizerPlugIn

TRmsNormalizerPlugIn::TRmsNormalizerPlugIn(IAudioQueue* owner, const TRmsNormalizerOpcodePack* source,
                                           bool analysisOnly)
    : APlugin(LoudnessNormalizerDescriptor(), owner, 0, -1, uint64_t(NewUniqueId()))
    , m_pack(std::make_unique<TRmsNormalizerOpcodePack>())
    , m_analysisOnly(analysisOnly)
    , m_taskSet(std::make_unique<TParallelTaskSet>(true, false))
{
    setOpcodePack(m_pack.get(), false);
    if (source)
        m_pack->assign(source->header);
}

TRmsNormalizerPlugIn::~TRmsNormalizerPlugIn()
{
    deleteMeters();
}

TAudioQueueResult TRmsNormalizerPlugIn::ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount,
                                                         TSpeakerMap::Ptr& speakerMap)
{
    (void)speakerMap;
    m_inputChannels = m_outputChannels = channelCount;
    m_inputSampleRate = m_outputSampleRate = sampleRate;
    return 0;
}

int32_t TRmsNormalizerPlugIn::ap_getPassCount(int32_t passesToRun)
{
    (void)passesToRun;
    if (m_analysisOnly)
        return 2;
    return 1 + (m_pack->removeDC ? 1 : 0) + (m_pack->peakType == 1 ? 1 : 0) + m_pack->nMaxPasses;
}

bool TRmsNormalizerPlugIn::ap_canSkipRemainingPasses()
{
    return m_settled;
}

void TRmsNormalizerPlugIn::ap_setParameter(TOpcodePackHeader* pack)
{
    QMutexLocker lock(&optionLock());
    if (pack && pack->pack && pack->pack != m_pack.get())
        m_pack->assign(*pack);
}

void TRmsNormalizerPlugIn::ap_getParameter(TOpcodePackHeader* pack)
{
    QMutexLocker lock(&optionLock());
    if (pack && pack->pack && pack->pack != m_pack.get())
        pack->pack->assign(m_pack->header);
}

TAudioQueueResult TRmsNormalizerPlugIn::ap_prepareProcessingPass(const TAudioQueueContext& context)
{
    (void)context;
    const int32_t channels = std::max(m_inputChannels, 0);
    const double rate = m_inputSampleRate > 0 ? double(m_inputSampleRate) : 44100.0;
    try {
        if (m_pass == 0) {
            m_truePeakRatio = m_ceilingFactor = 1.0;
            m_bestError = 3.4028234663852886e38;
            m_maxPeak = 0.0;
            m_peaks.assign(size_t(channels), 0.0);
            m_sums.assign(size_t(channels), 0.0);
            m_dcOffsets.assign(size_t(channels), 0.0);
            m_measured = 0.0;
            m_exactGain = m_gain = m_bestGain = 1.0;
            m_maxGain = DbToGain(90.0);
            m_gainStep = DbToGain(1.0);
            m_needsLimiting = false;
            m_limiterPass = -1;
            m_settled = false;
            m_frameCount = 0;
        } else if (m_pass != analysisPass()) {
            ++m_limiterPass;
            if (m_needsLimiting) {
                double ceiling = m_pack->maxPeak;
                if (m_settled)
                    ceiling *= float(m_ceilingFactor);
                m_limiter = std::make_unique<TLimiter>();
                m_limiter->initialise(1.0, ceiling, m_pack->softness, m_pack->stereoLinkPeak, m_pack->peakType == 1);
                m_limiter->prepare(m_inputSampleRate, channels);
            }
        }
        std::fill(m_peaks.begin(), m_peaks.end(), 0.0);
        m_measured = 0.0;

        if (m_pass >= analysisPass()) {
            deleteMeters();
            // Only true-peak mode reads the true peaks; oversampling is the
            // dearest part of a measuring pass.
            if (m_pack->peakType == 1) {
                m_truePeakMeter = std::make_unique<Halvorn::DSP::TruePeak>(rate, kLoudnessMeterBlock, 4.0f);
                (void)m_truePeakMeter->activate();
                m_truePeakMeter->reset();
                (void)m_truePeakMeter->setupChannels(channels, channels, 0);
            }
            m_loudnessMeter = std::make_unique<Halvorn::DSP::Loudness>(1, rate, kLoudnessMeterBlock);
            (void)m_loudnessMeter->activate();
            m_loudnessMeter->reset();
            m_loudnessMeter->setupArrangement(channels, channels, 0, LoudnessDefaultArrangement(channels));
        }
    } catch (const std::bad_alloc&) {
        return kAllocationFailed;
    }
    return 0;
}

void TRmsNormalizerPlugIn::measure(double* const* channels, int32_t frames)
{
    const int32_t channelCount = int32_t(m_peaks.size());
    for (int32_t c = 0; c < channelCount; ++c) {
        double peak = m_peaks[size_t(c)];
        const double* samples = channels[c];
        for (int32_t i = 0; i < frames; ++i)
            peak = std::max(peak, std::abs(samples[i]));
        m_peaks[size_t(c)] = peak;
    }
    const TExecutorRef executor {ConcurrentTasksThreadPool(), kLowTaskPriority};
    Halvorn::DSP::MeasureLoudnessAndTruePeak(executor, m_taskSet.get(), m_loudnessMeter.get(), m_truePeakMeter.get(),
                                             channels, channelCount, frames);
}

int32_t TRmsNormalizerPlugIn::processBlock(const double* const* in, double* const* out, int32_t frames,
                                           bool passThrough)
{
    const int32_t channels = int32_t(m_peaks.size());
    if (passThrough) {
        for (int32_t c = 0; c < channels; ++c)
            if (out[c] != in[c])
                std::memcpy(out[c], in[c], sizeof(double) * size_t(frames));
    } else {
        for (int32_t c = 0; c < channels; ++c) {
            const double offset = m_pack->removeDC ? double(float(m_dcOffsets[size_t(c)])) : 0.0;
            const double gain = m_gain;
            const double* source = in[c];
            double* destination = out[c];
            if (gain == 1.0 && offset == 0.0) {
                if (destination != source)
                    std::memcpy(destination, source, sizeof(double) * size_t(frames));
            } else {
                for (int32_t i = 0; i < frames; ++i)
                    destination[i] = (source[i] - offset) * gain;
            }
        }
        if (m_limiter)
            frames = m_limiter->process(out, out, frames);
    }
    if (frames > 0)
        measure(out, frames);
    return m_settled ? frames : 0;
}

TAudioQueueResult TRmsNormalizerPlugIn::ap_process(TAudioQueueBlock& block)
{
    const int32_t frames = block.blockFrames;
    const int32_t channels = int32_t(m_peaks.size());
    double* const* in = block.inputChannels;
    double* const* out = block.writeChannels();
    if (frames <= 0 || !in)
        return 0;
    if (m_pass == 0) {
        m_frameCount += frames;
        if (removesDc()) {
            for (int32_t c = 0; c < channels; ++c) {
                double sum = 0.0;
                for (int32_t i = 0; i < frames; ++i)
                    sum += in[c][i];
                m_sums[size_t(c)] += sum;
            }
        }
    }
    if (m_pass == analysisPass()) {
        if (m_pack->removeDC) {
            for (int32_t c = 0; c < channels; ++c) {
                const double offset = -double(float(m_dcOffsets[size_t(c)]));
                for (int32_t i = 0; i < frames; ++i)
                    out[c][i] = in[c][i] + offset;
            }
            measure(out, frames);
        } else {
            measure(in, frames);
        }
        return 0;
    }
    if (m_limiterPass < 0)
        return 0; // the DC pass
    const int32_t written = processBlock(in, out, frames, false);
    if (m_settled)
        block.frames = written;
    return written;
}

void TRmsNormalizerPlugIn::collectPeaks()
{
    m_truePeakRatio = 1.0;
    if (m_pack->peakType == 1 && m_truePeakMeter) {
        bool first = true;
        for (size_t c = 0; c < m_peaks.size(); ++c) {
            const double peak = m_truePeakMeter->channelPeak(int32_t(c));
            if (peak > 0.0 && peak >= m_pack->maxPeak) {
                const double ratio = m_pack->maxPeak / peak;
                m_truePeakRatio = first ? ratio : std::min(m_truePeakRatio, ratio);
                first = false;
            }
            m_peaks[c] = peak;
        }
    }
    m_maxPeak = 0.0;
    for (double peak : m_peaks)
        m_maxPeak = std::max(m_maxPeak, peak);
}

void TRmsNormalizerPlugIn::measureLoudness()
{
    m_measured = LoudnessByReference(m_loudnessMeter.get(), m_pack->method);
}

TAudioQueueResult TRmsNormalizerPlugIn::ap_finalizeProcessingPass(const TPassOutput* output)
{
    const TLoudnessNormalizerConfig& config = *m_pack;
    if (m_pass == 0 && removesDc() && m_frameCount > 0) {
        for (size_t c = 0; c < m_dcOffsets.size(); ++c)
            m_dcOffsets[c] = double(float(m_sums[c] / double(m_frameCount)));
    }
    if (m_pass == analysisPass()) {
        collectPeaks();
        measureLoudness();
        m_needsLimiting = false;
        const double gain = m_measured == 0.0 ? 1.0 : double(float(config.DesiredRms / m_measured));
        m_exactGain = m_gain = m_bestGain = gain;
        m_ceilingFactor = m_truePeakRatio;
        if (double(float(m_maxPeak * gain)) > double(config.maxPeak)) {
            m_needsLimiting = true;
            m_maxGain = double(float(config.maxPeak / m_maxPeak / config.maxOverload));
            m_settled = config.nMaxPasses == 1;
        } else {
            m_settled = true;
        }
    } else if (m_limiterPass >= 0) {
        if (m_limiter) {
            const int32_t channels = int32_t(m_peaks.size());
            const int32_t latency = m_limiter->latency();
            m_tail.setSize(channels, latency);
            const int32_t flushed = m_limiter->flush(m_tail.channelPointers());
            processBlock(m_tail.channelPointers(), m_tail.channelPointers(), flushed, true);
            if (output) {
                (*output)(m_tail.channelPointers(), flushed, channels);
            } else {
                TPushRequest request;
                request.channels = m_tail.channelPointers();
                request.frames = flushed;
                request.channelCount = channels;
                request.after = &reference();
                notifyOwner(int32_t(EOwnerCode::PushThrough), &request);
            }
            m_limiter.reset();
            collectPeaks();
            measureLoudness();
            if (!m_settled) {
                m_settled = true;
                const double error = m_measured > 0.0 && config.DesiredRms > 0.0
                    ? std::abs(std::log(m_measured / config.DesiredRms)) * kNepersToDb
                    : std::numeric_limits<double>::infinity();
                if (error < m_bestError) {
                    m_bestError = double(float(error));
                    m_bestGain = m_gain;
                    m_ceilingFactor = m_truePeakRatio != 1.0 ? m_truePeakRatio * 0.99 : m_truePeakRatio;
                }
                if (error > config.precision) {
                    if (m_limiterPass == 0) {
                        if (m_measured > 0.0)
                            m_gain = double(float(config.DesiredRms / m_measured * m_exactGain));
                        if (config.nMaxPasses == 2) {
                            m_bestGain = m_gain;
                            m_ceilingFactor = m_truePeakRatio;
                        }
                    } else {
                        if (m_measured > config.DesiredRms) {
                            m_gain /= m_gainStep;
                            m_gainStep = (m_gainStep - 1.0) * 0.5 + 1.0;
                        }
                        m_gain *= m_gainStep;
                    }
                    m_settled = false;
                    if (m_limiterPass == config.nMaxPasses - 2) {
                        m_gain = m_bestGain;
                        m_settled = true;
                    }
                }
            }
        } else {
            collectPeaks();
            measureLoudness();
        }
    }
    if (m_gain > m_maxGain)
        m_gain = m_maxGain;
    ++m_pass;
    return 0;
}

TAudioQueueResult TRmsNormalizerPlugIn::ap_afterProcessingPass(bool lastPass, bool failed)
{
    (void)lastPass;
    deleteMeters();
    if (failed)
        m_limiter.reset();
    return 0;
}

void TRmsNormalizerPlugIn::deleteMeters()
{
    if (m_truePeakMeter) {
        (void)m_truePeakMeter->deactivate();
        m_truePeakMeter.reset();
    }
    if (m_loudnessMeter) {
        (void)m_loudnessMeter->deactivate();
        m_loudnessMeter.reset();
    }
}
