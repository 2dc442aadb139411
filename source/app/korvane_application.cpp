#include "source/app/korvane_application.h"

#include "foundation/events/event_loop.h"
#include "foundation/file_buffers/file_buffer_pool.h"
#include "foundation/logging/async_logger.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/log_message_handler.h"
#include "foundation/logging/scoped_log.h"
#include "foundation/paths/path.h"
#include "foundation/system/elapsed_time.h"
#include "foundation/system/run_mode.h"
#include "foundation/threads/polling_thread.h"
#include "source/app/standard_error.h"
#include "source/audio_files/audio_file_hooks.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/audio_files/peaks/image_build_jobs.h"
#include "source/codecs/builtin_entries.h"
#include "source/codecs/codec_hooks.h"
#include "source/codecs/dialogs/install_codec_dialogs.h"
#include "source/app/ribbon_services.h"
#include "source/metadata/metadata_hooks.h"
#include "source/metadata/mp4/mp4_items.h"
#include "lib.qtx/source/actions/action_informer.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/application/command_line_parser.h"
#include "lib.qtx/source/application/common_words.h"
#include "lib.qtx/source/application/translator.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/application/test_mode.h"
#include "platform/modules/component_factory.h"
#include "platform/modules/shared_graphics_factory.h"
#include "lib.qtx/source/application/value_types.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "platform/ipc/remote_listener.h"
#include "source/app/audio_clipboard.h"
#include "source/app/audio_connections_preset.h"
#include "source/app/command_line_requests.h"
#include "source/app/command_line_switches.h"
#include "source/app/event_filter.h"
#include "source/app/korvane_action_informer.h"
#include "lib.qtx/source/audio_formats/multi_format_preset.h"
#include "lib.qtx/source/audio_formats/raw_audio_open_dialog.h"
#include "source/audio_files/file_life/file_life_log.h"
#include "source/app/device_layer_services.h"
#include "source/audio_objects/main_thread_orders.h"
#include "source/app/korvane_translator.h"
#include "source/app/orders.h"
#include "source/app/protocol_uri.h"
#include "source/app/startup_switches.h"
#include "source/wave/audio_file_info_lookup.h"
#include "source/wave/wave_media.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLocale>
#include <QtNetwork/QNetworkReply>

#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Handed-off messages start with this, so that a text of another sender is
// never taken for an argument list.
const QString kMessagePrefix = QStringLiteral("KZ-ARGS:");
constexpr int kHandOffTimeoutMs = 10000;
constexpr int kPollingThreadPriority = 2;
// The niceness asked for the program's process: above the desktop's other
// programs; a refusal (no privilege) leaves it as it is.
constexpr int kHighProcessNiceness = -10;
constexpr int kTickRateEntries = 256;

std::atomic<TKorvaneApplication*> gKorvaneApplication{nullptr};

// The six menu seeds, each named by its menu bar; their entries come with
// the layers that own the menus.
const TMenuTableRow kMenuSeeds[][2] = {
    {{TMenuTableRow::MenuBar, "MenuBarMain"}, {TMenuTableRow::End, nullptr}},
    {{TMenuTableRow::MenuBar, "InvisibleMenuAudioActions"}, {TMenuTableRow::End, nullptr}},
    {{TMenuTableRow::MenuBar, "MenuBarWaveMarkers"}, {TMenuTableRow::End, nullptr}},
    {{TMenuTableRow::MenuBar, "PoupMenuWaveZoom"}, {TMenuTableRow::End, nullptr}},
    {{TMenuTableRow::MenuBar, "InvisibleMenuMontageActions"}, {TMenuTableRow::End, nullptr}},
    {{TMenuTableRow::MenuBar, "PopupMenuMontageTimeRuler"}, {TMenuTableRow::End, nullptr}},
};

// A path as the running executable would be named: native separators,
// doubled separators folded. Compared case-sensitively, as paths are here.
QString ComparablePath(const QString& path)
{
    QString text = QDir::fromNativeSeparators(path);
    while (text.contains(QLatin1String("//")))
        text.replace(QLatin1String("//"), QLatin1String("/"));
    const QFileInfo info(text);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(text) : canonical;
}

