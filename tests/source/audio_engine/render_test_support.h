#pragma once

// Stand-ins of the rendering subsystem for the tests of the rendering
// elements: a generated document, the streamer that reads it through a read
// map, output tasks that write raw interleaved doubles into files, a format
// list, and the hooks that hand them to the elements. A queue stand-in
// records what elements push through it.

#include "tests/source/audio_engine/queue_stand_in.h"
#include "tests/source/audio_engine/test_chain.h"

#include "foundation/tasks/main_thread_message.h"
#include "source/audio_engine/audio_input_streamer.h"
#include "source/audio_engine/audio_queue_context.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/hooks/playback_document.h"
#include "source/audio_engine/hooks/rendering_hooks.h"
#include "source/audio_engine/system_plugins/rendering_job.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QObject>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A document of SignalValue samples; counted, owned by the test.
class TGeneratedDocument final : public IPlaybackDocument
{
public:
    TGeneratedDocument(int64_t frames, int32_t channels, int32_t sampleRate, EDocumentType type = EDocumentType::Wave)
        : frames(frames)
        , channels(channels)
        , sampleRate(sampleRate)
        , type(type)
    {
    }

    void retainDocument() override { ++references; }
    void releaseDocument() override { --references; }
    int64_t uniqueId() const override { return 77; }
    EDocumentType documentType() const override { return type; }
    QMetaObject::Connection connectAboutToBeDestroyed(QObject*, std::function<void()>) override { return {}; }
    TSamplePattern audioFormat() const override
    {
        TChannelLayout layout(channels);
        return TSamplePattern(0x80111, layout, sampleRate);
    }
    TSpeakerMap::Ptr speakerMap() const override { return StereoSpeakerMap(); }
    uint64_t channelMask() const override { return (uint64_t(1) << channels) - 1; }
    int64_t length() const override { return frames; }
    int64_t cursorPosition() const override { return 0; }
    TFrameRange selection() const override { return {0, -1}; }
    const IMarkerSequence* markers() const override { return nullptr; }
    TPlayModeSettings playModeSettings() const override { return {}; }
    int64_t* playValue() override { return &value; }
    bool hasView() const override { return false; }
    bool isBeingPlayed() const override { return false; }
    bool play(const TPlaybackRequest&) override { return false; }
    void replay(std::function<void()>) override {}
    std::shared_ptr<AAudioInputStreamer<double>> createInputStreamer(const TStreamerArguments&) override { return {}; }
    void onPlaybackStopped(int64_t, int64_t, bool, bool, bool, bool) override {}

    int64_t frames;
    int32_t channels;
    int32_t sampleRate;
    EDocumentType type;
    int64_t value = 0;
    std::atomic<int> references{0};
};

// Reads SignalValue frames through its read map. A hook may run after
// every read (on the queue thread).
class TGeneratedStreamer final : public AAudioInputStreamer<double>
{
public:
    TGeneratedStreamer(int64_t first, int64_t end, int32_t channels)
        : m_channels(channels)
    {
        setReadMapSystem(TReadMapSystem(first, end));
    }

    int32_t read(double* const* channels, int32_t offset, int32_t frames, int64_t& position,
                 const TStreamerReadOptions&) override
    {
        if (failReads)
            return -1;
        int32_t done = 0;
        position = -1;
        while (done < frames) {
            int64_t at = 0;
            const int64_t n = m_readMap.read(frames - done, at);
            if (n <= 0)
                break;
            if (done == 0)
                position = at;
            for (int32_t c = 0; c < m_channels; ++c)
                for (int64_t i = 0; i < n; ++i)
                    channels[c][offset + done + i] = SignalValue(at + i, c);
            done += int32_t(n);
        }
        ++reads;
        if (afterRead)
            afterRead(reads);
        return done;
    }

    std::function<void(int)> afterRead;
    int reads = 0;
    bool failReads = false;

private:
    int32_t m_channels;
};

