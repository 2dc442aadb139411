#pragma once

// TKorvaneApplication: the program's one application object, on the GUI
// application and the application core. Its construction reads the start-up
// switches; PostCtorInit brings the program-wide services up once the
// global services exist, PreDtorDeinit takes them down before those end.
//
// It answers the command line in two passes: an early pass right after
// construction that only checks and records, and a late pass once the
// program runs (also for command lines that later starts hand over). The
// command line is kept as a list from the process arguments to the parser
// and to another instance: no argument is ever joined into a text and split
// again, so none can turn into a switch or a second file.
//
// Other threads reach it only through its order queue, drained by the
// 100 Hz hook. Main thread only otherwise.

#include "foundation/logging/log_channel.h"
#include "lib.qtx/source/application/gui_application.h"
#include "source/app/order_queue.h"
#include "source/app/settings_sync.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QByteArray>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <limits>
#include <memory>

namespace Halvorn {
class RemoteListener;
namespace VerOdozava {
class ComponentFactory;
}
} // namespace Halvorn

class QNetworkReply;
class TCommandLineParser;
class TControllableParameter;
class TKorvaneActionInformer;
class TKorvaneEventFilter;
class TPollingThread;
class TTranslator;

// Steps of the 100 Hz hook that belong to other layers, in this order:
// the audio engine's notifications, the playback tracker, remote control.
struct TPeriodicSteps
{
    std::function<void()> engineNotifications;
    std::function<void()> playbackTracker;
    std::function<void()> remoteControl;
};

class TKorvaneApplication : public TGuiApplication
{
    Q_OBJECT

public:
    static constexpr int kOrderQueueCapacity = 50;
    static constexpr int kPollingPeriodMs = 300;

    TKorvaneApplication(const TStartupOptions& options, int& argc, char** argv);
    ~TKorvaneApplication() override;

    void PostCtorInit() override;
    void PreDtorDeinit() override;

    // The single-instance test and the early pass over arguments (the
    // process arguments without the program path when empty). Bit 2 of the
    // result ends the start-up; the exit code says why (startupExitCode).
    ECommandLineResults preProcessCommandLine(const QStringList& arguments);
    // Parses tokens (no program path) with the program's switch table.
    ECommandLineResults interpretCommandLineTokens(const QStringList& tokens) override;
    // A message of a later start: its argument list.
    QStringList splitCommandLine(const QString& line) const override;
    // Protocol URIs and the queries of URLs never reach a log.
    QString loggableCommandLine(const QString& line) const override;
    QStringList loggableArguments(const QStringList& arguments) const override;
    // 0 after a hand-off, help or a stop; 1 after a command-line error or a
    // hand-off that failed.
    int startupExitCode() const { return m_startupExitCode; }

    // False when the program has no display to show windows on (it runs on
    // the offscreen platform only to answer its command line): no question
    // is asked then, since nobody could answer it.
    void setDisplayAvailable(bool available) { m_displayAvailable = available; }
    bool isDisplayAvailable() const { return m_displayAvailable; }

    void setEditionSuffix(const QByteArray& suffix) { m_editionSuffix = suffix; }
    const QByteArray& editionSuffix() const { return m_editionSuffix; }
    const QString& executablePath() const { return m_executablePath; }

    // The arguments the late pass will read.
    const QStringList& pendingArguments() const { return m_pendingArguments; }
    bool isAdditionalInstance() const { return m_additionalInstance; }

    // Encodes an argument list as one message for the running instance and
    // back; decoding anything but such a message gives an empty list.
    static QString EncodeArgumentMessage(const QStringList& arguments);
    static QStringList DecodeArgumentMessage(const QString& message);

    // --- orders ---
    OrderQueue& orderQueue() { return m_orderQueue; }
    // The 300 ms polling thread; the device layer's watchdog runs on it.
    TPollingThread* pollingThread() const { return m_pollingThread.get(); }
    // Takes out at most one order and executes it.
    void executePendingOrders();
    void executeOrder(TAny& order);
    TPeriodicSteps& periodicSteps() { return m_periodicSteps; }
    void onPeriodicTick() override;

    // --- the parameters of the context "Global" that controllers drive ---
    // A new value from a controller (the mode is the controller's).
    void setParameterValue(const TControllableParameter& parameter, double value, int mode);
    void triggerParameter(const TControllableParameter& parameter);
    // The value the controllers read back; -1.0 for a key it does not know.
    double parameterValue(const TControllableParameter& parameter) const;
    // The continuous cursor move of an audio object (direction 1 forwards,
    // 2 backwards, 0 stops); the 10 Hz hook steps it.
    void SetCursorMove(QObject* object, int direction);
    QObject* cursorMoveTarget() const { return m_cursorMoveTarget.data(); }
    int cursorMoveDirection() const { return m_cursorMoveDirection; }

