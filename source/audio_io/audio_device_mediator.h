#pragma once

// TAudioDeviceMediator: the one object between the user interface, the
// playback queue and the device. Play commands trigger playback through
// it, the playback output hands its blocks to its patch bay, and a request
// for another sample rate makes it change the device's rate and start the
// stream again. This is the least of the device layer that the playback
// path needs: one output stream, the null device, no inputs, no buses.
//
// It installs itself as the engine's device layer while it lives, receives
// the device library's messages (delivered on the main thread) and stops
// everything when the device disappears or the processor asks for an
// emergency stop. Main thread, except the real-time operations the engine
// marks so.

#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/read_map/read_map.h"
#include "source/audio_io/device_library/tolvex_interfaces.h"
#include "source/audio_io/device_output_stream.h"
#include "source/audio_io/null_audio_device.h"

#include <QtCore/QObject>

#include <atomic>
#include <cstdint>
#include <optional>

class TPlaybackQueueThread;

class TAudioDeviceMediator final : public QObject, public IAudioDeviceHooks, public Halvorn::IMessageReceiver
{
    Q_OBJECT

public:
    explicit TAudioDeviceMediator(QObject* parent = nullptr);
    ~TAudioDeviceMediator() override;

    TNullAudioDevice& device() noexcept { return m_device; }
    TDeviceOutputStream& outputStream() noexcept { return m_stream; }
    // The rate, block size and buffer count of the device; stops it first.
    void configureDevice(int32_t sampleRate, int32_t blockSize, int32_t bufferCount);
    // Starts the device on its own clock (the first play does so too).
    void startDevice(TNullAudioDevice::EClock clock);
    void stopDevice();
    // The main playback bus's channels (the pattern check).
    void setPlaybackBusChannels(int32_t channels) noexcept { m_busChannels = channels; }
    int fadeOutRequests() const noexcept { return m_fadeOuts.load(); }
    // Stops the device and the playback queue and wakes every thread that
    // waits for the device: the device is gone or its block size changed.
    void triggerEmergencyStop();
    int emergencyStops() const noexcept { return m_emergencyStops; }
    // The ids of the device messages received, oldest first.
    const QList<QByteArray>& deviceMessages() const noexcept { return m_deviceMessages; }

    // Halvorn::IMessageReceiver: the library's messages, on the main thread.
    Halvorn::tresult queryInterface(const Halvorn::TUID iid, void** obj) override;
    Halvorn::uint32 addRef() override { return 1; }
    Halvorn::uint32 release() override { return 1; }
    Halvorn::tresult notify(Halvorn::IMessage* message) override;
    int sampleRateChanges() const noexcept { return m_rateChanges; }
    const std::optional<TReadMapSystem>& currentReadMapSystem() const noexcept { return m_readMap; }

    // IAudioDeviceHooks
    int32_t deviceBlockSize() const override { return m_device.blockSize(); }
    int32_t deviceSampleRate() const override { return m_device.sampleRate(); }
    int32_t streamingMode() const override { return m_device.isRunning() ? 2 : 0; }
    void postToProcessingSide(TAny&& event) override;
    // The playback queue thread's stacks of the output stream's container
    // pool and of the patch bay's buffer pool, and the patch bay's route
    // cache, made on that thread.
    void prepareThreadObjectPools() override;
    void prepareStreamBufferPool() override;
    void buildPortIndexCache() override;
    void postFadeOutRequest() override;
    void restartPlayback(const TAudioQueueContext& context) override;
    void ensureLiveStreaming(const TAudioQueueContext& context) override;
    void emitPlayStopCommand() override { emit signalPlayStopCommand(); }
    bool isPlaying() const override;
    void triggerPlayback(const TAudioQueueContext& context, int32_t streamingSource,
                         std::function<void(bool)> onTriggered) override;
    void setCurrentReadMapSystem(const TReadMapSystem& system) override { m_readMap = system; }
    void notifyPlayedDocument(int64_t documentId) override { m_playedDocument.store(documentId); }
    bool isPlayingObjectKey(int64_t key) const override { return isPlaying() && key == m_playedDocument.load(); }
    void setLastPlaybackStartTime(int64_t nanoseconds) override { m_lastStart.store(nanoseconds); }
    TStreamingSnapshot streamingSnapshot() const override { return m_device.snapshot(); }
    bool acceptPlaybackPattern(const TSamplePattern& pattern) override;
    int32_t activeSampleRate() const override { return m_device.sampleRate(); }
    int32_t deviceOutputLatency() const override { return m_device.bufferCount() * m_device.blockSize(); }
    int64_t takeStallTime() override { return m_stream.takeStallTime(); }
    bool routeBlock(int32_t outputId, uint8_t session, double* const* channels, const TSpeakerMap::Ptr& speakers,
                    int32_t offset, int32_t frames, uint8_t positionValid, int64_t position) override;

signals:
    void signalPlayStopCommand();
    void signalDeviceMessage(const QByteArray& id);
    void signalEmergencyStop();
    void signalPlaybackStartOrStopped(bool started);
    void signalAfterSuccessfullProcessingPass();

private:
    TPlaybackQueueThread* playbackQueue() const;
    bool startMediaStreaming(const TAudioQueueContext& context);

    TDeviceOutputStream m_stream;
    TNullAudioDevice m_device;
    std::optional<TReadMapSystem> m_readMap;
    std::atomic<int> m_fadeOuts{0};
    std::atomic<int64_t> m_playedDocument{0};
    std::atomic<int64_t> m_lastStart{0};
    int32_t m_busChannels = 8;
    int m_rateChanges = 0;
    int m_emergencyStops = 0;
    QList<QByteArray> m_deviceMessages;
    bool m_restarting = false;
};