// Writes interleaved doubles into a file; a busy task declines offers that
// come with a done flag.
class TRawFileTask final : public IFileOutputTask
{
public:
    struct TLog
    {
        int writes = 0;
        int declined = 0;
        int kept = 0;
        int abandoned = 0;
        QList<TRenderMarker> markers;
        double speed = 0.0;
    };

    TRawFileTask(const QString& path, TLog& log, int busyOffers)
        : m_file(path)
        , m_log(log)
        , m_busyOffers(busyOffers)
    {
    }

    void startWriterThread() override { started = m_file.open(QIODevice::WriteOnly); }
    bool write(const double* const* channels, int32_t channelCount, int32_t frames, bool* done) override
    {
        if (done && m_busyOffers > 0) {
            --m_busyOffers;
            ++m_log.declined;
            return true;
        }
        if (failWrites)
            return false;
        std::vector<double> interleaved(std::size_t(frames) * std::size_t(channelCount));
        for (int32_t i = 0; i < frames; ++i)
            for (int32_t c = 0; c < channelCount; ++c)
                interleaved[std::size_t(i) * std::size_t(channelCount) + std::size_t(c)] = channels[c][i];
        m_file.write(reinterpret_cast<const char*>(interleaved.data()), qint64(interleaved.size() * sizeof(double)));
        ++m_log.writes;
        if (done)
            *done = true;
        return true;
    }
    bool terminate(bool keep, const TFileFinalizeInfo& info, QStringList& messages) override
    {
        m_file.close();
        if (keep) {
            ++m_log.kept;
            m_log.markers = info.markers;
            m_log.speed = info.speed;
            messages.append(m_file.fileName());
            return true;
        }
        ++m_log.abandoned;
        m_file.remove();
        return true;
    }
    QString outputPath() const override { return m_file.fileName(); }

    bool started = false;
    bool failWrites = false;

private:
    QFile m_file;
    TLog& m_log;
    int m_busyOffers;
};

// Output names: the base name, "_" and the format index.
class TTestFormatList final : public IRenderFormatList
{
public:
    explicit TTestFormatList(int32_t formats = 1)
        : missing(std::size_t(formats), false)
    {
    }

    void fillFromDocument(int32_t channels, int32_t, int32_t) override { filledChannels = channels; }
    void fillFromPattern(const TSamplePattern& pattern) override
    {
        filledChannels = pattern.channelLayout.channelCount;
        filledRate = pattern.sampleRate;
    }
    int32_t count() const override { return int32_t(missing.size()); }
    bool hasFormat(int32_t index) const override { return !missing[std::size_t(index)]; }
    QString failedPresetName(int32_t index) const override { return QStringLiteral("Preset %1").arg(index); }
    QString outputName(const QString& base, int32_t index) const override
    {
        return base + QStringLiteral("_%1.raw").arg(index);
    }

    std::vector<bool> missing;
    int32_t filledChannels = 0;
    int32_t filledRate = 0;
};

// The rendering subsystem for the tests: streamers over the job's range,
// raw file tasks in a folder. Installed for its lifetime.
class TTestRenderingHooks final : public IRenderingHooks
{
public:
    explicit TTestRenderingHooks(QString folder)
        : folder(std::move(folder))
    {
        InstallRenderingHooks(this);
    }
    ~TTestRenderingHooks() override { InstallRenderingHooks(nullptr); }

