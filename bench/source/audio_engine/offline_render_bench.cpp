// Offline rendering speed: a generated stereo file rendered by a rendering
// queue (render source, gain, file rendering output writing raw doubles),
// in multiples of real time, beside the plain loop that reads, scales and
// writes the same frames. A limiter stage joins once the built-in plug-ins
// exist.

#include "bench/source/audio_engine/bench_engine_support.h"

#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/audio_input_streamer.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/hooks/playback_document.h"
#include "source/audio_engine/hooks/rendering_hooks.h"
#include "source/audio_engine/playback/playback_request.h"
#include "source/audio_engine/system_plugins/background_queue_messages.h"
#include "source/audio_engine/system_plugins/file_rendering.h"
#include "source/audio_engine/system_plugins/render_source.h"
#include "source/audio_engine/system_plugins/system_descriptors.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kRate = 48000;
constexpr int64_t kFrames = int64_t(kRate) * 60; // one minute of stereo

double Sample(int64_t frame, int32_t channel)
{
    return std::sin(double(frame) * 0.01 * double(channel + 1)) * 0.5;
}

class TBenchDocument final : public IPlaybackDocument
{
public:
    void retainDocument() override {}
    void releaseDocument() override {}
    int64_t uniqueId() const override { return 1; }
    EDocumentType documentType() const override { return EDocumentType::Wave; }
    QMetaObject::Connection connectAboutToBeDestroyed(QObject*, std::function<void()>) override { return {}; }
    TSamplePattern audioFormat() const override { return TSamplePattern(0x80111, 2, kRate); }
    TSpeakerMap::Ptr speakerMap() const override { return StereoSpeakerMap(); }
    uint64_t channelMask() const override { return 3; }
    int64_t length() const override { return kFrames; }
    int64_t cursorPosition() const override { return 0; }
    TFrameRange selection() const override { return {0, -1}; }
    const IMarkerSequence* markers() const override { return nullptr; }
    TPlayModeSettings playModeSettings() const override { return {}; }
    int64_t* playValue() override { return &m_value; }
    bool hasView() const override { return false; }
    bool isBeingPlayed() const override { return false; }
    bool play(const TPlaybackRequest&) override { return false; }
    void replay(std::function<void()>) override {}
    std::shared_ptr<AAudioInputStreamer<double>> createInputStreamer(const TStreamerArguments&) override { return {}; }
    void onPlaybackStopped(int64_t, int64_t, bool, bool, bool, bool) override {}

private:
    int64_t m_value = 0;
};

// Reads the file's samples from memory, as a decoded shadow copy would.
class TMemoryStreamer final : public AAudioInputStreamer<double>
{
public:
    explicit TMemoryStreamer(const std::vector<std::vector<double>>& samples)
        : m_samples(samples)
    {
        setReadMapSystem(TReadMapSystem(0, kFrames));
    }
    int32_t read(double* const* channels, int32_t offset, int32_t frames, int64_t& position,
                 const TStreamerReadOptions&) override
    {
        int64_t at = 0;
        const int64_t n = m_readMap.read(frames, at);
        position = at;
        for (std::size_t c = 0; c < m_samples.size(); ++c)
            std::copy_n(m_samples[c].data() + at, n, channels[c] + offset);
        return int32_t(std::max<int64_t>(n, 0));
    }

private:
    const std::vector<std::vector<double>>& m_samples;
};

class TRawTask final : public IFileOutputTask
{
public:
    explicit TRawTask(const QString& path)
        : m_file(path)
    {
    }
    void startWriterThread() override { (void)m_file.open(QIODevice::WriteOnly); }
    bool write(const double* const* channels, int32_t channelCount, int32_t frames, bool* done) override
    {
        m_interleaved.resize(std::size_t(frames) * std::size_t(channelCount));
        for (int32_t i = 0; i < frames; ++i)
            for (int32_t c = 0; c < channelCount; ++c)
                m_interleaved[std::size_t(i * channelCount + c)] = channels[c][i];
        m_file.write(reinterpret_cast<const char*>(m_interleaved.data()), qint64(m_interleaved.size() * sizeof(double)));
        if (done)
            *done = true;
        return true;
    }
    bool terminate(bool, const TFileFinalizeInfo&, QStringList&) override
    {
        m_file.close();
        m_file.remove();
        return true;
    }
    QString outputPath() const override { return m_file.fileName(); }

private:
    QFile m_file;
    std::vector<double> m_interleaved;
};

class TOneFormat final : public IRenderFormatList
{
public:
    void fillFromDocument(int32_t, int32_t, int32_t) override {}
    void fillFromPattern(const TSamplePattern&) override {}
    int32_t count() const override { return 1; }
    bool hasFormat(int32_t) const override { return true; }
    QString failedPresetName(int32_t) const override { return {}; }
    QString outputName(const QString& base, int32_t) const override { return base; }
};