    // --- the sequencer link ---
    // The document (its Qt object) edited for the sequencer; null when none.
    const void* sequencerEditedFile() const { return m_sequencerEditedFile; }

    // --- files, menus, views and windows ---
    void onLongTaskFinished(int seconds, int blocking) override;
    bool isPresetPathOffered(const QString& path, int kind) const override;
    QPair<QStringList, QStringList> categoryLists(int number) const override;
    bool showsFileExtension(const QString& typeName) const override;
    void onMouseButtonEvent(int type) override;
    void onWidgetShown(QWidget* widget) override;
    QObject* wheelFallbackTarget() override;
    bool isActionShownInMenu(const QByteArray& key, const QByteArray& menuPath) const override;
    QMenu* audioFilesInMontagesMenu(QWidget* parent, const QString& typeName, int mode,
                                    std::function<void(const QList<QObject*>&)> callable) override;
    void showBackstageDefaultPage() override;
    bool addContextMenuItems(QMenu* menu, int context, QObject* object, int options) override;
    QWidget* focusFrameWindow() const override;
    QString colorSchemeFolderName(int schemeId) const override;
    int screenClass() const override;
    int FindDockWindowSortIndex(const QByteArray& name) const override;
    void onSystemClipboardChanged() override;
    // The four actions the application owns (three "Edit..." entries of the
    // text variables and a separator), made once.
    void CreateMenuSeedActions();
    QAction* ownAction(const QByteArray& key) const { return m_ownActions.value(key); }
    // A file the system asks to open joins the pending arguments.
    void appendPendingFile(const QString& path) override;

    // --- hooks of the application core and the GUI application ---
    bool canQuit(bool interactive) override;
    void onTenthSecondTick() override;
    bool shortcutContextsOverlap(int a, int b) const override;
    TToolWindowActionMap addToolWindowActions(TToolWindowActionMap map) const override;
    QIcon applicationIcon() const override;
    QString resolveIconName(const QString& name) const override;
    int styleKindOf(const QObject* object) const override;
    TIconColorSet themeAwareIconColors(const QObject* object) const override;
    TIconColorSet dualColorIconColors(const QObject* object) const override;
    QPixmap namedPixmap(const QString& name, int size) const override;
    void showAboutWindow() override;
    void refreshStandardCursors() override;
    void closeDiagnosticWindows() override;
    void onActiveChanged(bool active) override;
    void openToolWindowByName(const QString& name, int first, int second) override;
    void stopRunningActivities() override;

    // Every event of the process passes here first (main-thread events
    // through the program's filter, then the GUI application's).
    bool notify(QObject* receiver, QEvent* event) override;
    TKorvaneEventFilter& eventFilter() { return *m_eventFilter; }
    void TrackFocusedToolWindow();
    void DropTransientPopup();

    // --- service steps ---
    // Writes the diagnostic switches into the start-up file and lets the
    // logging set-up read them again.
    void SaveDiagnosticSwitches();
    // The processing block size; blocks of 128 samples or fewer are warned about.
    int WarnIfVeryLowLatency();
    void ListSettingsLocations(QStringList& paths, QStringList& titles, QStringList& descriptions) const;
    // Releases the audio driver when another program broadcasts that it needs it.
    void InitRemoteTrigger();
    void BlinkEditCursor();
    // Subscribes BlinkEditCursor to the master timer at the rate of
    // "editCursorBlinkTimeout" (none for 0).
    void StartCursorBlinkTimer();
    TTranslator* translator() const { return m_translator; }
    static QString GetDefaultDocumentFolder(int kind);

    // --- settings synchronisation and start-up steps ---
    const TSettingsSyncOptions& syncOptions() const { return m_syncOptions; }
    void SyncSettings();
    void WriteSyncSettings(const TSettingsSyncOptions& options, bool force);
    void UpdateMasterFolder(const TSettingsSyncOptions& options);
    void ShowSyncError();
    void setupFactoryDocTemplates();
    void importOldSettings(const QString& oldSettingsFolder, const QString& newSettingsFolder) override;
    QWidget* focusedToolWindow() const { return m_focusedToolWindow.data(); }

