#include "lib.qtx/source/application/application.h"

#include "foundation/system/elapsed_time.h"
#include "foundation/events/functor_event.h"
#include "foundation/logging/crash_reporter.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/log_message_handler.h"
#include "foundation/logging/log_switches.h"
#include "foundation/logging/scoped_log.h"
#include "foundation/settings/settings_folder.h"
#include "foundation/system/exception.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_rules.h"
#include "source/shared/session_id.h"
#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/application/common_words.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/translator.h"
#include "lib.qtx/source/application/value_types.h"
#include "platform/ipc/file_logging_thread.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QThread>
#include <QtCore/QTimerEvent>
#include <QtCore/QTranslator>
#include <QtCore/QUuid>

#include <atomic>
#include <functional>
#include <limits>

namespace {

std::atomic<TApplication*> gApplication{nullptr};
QString gInstallationId;
bool gCrashReportSwitch = false;

void ApplicationErrorHook(const TException& error, bool warnUser)
{
    if (TApplication* application = gApplication.load())
        application->logErrorRecord(error, warnUser);
}

uint32_t SecondsSinceEpoch()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 seconds = now.isValid() ? now.toSecsSinceEpoch() : -1;
    if (seconds < 0 || seconds >= qint64(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return uint32_t(seconds);
}

void RegisterApplicationTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<TThreadSessionId>("TThreadSessionId");
        qRegisterMetaType<bool*>("bool*");
        qRegisterMetaType<TPathVector>("TPathVector");
        qRegisterMetaType<QPointer<QWidget>>("QPointer<QWidget>");
        qRegisterMetaType<TMimeDataPtr>("shared_ptr<TMimeData>");
        qRegisterMetaType<TMimeDataPtr>("TMimeDataPtr");
        qRegisterMetaType<std::function<void()>>("FnVoid");
        qRegisterMetaType<std::function<QVariant()>>("FnGetQVariant");
        qRegisterMetaType<TPostedCall>("TPostedCall");
        qRegisterMetaType<ECommandLineResults>("ECommandLineResults");
        RegisterDocSessionIdType();
        return true;
    }();
    (void)registered;
}

} // namespace

TApplication* TheApplication()
{
    return gApplication.load();
}

QString InstallationId()
{
    return gInstallationId;
}

bool CrashReportSwitch()
{
    return gCrashReportSwitch;
}

TApplication::TApplication(const TStartupOptions& options, int& argc, char** argv)
    : TSingleApplication(options.singleInstanceKey, argc, argv)
    , TEventPublisher("TApplication", 10)
    , runStart(SecondsSinceEpoch())
    , startupOptions(options)
    , testingId(options.testingId.toLower())
{
    runStartText = QByteArray::number(runStart);
    AppFolderValues().cachePathKeySuffix = options.compactApplicationKey;

    QThread::currentThread()->setPriority(QThread::NormalPriority);
    startElapsed = ElapsedMilliseconds();
    SetErrorHook(&ApplicationErrorHook);
    gApplication.store(this);
    mainThread = QThread::currentThread();

    qRegisterMetaType<ELogMessType>("ELogMessType");
    connect(this, &TApplication::signalWarnUser, this, &TApplication::_WarnUser, Qt::QueuedConnection);
    connect(this, &TApplication::signalLogMessage, this,
            qOverload<int, ELogMessType, QString>(&TApplication::_WriteLog), Qt::QueuedConnection);

    TLogConfig mainLogConfig;
    mainLogConfig.outputs = TLogConfig::kOutputModel;
    mainLogId = openLog(mainLogConfig);

    settings = new TAppSettings(this);
    settings->importedOldSettings = options.oldSettingsImported;
    settings->init(options.settingsFolderName, &firstStart, TAppSettings::UserSpecific, &testingId,
                   QStringLiteral("Startup.ini"));
    settings->hdpiOption = options.hdpi;
    settings->vhdpiOption = options.vhdpi;
    // Presets and other settings readers below the application follow this
    // run's folder; every cache of the program goes below its "Cache".
    SetSettingsFolder(TPath(settings->path(TAppSettings::Current)));
    SetCacheFolder(TPath(settings->subFolder(QStringLiteral("Cache"))));

    if (options.startupCallback)
        QMetaObject::invokeMethod(
            this, [this] { startupOptions.startupCallback(*this); }, Qt::QueuedConnection);

    createRunMarker();
    if (!firstStart)
        runOnceOk = startupValue(QStringLiteral("RunOnceOk"), false).toBool();
    loadInstallId(false);

    if (QSettings* active = settings->activeStartup)
        ReadLogSwitches(*active);
    if (options.loggingSetupHook)
        options.loggingSetupHook();
    currentErrorLogPath();
    keptErrorLogPath();
    launchErrorLogThread(true);

    qCInfo(LogPaths).noquote() << "Current Setting Path:" << TPath::nativeText(settings->path(TAppSettings::Current));

    const TScopedLogMarker marker(LogStartup(), "TApplication ctor");
    gCrashReportSwitch = !testingId.isEmpty() || startupValue(QStringLiteral("crashReport"), false).toBool();
    if (gCrashReportSwitch) {
        const QString logFolder = settings->subFolder(QStringLiteral("Log"));
        CreateDirectoryWithMessage(TPath(logFolder), false);
        StartCrashReporter(options.applicationName, options.fullVersionText,
                           TPath(logFolder, QStringLiteral("MainLog.txt")).toSystemPath());
    }
    readStartupSwitches();

    locale = new QLocale(QLocale::Language(language()));
    QLocale::setDefault(*locale);
    switch (locale->language()) {
    case QLocale::Chinese:
    case QLocale::Japanese:
        commonTexts[kOpeningQuoteText] = QString(QChar(0x300E));
        commonTexts[kClosingQuoteText] = QString(QChar(0x300F));
        break;
    case QLocale::French:
    case QLocale::Italian:
    case QLocale::Spanish:
        commonTexts[kOpeningQuoteText] = QString(QChar(0x00AB)) + QChar(0x00A0);
        commonTexts[kClosingQuoteText] = QString(QChar(0x00A0)) + QChar(0x00BB);
        break;
    default:
        commonTexts[kOpeningQuoteText] = QString(QChar(0x2018));
        commonTexts[kClosingQuoteText] = QString(QChar(0x2019));
        break;
    }
    installQtTranslations();
    FillCommonStrings(commonTexts);
    RegisterApplicationTypes();

    setEffectEnabled(Qt::UI_AnimateMenu, false);
    setEffectEnabled(Qt::UI_FadeMenu, false);
    setEffectEnabled(Qt::UI_AnimateCombo, false);
    setEffectEnabled(Qt::UI_AnimateTooltip, false);
    setEffectEnabled(Qt::UI_FadeTooltip, false);

    connect(this, &QCoreApplication::aboutToQuit, this, &TApplication::_QtAboutToQuit);
    connect(this, &TSingleApplication::messageReceived, this, &TApplication::_interpretCommandLine,
            Qt::QueuedConnection);
}

