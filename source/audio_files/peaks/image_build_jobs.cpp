#include "source/audio_files/peaks/image_build_jobs.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/peaks/image_build_pass.h"
#include "source/audio_files/peaks/peak_file_builder.h"
#include "source/audio_files/peaks/rainbow/rainbow_file_builder.h"
#include "source/audio_files/peaks/waveform_audio_object.h"
#include "source/audio_files/peaks/waveform_preferences.h"
#include "source/audio_files/waveform_image_set.h"
#include "foundation/events/null_progress_observer.h"
#include "foundation/files/file.h"
#include "foundation/files/memory_mapped_file.h"
#include "foundation/folders/file_times.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"
#include "foundation/system/elapsed_time.h"
#include "foundation/system/exception.h"
#include "foundation/system/stopwatch.h"
#include "foundation/tasks/executor.h"
#include "foundation/tasks/waitable_task.h"
#include "foundation/threads/named_thread_pools.h"
#include "foundation/threads/thread_pool.h"

#include <array>

namespace {

std::array<uint32_t, kWaveformImageKinds> progressCounters{};

bool IsMidSideKind(int32_t kind)
{
    return kind == 1 || kind == 3;
}

void LogBuildFailure(const TException& failure)
{
    if (!failure.message.isEmpty())
        qCWarning(LogException).noquote() << failure.message;
}

// While a build runs: the audio date to store and the building flag; at the
// end, unless the build succeeded, the reference goes with its file.
class TImageBuildGuard
{
public:
    TImageBuildGuard(AWaveformImageBuilder& builder, const TAudioFile& file, TWaveformImageResourceReference& reference)
        : m_reference(reference)
    {
        builder.setAudioDate(LastModified(TPath(file.diskFile() ? file.diskFile()->path() : QString())));
        reference.building.store(1, std::memory_order_release);
    }
    ~TImageBuildGuard()
    {
        if (!m_success)
            m_reference.release(true);
    }
    TImageBuildGuard(const TImageBuildGuard&) = delete;
    TImageBuildGuard& operator=(const TImageBuildGuard&) = delete;

    void succeeded() { m_success = true; }

private:
    TWaveformImageResourceReference& m_reference;
    bool m_success = false;
};

// Feeds a peak builder from the pass and finishes it at the pass's end.
class TPeakFileProcessor final : public IImageBlockProcessor
{
public:
    explicit TPeakFileProcessor(TPeakFileBuilder& builder)
        : m_builder(builder)
    {
    }

    int32_t process(const float* const* channels, int32_t frames, int32_t phase) override
    {
        if (phase == 2) {
            m_builder.finish();
            return 3;
        }
        m_builder.addSamples(channels, frames);
        return 0;
    }

private:
    TPeakFileBuilder& m_builder;
};

void RunImageJob(const TImageFileTaskArgs& job)
{
    TImageFileBuildProgress progress(job.audioFile, job.kind);
    qCInfo(LogFlow) << "Image File Job STARTED";
    bool success = false;
    try {
        success = RunImageFileJob(*job.audioFile, job, &progress);
    } catch (const TException& failure) {
        LogBuildFailure(failure);
    } catch (...) {
    }
    qCInfo(LogFlow) << "Image File Job ENDED and to be NOTIFIED";
    PostMainThreadTaskMessage(new TMessOnBuildImageFileEnd(job, !success), 1);
}

} // namespace

TImageBuildHooks& ImageBuildHooks()
{
    static TImageBuildHooks hooks;
    return hooks;
}

TImageFileTaskArgs::TImageFileTaskArgs(std::shared_ptr<TAudioFile> file, IWaveformAudioObject* owner, int32_t kind,
                                       const TImageSettingsWord& settings)
    : kind(kind)
    , audioFile(std::move(file))
    , ownerHold(owner ? owner->holdForImageBuild() : nullptr)
    , settings(settings)
{
    qCInfo(LogFlow) << (IsRainbowImageKind(kind) ? "Rainbow File Task scheduled" : "Peak File Task scheduled");
    if (audioFile) {
        if (TWaveformImageResourceReference* reference = audioFile->images().reference(kind))
            reference->building.store(1, std::memory_order_release);
    }
}

void AsyncBuildImageFile(const TImageFileTaskArgs& job)
{
    std::function<void()> work = [job] { RunImageJob(job); };
    if (TThreadPool* pool = LongTasksThreadPool()) {
        RunWaitable(pool, std::move(work), kLowTaskPriority);
        return;
    }
    work();
}

bool RunImageFileJob(TAudioFile& file, const TImageFileTaskArgs& job, IProgressObserver* observer)
{
    // Held until the job ends, whatever happens to the documents meanwhile.
    const std::shared_ptr<TAudioFile> held = file.shared_from_this();
    TWaveformImageSet& images = held->images();
    switch (job.kind) {
    case 0:
    case 1:
        return BuildPeakImageFile(job, *held, images.peaks[job.kind], observer);
    case 2:
    case 3:
        return BuildRainbowImageFile(job, *held, images.rainbows[job.kind - 2], observer);
    default:
        return false;
    }
}

