#pragma once

// TApplication: the root of the program's application objects. It owns what
// every run needs before any window exists: the settings locations, the main
// log, the error log writer, the user's language and Qt's translations, the
// installation id, the program's meta types, the lists of deferred calls, the
// open-file registry, and the virtual hooks through which derived
// applications take part in start, quit and command-line handling.
//
// Exactly one instance per process (TheApplication()); it belongs to the main
// thread. signalWarnUser and signalLogMessage may be emitted from any thread.

#include "foundation/events/event_publisher.h"
#include "lib.qtx/source/application/app_log.h"
#include "lib.qtx/source/application/command_line_results.h"
#include "lib.qtx/source/application/path_vector.h"
#include "lib.qtx/source/application/posted_call.h"
#include "lib.qtx/source/application/single_application.h"
#include "lib.qtx/source/application/startup_options.h"
#include "foundation/files/file_open_flags.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <cstdint>
#include <memory>

class QLocale;
class QThread;
class QTranslator;
class TAppSettings;
class TAsynchroProcedure;
class TException;
class TFileLoggingThread;

class TApplication : public TSingleApplication, public TEventPublisher
{
    Q_OBJECT

public:
    static constexpr int kCommonTextCount = 21;
    static constexpr int kOpeningQuoteText = 17;
    static constexpr int kClosingQuoteText = 18;

    // argc must live as long as the application (Qt keeps its address).
    TApplication(const TStartupOptions& options, int& argc, char** argv);
    ~TApplication() override;

    // --- virtual operations, in slot order ---
    // Starts the poll timer. Derived applications call the base inside theirs.
    virtual void PostCtorInit();
    // Stops the poll timer, closes the logs and the error log writer.
    virtual void PreDtorDeinit();
    // Starts the poll program.
    virtual void onPollTimer();
    // Whether quitting is possible now; with interactive, a refusal is
    // explained to the user.
    virtual bool canQuit(bool interactive);
    // The program's application copies an older version's settings.
    virtual void importOldSettings(const QString& oldSettingsFolder, const QString& newSettingsFolder);
    virtual QString installId();
    virtual QObject* beginShortcutEditing(QObject* object, const QString& name, void* record);
    virtual void endShortcutEditing();
    virtual void showExceptionMessage(const QString& text);
    virtual void writeLog(int logId, int type, const QString& mess, const QString& mess2);
    virtual ECommandLineResults interpretCommandLine(const QString& commandLine);

    // --- settings and start-up file ---
    TAppSettings* appSettings() const { return settings; }
    QVariant startupValue(const QString& key, const QVariant& defaultValue = QVariant()) const;
    void setStartupValue(const QString& key, const QVariant& value, bool writeNow);
    void setStartupHdpi(bool on);
    void setStartupVhdpi(bool on);
    void markRunOnceOk();
    void possiblyImportOldAppSettings(const QStringList& oldApplicationNames, const QString& applicationName);

    // --- language and installation ---
    int language();
    void setLanguage(int language);
    bool isGermanLanguage() const;
    bool isNotEnglishLanguage() const;
    // Keeps Chinese, English, French, German, Italian, Japanese and Spanish;
    // any other Qt language code becomes English.
    static int normalizedLanguage(int language);
    void loadInstallId(bool reset);
    void appendQuotedArgument(const QString& text);
    // The program works with exactly one temporary folder: the list of the
    // settings group "Application" is cut or grown to one entry (an empty
    // one stands for the default folder). Before the settings are read,
    // since the group reads as many entries as the list holds.
    static void ensureOneTempFolder();

    // Sends an event of that type to the application at once; whether it
    // was accepted.
    bool sendApplicationEvent(int eventType);

    // --- logs ---
    int openLog(const TLogConfig& config);
    TLogInstancePtr findLog(int logId) const;
    void closeAllLogs();
    int mainLog() const { return mainLogId; }

    // --- error log and warnings ---
    // Starts the writer of this run's error log once, when error logging is
    // on; a new run first moves the log a previous run left unreported.
    void launchErrorLogThread(bool newRun);
    // At start: tells the user about a kept error log of the last run.
    void reportLastSessionErrors();
    // At quit: stops the writer and tells the user about this run's errors.
    void reportCurrentSessionErrors();
    // "Cache/error_log.txt" and "Log/error_log.txt" of the active settings.
    QString currentErrorLogPath() const;
    QString keptErrorLogPath() const;
    // The lines written after the errors: the command line, the system
    // and the screen information blocks.
    QStringList errorLogInformationLines() const;
    // The file layer's error hook: to a log, to the user through the queued
    // warning, or at once in a box. Never throws.
    void logErrorRecord(const TException& error, bool warnThroughSignal);
    // Any thread.
    void warnUser(const QString& text);

    // --- deferred calls ---
    // Asks for a call of the target's slot (no arguments): delay 0 joins the
    // next batch, any other code is a DelayedCall delay. A call already
    // waiting is not added again. Any thread.
    void callAsap(QObject* target, const char* slotName, int delayCode = 0);
    void purgeDelayedCalls();
    void purgeAsapCalls();
    // Performs the work on the main thread later and deletes it.
    void postDelivery(IAsynchroExecution* work);
    int waitingAsapCallCount() const;
    int waitingDelayedCallCount() const;

