// Checks of the program's application object that need the object itself:
// they run as built-in unit tests inside the samples program, whose
// "--unit_test" run builds the real application first.

#include "foundation/system/run_mode.h"
#include "foundation/testing/unit_test_runner.h"
#include "lib.qtx/source/actions/action_informer.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/application/common_words.h"
#include "lib.qtx/source/application/controllable_parameter.h"
#include "lib.qtx/source/documents/document.h"
#include "source/app/app_global_settings.h"
#include "source/app/app_services.h"
#include "source/app/application_parameters.h"
#include "source/app/korvane_action_informer.h"
#include "source/app/korvane_translator.h"
#include "source/app/korvane_application.h"
#include "source/app/sequencer_link.h"
#include "source/app/main_thread_messages.h"
#include "source/app/service_steps.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/dialogs/commands/backstage_hooks.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/style/help/help_assistant.h"
#include "lib.qtx/source/style/help/whats_this_popup.h"
#include "lib.qtx/source/style/tooltips/rich_tool_tip.h"
#include "lib.qtx/source/style/tooltips/tool_tip_widget.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFileOpenEvent>
#include <QtCore/QSettings>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtCore/QLocale>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>

#include <cmath>
#include <memory>
#include <vector>

namespace {

TKorvaneApplication& App()
{
    return *TheKorvaneApplication();
}

// The services a check installs, gone again at its end.
struct TServicesScope
{
    TServicesScope() { AppServices() = TAppServices(); }
    ~TServicesScope() { AppServices() = TAppServices(); }
};

} // namespace

UNIT_TEST(ApplicationObject, iconNames)
{
    UNIT_CHECK(App().resolveIconName(QStringLiteral("$ApplicationIcon$")) == QStringLiteral("Korvane"));
    UNIT_CHECK(App().resolveIconName(QStringLiteral("$applicationicon$")) == QStringLiteral("$applicationicon$"));
    UNIT_CHECK(App().namedPixmap(QStringLiteral("fade_lin"), 16).isNull());
    TServicesScope scope;
    AppServices().fadeShapePixmap = [](const QString&, int size) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::red);
        return pixmap;
    };
    UNIT_CHECK(App().namedPixmap(QStringLiteral("@fade_lin"), 16).width() == 16);
    UNIT_CHECK(App().namedPixmap(QStringLiteral("@FADE_lin"), 16).isNull());
}

UNIT_TEST(ApplicationObject, shortcutContexts)
{
    UNIT_CHECK(App().shortcutContextsOverlap(0x10300, 0x102FF));
    UNIT_CHECK(App().shortcutContextsOverlap(0x102FF, 0x10300));
    UNIT_CHECK(App().shortcutContextsOverlap(0x10300, 0x10300));
    UNIT_CHECK(App().shortcutContextsOverlap(0x200, 0x107AB));
    UNIT_CHECK(!App().shortcutContextsOverlap(0x200, 0x10800));
}

UNIT_TEST(ApplicationObject, styleKinds)
{
    TServicesScope scope;
    QObject transport;
    transport.setObjectName(QStringLiteral("ExtendTransportBarButton"));
    UNIT_CHECK_EQUAL(App().styleKindOf(&transport), 2);
    AppServices().isDarkColorScheme = [] { return true; };
    UNIT_CHECK_EQUAL(App().styleKindOf(&transport), 26);
    QToolButton tabButton;
    UNIT_CHECK_EQUAL(App().styleKindOf(&tabButton), 2);
    tabButton.setProperty("_cm_TabButton", true);
    UNIT_CHECK_EQUAL(App().styleKindOf(&tabButton), 14);
    UNIT_CHECK_EQUAL(App().styleKindOf(nullptr), 2);
}