TApplication::~TApplication()
{
    DeleteFileWithMessage(TPath(runMarkerPath()), false, 0);
    delete locale;
    locale = nullptr;
    SetLogErrorHook({});
    errorLogThread.reset();
    gApplication.store(nullptr);
    SetSettingsFolder(TPath());
    SetCacheFolder(TPath());
    for (const QString& file : std::as_const(filesToDeleteAtExit))
        DeleteFileWithMessage(TPath(file), false, 0);
}

QString TApplication::runMarkerPath() const
{
    return TPath(settings->path(TAppSettings::UserSpecific), QStringLiteral("RunningOk")).text();
}

void TApplication::createRunMarker()
{
    try {
        const TPath marker(runMarkerPath());
        if (PathExists(marker, kPathFile)) {
            lastRunUnclean = true;
            return;
        }
        if (!CreateDirectoryWithMessage(TPath::parentPath(marker), false))
            throw TException(QStringLiteral("no settings folder"), 0);
        QFile file(marker.toSystemPath());
        if (!file.open(QIODevice::WriteOnly))
            throw TException(file.errorString(), 0);
    } catch (...) {
        static std::atomic_flag warned = ATOMIC_FLAG_INIT;
        if (!warned.test_and_set())
            qCWarning(LogNoGoZone).noquote() << "TApplication: the run marker could not be made";
    }
}

void TApplication::readStartupSwitches()
{
    canMulti = startupValue(QStringLiteral("canMulti"), false).toBool();

    const QString replacement = startupValue(QStringLiteral("repChar")).toString();
    if (replacement.size() == 1) {
        QString valid = replacement;
        MakeValidFileName(valid, false, false, false, QChar(0), false);
        if (valid == replacement)
            SetFileNameReplacementChar(replacement.at(0).unicode() < 256 ? replacement.at(0) : QChar(0));
    }

    pollPeriodMinutes = qMax(0, startupValue(QStringLiteral("poll_period"), 0).toInt());
    pollApplication = startupValue(QStringLiteral("poll_app")).toString();
    if (!pollApplication.isEmpty()) {
        if (QFileInfo(TPath(pollApplication).toSystemPath()).isFile()) {
            pollParameter = startupValue(QStringLiteral("poll_param")).toString();
        } else {
            pollApplication.clear();
            setStartupValue(QStringLiteral("poll_app"), QString(), false);
        }
    }
}