    const QByteArray& httpReply() const { return m_httpReply; }
    void clearHttpReply() { m_httpReply.clear(); }
    int enterKeyBlock = 0;

signals:
    void signalChangeAboutDrovarnAudioEventFile();
    void signalWatchFolderEngineInitialized();
    void signalUpdatedAudioConnectionsConfig();
    void signalMontageClipboardEvent();
    void signalUpdatedWaveStyleCondition();
    void signalUpdatedAudioClipboard();
    void signalNewMidiNoteFormat();
    void signalNewAes17Setting();
    void signalNewLoudnessReference();
    void signalUpdatedMontageColors();
    void signalMasterSectionCreated();
    void signalNoReadCdrDevice();
    void signalUpdatedPluginOrganization();
    void signalLiveInputActivationChange();

public slots:
    // The late pass: interprets the pending arguments once.
    ECommandLineResults _processPendingCommandLine() override;
    // SIGTERM, SIGINT or SIGHUP: the program's regular quit.
    void _QuitSignalReceived(int signalNumber);
    void _AboutToQuitGui();
    void _HttpRequestFinished(QNetworkReply* reply);
    void _NoReadCdrDevice();
    void _LinkActivated(QPointer<QWidget> associatedWidget, QString whatsThis) override;
    void _LinkActivated(QPointer<QWidget> widget, QString key, QString target);
    void _DropOutDetected();
    void _LatencyChanged();
    // The sequencer link and deferred application slots.
    void _OnRenderedSequencerProject(QString renderedFilePath);
    void _OpenFromSequencer(QString fn);
    void _CancelFromSequencer();
    void _InstantiateMontageEffects(QVariant docId);
    void _StopThenPlayAgain();
    void _CleanupOnDocDestruction(QObject* document);
    void _PostAudioConnectionConfigWarning();

private slots:
    void _onStartParsingCommandLine();
    void _onCommandLineSuccessfulParsingEnd();
    void _commandLineSwitchFound(const QString& name, ECommandLineResults* result);
    void _commandLineParameterFound(const QString& name, const QVariant& value, ECommandLineResults* result);
    void _onCommandLineTaglessParameterFound(const QString& name, const QVariant& value);
    void _onAllCommandLineTaglessParameterFound(const QStringList& files);
    void _onCommandLineParseError(const QString& text);

private:
    // The arguments as the process received them, minus the program path,
    // empty ones and "--oneShot".
    QStringList messageArguments(const QStringList& arguments) const;
    void requestExit();
    void installTranslations();
    void measureTickRate();
    void setSequencerEditedFile(const void* identity);

    TSettingsSyncOptions m_syncOptions;
    QPointer<QWidget> m_focusedToolWindow;
    std::unique_ptr<TKorvaneEventFilter> m_eventFilter;
    std::unique_ptr<Halvorn::RemoteListener> m_remoteListener;
    QPointer<QObject> m_blinkTarget;
    int64_t m_lastPendingOpenTake = std::numeric_limits<int64_t>::min() / 2; // none taken yet
    int64_t m_nextMontageStep = 0; // 0: not yet scheduled
    QFileSystemWatcher m_fileSystemWatcher;
    std::unique_ptr<TPollingThread> m_pollingThread;
    Halvorn::VerOdozava::ComponentFactory* m_componentFactory = nullptr; // one reference held
    OrderQueue m_orderQueue;
    TPeriodicSteps m_periodicSteps;
    QString m_executablePath;
    TCommandLineParser* m_parser = nullptr;
    QByteArray m_httpReply;
    QStringList m_pendingArguments;
    QByteArray m_editionSuffix;
    // The rate of the 100 Hz hook, when "Log.GuiTimers" logs information.
    TRetainPtr<TLogChannel<TLogEntry<double>>> m_tickRateChannel;
    int64_t m_lastTickRateMeasure = 0;
    int m_startupExitCode = 0;
    std::unique_ptr<TKorvaneActionInformer> m_actionInformer;
    TTranslator* m_translator = nullptr;
    TSubjectConnection m_blinkSubscription;
    QPointer<QObject> m_cursorMoveTarget;
    int m_cursorMoveDirection = 0;
    const void* m_sequencerEditedFile = nullptr;
    QMap<int, QPair<QStringList, QStringList>> m_categoryLists; // nothing adds to it
    QMap<QByteArray, QAction*> m_ownActions;
    bool m_drovarnContext = false;
    bool m_additionalInstance = false;
    bool m_displayAvailable = true;
};

TKorvaneApplication* TheKorvaneApplication();
