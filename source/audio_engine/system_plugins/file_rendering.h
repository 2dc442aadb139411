#pragma once

// TFileRenderingPlugin ("Sys: File Rendering Output"): the last element of a
// rendering queue that writes files. Each pass it makes one output task per
// output format of the job, announces the job on the main thread, writes
// every block into all tasks, runs the final pass of tasks that need one,
// and at the end keeps the files (with the markers of the rendered range
// and, for a disc image of a montage, a cue sheet) or deletes them, then
// reports the end of the job on the main thread.
//
// Threads: blocks on the rendering queue thread; preparation, the end of a
// pass and destruction where the queue's actions run (the main thread).

#include "source/audio_engine/ae_abstract_plugin.h"
#include "source/audio_engine/ae_audio_queue.h"
#include "source/audio_engine/hooks/rendering_hooks.h"
#include "source/shared/inline_array.h"

#include <QtCore/QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TMessOnEndOfBackgroundQueue;
class TRenderingOpcodePack;

inline constexpr const char* kFileRenderingOutputName = "Sys: File Rendering Output";

class TFileRenderingPlugin final : public ASinkPlugin
{
public:
    // Links itself into the job's element slot.
    TFileRenderingPlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner, TRenderingOpcodePack* job);
    // Finishes the tasks (the end message goes out unless it went before)
    // and deletes the job while its slot still points here.
    ~TFileRenderingPlugin() override;

    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr& speakerMap) override;
    TAudioQueueResult ap_prepareProcessingPass(const TAudioQueueContext& context) override;
    // real-time: no locks; the tasks' own rules for writing
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override;
    TAudioQueueResult ap_processFinal(TAudioQueueBlock& block) override;
    TAudioQueueResult ap_finalizeProcessingPass(const TPassOutput* output) override;
    TAudioQueueResult ap_afterProcessingPass(bool lastPass, bool failed) override;
    TAny ap_handleEvent(const TAny& event) override;
    int32_t ap_getPassCount(int32_t passesToRun) override;
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}

    int32_t taskCount() const noexcept { return int32_t(m_tasks.size()); }
    int32_t passCount() const noexcept { return m_passCount; }
    int64_t produced() const noexcept { return m_produced; }
    int32_t latencySkip() const noexcept { return m_latencySkip; }
    const TInlineArray<uint8_t, 64>& routing() const noexcept { return m_routing; }

    // The markers written into a file: those of the range [first, last + 1]
    // moved to the file's start, title splices made the missing title start
    // and end of a CD render, scaled by 1 / speed, or else by the rates.
    static QList<TRenderMarker> MarkersForFile(QList<TRenderMarker> markers, TFrameRange range, bool cdTitles,
                                               double speed, int32_t outputRate, int32_t documentRate);
    // Applies the monitor gain g after the previous gain p: a plain scale,
    // a linear fade-in from p = 0, a fade-out to g = 0, or silence.
    // real-time: no locks, no allocation
    static void ApplyMonitorGain(const double* const* input, double* const* output, int32_t channelCount,
                                 int32_t frames, double gain, double previousGain);

private:
    bool finishTasks(bool last);
    void deleteTasks();
    // False on the first refusal. real-time: allocates only beyond 32 tasks
    bool writeToTasks(const double* const* channels, int32_t channelCount, int32_t frames);
    void applyMonitorGain(TAudioQueueBlock& block, int32_t frames);
    void createTasks(const TAudioQueueContext& context, const TSpeedInformation& speed);
    int32_t processRest(TAudioQueueBlock& block);

    std::shared_ptr<TMonitorGain> m_monitorGain;
    double m_previousGain = 0.0;
    int32_t m_passCount = 0;
    std::vector<std::unique_ptr<IFileOutputTask>> m_tasks;
    TRenderingOpcodePack* m_job;
    std::unique_ptr<TMessOnEndOfBackgroundQueue> m_endMessage;
    IWavescopeLite* m_wavescope = nullptr;
    TInlineArray<uint8_t, 64> m_routing;
    TInlineArray<double*, 6> m_view;
    TSpeedInformation m_speed;
    int64_t m_produced = 0;
    int32_t m_latencySkip = 0;
    uint8_t m_latencyFetched = 0;
    uint8_t m_finished = 0;
};