UNIT_TEST(ApplicationObject, noQuitWhileRecording)
{
    TServicesScope scope;
    int windowsShown = 0;
    AppServices().isRecording = [] { return true; };
    AppServices().showRecordingWindow = [&] { ++windowsShown; };
    UNIT_CHECK(!App().canQuit(false));
    UNIT_CHECK_EQUAL(windowsShown, 0);
    UNIT_CHECK(!App().canQuit(true));
    UNIT_CHECK_EQUAL(windowsShown, 1);
    AppServices().isRecording = [] { return false; };
    UNIT_CHECK(App().canQuit(false));
}

UNIT_TEST(ApplicationObject, tenthSecondTick)
{
    TServicesScope scope;
    QStringList opened;
    int stops = 0;
    AppServices().openFile = [&](const QString& path, const QVariant&) {
        opened.append(path);
        return TDocumentRef();
    };
    AppServices().stopPlayback = [&](int) { ++stops; };
    PendingOpens().append({QStringLiteral("/a.wav"), QVariant(), false});
    PendingOpens().append({QStringLiteral("/b.wav"), QVariant(), false});
    StopRequestedFlag().store(true);
    App().onTenthSecondTick();
    App().onTenthSecondTick();
    UNIT_CHECK(opened == QStringList{"/a.wav"}); // one a second
    UNIT_CHECK_EQUAL(stops, 1);
    UNIT_CHECK(!StopRequestedFlag().load());
    PendingOpens().clear();
}

UNIT_TEST(ApplicationObject, protocolRequestsJoinThePendingCommandLine)
{
    QFileOpenEvent event(QUrl(QStringLiteral("net-halvorn-korvanezentho://auth/cb?code=1")));
    QCoreApplication::sendEvent(&App(), &event);
    const QStringList pending = App().pendingArguments();
    UNIT_CHECK(!pending.isEmpty()
               && pending.last() == QStringLiteral("--protocol-uri=net-halvorn-korvanezentho://auth/cb?code=1"));
    App()._processPendingCommandLine();
    UNIT_CHECK(App().pendingArguments().isEmpty());
}

UNIT_TEST(ApplicationObject, links)
{
    TServicesScope scope;
    QWidget widget;
    QString edited;
    AppServices().editEffects = [&](QWidget*, const QString& kind, int64_t id) {
        edited = kind + QString::number(id);
    };
    App()._LinkActivated(&widget, QStringLiteral("_EditFx_clip:12"));
    UNIT_CHECK(edited == QStringLiteral("clip12"));
    App()._LinkActivated(&widget, QStringLiteral("_EditFx_"), QStringLiteral("track:7"));
    UNIT_CHECK(edited == QStringLiteral("track7"));
    AudioRegionsRequestedFlag().store(false);
    App()._LinkActivated(&widget, QStringLiteral("_OpenAudioRegions_"));
    UNIT_CHECK(AudioRegionsRequestedFlag().load());
    UNIT_CHECK(widget.isVisible());
    AudioRegionsRequestedFlag().store(false);
    App()._LinkActivated(QPointer<QWidget>(), QStringLiteral("_OpenAudioRegions_"), QString());
    UNIT_CHECK(!AudioRegionsRequestedFlag().load());
}

UNIT_TEST(ApplicationObject, serviceSteps)
{
    TServicesScope scope;
    QStringList paths, titles, descriptions;
    App().ListSettingsLocations(paths, titles, descriptions);
    UNIT_CHECK_EQUAL(paths.size(), 6);
    UNIT_CHECK(titles.value(3) == QStringLiteral("Startup switches"));
    UNIT_CHECK(paths.value(3).endsWith(QStringLiteral("Startup.ini")));

    AppServices().processingBlockSize = [] { return 256; };
    UNIT_CHECK_EQUAL(App().WarnIfVeryLowLatency(), 256);

    const TToolWindowActionMap map = App().addToolWindowActions(std::make_shared<QMap<QString, QByteArray>>());
    UNIT_CHECK_EQUAL(map->size(), 21);

    App().SaveDiagnosticSwitches();
    const QSettings* startup = App().appSettings()->activeStartupFile();
    UNIT_CHECK(startup->contains(QStringLiteral("errorLogging")) && startup->contains(QStringLiteral("diagCode2")));
}

