#pragma once

// Playback through the whole path: a generated file on disk, a document that
// plays it through a streamer reading that file, the engine with a playback
// queue of source and output (a stand-in master section builds it), the
// device mediator with the real device layer (device system, facade, the
// library's null device, output audio stream, patch bay and processor), and
// ears on the device's first output port. The null device runs on its manual
// clock, stepped by the fixture's own driver thread: free-running (a block as
// soon as the queue side has filled its ring) or at the pace of a device.
// The application's part is played too: main-thread messages run, and a
// 10 ms timer handles the device layer's events, drains the position pairs
// and asks where playback is, as the views do.

#include "audio_types/layout_registry.h"
#include "foundation/containers/object_id.h"
#include "foundation/tasks/main_thread_message.h"
#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/audio_input_streamer.h"
#include "source/audio_engine/hooks/master_section_state.h"
#include "source/audio_engine/hooks/playback_hooks.h"
#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_engine/playback/playback_request.h"
#include "source/audio_engine/read_map/build_read_map.h"
#include "source/audio_engine/system_plugins/system_descriptors.h"
#include "source/audio_io/streaming/output_audio_stream.h"
#include "tests/source/audio_io/device/device_layer_fixture.h"
#include "tests/support/pump_until.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Channel 0 of the generated file holds frame + 1 and channel 1 its
// negative, as 32-bit floats: every frame tells its place, and 0 is silence.
inline double FrameValue(int64_t frame, int32_t channel)
{
    return channel == 0 ? double(frame + 1) : -double(frame + 1);
}

// Writes the generated file: interleaved stereo 32-bit floats.
inline bool WriteGeneratedFile(const QString& path, int64_t frames)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::vector<float> samples(std::size_t(frames) * 2);
    for (int64_t i = 0; i < frames; ++i) {
        samples[std::size_t(2 * i)] = float(FrameValue(i, 0));
        samples[std::size_t(2 * i + 1)] = float(FrameValue(i, 1));
    }
    const qint64 bytes = qint64(samples.size() * sizeof(float));
    return file.write(reinterpret_cast<const char*>(samples.data()), bytes) == bytes;
}

// A document's reader of the generated file, through its read map.
class TFileStreamer final : public AAudioInputStreamer<double>
{
public:
    TFileStreamer(const QString& path, const TReadMapSystem& system)
        : m_file(path)
        , m_interleaved(4096 * 2)
    {
        m_readMap = system;
        m_file.open(QIODevice::ReadOnly);
    }

    int32_t read(double* const* channels, int32_t offset, int32_t frames, int64_t& position,
                 const TStreamerReadOptions&) override
    {
        int32_t done = 0;
        position = m_readMap.frame;
        while (done < frames) {
            int64_t at = 0;
            const int64_t n = m_readMap.read(std::min(frames - done, 4096), at, &m_pairs);
            if (n == 0)
                break;
            if (done == 0)
                position = at;
            m_file.seek(at * 2 * qint64(sizeof(float)));
            const qint64 bytes = n * 2 * qint64(sizeof(float));
            if (m_file.read(reinterpret_cast<char*>(m_interleaved.data()), bytes) != bytes)
                return -1;
            for (int64_t i = 0; i < n; ++i) {
                channels[0][offset + done + i] = m_interleaved[std::size_t(2 * i)];
                channels[1][offset + done + i] = m_interleaved[std::size_t(2 * i + 1)];
            }
            done += int32_t(n);
        }
        if (done == 0) {
            setEndReached(true);
            setEndPosition(m_readMap.frame);
        }
        return done;
    }

private:
    QFile m_file;
    std::vector<float> m_interleaved;
};

// What a document heard of the end of its playbacks.
struct TStopRecord
{
    int64_t anchor;
    int64_t stopPosition;
    bool restarting;
    bool fromMessage;
};

// A document without markers.
class TNoMarkers final : public IMarkerSequence
{
public:
    bool isEmpty() const override { return true; }
    std::optional<int64_t> lastMarkerAtOrBefore(int64_t, int32_t, int32_t) const override { return std::nullopt; }
    std::optional<int64_t> lastMarkerBefore(int64_t, int32_t, int32_t) const override { return std::nullopt; }
    std::optional<int64_t> nextMarkerAfter(int64_t, int32_t, int32_t) const override { return std::nullopt; }
    int64_t lastMarkerPosition() const override { return -1; }
    QList<TFrameRange> exclusionRanges() const override { return {}; }
    QList<TFrameRange> loopRanges() const override { return {}; }
};

