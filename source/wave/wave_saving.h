#pragma once

// Saving an audio-file document: the after-saving message that hands a
// background save's end to the main thread, the saving thread task with its
// controller in the background-task list, the hook of the encoding route
// (a layer above), and the texts of a save. TWave::performSave and TWave::writeAudioFile do the work.
//
// Every file is written under a new temporary name beside the target,
// flushed to the disk and renamed over the target only when it is whole: a
// failed save leaves every existing file as it was. Open audio files at the
// target (the current model's or an undo version's) are first renamed aside
// and reopened there, so every version keeps reading the samples it was
// built on; the renamed file goes when its last reader closes it.

#include "source/wave/wave_version_manager.h"

#include "foundation/events/progress_observer.h"
#include "foundation/tasks/main_thread_message.h"
#include "lib.qtx/source/application/background_tasks.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/thread_task.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QRecursiveMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QFile;

class QWidget;
class TAudioFileFormatConfig;
class TWave;

// The kind under which a saving thread is registered as a background task
// of its document.
inline constexpr int32_t kWaveSavingTaskKind = 7;

// What saving needs of the layers above; installed at start-up.
struct TWaveSavingHooks
{
    // The offline process runner copying the whole document into the target
    // through the format (formats that are encoded, not written directly);
    // the written paths are appended. Without it such formats fail with a
    // message.
    std::function<bool(QWidget* parent, TWave& wave, const TAudioFileFormatConfig& format, const QString& target,
                       const QString& title, QStringList& writtenPaths, IProgressObserver* observer,
                       bool reportErrors)>
        encode;
};
TWaveSavingHooks& WaveSavingHooks();

// "The file "%1" is write-protected. ..." when the target, its folder or its
// peak file cannot be written (by access(W_OK)); empty otherwise.
QString WaveWriteProtectionError(const QString& target);

// "1 ms" below 2 ms, "%1 ms" below 100 ms, then the common duration text;
// a timer never started counts as 0 ms.
QString ElapsedTimeText(const QElapsedTimer& start);
QString ElapsedTimeText(int64_t milliseconds);

// The end of a save on the main thread. Built when a save starts, it holds
// the document locked until it is deleted; a background save posts it, a
// foreground save deletes it without running it.
class TMessAfterFileSaving final : public AMainThreadTaskMessage
{
public:
    TMessAfterFileSaving(TWave& wave, int32_t requestMode, std::shared_ptr<TAudioFileFormatConfig> format);
    ~TMessAfterFileSaving() override;

    void execute() override;

    int32_t result = 0; // 1 when the save succeeded
    std::unique_ptr<TScopedWaveTransaction> transaction;
    int32_t sampleRateBefore = 0;
    QStringList oldPaths;
    QStringList writtenPaths;
    QString writtenPathText; // native paths joined by "|"
    QString displayName; // only for a document without a path
    int32_t requestMode = 0;
    std::shared_ptr<TAudioFileFormatConfig> format;
    TDocSessionId documentId;
    TDocumentLocker locker;
    bool entryFlag = false;

private:
    // Found again by its id; the guard covers runs without a manager.
    QPointer<TWave> m_wave;
};

class TAudioFileSavingThread;

// The saving thread's row in the background-task list.
class alignas(64) TAudioFileSavingController final : public ABackgroundTaskController
{
    Q_OBJECT

public:
    explicit TAudioFileSavingController(TAudioFileSavingThread* thread);
    ~TAudioFileSavingController() override;

    // The thread's progress; 1 once the thread is gone.
    double progress() const override;

private:
    QPointer<TAudioFileSavingThread> m_thread;
};

// The background save of one document: performSave on a thread task of its
// own. The document stays retained and locked until the after-saving
// message has run on the main thread.
class TAudioFileSavingThread final : public TThreadTask, public IProgressObserver
{
    Q_OBJECT

public:
    TAudioFileSavingThread(TWave& wave, TDocSessionId documentId, std::shared_ptr<TAudioFileFormatConfig> format,
                           const QString& target, const TSaveRequest& request);
    ~TAudioFileSavingThread() override;

    // IProgressObserver: stores the fraction; 1 when the user cancelled.
    int progress(double fraction) override;
    double progressValue() const;

protected:
    void work() override;
    ABackgroundTaskControllerPtr createController() override;

private:
    mutable QRecursiveMutex m_mutex;
    TRetainPtr<TWave> m_wave;
    // Edits wait from the request on; the after-saving message holds its own lock.
    std::unique_ptr<TDocumentLocker> m_queuedLock;
    TDocSessionId m_documentId;
    std::shared_ptr<TAudioFileFormatConfig> m_format;
    QString m_target;
    int32_t m_requestMode = 0;
    QString m_requestText;
    double m_progress = 0.0;
};

// The chunks a new file of the model takes besides its markers: the first
// file's own metadata when inherited (its marker and sampler chunks left
// out), then the sampler chunks of the model's attributes for a file of the
// rate.
TMetadataChunkList WaveModelFileChunks(const TWaveModel& model, int32_t sampleRate, bool inherited);

// Streams the frames [first, first + length) of the model's channels into
// the open file in the pattern's sample format (channel count included),
// block by block; before each block, proceed(frames done) may stop it. The
// frames written, or -1 when a read or a write failed.
int64_t WriteModelFrames(const TRetainPtr<TWaveModel>& model, uint64_t channels, const TSamplePattern& pattern,
                         int64_t first, int64_t length, QFile& out, const std::function<bool(int64_t done)>& proceed);

// The document of a session id, when it is still open: through the
// document manager, else the guarded document unless it is closing.
TWave* FindSavedWave(TDocSessionId id, TWave* guarded);
