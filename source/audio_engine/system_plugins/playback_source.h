#pragma once

// TPlaybackSourcePlugin ("Sys: Playback Source"): the first element of the
// playback queue. It opens nothing itself: the global playback owns the play
// session (the document, its streamer, the readers of streams without a
// document). The element sets the session up when a pass is prepared,
// reads one block per call from the session's reader, reorders or drops
// channels for an output layout the user forced, keeps feeding silence after
// the end of the material until the chain's latency is flushed, and hands a
// copy of each block to the dry-signal tap of the wet/dry combiner.
//
// Threads: preparation and destruction hold the element's recursive mutex;
// blocks are produced on the playback queue thread without it. The restart
// flag and the dry tap are written by other threads and seen at the latest
// by the next block.

#include "source/audio_engine/ae_abstract_plugin.h"
#include "source/audio_engine/frequency_mask_settings.h"
#include "source/shared/inline_array.h"

#include <QtCore/QMutex>

#include <atomic>
#include <cstdint>

class TSampleRing;

class TPlaybackSourcePlugin final : public ASourcePlugin, public TSpectrumInputHelper
{
public:
    // The newest instance becomes the process-wide current playback source.
    TPlaybackSourcePlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner);
    // Leaves the registration when it is still this element's.
    ~TPlaybackSourcePlugin() override;

    int32_t dispatch(int32_t opcode, void* pointer, int32_t value, void* second) override;
    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr& speakerMap) override;
    TAudioQueueResult ap_prepareProcessingPass(const TAudioQueueContext& context) override;
    // real-time: no locks; no allocation but the dry tap's first sizing
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override;
    TAudioQueueResult ap_afterProcessingPass(bool lastPass, bool failed) override;
    TAudioQueueResult ap_switchToLiveStreaming() override;
    TAudioQueueResult ap_stopMediaStreaming() override;
    TAudioQueueResult ap_switchToMediaStreaming() override;
    int32_t ap_getSourceLead() override;
    bool ap_getSourceState() override;
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}
    // Rearranges the queue for the new layout, keeping the running streamer.
    void ap_setOutputSpeakerMap(const TSpeakerMap::Ptr& speakerMap) override;
    void ap_clearOutputSpeakerMap() override;

    // The next block reports a restart (-2).
    void requestRestart() noexcept { m_restart.store(1); }
    // The wet/dry combiner's tap: the ring and the flag set once it is sized.
    void installDryTap(TSampleRing* ring, uint8_t* ready) noexcept;

    const TSpeakerMap::Ptr& forcedSpeakerMap() const noexcept { return m_forcedMap; }
    // Output channel i takes source channel routing()[i]; empty: no reordering.
    const TInlineArray<uint8_t, 64>& routing() const noexcept { return m_routing; }
    int32_t trailingSilence() const noexcept { return m_trailingSilence; }
    int64_t playedFrames() const noexcept { return m_playedFrames; }

    // The stored channel count of the last playback start ("numChannelsLastPlaybackStart").
    static int32_t lastPlaybackChannels() noexcept;
    static void setLastPlaybackChannels(int32_t channels) noexcept;

private:
    void refreshSourceFormat();
    void rebuildRouting();
    int32_t readBlock(TAudioQueueBlock& block);

    TSpeakerMap::Ptr m_forcedMap;
    int32_t m_sourceLayoutCode = 1;
    TInlineArray<uint8_t, 64> m_routing;
    int32_t m_preparedChannels = 0;
    int32_t m_preparedRate = 0;
    int32_t m_prepareDepth = 0;
    int32_t m_trailingSilence = -1;
    std::atomic<TSampleRing*> m_dryTap{nullptr};
    std::atomic<uint8_t*> m_dryTapReady{nullptr};
    int64_t m_playedFrames = 0;
    std::atomic<uint8_t> m_restart{0};
    uint8_t m_rearranging = 0;
    QRecursiveMutex m_mutex;
};

// The wet/dry combiner's dry tap on the current playback source (null
// pointers detach it); false when there is no playback source.
bool InstallPlaybackSourceDryTap(TSampleRing* ring, uint8_t* ready);
bool PlaybackSourceExists();

// Sets the restart flag of the current playback source, when there is one.
// Any thread; a source being destroyed is never reached.
void RequestPlaybackSourceRestart();

// Output channel i takes source channel routing[i]: the source channels
// whose speakers the wanted map lists, in the source's order; empty for an
// empty map.
void BuildSpeakerRouting(const TSpeakerMap::Ptr& wanted, int32_t sourceLayoutCode, TInlineArray<uint8_t, 64>& routing);
// Reorders the channels by the routing and clears the channels beyond it.
// real-time: no locks, no allocation
void ApplySpeakerRouting(const TInlineArray<uint8_t, 64>& routing, double* const* channels, int32_t channelCount,
                         int32_t frames);

// Frames the start mute silences and ramps: the first block's start-mute
// count is silenced, the last 10 ms of it fade in. Exposed for its tests.
// real-time: no locks, no allocation
void ApplyStartMute(double* const* channels, int32_t channelCount, int32_t frames, int32_t sampleRate,
                    int32_t& startMuteFrames);