void TApplication::installQtTranslations()
{
    if (locale->language() == QLocale::English)
        return;
    auto* translator = new TTranslator(this, false);
    const QString folder = TPath(settings->programFolder, QStringLiteral("Translations")).toSystemPath();
    if (translator->load(QStringLiteral("qt_") + locale->name(), folder)) {
        installTranslator(translator);
        qtTranslator = translator;
    } else {
        delete translator;
    }
}

// --- start-up file ---

QVariant TApplication::startupValue(const QString& key, const QVariant& defaultValue) const
{
    if (settings == nullptr || settings->activeStartup == nullptr)
        return defaultValue;
    return settings->activeStartup->value(key, defaultValue);
}

void TApplication::setStartupValue(const QString& key, const QVariant& value, bool writeNow)
{
    if (settings == nullptr || settings->activeStartup == nullptr)
        return;
    settings->activeStartup->setValue(key, value);
    if (writeNow)
        settings->activeStartup->sync();
}

void TApplication::setStartupHdpi(bool on)
{
    if (settings && settings->userStartup)
        settings->userStartup->setValue(QStringLiteral("hdpi"), on);
}

void TApplication::setStartupVhdpi(bool on)
{
    if (settings && settings->userStartup)
        settings->userStartup->setValue(QStringLiteral("vhdpi"), on);
}

void TApplication::markRunOnceOk()
{
    setStartupValue(QStringLiteral("RunOnceOk"), true, false);
}

void TApplication::possiblyImportOldAppSettings(const QStringList& oldApplicationNames,
                                                const QString& applicationName)
{
    if (!testingId.isEmpty() || startupOptions.keepMessageBoxesOnTop)
        return;
    if (settings->possiblyImportOldSettings(this, oldApplicationNames) == -1)
        return;
    const TScopedLogMarker marker(LogStartup(), "possiblyImportOldAppSettings");
    oldSettingsImported = true;
    const QString programFolder = settings->programFolder;
    delete settings;
    settings = new TAppSettings(this);
    settings->programFolder = programFolder;
    settings->importedOldSettings = true;
    settings->init(applicationName, nullptr, TAppSettings::UserSpecific, nullptr, QStringLiteral("Startup.ini"));
    settings->setScope(settings->scope, settings->settingPathValue);
    SetSettingsFolder(TPath(settings->path(TAppSettings::Current)));
    SetCacheFolder(TPath(settings->subFolder(QStringLiteral("Cache"))));
    setStartupValue(QStringLiteral("Launch"), 0, false);
    loadInstallId(true);
}

// --- language and installation ---

int TApplication::normalizedLanguage(int language)
{
    switch (language) {
    case QLocale::Chinese:
    case QLocale::English:
    case QLocale::French:
    case QLocale::German:
    case QLocale::Italian:
    case QLocale::Japanese:
    case QLocale::Spanish:
        return language;
    default:
        return QLocale::English;
    }
}

int TApplication::language()
{
    if (cachedLanguage != -1)
        return cachedLanguage;
    // During an acceptance test the user's own file keeps the language.
    QSettings* file = !testingId.isEmpty() && settings ? settings->userStartup
                                                        : (settings ? settings->activeStartup : nullptr);
    int value = QLocale::system().language();
    if (file)
        value = file->value(QStringLiteral("Language"), value).toInt();
    if (startupValue(QStringLiteral("Chinese"), false).toBool())
        value = QLocale::Chinese;
    cachedLanguage = int16_t(normalizedLanguage(value));
    return cachedLanguage;
}

void TApplication::setLanguage(int language)
{
    cachedLanguage = int16_t(normalizedLanguage(language));
    setStartupValue(QStringLiteral("Language"), int(cachedLanguage), false);
}

bool TApplication::isGermanLanguage() const
{
    return locale && locale->language() == QLocale::German;
}

bool TApplication::isNotEnglishLanguage() const
{
    return locale && locale->language() != QLocale::English;
}

void TApplication::ensureOneTempFolder()
{
    QStringList& folders = AppFolderValues().tempFolders;
    if (folders.isEmpty())
        folders.append(QString());
    else if (folders.size() > 1)
        folders.resize(1);
}

void TApplication::loadInstallId(bool reset)
{
    if (reset)
        gInstallationId.clear();
    else
        gInstallationId = startupValue(QStringLiteral("Install-ID")).toString();
    if (gInstallationId.isEmpty()) {
        gInstallationId = QUuid::createUuid().toString(QUuid::WithBraces);
        setStartupValue(QStringLiteral("Install-ID"), gInstallationId, true);
    }
}

QString TApplication::installId()
{
    return gInstallationId;
}

void TApplication::appendQuotedArgument(const QString& text)
{
    if (!commandLineMessage.isEmpty())
        commandLineMessage += u' ';
    commandLineMessage += u'"' + text + u'"';
}