UNIT_TEST(ApplicationObject, editCursorBlink)
{
    TServicesScope scope;
    QObject first;
    QObject second;
    QObject* active = &first;
    QStringList ticks;
    AppServices().activeAudioObject = [&] { return active; };
    AppServices().isOpenDocument = [](QObject*) { return true; };
    AppServices().editCursorTick = [&](QObject* object, bool blink) {
        ticks.append((object == &first ? QStringLiteral("first ") : QStringLiteral("second ")) + (blink ? "1" : "0"));
    };
    App().BlinkEditCursor();
    active = &second;
    App().BlinkEditCursor();
    UNIT_CHECK(ticks == (QStringList{"first 1", "second 1", "first 0"}));
}

// --- the parameters of the context "Global" ---

UNIT_TEST(ApplicationParameters, reportedValues)
{
    TServicesScope scope;
    bool playing = false;
    AppServices().isPlaying = [&playing] { return playing; };
    AppServices().masterSectionBypassed = [] { return true; };
    AppServices().remoteModifierWord = [] { return uint32_t(0x20); }; // bit 5
    AppServices().recordingState = [] { return 2; };
    const auto value = [](const char* key, int number = 0) {
        return App().parameterValue(TControllableParameter(QByteArray(key), number));
    };
    UNIT_CHECK(value("StopPlayback") == 1.0); // before anything has played
    UNIT_CHECK(value("StartPlayback") == 0.0);
    playing = true;
    UNIT_CHECK(value("StartPlayback") == 1.0);
    UNIT_CHECK(value("StopPlayback") == 0.0);
    UNIT_CHECK(value("MasterSectionBypass") == 1.0);
    UNIT_CHECK(value("Modifier", 1) == 1.0);
    UNIT_CHECK(value("Modifier", 0) == 0.0);
    UNIT_CHECK(value("RecordButton") == 1.0);
    UNIT_CHECK(value("SwitchToWaveWorkspace") == 0.0);
    UNIT_CHECK(value("Unknown") == -1.0);
    UNIT_CHECK(value("startplayback") == -1.0); // keys compare exactly
}

UNIT_TEST(ApplicationParameters, newValues)
{
    TServicesScope scope;
    QList<std::pair<int, bool>> bits;
    QList<QByteArray> feedback;
    int toggles = 0;
    AppServices().setRemoteModifierBit = [&bits](int bit, bool on) { bits.append({bit, on}); };
    AppServices().sendParameterFeedback = [&feedback](const QByteArray& context, const QByteArray& name) {
        feedback.append(context + '/' + name);
    };
    AppServices().toggleMasterSectionBypass = [&toggles] { ++toggles; };
    QList<QByteArray> refreshed;
    AppServices().refreshRemoteParameters = [&refreshed](const QByteArray& context, const QList<QByteArray>& names) {
        refreshed.append(context + ':' + QByteArray::number(names.size()));
    };
    QWidget waveView;
    AppServices().activeWaveView = [&waveView] { return &waveView; };

    App().setParameterValue(TControllableParameter("Modifier", 0), 0.5, 0);
    App().setParameterValue(TControllableParameter("Modifier", 0), std::nan(""), 0);
    App().setParameterValue(TControllableParameter("Modifier", 2), 0.0, 0);
    UNIT_CHECK(bits == (QList<std::pair<int, bool>>{{4, true}, {4, true}, {6, false}}));

    App().setParameterValue(TControllableParameter("MasterSectionBypass", 0), 0.0, 0);
    UNIT_CHECK_EQUAL(toggles, 1);

    const bool before = StudioEqMode();
    App().setParameterValue(TControllableParameter("StudioEqMode", 0), 0.0, 0);
    UNIT_CHECK(StudioEqMode() != before); // a value of 0 still toggles
    App().setParameterValue(TControllableParameter("StudioEqMode", 0), 1.0, 0);
    UNIT_CHECK(StudioEqMode() == before);
    UNIT_CHECK(feedback.count("Global/StudioEqMode") == 2 && feedback.contains("Global/MasterSectionBypass"));
    // On: the four EQ parameters; off: everything of the active document's context.
    UNIT_CHECK(refreshed == (before ? QList<QByteArray>{"Wave:0", "StudioEqContext:4"}
                                    : QList<QByteArray>{"StudioEqContext:4", "Wave:0"}));

    App().setParameterValue(TControllableParameter("Unknown", 0), 1.0, 0);
    UNIT_CHECK_EQUAL(toggles, 1);
}