class TBenchRendering final : public IRenderingHooks
{
public:
    TBenchRendering(const std::vector<std::vector<double>>& samples, QString folder)
        : m_samples(samples)
        , m_folder(std::move(folder))
    {
        InstallRenderingHooks(this);
    }
    ~TBenchRendering() override { InstallRenderingHooks(nullptr); }
    std::shared_ptr<AAudioInputStreamer<double>> createJobStreamer(TRenderingOpcodePack&, uint64_t, IAudioQueue*,
                                                                   int32_t&) override
    {
        return std::make_shared<TMemoryStreamer>(m_samples);
    }
    std::unique_ptr<IFileOutputTask> createFileOutputTask(TRenderingOpcodePack&, int32_t, const TSamplePattern&,
                                                          const QString& name, const QString&) override
    {
        return std::make_unique<TRawTask>(QDir(m_folder).filePath(name));
    }

private:
    const std::vector<std::vector<double>>& m_samples;
    QString m_folder;
};

const std::vector<std::vector<double>>& Material()
{
    static const std::vector<std::vector<double>> samples = [] {
        std::vector<std::vector<double>> made(2, std::vector<double>(std::size_t(kFrames)));
        for (int32_t c = 0; c < 2; ++c)
            for (int64_t i = 0; i < kFrames; ++i)
                made[std::size_t(c)][std::size_t(i)] = Sample(i, c);
        return made;
    }();
    return samples;
}

void BM_OfflineRenderStereoThroughGain(benchmark::State& state)
{
    BenchApplication();
    QTemporaryDir folder;
    TBenchRendering rendering(Material(), folder.path());
    TAudioEngine* engine = CreateAudioEngine();
    TBenchDocument document;
    const TPluginDescriptorHandle gain = ScalingStageDescriptor(QStringLiteral("Bench Gain"), "bench.gain", 0.5);
    double renderedSeconds = 0.0;
    double wallSeconds = 0.0;
    for (auto _ : state) {
        TAudioQueueController controller;
        TRenderingOpcodePack sourceJob;
        sourceJob.audioObject = TRetainPtr<IPlaybackDocument>(&document);
        sourceJob.range = {0, kFrames - 1};
        sourceJob.controller = &controller;
        auto* fileJob = new TRenderingOpcodePack; // the element deletes it
        fileJob->controller = &controller;
        fileJob->sourceJob = &sourceJob;
        fileJob->formats = std::make_shared<TOneFormat>();
        fileJob->outputName = QStringLiteral("render.raw");
        fileJob->initialOutputName = fileJob->outputName;
        SetBackgroundQueueStartHandler([fileJob](TMessOnStartOfBackgroundQueue&) { fileJob->elementSlot = nullptr; });
        QList<TPluginNodeGerm> germs;
        TPluginNodeGerm source(SystemDescriptor(kRenderSourceName), 0);
        source.pack = &sourceJob.header;
        germs.append(source);
        germs.append(TPluginNodeGerm(gain, 1));
        TPluginNodeGerm output(SystemDescriptor(kFileRenderingOutputName), 8);
        output.pack = &fileJob->header;
        germs.append(output);

        QElapsedTimer timer;
        timer.start();
        const TThreadSessionId id = engine->startRenderingQueue(
            nullptr, TAudioQueueContext(QueueOptionBit(EQueueOption::CreatorDriven)), germs, 3);
        controller.queue = id;
        if (!engine->startOrDiscardQueue(id, true).isValid()) {
            state.SkipWithError("the render did not start");
            break;
        }
        while (engine->hasQueue(id)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ExecutePendingMainThreadTaskMessages();
        }
        ExecutePendingMainThreadTaskMessages();
        wallSeconds += double(timer.nsecsElapsed()) * 1e-9;
        renderedSeconds += double(kFrames) / kRate;
        delete fileJob; // announced: the messages left it to the caller
    }
    SetBackgroundQueueStartHandler({});
    state.counters["x_realtime"] = wallSeconds > 0.0 ? renderedSeconds / wallSeconds : 0.0;
    state.SetItemsProcessed(state.iterations() * kFrames);
    engine->stop();
    DeleteAudioEngine();
}

// The baseline: the same frames read, scaled, interleaved and written.
void BM_PlainReadScaleWrite(benchmark::State& state)
{
    QTemporaryDir folder;
    const auto& samples = Material();
    std::vector<double> interleaved(2 * 4096);
    double seconds = 0.0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QFile file(QDir(folder.path()).filePath(QStringLiteral("plain.raw")));
        (void)file.open(QIODevice::WriteOnly);
        for (int64_t at = 0; at < kFrames; at += 4096) {
            const int64_t n = std::min<int64_t>(4096, kFrames - at);
            for (int64_t i = 0; i < n; ++i) {
                interleaved[std::size_t(2 * i)] = samples[0][std::size_t(at + i)] * 0.5;
                interleaved[std::size_t(2 * i + 1)] = samples[1][std::size_t(at + i)] * 0.5;
            }
            file.write(reinterpret_cast<const char*>(interleaved.data()), qint64(2 * n * sizeof(double)));
        }
        file.close();
        file.remove();
        seconds += double(timer.nsecsElapsed()) * 1e-9;
    }
    state.counters["x_realtime"] = seconds > 0.0 ? double(state.iterations()) * double(kFrames) / kRate / seconds : 0.0;
    state.SetItemsProcessed(state.iterations() * kFrames);
}

} // namespace

BENCHMARK(BM_OfflineRenderStereoThroughGain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadScaleWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
