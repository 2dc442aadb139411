#pragma once

// Image builds. An image file is built in the background: a job runs on the
// "LongTasksThreadPool", feeds the peak builder (or the rainbow analyser and
// builder) from the audio file, reports progress to the main thread with
// TMessOnBuildImageProgress and ends with TMessOnBuildImageFileEnd, which
// clears the reference's building flag and tells the documents. Audio files
// under 128,000 frames and files held in memory are imaged synchronously, in
// memory, on the caller's (main) thread.
//
// A job holds the audio file through a shared reference until its end
// message has run on the main thread, and the asking document through its
// build hold until the job has ended.

#include "source/audio_files/peaks/image_levels.h"
#include "foundation/events/progress_observer.h"
#include "foundation/tasks/main_thread_message.h"

#include <cstdint>
#include <functional>
#include <memory>

class IWaveformAudioObject;
class TAudioFile;
template <class T>
class TWaveformImageData;

inline constexpr int64_t kInMemoryImageFrames = 128000;

// What the application installs at start-up. Empty: the application never
// counts as closing.
struct TImageBuildHooks
{
    // While true, every build's progress answers cancel.
    std::function<bool()> isApplicationClosing;
};
TImageBuildHooks& ImageBuildHooks();

class TImageFileTaskArgs
{
public:
    // Logs "Peak File Task scheduled" or "Rainbow File Task scheduled" and
    // sets the building flag of the file's reference of that kind.
    TImageFileTaskArgs(std::shared_ptr<TAudioFile> file, IWaveformAudioObject* owner, int32_t kind,
                       const TImageSettingsWord& settings);

    int32_t kind;
    std::shared_ptr<TAudioFile> audioFile;
    std::shared_ptr<void> ownerHold; // the asking document's hold, or null
    TImageSettingsWord settings;
};

// Submits a copy of the job to the long-tasks pool (without that pool it
// runs at once on the calling thread) and does not wait.
void AsyncBuildImageFile(const TImageFileTaskArgs& job);
// The job's work: the peak or rainbow build of the kind; false for any
// other kind and on failure.
bool RunImageFileJob(TAudioFile& file, const TImageFileTaskArgs& job, IProgressObserver* observer);

// The build of a peak image into the reference's file; on success the file
// is mapped into the reference, on failure the reference is released with
// its file deleted. A TException goes to the error log and gives false.
bool BuildPeakImageFile(const TImageFileTaskArgs& job, TAudioFile& file, TWaveformImageData<TPeak>& reference,
                        IProgressObserver* observer);

// 1 when the reference of the kind holds the image afterwards, -1 otherwise.
int32_t BuildImageInMemory(TAudioFile& file, int32_t kind, const TImageSettingsWord& settings);
int32_t BuildPeakImageInMemory(TAudioFile& file, int32_t kind, const TImageSettingsWord& settings);

// The progress sink of a background build, on the worker: answers cancel
// while the application closes, else posts the fraction to the main thread.
class TImageFileBuildProgress final : public IProgressObserver
{
public:
    TImageFileBuildProgress(const std::shared_ptr<TAudioFile>& file, int32_t kind);

    int progress(double fraction) override;

private:
    std::weak_ptr<TAudioFile> m_file;
    int32_t m_kind;
};

class TMessOnBuildImageProgress final : public AMainThreadTaskMessage
{
public:
    TMessOnBuildImageProgress(std::shared_ptr<TAudioFile> file, float fraction, int32_t kind);
    // Stores the fraction in the documents of the file and counts the
    // message for its kind.
    void execute() override;

private:
    std::shared_ptr<TAudioFile> m_file;
    float m_fraction;
    int32_t m_kind;
};

class TMessOnBuildImageFileEnd final : public AMainThreadTaskMessage
{
public:
    TMessOnBuildImageFileEnd(const TImageFileTaskArgs& job, bool failed);
    // The family's buildable flag from the result, building cleared, the
    // documents told that the build is finished.
    void execute() override;

private:
    int32_t m_kind;
    std::shared_ptr<TAudioFile> m_file;
    bool m_failed;
};

// Build progress messages of a kind that have run on the main thread.
uint32_t ImageBuildProgressCounter(int32_t kind);