UNIT_TEST(ApplicationParameters, cursorMoves)
{
    TServicesScope scope;
    QList<int> steps;
    AppServices().stepCursorMove = [&steps](QObject*, int direction, int) { steps.append(direction); };
    auto* object = new QObject;
    App().SetCursorMove(object, 2);
    App().onTenthSecondTick();
    App().onMouseButtonEvent(2); // any press or release ends it
    App().onTenthSecondTick();
    App().SetCursorMove(object, 1);
    delete object; // a destroyed object ends it silently
    App().onTenthSecondTick();
    UNIT_CHECK(steps == QList<int>{2});
    UNIT_CHECK_EQUAL(App().cursorMoveDirection(), 1);
    QWidget shown;
    App().onWidgetShown(&shown);
    UNIT_CHECK_EQUAL(App().cursorMoveDirection(), 0);
}

// --- the sequencer link ---

UNIT_TEST(SequencerLink, editedFile)
{
    TServicesScope scope;
    QObject document;
    bool opens = false;
    AppServices().openFile = [&opens](const QString&, const QVariant&) {
        return opens ? TDocumentRef(reinterpret_cast<TDocument*>(quintptr(0x10)), [](TDocument*) {}) : TDocumentRef();
    };
    AppServices().documentObject = [&document](TDocument*) { return &document; };
    int changes = 0;
    const QMetaObject::Connection counting = QObject::connect(
        &App(), &TKorvaneApplication::signalChangeAboutDrovarnAudioEventFile, [&changes] { ++changes; });

    App()._OpenFromSequencer(QStringLiteral("/no/such.wav"));
    UNIT_CHECK_EQUAL(changes, 0); // could not be opened: nothing changes
    UNIT_CHECK(!IsSequencerEditedFile(&document));
    opens = true;
    App()._OpenFromSequencer(QStringLiteral("/m/edit.wav"));
    UNIT_CHECK_EQUAL(changes, 1);
    UNIT_CHECK(IsSequencerEditedFile(&document));
    QObject other;
    App()._CleanupOnDocDestruction(&other);
    UNIT_CHECK(IsSequencerEditedFile(&document));
    App()._CleanupOnDocDestruction(&document); // the edited document goes
    UNIT_CHECK(!IsSequencerEditedFile(&document));
    UNIT_CHECK_EQUAL(changes, 2);
    App()._CancelFromSequencer();
    UNIT_CHECK_EQUAL(changes, 3);
    QObject::disconnect(counting);
}

// The edited file is known by its document's address, which a later
// document may get: the destruction of the document forgets it.
UNIT_TEST(SequencerLink, destroyedDocumentIsForgotten)
{
    TServicesScope scope;
    auto document = std::make_unique<TDocument>(nullptr, QStringLiteral("/m/sequenced.wav"));
    QObject* object = document.get();
    AppServices().openFile = [&document](const QString&, const QVariant&) {
        return TDocumentRef(document.get(), [](TDocument*) {});
    };
    AppServices().documentObject = [](TDocument* opened) -> QObject* { return opened; };
    App()._OpenFromSequencer(QStringLiteral("/m/sequenced.wav"));
    UNIT_CHECK(IsSequencerEditedFile(object));
    document.reset();
    UNIT_CHECK(!IsSequencerEditedFile(object));
}

