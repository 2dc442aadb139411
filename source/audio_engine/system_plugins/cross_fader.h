#pragma once

// TCrossFaderPlugin ("Sys: XFader"): blends the processed ends of a rendered
// range with the unprocessed copies the render source kept of them. At the
// start the processed signal fades in while the kept head fades out; at the
// end the processed signal fades out while the kept tail fades in. To see
// the end before it goes on, the element holds its output back and always
// keeps the last L frames until the pass is finalised.
//
// Threads: the rendering queue thread only.

#include "audio_types/sample_buffer.h"
#include "source/audio_engine/ae_abstract_plugin.h"
#include "source/audio_engine/sample_ring.h"

#include <cstdint>
#include <memory>

class TRenderingOpcodePack;

inline constexpr const char* kCrossFaderName = "Sys: XFader";

class TCrossFaderPlugin final : public APlugin
{
public:
    static constexpr int32_t kHeadroom = 8192;

    // Owns the job record, which refers to the render source's job.
    TCrossFaderPlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner, TRenderingOpcodePack* job);
    ~TCrossFaderPlugin() override;

    // The gain of curve type 0 to 6 at x in [0, 1], clamped, in single precision.
    static float CurveGain(int32_t curve, double x) noexcept;

    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr& speakerMap) override;
    TAudioQueueResult ap_prepareProcessingPass(const TAudioQueueContext& context) override;
    // real-time: no locks; allocates only to grow a block that is too small
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override;
    TAudioQueueResult ap_finalizeProcessingPass(const TPassOutput* output) override;
    int32_t ap_getLatency() override;
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}

    bool isActive() const noexcept { return m_active != 0; }
    int32_t edgeLength() const noexcept { return m_edgeLength; }
    int32_t capacity() const noexcept { return m_capacity; }
    int32_t held() const noexcept { return m_buffer.writePosition(); }
    void setCurve(int32_t curve) noexcept { m_curve = curve; }

private:
    // The set-up whose crossfade options apply: the render source's job.
    const TRenderingOpcodePack* setup() const noexcept;
    void crossfadeStart();
    void crossfadeEnd();

    std::unique_ptr<TRenderingOpcodePack> m_job;
    int32_t m_edgeLength = 0;
    TSampleRing m_buffer;
    int32_t m_capacity = 0;
    TSampleBuffer<double> m_spare;
    int32_t m_curve = 0;
    uint8_t m_active = 0;
    uint8_t m_fadedIn = 0;
};