void UpdateSystemPriority()
{
    const TScopedLogMarker marker(LogStartup(), "UpdateSystemPriority");
    if (setpriority(PRIO_PROCESS, 0, kHighProcessNiceness) != 0)
        qCInfo(LogStartup).noquote() << "The process keeps its priority:" << QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

TKorvaneApplication* TheKorvaneApplication()
{
    return gKorvaneApplication.load(std::memory_order_acquire);
}

TKorvaneApplication::TKorvaneApplication(const TStartupOptions& options, int& argc, char** argv)
    : TGuiApplication(options, argc, argv)
    , m_pollingThread(std::make_unique<TPollingThread>(kPollingPeriodMs))
    , m_orderQueue(kOrderQueueCapacity)
{
    const TScopedLogMarker marker(LogStartup(), "TKorvaneApplication ctor");
    gKorvaneApplication.store(this, std::memory_order_release);
    m_pollingThread->setObjectName(QStringLiteral("Polling Thread"));

    m_executablePath = QCoreApplication::applicationFilePath();
    setStartupValue(QStringLiteral("app"), m_executablePath, false);

    // The menu bar is drawn in the caption; two command features are off.
    captionMenuBarStyle = true;
    commandFeatureC = false;
    commandFeatureE = false;

    installTranslations();
    FillCommonStrings(commonTexts);
    m_actionInformer = std::make_unique<TKorvaneActionInformer>();
    SetActionInformer(m_actionInformer.get());
    ensureOneTempFolder();
    RegisterProgramCommandTables();
    RegisterFrameType();
    RunValueTypeRegistrations();

    TKorvaneEventFilter::THost host;
    host.mainWorkspace = [this] { return mainWindow(); };
    host.isRunning = [this] { return isRunning(); };
    host.appendPendingArgument = [this](const QString& argument) { m_pendingArguments.append(argument); };
    host.processPendingCommandLineSoon = [this] { callAsap(this, "_processPendingCommandLine"); };
    host.trackFocusedToolWindow = [this] { TrackFocusedToolWindow(); };
    host.enterKeyBlock = [this] { return enterKeyBlock; };
    m_eventFilter = std::make_unique<TKorvaneEventFilter>(std::move(host));

    connect(this, &TApplication::signalAboutToQuit_0, this, &TKorvaneApplication::_AboutToQuitGui);
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // The sequencer's file is known by the document's address: it is
    // forgotten before that address can be reused.
    if (auto* documents = qobject_cast<TDocManager*>(documentManager()))
        connect(documents, &TDocManager::signalAboutToDestroyDocument, this,
                [this](TDocument& document) { _CleanupOnDocDestruction(&document); });

    SetStartupSwitches(ReadStartupSwitches(appSettings() ? appSettings()->activeStartup : nullptr,
                                           !acceptanceTestingId().isEmpty()));
    if (options.loggingSetupHook)
        options.loggingSetupHook();
    // In before the settings are read: their reading loads the current audio
    // connections from the preset files, long before the device layer starts.
    InstallAudioConnectionsPresets();

    m_tickRateChannel = TRetainPtr<TLogChannel<TLogEntry<double>>>(
        new TLogChannel<TLogEntry<double>>(LogGuiTimers(), "GuiTimers", kTickRateEntries));
    RegisterLogChannel(CurrentAsyncLogger(), m_tickRateChannel);

    connect(&AudioClipboard(), &TAudioClipboard::signalUpdatedClipboard, this,
            [this] { emit signalUpdatedAudioClipboard(); });
}

TKorvaneApplication::~TKorvaneApplication()
{
    {
        const TScopedLogMarker marker(LogQuitting(), "~TKorvaneApplication");
    }
    SetActionInformer(nullptr);
    RemoveAudioConnectionsPresets();
    m_blinkSubscription.disconnect();
    if (m_componentFactory)
        m_componentFactory->release();
    gKorvaneApplication.store(nullptr, std::memory_order_release);
}

void TKorvaneApplication::installTranslations()
{
    const QLocale locale{QLocale::Language(language())};
    const bool english = locale.language() == QLocale::English;
    const QString programFolder = appSettings() ? appSettings()->programFolder : QCoreApplication::applicationDirPath();
    const QString folder = TPath(programFolder, QStringLiteral("Translations")).toSystemPath();
    TTranslator* translator = new TKorvaneTranslator(this, english);
    // Without its catalogue the program speaks English, placeholders replaced.
    if (!translator->load(QStringLiteral("app_") + locale.name(), folder) && !translator->isPassThrough()) {
        delete translator;
        translator = new TKorvaneTranslator(this, true);
    }
    m_translator = translator;
    installTranslator(translator);

    // Qt's own texts, when the core found no catalogue for them.
    if (english || (qtTranslator && !qtTranslator->isEmpty()))
        return;
    if (!qtTranslator)
        qtTranslator = new TTranslator(this, false);
    if (qtTranslator->load(QStringLiteral("qt_") + locale.name(), folder))
        installTranslator(qtTranslator);
}

// --- start and stop ---

void TKorvaneApplication::PostCtorInit()
{
    const TScopedLogMarker marker(LogStartup(), "TKorvaneApplication::PostCtorInit");
    m_pollingThread->startWithPriority(kPollingThreadPriority);
    TGuiApplication::PostCtorInit();
    if (IsRegularRun()) {
        const TScopedLogMarker seeds(LogStartup(), "RegisterMenuSeeds");
        if (const auto& registerMenus = GuiHooks().registerMenuTable) {
            for (const auto& seed : kMenuSeeds)
                registerMenus(seed);
        }
    }
    // The codecs and the metadata readers plug into audio file access before
    // its format table is built.
    InstallCodecEntries();
    InstallMetaDataFileHooks();
    // MP4 files carry their tags as items; the program keeps them as ID3.
    CodecHooks().mp4ItemsToMetadata = &Mp4ItemsToId3Chunk;
    CodecHooks().metadataToMp4Items = &Id3TagToMp4Items;
    InitFioPlugins();
    InitAudioFileFormat();
    InstallFormatPresetLoader();
    InstallSpecialAudioFileDialog();
    InstallCodecDialogs();
    InstallRibbonServices();
    // Montage sources of audio files play through the document's medium.
    RegisterMediaMaker(EMediaKind::Audio, [](QObject* document) -> TRetainPtr<AMedia> {
        auto* wave = qobject_cast<TWave*>(document);
        return wave ? CreateWaveMedia(*wave) : TRetainPtr<AMedia>();
    });
    SetAudioFileInfoLookup(&LookUpAudioFileInfo);
    // Peak and rainbow builds stop once the program quits.
    ImageBuildHooks().isApplicationClosing = [] {
        const auto* application = qobject_cast<TKorvaneApplication*>(QCoreApplication::instance());
        return application == nullptr || application->isQuitting();
    };
    // Files the program made in an earlier run and no longer needs go now;
    // lost recordings stay in the log until the main window offers them.
    if (IsRegularRun())
        FileLifeLog::cleanLogAtStart();
    InstallDeviceLayerServices(*this);
    // Versions an audio file's streamer no longer reads are released on the
    // main thread, through the order queue.
    SetMainThreadOrderSink([](TAny& order) noexcept {
        auto* application = static_cast<TKorvaneApplication*>(QCoreApplication::instance());
        return application != nullptr && application->orderQueue().tryPush(order);
    });
    UpdateSystemPriority();
    CreateMenuSeedActions();
    {
        const TScopedLogMarker step(LogStartup(), "Graphics::GraphicsFactory");
        Halvorn::Graphics::createSharedGraphicsFactory();
    }
    {
        const TScopedLogMarker step(LogStartup(), "lib.verodozava::ComponentFactory");
        if (m_componentFactory)
            m_componentFactory->release();
        m_componentFactory = new Halvorn::VerOdozava::ComponentFactory(std::vector<std::string>{});
    }
    if (!StartupSwitches().noExchange)
        InitRemoteTrigger();
    GlobalFileBufferPool().setupLogChannels();
    StartCursorBlinkTimer();
}

void TKorvaneApplication::PreDtorDeinit()
{
    executePendingOrders();
    // Ticks would reach services that are going.
    masterTimer().stop();
    const TScopedLogMarker marker(LogQuitting(), "TKorvaneApplication::PreDtorDeinit");
    PumpEventLoop("void __cdecl TKorvaneApplication::preDtorDeinit(void)", 1, QEventLoop::ExcludeUserInputEvents);
    executePendingOrders();
    qCInfo(LogQuitting) << "PreDtorDeinit 2";
    qCInfo(LogQuitting) << "PreDtorDeinit 3";
    AudioClipboard().updateExportState();
    qCInfo(LogQuitting) << "PreDtorDeinit 4";
    PumpEventLoop("void __cdecl TKorvaneApplication::preDtorDeinit(void)", 1, QEventLoop::ExcludeUserInputEvents);
    executePendingOrders();
    qCInfo(LogQuitting) << "PreDtorDeinit 5";
    qCInfo(LogQuitting) << "PreDtorDeinit 6";
    AudioClipboard().clear();
    qCInfo(LogQuitting) << "PreDtorDeinit 7";
    EndFioPlugins();
    EndCodecLibraries();
    qCInfo(LogQuitting) << "PreDtorDeinit 8";
    qCInfo(LogQuitting) << "PreDtorDeinit 9";
    EndDeviceLayerServices();
    qCInfo(LogQuitting) << "PreDtorDeinit 10";
    qCInfo(LogQuitting) << "PreDtorDeinit 11";
    qCInfo(LogQuitting) << "PreDtorDeinit 12";
    TGuiApplication::PreDtorDeinit();
    qCInfo(LogQuitting) << "PreDtorDeinit 13";
    // Closing files from now on leaves their peak files alone.
    AudioFileHooks().shuttingDown = true;
    if (m_componentFactory) {
        m_componentFactory->release();
        m_componentFactory = nullptr;
    }
    Halvorn::Graphics::releaseSharedGraphicsFactory();
    // Orders that must arrive are all executed before the services go.
    ExecuteAllPendingOrders(m_orderQueue, OrderExecutors());
    SetMainThreadOrderSink(nullptr);
    m_pollingThread->stop();
}

void TKorvaneApplication::_AboutToQuitGui()
{
}

void TKorvaneApplication::_HttpRequestFinished(QNetworkReply* reply)
{
    if (!reply)
        return;
    m_httpReply = reply->readAll();
    reply->deleteLater();
}

void TKorvaneApplication::_NoReadCdrDevice()
{
}

// --- orders and the periodic hook ---

void TKorvaneApplication::executePendingOrders()
{
    ExecuteOnePendingOrder(m_orderQueue, OrderExecutors());
}

void TKorvaneApplication::executeOrder(TAny& order)
{
    OrderExecutors().execute(order);
}

void TKorvaneApplication::measureTickRate()
{
    const int64_t now = ElapsedNanoseconds();
    const double rate = m_lastTickRateMeasure == 0 ? 0.0 : 1e9 / double(now - m_lastTickRateMeasure);
    m_lastTickRateMeasure = now;
    if (rate != 0.0 && m_tickRateChannel)
        m_tickRateChannel->add(TLogEntry<double>(now, rate));
}

void TKorvaneApplication::onPeriodicTick()
{
    if (LogGuiTimers().isInfoEnabled())
        measureTickRate();
    if (m_periodicSteps.engineNotifications)
        m_periodicSteps.engineNotifications();
    if (m_periodicSteps.playbackTracker)
        m_periodicSteps.playbackTracker();
    if (m_periodicSteps.remoteControl)
        m_periodicSteps.remoteControl();
    executePendingOrders();
}

// --- the command line ---

QString TKorvaneApplication::EncodeArgumentMessage(const QStringList& arguments)
{
    return kMessagePrefix
        + QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact));
}