bool TApplication::sendApplicationEvent(int eventType)
{
    QEvent event{QEvent::Type(eventType)};
    event.setAccepted(false);
    sendEvent(this, &event);
    return event.isAccepted();
}

void TApplication::customEvent(QEvent* event)
{
    // Callables posted from any thread (PostToApplication) run here.
    if (ExecuteFunctorEvent(event))
        return;
    TSingleApplication::customEvent(event);
}

void TApplication::timerEvent(QTimerEvent* event)
{
    if (pollTimerId != 0 && event->timerId() == pollTimerId) {
        onPollTimer();
        return;
    }
    TSingleApplication::timerEvent(event);
}

// --- virtual operations ---

void TApplication::PostCtorInit()
{
    if (pollPeriodMinutes > 0 && pollTimerId == 0)
        pollTimerId = startTimer(pollPeriodMinutes * 60000, Qt::CoarseTimer);
}

void TApplication::PreDtorDeinit()
{
    if (pollTimerId != 0) {
        killTimer(pollTimerId);
        pollTimerId = 0;
    }
    deinitialising = true;
    closeAllLogs();
    // The sink goes first: no thread may post to a stopped writer.
    SetLogErrorHook({});
    if (errorLogThread)
        errorLogThread->stopLogging();
}

void TApplication::onPollTimer()
{
    if (pollApplication.isEmpty())
        return;
    QStringList arguments;
    if (!pollParameter.isEmpty())
        arguments.append(pollParameter);
    QProcess::startDetached(TPath(pollApplication).toSystemPath(), arguments, QString());
}

void TApplication::importOldSettings(const QString&, const QString&)
{
}

QObject* TApplication::beginShortcutEditing(QObject*, const QString&, void*)
{
    return nullptr;
}

void TApplication::endShortcutEditing()
{
}

void TApplication::showExceptionMessage(const QString& text)
{
    ShowWarningMessage(text);
}

ECommandLineResults TApplication::interpretCommandLine(const QString&)
{
    return kCommandLineGoOn;
}

// --- logs ---

int TApplication::openLog(const TLogConfig& config)
{
    return OpenLog(config);
}

TLogInstancePtr TApplication::findLog(int logId) const
{
    return FindLog(logId);
}

void TApplication::closeAllLogs()
{
    CloseAllLogs();
    mainLogId = 0;
}

void TApplication::writeLog(int logId, int type, const QString& mess, const QString& mess2)
{
    const TLogInstancePtr log = FindLog(logId);
    if (log == nullptr)
        return;
    QString line;
    if (log->config().format == 0)
        line = FormatPlainLogLine(type, mess, mess2);
    else
        line = mess2.isEmpty() ? mess : mess + u' ' + mess2;
    log->write(type, line, true);
}

void TApplication::WriteLogRaw(int logId, QString mess, bool addEol)
{
    if (const TLogInstancePtr log = FindLog(logId))
        log->write(kLogInfo, mess, addEol);
}

bool TApplication::IsHtmlLog(int logId)
{
    const TLogInstancePtr log = FindLog(logId);
    return log && log->config().format == 1;
}

const TLogConfig* TApplication::LogConfig(int logId)
{
    // Valid until the logs are closed.
    const TLogInstancePtr log = FindLog(logId);
    return log ? &log->config() : nullptr;
}

// --- error log and warnings ---

void TApplication::logErrorRecord(const TException& error, bool warnThroughSignal)
{
    try {
        if (error.message.isEmpty())
            return;
        const QString text = error.message + u'\n';
        if (errorRecordLogId != 0)
            emit signalLogMessage(errorRecordLogId, kLogError, text);
        else if (warnThroughSignal)
            emit signalWarnUser(text);
        else
            ShowWarningMessage(text);
    } catch (...) {
        // The file layer must never see an exception from its hook.
    }
}

void TApplication::warnUser(const QString& text)
{
    emit signalWarnUser(QString(text));
}

// --- slots ---

void TApplication::_ExceptionMess(QString text)
{
    showExceptionMessage(text);
}

void TApplication::_OnDebug()
{
}

void TApplication::_WarnSettingAppliedAtNextSession()
{
    ShowInformationMessage(tr("This setting will take effect next time the application is launched."));
}

void TApplication::_WarnUser(QString text)
{
    ShowWarningMessage(text);
}

void TApplication::_WriteLog(int logId, ELogMessType type, QString mess, QString mess2)
{
    writeLog(logId, type, mess, mess2);
}

void TApplication::_WriteLog(int logId, ELogMessType type, QString mess)
{
    writeLog(logId, type, mess, QString());
}

void TApplication::_DeleteFiles(TPathVector paths)
{
    for (const TPath& path : std::as_const(paths))
        DeleteFileWithMessage(path, false, 0);
}

ECommandLineResults TApplication::_interpretCommandLine(QString commandLine)
{
    return interpretCommandLine(commandLine);
}
