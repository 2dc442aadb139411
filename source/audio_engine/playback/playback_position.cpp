// The play session that the playback source prepares, and where the
// playback is.

#include "source/audio_engine/playback/global_playback.h"

#include "foundation/system/elapsed_time.h"
#include "foundation/threads/thread_context.h"
#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/engine_task_scopes.h"

#include <QtCore/QMutexLocker>

#include <cmath>

namespace {

// Half away from zero.
int64_t Rounded(double value)
{
    return int64_t(value < 0.0 ? value - 0.5 : value + 0.5);
}

} // namespace

bool TGlobalPlayback::preparePlaybackSource(TRetainPtr<IPlaybackDocument> document, const TReadMapSystem* readMap,
                                            int32_t playKind, bool freshStart, IAudioQueue* host, double rate,
                                            bool rearranging, TSamplePattern& format)
{
    if (rearranging && m_streamer) {
        // A new output speaker map: the running streamer stays in use.
        format = m_format;
        return true;
    }
    m_playFlags = playKind;
    m_streamer.reset();
    m_passEnded = 0;
    m_rate = rate;
    IAudioDeviceHooks& device = AudioDeviceHooks();
    m_deviceBlockSize = device.deviceBlockSize();
    if ((m_playFlags & 3) == 0) {
        format = m_format; // a stream without document plays the started format
        return true;
    }
    if (!document)
        return false;
    try {
        m_document = document;
        const TPlayModeSettings settings = playSettingsFor(document.get());
        device.notifyPlayedDocument(document->uniqueId());

        TStreamerArguments arguments;
        arguments.options[0] = 1;
        arguments.options[5] = freshStart ? 1 : 0;
        arguments.host = host;
        arguments.settings = &settings;
        arguments.readMap = readMap;
        arguments.anchor = m_anchorPosition;
        arguments.startFrame = m_startPosition;
        arguments.playValue = document->playValue();
        arguments.restarting = m_sameDocumentRestart != 0 || FindEngineScope<kRestartingPlayback_tag>() != nullptr;
        arguments.variant = m_streamerVariant;
        arguments.value = QVariant::fromValue(reinterpret_cast<void*>(m_streamerValue));
        arguments.flags = m_streamerFlags;
        arguments.mode = m_streamerMode;
        std::shared_ptr<AAudioInputStreamer<double>> streamer = document->createInputStreamer(arguments);
        if (!streamer) {
            // No reader: the source would play silence for ever.
            m_document = nullptr;
            return false;
        }
        m_streamer = streamer;
        document->attachInputStreamer(streamer);
        document->streamerCreated();

        m_format = document->audioFormat();
        m_pendingUpdates = 0;
        m_positionPairs.clear();
        forgetDeviceTime();

        if (document->documentType() == EDocumentType::AudioMontage) {
            const TReadMapSystem& system = streamer->readMapSystem();
            PlaybackHooks().setMontageReadMap(document->uniqueId(), system);
            if (freshStart && document->hasArmedTracks() && !document->startRecordings(m_anchorPosition))
                return false;
            SyncVideoToReadMap(system.mapHandle(), m_format.sampleRate, settings.stopMode == 6);
        }
        format = m_format;
        return true;
    } catch (...) {
        m_document = nullptr;
        m_streamer.reset();
        return false;
    }
}

bool TGlobalPlayback::attachRenderDocument(TRetainPtr<IPlaybackDocument> document)
{
    m_document = std::move(document);
    return true;
}

void TGlobalPlayback::releaseStreamer()
{
    m_streamer.reset();
}

void TGlobalPlayback::forgetDeviceTime()
{
    QMutexLocker lock(&m_deviceTimeMutex);
    m_lastDeviceTime = -1;
}