// An audio file document over the generated file; it plays as an audio
// file's play operation does: it fills a set-up and starts the global
// playback.
class TFileDocument final : public QObject, public IPlaybackDocument
{
    Q_OBJECT

public:
    TFileDocument(const QString& path, int64_t frames, int32_t sampleRate)
        : m_path(path)
        , m_frames(frames)
        , m_sampleRate(sampleRate)
        , m_id(NewUniqueId())
    {
    }
    ~TFileDocument() override { emit signalAboutToBeDestroyed(); }

    void retainDocument() override { m_references.fetch_add(1); }
    void releaseDocument() override { m_references.fetch_sub(1); }
    int32_t references() const { return m_references.load(); }

    int64_t uniqueId() const override { return m_id; }
    EDocumentType documentType() const override { return EDocumentType::Wave; }
    QString filePath() const override { return m_path; }
    QMetaObject::Connection connectAboutToBeDestroyed(QObject* context, std::function<void()> slot) override
    {
        return connect(this, &TFileDocument::signalAboutToBeDestroyed, context, std::move(slot));
    }
    TSamplePattern audioFormat() const override { return TSamplePattern(kFormatFloat32, 2, m_sampleRate); }
    TSpeakerMap::Ptr speakerMap() const override { return StereoSpeakerMap(); }
    uint64_t channelMask() const override { return 3; }
    int64_t length() const override { return m_frames; }
    int64_t cursorPosition() const override { return cursor; }
    TFrameRange selection() const override { return selected; }
    const IMarkerSequence* markers() const override { return &m_markers; }
    TPlayModeSettings playModeSettings() const override { return playMode; }
    int64_t* playValue() override { return &m_playValue; }
    bool hasView() const override { return withView; }
    std::optional<TTransportOptions> transportOptions() const override { return transport; }

    bool isBeingPlayed() const override
    {
        TGlobalPlayback* playback = GlobalPlayback();
        return playback && playback->document() == this && AudioDeviceHooks().isPlaying();
    }
    bool play(const TPlaybackRequest& request) override
    {
        TGlobalPlayback* playback = GlobalPlayback();
        if (playback == nullptr)
            return false;
        TPlaybackSetup setup;
        setup.document = TRetainPtr<IPlaybackDocument>(this);
        setup.playMode = playMode;
        setup.startFrame = request.start;
        if (request.kind == EPlaybackRequestKind::Range) {
            setup.playMode = TPlayModeSettings(playMode, request.start, request.start + request.length);
            setup.playMode.startMode = 0;
            setup.playMode.stopMode = 0;
        }
        if (!request.anchorMayReplaceStart)
            setup.anchorFrame = request.start;
        ++plays;
        playback->startPlayback(setup);
        return true;
    }
    void replay(std::function<void()>) override { ++replays; }
    std::shared_ptr<AAudioInputStreamer<double>> createInputStreamer(const TStreamerArguments& arguments) override
    {
        TReadMapSystem system;
        if (arguments.readMap) {
            system = *arguments.readMap;
        } else {
            BuildReadMap(system, &m_markers, -1, m_frames, selected, arguments.settings ? *arguments.settings : playMode,
                         arguments.anchor, arguments.startFrame, -1, arguments.restarting, 0, false);
        }
        ++streamersMade;
        return std::make_shared<TFileStreamer>(m_path, system);
    }
    void onPlaybackStopped(int64_t anchor, int64_t stopPosition, bool restarting, bool fromStopMessage,
                           bool returnToAnchor, bool keepCursor) override
    {
        (void)returnToAnchor;
        stops.push_back({anchor, stopPosition, restarting, fromStopMessage});
        if (!restarting && !keepCursor && stopPosition >= 0)
            cursor = stopPosition;
    }

    int64_t cursor = 0;
    TFrameRange selected{0, -1};
    TPlayModeSettings playMode;
    bool withView = true;
    std::optional<TTransportOptions> transport;
    std::vector<TStopRecord> stops;
    int plays = 0;
    int replays = 0;
    int streamersMade = 0;

signals:
    void signalAboutToBeDestroyed();

private:
    QString m_path;
    int64_t m_frames;
    int32_t m_sampleRate;
    int64_t m_id;
    int64_t m_playValue = 0;
    std::atomic<int32_t> m_references{0};
    TNoMarkers m_markers;
};