QStringList TKorvaneApplication::DecodeArgumentMessage(const QString& message)
{
    if (!message.startsWith(kMessagePrefix))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(message.mid(kMessagePrefix.size()).toUtf8());
    if (!document.isArray())
        return {};
    QStringList arguments;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString())
            return {};
        arguments.append(value.toString());
    }
    return arguments;
}

QStringList TKorvaneApplication::splitCommandLine(const QString& line) const
{
    return DecodeArgumentMessage(line);
}

QString TKorvaneApplication::loggableCommandLine(const QString& line) const
{
    if (line.isEmpty())
        return line;
    const QStringList arguments = DecodeArgumentMessage(line);
    return arguments.isEmpty() ? QStringLiteral("[withheld]") : LoggableArguments(arguments).join(u' ');
}

QStringList TKorvaneApplication::loggableArguments(const QStringList& arguments) const
{
    return LoggableArguments(arguments);
}

QStringList TKorvaneApplication::messageArguments(const QStringList& arguments) const
{
    QStringList kept;
    const QString executable = ComparablePath(QCoreApplication::applicationFilePath());
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.isEmpty() || argument == QLatin1String("--oneShot"))
            continue;
        if (i == 0 && ComparablePath(argument) == executable)
            continue;
        kept.append(argument);
    }
    return kept;
}

