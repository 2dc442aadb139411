#pragma once

// What the rendering elements ask of the rendering subsystem, which sits
// above the engine: the streamer that reads a job's material, the file
// output tasks that write it, the markers of a rendered range and the cue
// sheet of a rendered disc image. Rendering installs its implementation at
// start-up. Without one no job gets a streamer or an output task: the
// elements then fail their preparation with the engine's error codes.

#include "source/audio_engine/hooks/playback_document.h"
#include "source/audio_engine/system_plugins/rendering_job.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include <cstdint>
#include <memory>

class IAudioQueue;
class IProgressObserver;

// What a task is given when it finishes with its files kept.
struct TFileFinalizeInfo
{
    QDateTime time;
    double speed = 1.0;
    int32_t firstSampleRate = 0;
    int32_t lastSampleRate = 0;
    int32_t metadataOptions = 0;
    QList<TRenderMarker> markers;
};

// One output file of a rendering, written on a writer thread of its own.
class IFileOutputTask
{
public:
    virtual ~IFileOutputTask() = default;

    virtual void startWriterThread() = 0;
    // Offers a block; a task whose writer is busy leaves done clear and is
    // offered it again. Without done the task must take it. False: the
    // write failed. Queue thread.
    virtual bool write(const double* const* channels, int32_t channelCount, int32_t frames, bool* done) = 0;
    virtual bool needsFinalPass() const { return false; }
    virtual bool runFinalPass(IProgressObserver& /*observer*/) { return true; }
    // Tasks that count the frames of the material mixed in at the end.
    virtual bool keepsFrameCounter() const { return false; }
    virtual void addFrames(int64_t /*frames*/) {}
    // Keeps the files (with the finish information) or deletes them; true
    // on success; messages for the user are appended.
    virtual bool terminate(bool keep, const TFileFinalizeInfo& info, QStringList& messages) = 0;
    virtual QString outputPath() const = 0;
};

class IRenderingHooks
{
public:
    virtual ~IRenderingHooks() = default;

    // The streamer of the job's set-up for the queue's options word; skip
    // receives the frames to drop at the start. Null on failure.
    virtual std::shared_ptr<AAudioInputStreamer<double>> createJobStreamer(TRenderingOpcodePack& /*job*/,
                                                                           uint64_t /*options*/,
                                                                           IAudioQueue* /*owner*/, int32_t& /*skip*/)
    {
        return {};
    }
    // The task of format index; null when it cannot be made.
    virtual std::unique_ptr<IFileOutputTask> createFileOutputTask(TRenderingOpcodePack& /*job*/, int32_t /*format*/,
                                                                  const TSamplePattern& /*pattern*/,
                                                                  const QString& /*outputName*/,
                                                                  const QString& /*initialName*/)
    {
        return {};
    }
    // The markers of a range of a document at a rate and a speed.
    virtual QList<TRenderMarker> extractRangeMarkers(IPlaybackDocument* /*document*/, TFrameRange /*range*/,
                                                     int32_t /*sampleRate*/, double /*speed*/)
    {
        return {};
    }
    // Writes the cue sheet of a montage next to its rendered file.
    virtual bool writeCueSheet(IPlaybackDocument* /*montage*/, const QString& /*renderedFile*/) { return false; }
};

// Null restores the default. Written at start-up.
void InstallRenderingHooks(IRenderingHooks* hooks);
IRenderingHooks& RenderingHooks();
