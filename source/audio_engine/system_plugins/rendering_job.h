#pragma once

// What the rendering elements of the engine read of a rendering job. The
// rendering subsystem above the engine fills the job and follows it through
// its controller; the start and the end of a job reach the main thread as
// the messages of background_queue_messages.h.

#include "audio_types/sample_pattern.h"
#include "audio_types/speaker_map.h"
#include "foundation/threads/thread.h"
#include "source/audio_engine/hooks/playback_document.h"
#include "source/audio_engine/opcode_pack.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QDateTime>
#include <QtCore/QMutex>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QWaitCondition>

#include <atomic>
#include <cstdint>
#include <memory>

class APlugin;
class IFileOutputTask;
class IProgressObserver;
class QObject;

// The answer of a progress report: go on or stop.
enum class EProcessFlow : int32_t {
    Continue = 0,
    Stop = 1,
};

// The controller of a rendering job: the queue it runs, its cancel flag, its
// pause gate and its progress. The main thread cancels, pauses and reads;
// the queue thread waits at the gate and counts.
class TAudioQueueController
{
public:
    TAudioQueueController() = default;
    TAudioQueueController(const TAudioQueueController&) = delete;
    TAudioQueueController& operator=(const TAudioQueueController&) = delete;
    virtual ~TAudioQueueController() = default;

    // Any thread; also opens the pause gate, so that a paused job ends.
    void cancel();
    bool isCancelled() const noexcept { return cancelled.load(); }
    void setPaused(bool paused);
    bool isPaused() const;
    // Queue thread: returns once the gate is open or the job is cancelled.
    void waitAtPauseGate();

    // The progress of a final pass of the output tasks (fraction 0 to 1);
    // the base answers Stop once the job is cancelled.
    virtual EProcessFlow setProgressFraction(double fraction);
    double progressFraction() const noexcept { return m_fraction.load(); }

    void setTaskName(const QString& name);
    QString taskName() const;

    TThreadSessionId queue;
    std::atomic<bool> cancelled{false};
    std::atomic<int64_t> progress{0};
    std::atomic<int64_t> total{0};
    // The two display flags a final pass may set.
    std::atomic<bool> displayFlags[2] = {false, false};

private:
    mutable QMutex m_mutex;
    QWaitCondition m_resumed;
    bool m_paused = false; // guarded by m_mutex
    QString m_taskName; // guarded by m_mutex
    std::atomic<double> m_fraction{0.0};
};

// The list of output formats of a job, filled and named by the file access
// layer above the engine.
class IRenderFormatList
{
public:
    virtual ~IRenderFormatList() = default;

    // From the format document of the job, for the output's channels, rate
    // and layout code.
    virtual void fillFromDocument(int32_t channels, int32_t sampleRate, int32_t layoutCode) = 0;
    virtual void fillFromPattern(const TSamplePattern& pattern) = 0;
    virtual int32_t count() const = 0;
    // False when the format's preset could not be loaded.
    virtual bool hasFormat(int32_t index) const = 0;
    virtual QString failedPresetName(int32_t index) const = 0;
    // The output name of format index derived from a base name.
    virtual QString outputName(const QString& baseName, int32_t index) const = 0;
    // The format code of the list (10 for the files of an edge-copy render).
    virtual void setFormatCode(int32_t /*code*/) {}
};

// A marker written into a rendered file; types 2 "Title Start", 3 "Title
// End" and 4 "Title Splice" matter to rendering.
struct TRenderMarker
{
    int64_t position = 0;
    int32_t type = 0;
    QString name;

    friend bool operator==(const TRenderMarker&, const TRenderMarker&) = default;
};

inline constexpr int32_t kMarkerTitleStart = 2;
inline constexpr int32_t kMarkerTitleEnd = 3;
inline constexpr int32_t kMarkerTitleSplice = 4;

// The record of gain and mute that a monitor of the rendering attaches.
struct TMonitorGain
{
    std::atomic<double> gain{1.0};
    std::atomic<bool> mute{false};
};

// The light wavescope of a rendering, fed with every written block.
class IWavescopeLite
{
public:
    virtual ~IWavescopeLite() = default;
    // Queue thread.
    virtual void feed(const double* const* channels, int32_t channelCount, int32_t frames) = 0;
};

// The rendering job record as the engine's elements see it. It travels as
// the opcode pack of the job's germs; it has no parameters of its own.
class TRenderingOpcodePack : public AOpcodePack
{
public:
    TRenderingOpcodePack()
        : AOpcodePack(-1)
    {
    }

    TOpcodePackHeader* clone() const override { return nullptr; }
    void assign(const TOpcodePackHeader&) override {}
    bool hasParameter(int32_t) const override { return false; }
    QString parameterTitle(int32_t) const override { return {}; }
    const char* parameterKey(int32_t) const override { return nullptr; }
    void parameterInfo(int32_t, TOpcodeParameterInfo&) const override {}

    // The last system element constructed with the job.
    APlugin* elementSlot = nullptr;
    TAudioQueueController* controller = nullptr;
    // The render source's job, for elements built with a record of their own.
    TRenderingOpcodePack* sourceJob = nullptr;
    // The task that follows the job in the layer above; the engine only
    // hands it to the start and end messages, the end one with ownership.
    std::shared_ptr<QObject> taskController;

    // The render set-up.
    int32_t setupKind = 1; // 1: a plain render of one range
    TRetainPtr<IPlaybackDocument> audioObject;
    TSpeakerMap::Ptr speakerMap; // the output map asked for; null or empty: none
    QStringList itemNames; // one output per item, one item per pass
    int32_t selectedItem = -1; // the item of the current pass
    QString outputName; // the current output name
    QString initialOutputName;
    int32_t selectedChannelCount = 0; // 0: every channel
    uint64_t channelMask = 0;
    int32_t requiredSampleRate = 0; // 0: any
    bool cdImage = false;
    bool excludeCueSheet = false;
    bool writeMarkers = false;
    bool cdTitles = false; // the job renders CD titles
    bool edgeCopy = false;
    bool crossfadeStart = false;
    bool crossfadeEnd = false;
    bool mixInSource = false;
    bool severalPasses = false;
    int32_t passCount = 0;
    TFrameRange range{0, -1}; // first and last frame rendered
    bool formatsFromDocument = false;
    std::shared_ptr<IRenderFormatList> formats;
    // The sampler chunk's loops; positions in frames of the rendered file.
    bool hasSamplerMetadata = false;
    QList<TFrameRange> samplerLoops;
    QDateTime creationTime;
    int32_t metadataOptions = 0;
    QVariant metadata;
    std::shared_ptr<TMonitorGain> monitorGain;
};

// True when the controller's queue is alive without error and the job was
// not cancelled; an unknown queue counts as failed. Main or queue thread.
bool RenderingJobSucceeds(const TRenderingOpcodePack* job);

// The crossfade options of the audio tools: process-wide values that the
// tools set and the rendering elements read.
struct TCrossfadeDefaults
{
    std::atomic<int32_t> durationMs{10};
    std::atomic<int32_t> curve{0}; // 0 to 6, the fade curves
};
TCrossfadeDefaults& CrossfadeDefaults();