ECommandLineResults TKorvaneApplication::preProcessCommandLine(const QStringList& arguments)
{
    qCInfo(LogCommandLine) << "preProcessCommandLine";
    QStringList all = arguments;
    if (all.isEmpty()) {
        // The first process argument is always the program itself, however
        // it was typed.
        all = QCoreApplication::arguments();
        if (!all.isEmpty())
            all.removeFirst();
    }
    qCInfo(LogCommandLine).noquote() << QStringLiteral("%1 arguments").arg(all.size());
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (!all[i].isEmpty())
            qCInfo(LogCommandLine).noquote()
                << QStringLiteral("arg(%1) -> %2").arg(i).arg(LoggableArgument(all[i], i > 0 && all[i - 1] == QLatin1String("--protocol-uri")));
    }
    m_pendingArguments = messageArguments(all);

    if (TSingleApplication::isRunning()) {
        qCInfo(LogCommandLine) << "Korvane instance already running";
        qCInfo(LogCommandLine) << "Message to forward:" << LoggableArguments(m_pendingArguments);
        if (HeadlessRun) {
            qCInfo(LogCommandLine) << "New Korvane instance starting...";
            return kCommandLineGoOn;
        }
        // The running instance has a working folder of its own.
        const QStringList message = WithAbsoluteFileArguments(m_pendingArguments, QDir::current());
        qCInfo(LogCommandLine) << "Message to send" << LoggableArguments(message);
        if (sendMessage(EncodeArgumentMessage(message), kHandOffTimeoutMs)) {
            qCInfo(LogCommandLine) << "Message sent";
            if (canRunMultipleInstances() && message.isEmpty() && m_displayAvailable
                && AskOkCancel(tr("An instance of $APP_NAME$ is already running. Are you sure you want to launch "
                                  "another instance?"),
                               0)) {
                m_additionalInstance = true;
                qCInfo(LogCommandLine) << "New Korvane instance starting...";
                return kCommandLineGoOn;
            }
            m_startupExitCode = 0;
        } else {
            qCInfo(LogCommandLine) << "Message could NOT be sent";
            WriteStandardError(tr("The command line could not be handed over to the running instance."));
            m_startupExitCode = 1;
        }
        qCInfo(LogCommandLine) << "Exiting Korvane now";
        return kCommandLineStop;
    }

    qCInfo(LogCommandLine) << "No Korvane already running";
    // The one instance of the user: what an earlier run left in the
    // temporary folder can go.
    AppFolderValues().emptyTempFolderAtStart = isListening();
    setEarlyCommandLine(true);
    const QStringList kept = m_pendingArguments;
    ECommandLineResults result = kCommandLineGoOn;
    {
        // The user reads the outcome once, plainly, from the handlers; the
        // log lines of the check go to the log files only.
        const TDebuggerOutputMute quiet;
        result = interpretCommandLineTokens(m_pendingArguments);
    }
    m_pendingArguments = kept; // the late pass reads them again
    setEarlyCommandLine(false);
    m_startupExitCode = result == kCommandLineError ? 1 : 0;
    return result;
}

