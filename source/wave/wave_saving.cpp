#include "source/wave/wave_saving.h"

#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/wave/wave.h"
#include "source/wave/wave_companion_files.h"
#include "source/wave/wave_meta_document.h"

#include "foundation/numbers/time_text.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtCore/QMutexLocker>

#include <unistd.h>

namespace {

bool WaveSavingWritable(const QString& systemPath)
{
    return ::access(QFile::encodeName(systemPath).constData(), W_OK) == 0;
}

// A blocking call of the work on the main thread.
void WaveSavingOnMainThread(const std::function<void()>& work)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(application, work, Qt::BlockingQueuedConnection);
}

} // namespace

TWaveSavingHooks& WaveSavingHooks()
{
    static TWaveSavingHooks hooks;
    return hooks;
}

QString WaveWriteProtectionError(const QString& target)
{
    const QString system = TPath(target).toSystemPath();
    const QFileInfo info(system);
    bool writeProtected = !WaveSavingWritable(info.absolutePath()) || (info.exists() && !WaveSavingWritable(system));
    if (!writeProtected) {
        const QString peak = TPath(CompanionDisplayFile(0, system, kCompanionWhereToWrite)).toSystemPath();
        writeProtected = !peak.isEmpty() && QFileInfo::exists(peak) && !WaveSavingWritable(peak);
    }
    if (!writeProtected)
        return {};
    return QCoreApplication::translate("TWave", "The file \"%1\" is write-protected. You can therefore not save the "
                                                "changes. Try saving the file under another name.")
        .arg(TPath::nativeText(target));
}

QString ElapsedTimeText(const QElapsedTimer& start)
{
    return ElapsedTimeText(start.isValid() ? start.elapsed() : int64_t(0));
}

QString ElapsedTimeText(int64_t milliseconds)
{
    if (milliseconds >= 100)
        return MillisecondsToText(int32_t(std::min<int64_t>(milliseconds, INT32_MAX)));
    if (milliseconds >= 2)
        return QCoreApplication::translate("Audio", "%1 ms").arg(milliseconds);
    return QCoreApplication::translate("Audio", "1 ms");
}

TWave* FindSavedWave(TDocSessionId id, TWave* guarded)
{
    if (TDocManager* manager = GetDocManager())
        return dynamic_cast<TWave*>(manager->documentBySessionId(id));
    return guarded && !guarded->isClosing() ? guarded : nullptr;
}

// --- the after-saving message ---

TMessAfterFileSaving::TMessAfterFileSaving(TWave& wave, int32_t requestMode,
                                           std::shared_ptr<TAudioFileFormatConfig> format)
    : AMainThreadTaskMessage(1)
    , sampleRateBefore(wave.audioFormat().sampleRate)
    , requestMode(requestMode)
    , format(std::move(format))
    , documentId(wave.sessionId())
    , locker(&wave)
    , m_wave(&wave)
{
}

// The transaction ends before the lock: its commit is the saved version.
TMessAfterFileSaving::~TMessAfterFileSaving()
{
    transaction.reset();
}

void TMessAfterFileSaving::execute()
{
    TWave* wave = FindSavedWave(documentId, m_wave.data());
    if (!wave)
        return;
    wave->setSavingState(1);
    if (result == 0) {
        // Nothing of the save is taken in; the pending transaction goes unrecorded.
        if (transaction)
            transaction->cancel();
        transaction.reset();
        return;
    }
    // Takes the files in; with new paths the manager hears of them there.
    wave->afterSaving(requestMode, format, writtenPaths, oldPaths, displayName, std::move(transaction));
    if (wave->audioFormat().sampleRate != sampleRateBefore)
        emit wave->signalUpdatedSampleRate();
    emit wave->signalPossibleStyleSwitch();
    wave->refreshViewTitles();
    if (TDocManager* manager = GetDocManager(); manager && wave->type())
        manager->history().addRecentFile(writtenPathText, wave->type()->key(), QDateTime(), QDateTime::currentDateTime(),
                                         TFilePathHistory::EContext::ClosingFile);
}

// --- the controller ---

TAudioFileSavingController::TAudioFileSavingController(TAudioFileSavingThread* thread)
    : ABackgroundTaskController(nullptr, {}, {}, QCoreApplication::translate("TWave", "Saving file"), true, false)
    , m_thread(thread)
{
}

TAudioFileSavingController::~TAudioFileSavingController() = default;

double TAudioFileSavingController::progress() const
{
    const TAudioFileSavingThread* thread = m_thread.data();
    return thread ? thread->progressValue() : 1.0;
}

// --- the saving thread ---

TAudioFileSavingThread::TAudioFileSavingThread(TWave& wave, TDocSessionId documentId,
                                               std::shared_ptr<TAudioFileFormatConfig> format, const QString& target,
                                               const TSaveRequest& request)
    : m_wave(&wave)
    , m_queuedLock(std::make_unique<TDocumentLocker>(&wave))
    , m_documentId(documentId)
    , m_format(std::move(format))
    , m_target(target)
    , m_requestMode(request.mode)
    , m_requestText(request.path)
{
}

// Main thread: the task goes there after its work, or unstarted.
TAudioFileSavingThread::~TAudioFileSavingThread() = default;

int TAudioFileSavingThread::progress(double fraction)
{
    {
        const QMutexLocker lock(&m_mutex);
        m_progress = fraction;
    }
    const ABackgroundTaskControllerPtr& owner = controller();
    return owner && owner->reportProgress(fraction) ? 1 : 0;
}

double TAudioFileSavingThread::progressValue() const
{
    const QMutexLocker lock(&m_mutex);
    return m_progress;
}

ABackgroundTaskControllerPtr TAudioFileSavingThread::createController()
{
    ABackgroundTaskControllerPtr made = MakeBackgroundTaskControllerPtr(new TAudioFileSavingController(this));
    TBackgroundTaskListModel* list = nullptr;
    if (TGuiApplication* application = TheGuiApplication())
        list = application->backgroundTaskModel();
    if (list)
        list->registerController(made);
    made->attachThread(this, list);
    return made;
}

void TAudioFileSavingThread::work()
{
    TWave* found = nullptr;
    WaveSavingOnMainThread([&] { found = FindSavedWave(m_documentId, m_wave.get()); });
    // A document closed before its turn came is not written.
    if (!found || found != m_wave.get()) {
        WaveSavingOnMainThread([&] {
            m_queuedLock.reset();
            m_wave->setSavingState(1);
            m_wave = nullptr;
        });
        return;
    }
    const int64_t taskId = int64_t(id().value());
    WaveSavingOnMainThread([&] { m_wave->setBackgroundTask(true, kWaveSavingTaskKind, taskId); });
    TSaveRequest request(m_requestMode);
    request.path = m_requestText;
    try {
        (void)m_wave->performSave(nullptr, m_format, m_target, request, this, true, true, nullptr);
    } catch (...) {
        // performSave reports its own failures; nothing may leave the thread.
    }
    // The last reference to the document ends on the main thread.
    WaveSavingOnMainThread([&] {
        m_wave->setBackgroundTask(false, kWaveSavingTaskKind, taskId);
        m_queuedLock.reset();
        m_wave = nullptr;
    });
}