bool BuildPeakImageFile(const TImageFileTaskArgs& job, TAudioFile& file, TWaveformImageData<TPeak>& reference,
                        IProgressObserver* observer)
{
    try {
        TStopwatch stopwatch(2);
        const bool timed = LogBenchmark().isInfoEnabled();
        if (timed)
            stopwatch.restart(ElapsedNanoseconds());
        bool success = false;
        {
            TPeakFileBuilder builder(job.kind, file.samplePattern.sampleRate, int32_t(file.channelCount()),
                                     reference.file.get(), {0, RmsMilliseconds()});
            TImageBuildGuard guard(builder, file, reference);
            builder.setAudioFile(file.shared_from_this());
            TPeakFileProcessor processor(builder);
            TImagePassRange range;
            range.midSide = IsMidSideKind(job.kind);
            if (reference.file && RunImageBuildPass(file, range, processor, observer)) {
                reference.mapping = std::make_unique<TMemoryMappedFile>(reference.file.get(), 0);
                reference.data = reference.mapping->base();
                builder.attachTo(reference);
                guard.succeeded();
                success = true;
            }
        }
        if (timed)
            qCInfo(LogBenchmark).noquote() << "peak file created in:" << stopwatch.elapsedText();
        return success;
    } catch (const TException& failure) {
        LogBuildFailure(failure);
    } catch (...) {
    }
    return false;
}

int32_t BuildImageInMemory(TAudioFile& file, int32_t kind, const TImageSettingsWord& settings)
{
    switch (kind) {
    case 0:
    case 1:
        return BuildPeakImageInMemory(file, kind, settings);
    case 2:
    case 3:
        return BuildRainbowImageInMemory(file, kind, settings);
    default:
        return -1;
    }
}

int32_t BuildPeakImageInMemory(TAudioFile& file, int32_t kind, const TImageSettingsWord&)
{
    TWaveformImageData<TPeak>& reference = file.images().peaks[kind == 1 ? 1 : 0];
    try {
        TPeakFileBuilder builder(kind, file.samplePattern.sampleRate, int32_t(file.channelCount()), nullptr,
                                 {0, RmsMilliseconds()});
        builder.reserveMemory(EstimatePeakImageSize(int32_t(file.channelCount()), file.frameCount()));
        TPeakFileProcessor processor(builder);
        TImagePassRange range;
        range.midSide = IsMidSideKind(kind);
        if (RunImageBuildPass(file, range, processor, NullProgressObserver())) {
            reference.memory = builder.takeMemory();
            reference.data = reference.memory.empty() ? nullptr : reference.memory.data();
            builder.attachTo(reference);
            if (reference.data)
                return 1;
        }
    } catch (const TException& failure) {
        LogBuildFailure(failure);
    } catch (...) {
    }
    reference.release(false);
    return -1;
}

TImageFileBuildProgress::TImageFileBuildProgress(const std::shared_ptr<TAudioFile>& file, int32_t kind)
    : m_file(file)
    , m_kind(kind)
{
}

int TImageFileBuildProgress::progress(double fraction)
{
    const TImageBuildHooks& hooks = ImageBuildHooks();
    if (hooks.isApplicationClosing && hooks.isApplicationClosing())
        return 1;
    if (std::shared_ptr<TAudioFile> file = m_file.lock())
        PostMainThreadTaskMessage(new TMessOnBuildImageProgress(std::move(file), float(fraction), m_kind), 1);
    return 0;
}

TMessOnBuildImageProgress::TMessOnBuildImageProgress(std::shared_ptr<TAudioFile> file, float fraction, int32_t kind)
    : AMainThreadTaskMessage(1)
    , m_file(std::move(file))
    , m_fraction(fraction)
    , m_kind(kind)
{
}

void TMessOnBuildImageProgress::execute()
{
    if (m_kind >= 0 && m_kind < kWaveformImageKinds)
        ++progressCounters[size_t(m_kind)];
    NotifyDocumentsOfImageChange(m_file.get(), m_fraction, false);
}

TMessOnBuildImageFileEnd::TMessOnBuildImageFileEnd(const TImageFileTaskArgs& job, bool failed)
    : AMainThreadTaskMessage(1)
    , m_kind(job.kind)
    , m_file(job.audioFile)
    , m_failed(failed)
{
}

void TMessOnBuildImageFileEnd::execute()
{
    if (!m_file)
        return;
    TWaveformImageSet& images = m_file->images();
    if (IsRainbowImageKind(m_kind))
        images.rainbowsBuildable = !m_failed;
    else
        images.peaksBuildable = !m_failed;
    if (TWaveformImageResourceReference* reference = images.reference(m_kind))
        reference->building.store(0, std::memory_order_release);
    NotifyDocumentsOfImageChange(m_file.get(), 1.0f, true);
}

uint32_t ImageBuildProgressCounter(int32_t kind)
{
    return kind >= 0 && kind < kWaveformImageKinds ? progressCounters[size_t(kind)] : 0;
}