// The editors' side: documents by id, one active document.
class TDocumentHooks final : public IPlaybackHooks
{
public:
    TDocumentHooks() { InstallPlaybackHooks(this); }
    ~TDocumentHooks() override { InstallPlaybackHooks(nullptr); }
    IPlaybackDocument* findDocument(int64_t id) const override
    {
        for (IPlaybackDocument* document : documents) {
            if (document->uniqueId() == id)
                return document;
        }
        return nullptr;
    }
    IPlaybackDocument* activeAudioObject() const override { return active; }
    bool playTargetAtMouse(IPlaybackDocument*& document, int64_t& frame) const override
    {
        document = mouseTarget;
        frame = mouseFrame;
        return mouseTarget != nullptr;
    }
    void selectInFileGroup(IPlaybackDocument* document) override { selectedInGroup.push_back(document); }

    std::vector<IPlaybackDocument*> documents;
    IPlaybackDocument* active = nullptr;
    IPlaybackDocument* mouseTarget = nullptr;
    int64_t mouseFrame = 0;
    std::vector<IPlaybackDocument*> selectedInGroup;
};

// Builds the playback queue: source, pass-through stages, output.
class TStandInMasterSection final : public IEngineMasterSection
{
public:
    explicit TStandInMasterSection(QList<TPluginNodeGerm> stages = {})
        : m_stages(std::move(stages))
    {
    }
    TThreadSessionId buildPlaybackQueue(TAudioEngine& engine) override
    {
        QList<TPluginNodeGerm> germs;
        germs.append(TPluginNodeGerm(SystemDescriptor(kPlaybackSourceName), 0));
        germs.append(m_stages);
        germs.append(TPluginNodeGerm(SystemDescriptor(kPlaybackOutputName), 8));
        TAudioQueueThread* queue = engine.createQueueThread(TAudioQueueContext(QueueOptionBit(EQueueOption::DeviceDriven)));
        return queue->setupPluginsAndLaunchThread(germs, kProAudioThreadPriority) ? queue->id() : TThreadSessionId();
    }

private:
    QList<TPluginNodeGerm> m_stages;
};

// Runs the main-thread messages as the application object does.
class TMessageRunner final : public QObject
{
public:
    TMessageRunner() { QCoreApplication::instance()->installEventFilter(this); }
    ~TMessageRunner() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == EvExecuteMainThreadTaskMessages::registeredType()) {
            ExecutePendingMainThreadTaskMessages();
            return true;
        }
        return false;
    }
};

// The driver thread of the null device's manual clock and the ears on its
// first output port: channel 0 of every block the device played.
class TDeviceEars
{
public:
    enum class EPace {
        FreeRunning, // a block as soon as the ring is full (or after 5 ms)
        RealTime, // a block per block period
    };

    explicit TDeviceEars(std::size_t room)
        : m_samples(room)
    {
    }
    ~TDeviceEars() { stop(); }