UNIT_TEST(SequencerLink, montageEffectsOnce)
{
    TServicesScope scope;
    QObject montage;
    bool created = false;
    int creations = 0;
    AppServices().documentById = [](int64_t id) {
        return id == 42 ? TDocumentRef(reinterpret_cast<TDocument*>(quintptr(0x20)), [](TDocument*) {})
                        : TDocumentRef();
    };
    AppServices().documentObject = [&montage](TDocument*) { return &montage; };
    AppServices().isMontage = [](const QObject*) { return true; };
    AppServices().montageEffectsCreated = [&created](const QObject*) { return created; };
    AppServices().createMontageEffects = [&](QObject*) {
        ++creations;
        created = true;
    };
    App()._InstantiateMontageEffects(QVariant(qint64(42)));
    App()._InstantiateMontageEffects(QVariant(qint64(42)));
    App()._InstantiateMontageEffects(QVariant(qint64(7)));
    UNIT_CHECK_EQUAL(creations, 1);
}

// --- files, menus, views and windows ---

UNIT_TEST(ApplicationMenus, audioFilesOfMontages)
{
    TServicesScope scope;
    QObject montage;
    montage.setObjectName(QStringLiteral("Album"));
    QList<QObject*> files;
    std::vector<std::unique_ptr<QObject>> owned;
    for (int i = 0; i < 21; ++i) {
        owned.push_back(std::make_unique<QObject>());
        owned.back()->setObjectName(QStringLiteral("take %1").arg(i));
        files.append(owned.back().get());
    }
    AppServices().openMontages = [&montage] { return QList<QObject*>{&montage}; };
    AppServices().montageAudioFiles = [&files](QObject*) { return files; };
    QList<QObject*> chosen;
    const std::unique_ptr<QMenu> menu(App().audioFilesInMontagesMenu(
        nullptr, QStringLiteral("Wave"), 0, [&chosen](const QList<QObject*>& documents) { chosen = documents; }));
    UNIT_CHECK(menu && menu->isEnabled());
    if (!menu)
        return;
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts.append(action->text());
    }
    UNIT_CHECK_EQUAL(texts.size(), 21); // 20 files and "More..."
    UNIT_CHECK(texts.last() == QStringLiteral("More") + QChar(0x2026)); // "More...", through the translator
    menu->actions().value(2)->trigger(); // after the montage's section
    UNIT_CHECK(chosen == QList<QObject*>{files[1]});

    UNIT_CHECK(!App().audioFilesInMontagesMenu(nullptr, QStringLiteral("Script"), 0, nullptr));
    files.clear();
    const std::unique_ptr<QMenu> empty(App().audioFilesInMontagesMenu(nullptr, QStringLiteral("Wave"), 0, nullptr));
    UNIT_CHECK(empty && !empty->isEnabled());
}