int64_t TGlobalPlayback::playbackPosition(int64_t* outFrame, int32_t mode, TStreamingSnapshot* outSnapshot)
{
    TStreamingSnapshot snapshot = AudioDeviceHooks().streamingSnapshot();
    TAudioEngine* engine = AudioEngine();
    const bool valid = mode == 1 ? snapshot.running != 0 : engine && snapshot.playSession == engine->playSession();
    if (!valid)
        snapshot = TStreamingSnapshot();
    if (outSnapshot)
        *outSnapshot = snapshot;
    const int32_t sampleRate = m_format.sampleRate;
    if (sampleRate <= 0 || snapshot.deviceTime < 0 || snapshot.running == 0) {
        if (outFrame)
            *outFrame = 0;
        return -1;
    }

    int64_t time = snapshot.deviceTime;
    {
        // The device has delivered no new block since the last query: the
        // playback has moved on by the time elapsed meanwhile.
        QMutexLocker lock(&m_deviceTimeMutex);
        const int64_t now = ElapsedNanoseconds();
        if (time == m_lastDeviceStamp && m_lastDeviceTime >= 0) {
            time += now - m_lastDeviceTime;
        } else {
            m_lastDeviceStamp = time;
            m_lastDeviceTime = now;
        }
    }
    int64_t frames = Rounded(double(sampleRate) * double(time) / 1e9);
    if (m_rate != 1.0)
        frames = Rounded(double(frames) * m_rate);
    TPlaybackQueueThread* queue = engine ? engine->playbackQueue() : nullptr;
    if (mode != 1) {
        frames -= queue ? queue->outputLatency() : 0;
        if (frames <= 0)
            return -1;
    }
    if (outFrame)
        *outFrame = frames;

    if (IsMainThread() && queue && queue->status() == kQueueMediaStreaming) {
        if (m_playFlags != kPlayAudioFile && m_playFlags != kPlayMontage && m_playFlags != kPlayStream)
            return -1;
        if (!m_passEnded && m_pendingUpdates == 0) {
            for (int32_t i = m_positionPairs.size() - 1; i >= 0; --i) {
                const TPositionPair& pair = m_positionPairs.at(i);
                if (pair.key <= frames) {
                    m_position.store(frames - pair.key + pair.value);
                    break;
                }
            }
        }
    }
    return m_position.load();
}

std::pair<int64_t, int64_t> TGlobalPlayback::positionPair(TStreamingSnapshot* outSnapshot)
{
    if ((m_playFlags & 27) == 0) {
        if (outSnapshot)
            *outSnapshot = TStreamingSnapshot();
        return {-1, -1};
    }
    int64_t frame = 0;
    const int64_t position = playbackPosition(&frame, 1, outSnapshot);
    return {frame, position};
}

void TGlobalPlayback::drainPositionPairs()
{
    if (!m_streamer)
        return;
    TPositionPair pair;
    while (m_streamer->positionPairs().take(pair))
        m_positionPairs.push(pair);
}

int32_t TGlobalPlayback::readCdStream(double* const* channels, int32_t channelCount, int32_t frames)
{
    return m_cdStreamReader ? m_cdStreamReader->read(channels, channelCount, frames) : -1;
}

int32_t TGlobalPlayback::readFileStream(double* const* channels, int32_t channelCount, int32_t frames)
{
    if (!m_fileStreamReader)
        return -1;
    if (m_deviceBlockSize > 0)
        frames = std::min(frames, m_deviceBlockSize);
    return m_fileStreamReader->read(channels, channelCount, frames);
}

int64_t GetPlaybackOrCursorPosition(IPlaybackDocument* object, int32_t* flag)
{
    if (flag)
        *flag = 0;
    if (object == nullptr)
        return 0;
    TGlobalPlayback* playback = GlobalPlayback();
    if (playback && object->isBeingPlayed()) {
        const int64_t position = playback->playbackPosition(nullptr, 0, nullptr);
        if (position >= 0) {
            if (flag)
                *flag = 1;
            return position;
        }
    }
    return object->cursorPosition();
}

bool GetTransportLoopState(IPlaybackDocument* object, int32_t* loopCount)
{
    const std::optional<TTransportOptions> options = object ? object->transportOptions() : std::nullopt;
    if (!options)
        return false;
    if (loopCount)
        *loopCount = options->loopCount;
    return options->loopActive;
}

bool ReturnsToStartAfterPlayback(IPlaybackDocument* object)
{
    const std::optional<TTransportOptions> options = object ? object->transportOptions() : std::nullopt;
    if (!options)
        return false;
    const bool standard = object->playModeSettings().otherPlayback == 0;
    return (options->returnToStartAfterStandard && standard) || (options->returnToStartAfterOther && !standard);
}

bool GetTransportLoopExitFlag(IPlaybackDocument* object)
{
    const std::optional<TTransportOptions> options = object ? object->transportOptions() : std::nullopt;
    return options ? options->loopExit : true;
}

void SyncVideoToReadMap(TRetainPtr<TReadMap> readMap, double sampleRate, bool loop)
{
    if (!readMap || sampleRate <= 0)
        return;
    const double k = 1.0 / sampleRate;
    double start = 0.0;
    double end = 0.0;
    if (readMap->size() == 1) {
        start = double(readMap->at(0).first) * k;
        end = double(readMap->at(0).second) * k;
    } else {
        for (int32_t i = readMap->size() - 1; i >= 0; --i) {
            const TReadMapEntry& entry = readMap->at(i);
            if (entry.isLoop() && entry.count == kEndlessLoop) {
                start = double(entry.second) * k;
                end = double(entry.first) * k;
                break;
            }
        }
    }
    PlaybackHooks().setVideoPlayback(start, end, loop);
}