    // --- quitting ---
    bool isQuitting() const { return quitting; }
    bool isDeinitialising() const { return deinitialising; }
    void initiateIrreversibleQuitting();
    // The names of the running background tasks; the GUI application
    // answers from its task lists.
    virtual QStringList runningBackgroundTaskNames() const;

    // --- open-file registry (any thread) ---
    // Counts the file objects per path (case-sensitive, as same-file
    // decisions are here); the signals carry the path in the tree's form.
    void notifyFileOpened(const QString& path, const TPackedFileOpenFlags& flags);
    void notifyFileClosed(const QString& path, const TPackedFileOpenFlags& flags);
    void notifyFileRenamed(const QString& path);
    void notifyFileSaved(const QString& path);
    void notifyFilesSaved(const QStringList& paths);
    bool isFileOpenForWriting(const QString& path) const;
    int openFileCount(const QString& path) const;
    QStringList openFilePaths() const;
    void copyOpenFilePathsToClipboard() const;
    // Folders whose views _RefreshPendindPaths touches.
    void addPendingPath(const QString& folder);
    const QStringList& pendingPathList() const { return pendingPaths; }
    void deleteFileAtExit(const QString& path) { filesToDeleteAtExit.append(path); }

    const TStartupOptions& options() const { return startupOptions; }
    const QString& commonText(int index) const { return commonTexts[index]; }
    const QString& acceptanceTestingId() const { return testingId; }
    bool isFirstStart() const { return firstStart; }
    bool wasRunOnceOk() const { return runOnceOk; }
    bool lastRunWasUnclean() const { return lastRunUnclean; }
    bool canRunMultipleInstances() const { return canMulti; }
    const QString& pollProgram() const { return pollApplication; }
    const QString& pollArgument() const { return pollParameter; }
    int pollPeriod() const { return pollPeriodMinutes; }
    bool isPollTimerActive() const { return pollTimerId != 0; }
    uint32_t runStartSeconds() const { return runStart; }
    const QString& commandLine() const { return commandLineMessage; }
    bool oldSettingsWereImported() const { return oldSettingsImported; }

    // Set by the main window when it asks to quit.
    bool mainWindowQuitRequested = false;
    int errorRecordLogId = 0;

signals:
    void signalWarnUser(QString mess);
    void signalLogMessage(int logId, ELogMessType type, QString mess);
    void signalSavedFile(QString path);
    void signalAboutToQuit_0();
    void signalAboutToQuit_1();
    void signalAboutToQuit_2();
    void signalClosedFile(QString path, quint32 flags);
    void signalOpenedFile(QString path, quint32 flags);
    void signalRenamedFile(QString path);

public slots:
    void _ExceptionMess(QString text);
    void _OnDebug();
    void _WarnSettingAppliedAtNextSession();
    void _WarnUser(QString text);
    void _WriteLog(int logId, ELogMessType type, QString mess, QString mess2);
    void _WriteLog(int logId, ELogMessType type, QString mess);
    void WriteLogRaw(int logId, QString mess, bool addEol);
    bool IsHtmlLog(int logId);
    const TLogConfig* LogConfig(int logId);
    void _QtAboutToQuit();
    void _RefreshPendindPaths();
    void _DeleteFiles(TPathVector paths);
    ECommandLineResults _interpretCommandLine(QString commandLine);
    void _ExecuteOneCall(TPostedCall call);
    void _ExecuteAsapCalls();
    void _HandlePostedCall(const TAsynchroProcedure& proc);

protected:
    void timerEvent(QTimerEvent* event) override;
    void customEvent(QEvent* event) override;

    TAppSettings* settings = nullptr;
    QString commandLineMessage;
    std::unique_ptr<TFileLoggingThread> errorLogThread;
    mutable QString errorLogPaths[2]; // the run's own, the kept one
    QThread* mainThread = nullptr;
    QString commonTexts[kCommonTextCount];
    bool canMulti = false;
    QLocale* locale = nullptr;
    QString pollApplication;
    QString pollParameter;
    int pollPeriodMinutes = 0;
    int pollTimerId = 0;
    uint32_t runStart = 0;
    QByteArray runStartText;
    TStartupOptions startupOptions;
    int64_t startElapsed = 0;
    QString testingId;
    QTranslator* qtTranslator = nullptr;
    bool deinitialising = false;
    bool quitting = false;
    bool firstStart = false;
    bool runOnceOk = false;
    bool lastRunUnclean = false;
    mutable QRecursiveMutex callMutex;
    QList<TPostedCall> delayedCalls;
    QList<TPostedCall> asapCalls;
    QStringList pendingPaths;
    mutable QRecursiveMutex fileMutex;
    QMap<QString, int> openFiles;
    QMap<QString, int> openFilesForWriting;
    int mainLogId = 0;
    QStringList filesToDeleteAtExit;
    bool oldSettingsImported = false;
    int16_t cachedLanguage = -1;

private:
    void readStartupSwitches();
    void createRunMarker();
    void installQtTranslations();
    QString runMarkerPath() const;
};

// The one application object; null before its construction and after its
// destruction.
TApplication* TheApplication();

// The run's installation id (braced UUID text).
QString InstallationId();
// Whether crash reports are armed for this run.
bool CrashReportSwitch();