ECommandLineResults TKorvaneApplication::interpretCommandLineTokens(const QStringList& tokens)
{
    qCInfo(LogCommandLine) << "interpretCommandLineTokens" << LoggableArguments(tokens);
    if (tokens.isEmpty())
        return kCommandLineGoOn;
    if (!m_parser) {
        m_parser = new TCommandLineParser({}, this);
        m_parser->setEntries(kCommandLineSwitches);
        // "--help" prints the usage and ends the start with exit code 0.
        m_parser->setHelpEnabled(true);
        m_parser->setVersionEnabled(false);
        connect(m_parser, &TCommandLineParser::signalStartParsing, this,
                &TKorvaneApplication::_onStartParsingCommandLine);
        connect(m_parser, &TCommandLineParser::signalEndSuccessfulParsing, this,
                &TKorvaneApplication::_onCommandLineSuccessfulParsingEnd);
        connect(m_parser, &TCommandLineParser::signalSwitchFound, this,
                &TKorvaneApplication::_commandLineSwitchFound);
        connect(m_parser, &TCommandLineParser::signalParameterFound, this,
                &TKorvaneApplication::_commandLineParameterFound);
        connect(m_parser, &TCommandLineParser::signalTaglessParameterFound, this,
                &TKorvaneApplication::_onCommandLineTaglessParameterFound);
        connect(m_parser, &TCommandLineParser::signalAllTaglessParameterFound, this,
                &TKorvaneApplication::_onAllCommandLineTaglessParameterFound);
        connect(m_parser, &TCommandLineParser::signalParseError, this,
                &TKorvaneApplication::_onCommandLineParseError);
    }
    m_parser->setArguments(tokens);
    return m_parser->parse();
}