UNIT_TEST(ApplicationMenus, answers)
{
    TServicesScope scope;
    UNIT_CHECK(App().screenClass() <= 2);
    UNIT_CHECK(!App().isActionShownInMenu("ActViewSaveAsDefaultLayout",
                                          "MenuBarMain/MenuWorkspace/SubMenuWorkspaceLayout/Sub"));
    UNIT_CHECK(App().isActionShownInMenu("ActViewSaveAsDefaultLayout", "MenuBarMain/MenuWindows"));
    UNIT_CHECK(App().isActionShownInMenu("ActSave", "MenuBarMain/MenuWorkspace/SubMenuWorkspaceLayout"));
    UNIT_CHECK(App().colorSchemeFolderName(1000) == QStringLiteral("Korvane8"));
    UNIT_CHECK(App().colorSchemeFolderName(2).isEmpty());
    UNIT_CHECK_EQUAL(App().FindDockWindowSortIndex("TimeCodeWindow2"), 12);
    UNIT_CHECK(App().categoryLists(3) == (QPair<QStringList, QStringList>()));
    UNIT_CHECK(!App().showsFileExtension(QStringLiteral("Wave")));
    AppServices().waveDisplaysFileExtensions = [] { return true; };
    UNIT_CHECK(App().showsFileExtension(QStringLiteral("Wave")));
    UNIT_CHECK(!App().showsFileExtension(QStringLiteral("AudioMontage")));
    UNIT_CHECK(!App().isPresetPathOffered(QStringLiteral("Encoded/Aac"), 0) || !IsRegularRun());

    int alarms = 0;
    AppServices().playAlarmSound = [&alarms] { ++alarms; };
    AppServices().alarmPreferences = [] { return TAlarmPreferences{true, true, 10}; };
    App().onLongTaskFinished(60, 0); // not blocking, but only blocking tasks ring
    App().onLongTaskFinished(5, 1);  // too short
    App().onLongTaskFinished(10, 1);
    UNIT_CHECK_EQUAL(alarms, App().isRunning() && !App().isQuitting() ? 1 : 0);
}

UNIT_TEST(ApplicationObject, informerTablesAndTexts)
{
    UNIT_CHECK(dynamic_cast<TKorvaneActionInformer*>(&ActionInformer()) != nullptr);
    // The framework's commands join in a run with user interface only.
    UNIT_CHECK((FindActionDescriptor("ActSaveAll") != nullptr) == IsRegularRun());
    UNIT_CHECK(FindActionDescriptor("MenuBarMain/MenuHelp") != nullptr); // the program's tables
    UNIT_CHECK(App().commonText(CommonTextTheFileExplorer) == QStringLiteral("the File Manager"));
    UNIT_CHECK(QCoreApplication::translate("Test", "Quit $APP_NAME$...") == QStringLiteral("Quit Korvane")
                                                                                   + QChar(0x2026));
    App().CreateMenuSeedActions();
    UNIT_CHECK(App().ownAction("ActEditTextSnippets") && App().ownAction("ActSeparator")
               && App().ownAction("ActSeparator")->isSeparator());
    QAction* first = App().ownAction("ActEditAutoVariables");
    App().CreateMenuSeedActions(); // once
    UNIT_CHECK(App().ownAction("ActEditAutoVariables") == first);
}

UNIT_TEST(ApplicationObject, constructionSteps)
{
    // The settings group "Application" reads and writes exactly one folder.
    UNIT_CHECK_EQUAL(AppFolderValues().tempFolders.size(), 1);
    UNIT_CHECK(qobject_cast<TKorvaneTranslator*>(App().translator()) != nullptr);
}

UNIT_TEST(ApplicationObject, cursorBlinkRates)
{
    const int32_t saved = EditCursorBlinkTimeout();
    const int64_t before = App().masterTimer().rateGroup(1).observerCount();
    EditCursorBlinkTimeout() = 7; // no group of its own: once a second
    App().StartCursorBlinkTimer();
    UNIT_CHECK_EQUAL(App().masterTimer().rateGroup(1).observerCount(), before + 1);
    EditCursorBlinkTimeout() = 0;
    App().StartCursorBlinkTimer();
    UNIT_CHECK_EQUAL(App().masterTimer().rateGroup(1).observerCount(), before);
    EditCursorBlinkTimeout() = saved;
    App().StartCursorBlinkTimer();
}

UNIT_TEST(ApplicationObject, systemFilesJoinThePendingArguments)
{
    const QStringList before = App().pendingArguments();
    App().appendPendingFile(QStringLiteral("relative.wav"));
    UNIT_CHECK(App().pendingArguments().size() == before.size() + 1
               && App().pendingArguments().last().startsWith(u'/'));
    App()._processPendingCommandLine();
}

