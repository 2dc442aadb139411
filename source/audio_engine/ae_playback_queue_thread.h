#pragma once

// TPlaybackQueueThread: the queue that plays documents through the master
// section to the audio device ("Playback Audio Queue"). Beside the common
// queue it keeps the spontaneous-audio pipelines that other queues feed, it
// switches a few system elements of the chain on and off, and it lets
// callers insert elements at a chosen place. Also here: taking an element
// out of a running queue.
//
// Threads: the pipelines and the cached element pointers are used on the
// playback queue thread, or while a controller holds the queue.

#include "audio_types/spontaneous_pipeline.h"
#include "source/audio_engine/ae_audio_queue.h"

class TPluginReference;

class TPlaybackQueueThread final : public TAudioQueueThread
{
    Q_OBJECT

public:
    explicit TPlaybackQueueThread(const TAudioQueueContext& context);
    ~TPlaybackQueueThread() override;

    int32_t handleEvent(TAny event) override;
    void onElementsInstantiated() override;
    void onStartMediaStreaming() override;
    TPluginReference* createElementForInsertion(const TElementInsertion& record, TPluginReference* fallback) override;
    void onElementRemoved(TPluginReference* reference) override;

    TSpontaneousPipelineList* spontaneousPipelines() override { return &m_pipelines; }

    TPluginReference* liveSource() const noexcept { return m_liveSource; }
    TPluginReference* playbackSource() const noexcept { return m_playbackSource; }
    TPluginReference* audioSkipper() const noexcept { return m_audioSkipper; }
    TPluginReference* timeStretch() const noexcept { return m_timeStretch; }

private:
    TSpontaneousPipelineList m_pipelines;
    TPluginReference* m_liveSource = nullptr;
    TPluginReference* m_playbackSource = nullptr;
    TPluginReference* m_audioSkipper = nullptr;
    TPluginReference* m_timeStretch = nullptr;
};

// Holds the queue, reconnects the other elements to the format of the first
// active one, takes the element out of the chain (ending its pass and
// removing it) and, with release set, releases it. False for a null
// reference or an element that is not in the queue (error 1022, reported).
// Main thread.
bool RemoveElementFromRunningQueue(TAudioQueueThread& queue, TPluginReference* reference, bool release);

// The Qt event type posted to the master section after a running queue's
// chain changed; registered on first use.
int QueueChangedEventType();