void TKorvaneApplication::appendPendingFile(const QString& path)
{
    // An absolute path: never taken for a switch.
    m_pendingArguments.append(QFileInfo(path).absoluteFilePath());
}

ECommandLineResults TKorvaneApplication::_processPendingCommandLine()
{
    const QStringList arguments = std::exchange(m_pendingArguments, QStringList());
    if (arguments.isEmpty())
        return kCommandLineGoOn;
    return interpretCommandLineTokens(arguments);
}

void TKorvaneApplication::_QuitSignalReceived(int signalNumber)
{
    qCInfo(LogQuitting).noquote() << QStringLiteral("Quit requested by signal %1").arg(signalNumber);
    requestExit();
}

void TKorvaneApplication::requestExit()
{
    qCInfo(LogQuitting) << "Exit requested";
    initiateIrreversibleQuitting();
    QCoreApplication::quit();
}

void TKorvaneApplication::_onStartParsingCommandLine()
{
    qCInfo(LogCommandLine) << "_onStartParsingCommandLine" << "Early" << isEarlyCommandLine();
    m_drovarnContext = false;
}

void TKorvaneApplication::_onCommandLineSuccessfulParsingEnd()
{
    qCInfo(LogCommandLine) << "_onCommandLineSuccessfulParsingEnd" << "Early" << isEarlyCommandLine();
    m_drovarnContext = false;
}

void TKorvaneApplication::_commandLineSwitchFound(const QString& name, ECommandLineResults*)
{
    const bool early = isEarlyCommandLine();
    qCInfo(LogCommandLine) << "_commandLineSwitchFound" << "Early" << early << name;
    if (early) {
        RecordEarlySwitch(name);
        return;
    }
    if (name == QLatin1String("xjex"))
        m_drovarnContext = true;
    else if (name == QLatin1String("quit"))
        _Quit();
}

void TKorvaneApplication::_commandLineParameterFound(const QString& name, const QVariant& value,
                                                     ECommandLineResults* result)
{
    const bool early = isEarlyCommandLine();
    const QString text = value.toString();
    const bool protocolUri = name == QLatin1String(kProtocolUriOption);
    qCInfo(LogCommandLine) << "_commandLineParameterFound" << "Early" << early << name
                           << (protocolUri ? LoggableArgument(text, true) : LoggableArgument(text));
    if (!early) {
        if (protocolUri)
            AcceptProtocolUri(text);
        return;
    }
    const ECommandLineResults recorded = RecordEarlyParameter(name, text);
    if (recorded != kCommandLineGoOn)
        *result = recorded;
}

void TKorvaneApplication::_onCommandLineTaglessParameterFound(const QString& name, const QVariant& value)
{
    qCInfo(LogCommandLine) << "_onCommandLineTaglessParameterFound" << "Early" << isEarlyCommandLine() << name
                           << LoggableArgument(value.toString());
}

void TKorvaneApplication::_onAllCommandLineTaglessParameterFound(const QStringList& files)
{
    qCInfo(LogCommandLine) << "_onAllCommandLineTaglessParameterFound" << "Drovarn Context:" << m_drovarnContext
                           << files;
    if (isEarlyCommandLine() || !m_drovarnContext) {
        TGuiApplication::interpretCommandLineTokens(files);
        return;
    }
    if (!files.isEmpty())
        _OpenFromSequencer(files.first());
}

void TKorvaneApplication::_onCommandLineParseError(const QString& text)
{
    qCWarning(LogCommandLine).noquote() << "Command line error:" << text;
    if (isEarlyCommandLine()) {
        WriteStandardError(tr("Command line error") + QLatin1String(": ") + text);
        return;
    }
    // The text quotes arguments as typed: escaped, so that none is read as markup.
    ShowWarningMessage(HtmlBold(tr("Command line error")) + QLatin1String("<br><br>") + text.toHtmlEscaped());
}