    void start(Halvorn::Tolvex::IDeviceTestControl* control, Halvorn::Tolvex::IDevice* device, EPace pace)
    {
        stop();
        m_quit.store(false);
        m_thread = std::thread([this, control, device, pace] { drive(control, device, pace); });
    }
    void stop()
    {
        m_quit.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }
    // The played frames' places, silence left out.
    std::vector<int64_t> playedFrames() const
    {
        std::vector<int64_t> frames;
        const std::size_t n = m_count.load();
        for (std::size_t i = 0; i < n; ++i) {
            if (m_samples[i] != 0.0)
                frames.push_back(int64_t(m_samples[i]) - 1);
        }
        return frames;
    }
    // Runs of following frames: (first, last).
    std::vector<std::pair<int64_t, int64_t>> runs() const
    {
        std::vector<std::pair<int64_t, int64_t>> result;
        for (int64_t frame : playedFrames()) {
            if (!result.empty() && result.back().second + 1 == frame)
                result.back().second = frame;
            else
                result.push_back({frame, frame});
        }
        return result;
    }
    std::size_t heard() const { return m_count.load(); }

private:
    void drive(Halvorn::Tolvex::IDeviceTestControl* control, Halvorn::Tolvex::IDevice* device, EPace pace)
    {
        using namespace std::chrono;
        TOutputAudioStream& stream = GlobalOutputAudioStream();
        auto due = steady_clock::now();
        while (!m_quit.load()) {
            const int32_t blockSize = stream.blockSize();
            if (pace == EPace::RealTime) {
                const int32_t rate = std::max(stream.sampleRate(), 1);
                due += nanoseconds(int64_t(std::max(blockSize, 1)) * 1000000000 / rate);
                std::this_thread::sleep_until(due);
            } else {
                const auto limit = steady_clock::now() + milliseconds(5);
                while (!m_quit.load() && stream.outputRingSize() < stream.queueLength() && steady_clock::now() < limit)
                    std::this_thread::sleep_for(microseconds(50));
            }
            if (control->step(1) != 1) {
                std::this_thread::sleep_for(microseconds(200));
                due = steady_clock::now();
                continue;
            }
            // The block just played: its length is read now, since the
            // first step may be the one that prepared the stream.
            const int32_t played = stream.blockSize();
            Halvorn::Tolvex::IPort* port = device->getPort(Halvorn::Tolvex::kOutput, 0);
            const double* samples = port && port->isActive() ? port->getBuffer()->data() : nullptr;
            std::size_t at = m_count.load();
            for (int32_t i = 0; samples && i < played && at < m_samples.size(); ++i, ++at)
                m_samples[at] = samples[i];
            m_count.store(at);
        }
    }

    std::vector<double> m_samples;
    std::atomic<std::size_t> m_count{0};
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

class PlaybackPath : public DeviceLayerFixture
{
protected:
    static constexpr int32_t kRate = 48000;

    // A file of the frames; the device at the rate, free-running.
    void startPath(int64_t frames, int32_t deviceRate = kRate, QList<TPluginNodeGerm> stages = {},
                   TDeviceEars::EPace pace = TDeviceEars::EPace::FreeRunning)
    {
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("generated.raw"));
        ASSERT_TRUE(WriteGeneratedFile(path, frames));
        makeMediator();
        engine = CreateAudioEngine();
        playback = CreateGlobalPlayback();
        engine->setMasterSection(new TStandInMasterSection(std::move(stages)));
        ASSERT_NE(engine->playbackQueue(), nullptr);
        startLayer();
        activateDevice();
        ASSERT_EQ(control()->setManualClock(true), 0);
        ASSERT_TRUE(TolvexFacade()->setTolvexSampleRate(deviceRate));
        tick();
        ears.start(control(), system->firstLoadedDevice(), pace);
        document = std::make_unique<TFileDocument>(path, frames, kRate);
        hooks.documents.push_back(document.get());
        hooks.active = document.get();
        periodic.setInterval(10);
        QObject::connect(&periodic, &QTimer::timeout, [this] { appTick(); });
        periodic.start();
    }

    void TearDown() override
    {
        periodic.stop();
        if (mediator)
            PumpUntil([this] { return !mediator->hasPendingSampleRateChange(); });
        if (engine)
            engine->stop();
        ears.stop();
        DeleteGlobalPlayback();
        DeleteAudioEngine();
        DeviceLayerFixture::TearDown();
        document.reset();
    }

    // What the application's periodic hook does: the device layer's events,
    // then the new position pairs and where playback is.
    void appTick()
    {
        tick();
        if (TGlobalPlayback* global = GlobalPlayback()) {
            global->drainPositionPairs();
            global->playbackPosition(nullptr, 0, nullptr);
        }
    }
    // Waits for the document's stop message number n (from 1).
    bool waitForStops(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        return PumpUntil([&] { return document->stops.size() >= n; }, limit);
    }
    // Waits until the device has played past a frame of the file.
    bool waitForFrame(int64_t frame, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        return PumpUntil(
            [&] {
                const std::vector<int64_t> played = ears.playedFrames();
                return !played.empty() && played.back() >= frame;
            },
            limit);
    }

    QTemporaryDir folder;
    TMessageRunner messages;
    TDocumentHooks hooks;
    TDeviceEars ears{8 * 1024 * 1024};
    TAudioEngine* engine = nullptr;
    TGlobalPlayback* playback = nullptr;
    std::unique_ptr<TFileDocument> document;
    QTimer periodic;
};