namespace {

// The addresses the desktop's browser would have opened.
class TCheckedAddresses : public QObject
{
    Q_OBJECT

public slots:
    void open(const QUrl& url) { urls.append(url.toString()); }

public:
    QStringList urls;
};

} // namespace

// Help asked for by the application, a dialog or the backstage reaches the
// program's assistant and opens one address in the browser.
UNIT_TEST(ProgramHooks, helpRequestsOpenTheirAddresses)
{
    UNIT_CHECK(GetAssistant() != nullptr);
    TCheckedAddresses opened;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "open");
    const QLocale locale;
    QLocale::setDefault(QLocale(QLocale::English));
    HelpPageMap().insert(QStringLiteral("wiring_check"), QStringLiteral("wiring-check"));
    const std::function<void(const QString&)> requests[] = {
        GuiHooks().showHelp, DialogUiHooks().showHelpPage, BackstageHooks().showHelp};
    for (const auto& request : requests) {
        UNIT_CHECK(static_cast<bool>(request));
        if (!request)
            continue;
        opened.urls.clear();
        request(QStringLiteral("wiring_check"));
        UNIT_CHECK(opened.urls
                   == QStringList{QStringLiteral("https://help.korvane.com/korvane_zentho/v12/en/wiring-check.html")});
        opened.urls.clear();
        request(QStringLiteral("https://example.org/notes"));
        UNIT_CHECK(opened.urls == QStringList{QStringLiteral("https://example.org/notes")});
    }
    HelpPageMap().remove(QStringLiteral("wiring_check"));
    QLocale::setDefault(locale);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

// A tool tip's "_WhatsThis_" link shows the program's popup, which keeps
// tool tips away until the application ends the state.
UNIT_TEST(ProgramHooks, whatsThisLinksShowTheProgramsPopup)
{
    QWidget widget;
    widget.setWhatsThis(QStringLiteral("Levels of the master section"));
    widget.setToolTip(QStringLiteral("Wiring tip"));
    widget.resize(100, 40);
    widget.show();
    static_cast<TGuiApplication&>(App())._LinkActivated(&widget, QStringLiteral("_WhatsThis_"));
    const TWhatsThisWidget* popup = TWhatsThisWidget::current();
    UNIT_CHECK(popup != nullptr);
    UNIT_CHECK(popup && popup->targetWidget() == &widget && popup->text().contains(QStringLiteral("master section")));
    UNIT_CHECK(IsWhatsThisActive());

    const auto showsWiringTip = [&widget] {
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), widget.mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(&widget, &help);
        const TToolTipWidget* tip = TToolTipWidget::current();
        return tip && tip->text().contains(QStringLiteral("Wiring tip"));
    };
    UNIT_CHECK(!showsWiringTip());

    App()._ExitWhatsThis();
    UNIT_CHECK(TWhatsThisWidget::current() == nullptr);
    UNIT_CHECK(!IsWhatsThisActive());
    UNIT_CHECK(showsWiringTip());
    if (const auto& hide = GuiHooks().hideToolTipWindow)
        hide();
}

// A mouse move over a menu entry with help shows that help as a rich tool
// tip beside the entry.
UNIT_TEST(ProgramHooks, hoveredMenuEntriesShowTheirHelp)
{
    QMenu menu;
    QAction* action = menu.addAction(QStringLiteral("Normalize"));
    action->setWhatsThis(QStringLiteral("Raises the level to the chosen peak"));
    menu.popup(QPoint(100, 100));
    const QPoint at = menu.actionGeometry(action).center();
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(menu.mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&menu, &move);
    const TRichToolTip* tip = TRichToolTip::current();
    UNIT_CHECK(tip != nullptr);
    UNIT_CHECK(tip && tip->body().contains(QStringLiteral("chosen peak")));
    HideRichToolTip();
    menu.hide();
}

#include "application_checks.moc"