    std::shared_ptr<AAudioInputStreamer<double>> createJobStreamer(TRenderingOpcodePack& job, uint64_t, IAudioQueue*,
                                                                   int32_t& skip) override
    {
        ++streamers;
        if (refuseStreamer || !job.audioObject)
            return {};
        auto streamer = std::make_shared<TGeneratedStreamer>(job.range.first, job.range.second + 1,
                                                             job.audioObject->audioFormat().channelLayout.channelCount);
        streamer->setLeadingSilence(leadingSilence);
        streamer->afterRead = afterRead;
        skip = skipFrames;
        lastStreamer = streamer.get();
        return streamer;
    }
    std::unique_ptr<IFileOutputTask> createFileOutputTask(TRenderingOpcodePack&, int32_t, const TSamplePattern& pattern,
                                                          const QString& outputName, const QString&) override
    {
        lastPattern = pattern;
        names.append(outputName);
        const int busy = busyOffers.empty() ? 0 : busyOffers[std::size_t(std::min<qsizetype>(names.size() - 1, qsizetype(busyOffers.size()) - 1))];
        logs.push_back(std::make_unique<TRawFileTask::TLog>());
        auto task = std::make_unique<TRawFileTask>(QDir(folder).filePath(outputName), *logs.back(), busy);
        task->failWrites = failWrites;
        return task;
    }
    QList<TRenderMarker> extractRangeMarkers(IPlaybackDocument*, TFrameRange, int32_t, double) override
    {
        return markers;
    }
    bool writeCueSheet(IPlaybackDocument*, const QString&) override
    {
        ++cueSheets;
        return true;
    }

    QString folder;
    int32_t skipFrames = 0;
    int32_t leadingSilence = 0;
    bool refuseStreamer = false;
    bool failWrites = false;
    std::vector<int> busyOffers; // per task, the offers it declines
    std::function<void(int)> afterRead;
    QList<TRenderMarker> markers;
    int streamers = 0;
    int cueSheets = 0;
    TGeneratedStreamer* lastStreamer = nullptr;
    TSamplePattern lastPattern = TSamplePattern(0x80111, 2, 44100);
    QStringList names;
    std::vector<std::unique_ptr<TRawFileTask::TLog>> logs;
};

// The frames of a raw file of interleaved doubles, per channel.
inline std::vector<std::vector<double>> ReadRawFile(const QString& path, int32_t channels)
{
    QFile file(path);
    std::vector<std::vector<double>> result(static_cast<std::size_t>(channels));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QByteArray bytes = file.readAll();
    const std::size_t frames = std::size_t(bytes.size()) / sizeof(double) / std::size_t(channels);
    for (std::size_t i = 0; i < frames; ++i) {
        for (int32_t c = 0; c < channels; ++c) {
            double value = 0.0;
            std::memcpy(&value, bytes.constData() + (i * std::size_t(channels) + std::size_t(c)) * sizeof(double),
                        sizeof(double));
            result[std::size_t(c)].push_back(value);
        }
    }
    return result;
}

// A queue that answers the context, the speed and the position offset, and
// keeps what elements push through it.
class TPushRecordingQueue final : public TQueueStandIn
{
public:
    using TQueueStandIn::TQueueStandIn;

    int64_t notify(int32_t code, void* pointer, int64_t) override
    {
        if (answerContext(code, pointer))
            return 1;
        switch (static_cast<EOwnerCode>(code)) {
        case EOwnerCode::SpeedInformation:
            *static_cast<TSpeedInformation*>(pointer) = speed;
            return 1;
        case EOwnerCode::PushThrough: {
            const auto& request = *static_cast<const TPushRequest*>(pointer);
            pushes.push_back(request.frames);
            std::vector<std::vector<double>> frames(std::size_t(request.channelCount));
            for (int32_t c = 0; c < request.channelCount; ++c)
                frames[std::size_t(c)].assign(request.channels[c], request.channels[c] + request.frames);
            pushed.push_back(std::move(frames));
            return 1;
        }
        default:
            return 0;
        }
    }
    QByteArray queueName() const override { return "RQ9"; }
    void sessionKey(int64_t& key) const override { key = 9; }
    void addPositionOffset(int32_t delta) override { offset += delta; }
    int32_t positionOffset() const override { return offset; }
    int32_t pushPosition(const TPositionPair& pair) override
    {
        positions.push_back(pair);
        return 0;
    }

    TSpeedInformation speed;
    int32_t offset = 0;
    std::vector<int32_t> pushes;
    std::vector<std::vector<std::vector<double>>> pushed;
    std::vector<TPositionPair> positions;
};
