// The main workspace's general commands: their reported state and what a
// trigger does, with documents of two small types standing for audio files
// and montages and the services above the main window recorded.

#include "lib.qtx/source/mainwindow/main_workspace.h"

#include "foundation/paths/path.h"
#include "foundation/settings/settings_folder.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/application/preferred_answers.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/main_window_hooks.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/docking/window_manager_control_window.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/documents/templates.h"
#include "lib.qtx/source/mainwindow/doc_view.h"
#include "lib.qtx/source/mainwindow/edit_area.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"
#include "lib.qtx/source/mainwindow/main_workspace_command_services.h"
#include "lib.qtx/source/mainwindow/main_workspace_hooks.h"
#include "tests/support/log_capture.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>

#include <deque>
#include <functional>
#include <memory>

namespace {

// A document type standing for the audio files (id 1) or the montages (id
// 2): documents open from any path; opening through the preparation step
// records the creation mode a template was opened with.
class TCommandsTestType : public TMetaDocument
{
public:
    TCommandsTestType(const char* key, int32_t id, const QString& suffix)
        : TMetaDocument(key, id, "150")
    {
        m_displayName = QString::fromLatin1(key);
        m_defaultExtension = suffix;
        m_flags |= EFlag::OpensThroughPreparation;
    }

    TRetainPtr<TDocument> prepareOpen(QWidget*, const QString& path, int option, bool) override
    {
        opened.append(QStringLiteral("%1 mode %2").arg(TPath::fileName(path)).arg(option));
        return TRetainPtr<TDocument>(new TDocument(this, path));
    }

    QStringList opened;
};

// The services above the main window: every request is written to the log
// as a line of text; the queries answer what the test set.
class TCommandsTestServices : public IMainWorkspaceCommandServices
{
public:
    void openBackstagePage(QWidget*, int page, int subPage) override
    {
        log.append(QStringLiteral("backstage %1/%2").arg(page).arg(subPage));
    }
    int backstageActionKind(const QObject*) const override { return actionKind; }
    int lastUsedDocumentKind() const override { return lastUsedKind; }

    QWidget* activeDocView() const override { return activeView; }
    TDocument* activeDocument() const override { return active; }
    TDocument* lastMontage() const override { return last; }
    bool saveMontageAs(QWidget*, TDocument*) override
    {
        log.append(QStringLiteral("montage save as"));
        return montageSavesItself;
    }
    TRetainPtr<TDocument> newWaveLike(TDocument* wave) override
    {
        log.append(QStringLiteral("new like %1").arg(wave->doc_displayName(0)));
        return {};
    }
    void newMontageLike(TDocument* montage) override
    {
        log.append(QStringLiteral("new montage like %1").arg(montage->doc_displayName(0)));
    }

    void editDocumentMetadata(QWidget*, TDocument* document) override
    {
        log.append(QStringLiteral("metadata %1").arg(document->doc_displayName(0)));
    }
    void editSamplePattern(QWidget*, TDocument* wave) override
    {
        log.append(QStringLiteral("sample pattern %1").arg(wave->doc_displayName(0)));
    }
    void editMontageMetaNormalizer(QWidget*, TDocument* montage) override
    {
        log.append(QStringLiteral("meta normalizer %1").arg(montage->doc_displayName(0)));
    }
    void importFromAudioCd(QWidget*) override { log.append(QStringLiteral("audio cd")); }
    void openBatchFileConversion(QWidget*) override { log.append(QStringLiteral("batch")); }

    int viewChannelChoice(TDocument*) const override { return 5; }
    int globalChannelChoice() const override { return 7; }
    void runProcessWithPreset(EExplicitProcess process, QWidget*, TDocument* wave, const QString& preset,
                              int channels) override
    {
        log.append(QStringLiteral("process %1 on %2 with %3 channels %4")
                       .arg(int(process))
                       .arg(wave ? wave->doc_displayName(0) : QStringLiteral("none"), TPath::fileName(preset))
                       .arg(channels));
    }
    void montagePitchCorrectionWithPreset(TDocument* montage, const QString& preset) override
    {
        log.append(QStringLiteral("montage pitch correction on %1 with %2")
                       .arg(montage->doc_displayName(0), TPath::fileName(preset)));
    }

    bool hasActiveClip(TDocument*) const override { return activeClip; }
    bool inspectorHasFocusedTrack(TDocument*) const override { return focusedTrack; }
    void focusTrackOfActiveClip(TDocument*) override { log.append(QStringLiteral("focus clip track")); }

    QVariant preference(const QByteArray& group, const QByteArray& key) const override
    {
        return preferences.value(group + '/' + key);
    }
    void setPreference(const QByteArray& group, const QByteArray& key, const QVariant& value) override
    {
        preferences.insert(group + '/' + key, value);
    }

    QStringList log;
    int actionKind = 0;
    int lastUsedKind = 0;
    TDocument* active = nullptr;
    QWidget* activeView = nullptr;
    TDocument* last = nullptr;
    bool montageSavesItself = false;
    bool activeClip = false;
    bool focusedTrack = false;
    QHash<QByteArray, QVariant> preferences;
};

Qt::KeyboardModifiers gCommandsTestModifiers;

Qt::KeyboardModifiers CommandsTestModifiers()
{
    return gCommandsTestModifiers;
}

Qt::MouseButtons CommandsTestButtons()
{
    return Qt::NoButton;
}

// The URLs the desktop was asked to open.
class TCommandsTestUrlCatcher : public QObject
{
    Q_OBJECT

public slots:
    void open(const QUrl& url) { urls.append(url.toString()); }

public:
    QStringList urls;
};

// The backstage view as the commands drive it: its slots are counted.
class TCommandsTestBackstage : public QWidget
{
    Q_OBJECT

public slots:
    void _Hide() { calls.append(QStringLiteral("hide later")); }
    void _Toggle() { calls.append(QStringLiteral("toggle")); }
    void _show() { calls.append(QStringLiteral("show")); }

public:
    QStringList calls;
};

class MainWorkspaceCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!FindActionDescriptor(QByteArrayLiteral("ActNewWave")))
            RegisterProgramCommandTables();
        // Questions answer with their default button and log their text.
        SetRunModeFromFirstArgument(u"--unit_test");
        quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        ASSERT_TRUE(settings.isValid());
        SetSettingsFolder(TPath(settings.path()));
        savedUseTemplateName = UseTemplateName();
        project = std::make_unique<TProject>(nullptr, false);
        manager = std::make_unique<TDocManager>(project.get(), false);
        waveType = std::make_unique<TCommandsTestType>("Wave", 1, QStringLiteral("wav"));
        montageType = std::make_unique<TCommandsTestType>("AudioMontage", 2, QStringLiteral("mon"));
        project->start();
        windowManager = std::make_unique<TWindowManager>();
        InstallMainWorkspaceCommandServices(&services);
        SetPhysicalInputQuery(&CommandsTestModifiers, &CommandsTestButtons);
        gCommandsTestModifiers = Qt::NoModifier;
        window = new TMainWorkspace;
    }

    void TearDown() override
    {
        delete window.data();
        InstallMainWorkspaceCommandServices(nullptr);
        SetPhysicalInputQuery(nullptr, nullptr);
        MainWorkspaceHooks() = TMainWorkspaceHooks();
        MainWindowHooks().noLayoutAtExit = false;
        SpectrumEditSettings() = TSpectrumEditSettings();
        AudioConnectionsAttention() = TAudioConnectionsAttention();
        RemovePreferredAnswer(QByteArrayLiteral("MontageScrollMode"));
        RemovePreferredAnswer(QByteArrayLiteral("StartupDialog"));
        documents.clear();
        windowManager.reset();
        project.reset();
        montageType.reset();
        waveType.reset();
        manager.reset();
        SetUseTemplateName(savedUseTemplateName);
        SetSettingsFolder(TPath());
        SetRunModeFromFirstArgument(u"");
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
    }

    // The command's action, connected to the window's handler as the
    // registry connects a command it runs on the window.
    TAction* command(const char* key, const QVariant& data = {})
    {
        TAction*& action = actions[QByteArray(key)];
        if (action)
            return action;
        const TCommandDescriptor* descriptor = FindActionDescriptor(QByteArray(key));
        if (!descriptor) {
            // A command the tables do not list yet: a plain record of its key.
            TCommandDescriptor record{};
            record.key = key;
            record.context = 0x200;
            descriptor = &plainDescriptors.emplace_back(record);
        }
        action = new TAction(window.data(), descriptor);
        action->setKey(QByteArray(key));
        action->setData(data);
        action->setCheckable(descriptor->options & (ActionOption::Checkable | ActionOption::CheckableWithState));
        const QByteArray slot = TActionRegistry::HandlerSlotName(QByteArray(key), false);
        EXPECT_TRUE(QObject::connect(action, SIGNAL(triggered()), window.data(), slot.constData())) << key;
        EXPECT_TRUE(QObject::connect(action, SIGNAL(signalUpdateRequest()), window.data(), slot.constData()))
            << key;
        return action;
    }

    // The state the handler reports in an update pass.
    bool enabled(const char* key)
    {
        TAction* action = command(key);
        window->actionRegistry()->updateOneAction(action);
        return action->isEnabled();
    }

    bool checked(const char* key)
    {
        TAction* action = command(key);
        window->actionRegistry()->updateOneAction(action);
        return action->isChecked();
    }

    // As a user triggers it: after an update, and only while it is enabled.
    void trigger(const char* key, const QVariant& data = {})
    {
        TAction* action = command(key);
        if (data.isValid())
            action->setData(data);
        window->actionRegistry()->updateOneAction(action);
        TriggerAction(window->actionRegistry(), action);
    }

    TDocument* document(TCommandsTestType* type, const QString& name)
    {
        const QString path = QDir(files.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        documents.append(TRetainPtr<TDocument>(new TDocument(type, TPath(path).text())));
        return documents.last().get();
    }

    // A template file below "Presets/Templates/" of the settings folder.
    void putTemplate(const QString& relative)
    {
        const QString path = QDir(settings.path()).filePath(QStringLiteral("Presets/Templates/") + relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("template");
    }

    QTemporaryDir settings;
    QTemporaryDir files;
    std::unique_ptr<TProject> project;
    std::unique_ptr<TDocManager> manager;
    std::unique_ptr<TCommandsTestType> waveType;
    std::unique_ptr<TCommandsTestType> montageType;
    std::unique_ptr<TWindowManager> windowManager;
    QList<TRetainPtr<TDocument>> documents;
    TCommandsTestServices services;
    QPointer<TMainWorkspace> window;
    QHash<QByteArray, TAction*> actions;
    std::deque<TCommandDescriptor> plainDescriptors;
    bool savedUseTemplateName = true;
    bool quitOnLastWindow = true;
};

TEST_F(MainWorkspaceCommandsTest, BackstageCommandsOpenTheirPagesOnlyWhenTriggered)
{
    struct TCase
    {
        const char* key;
        const char* page;
    };
    const TCase cases[] = {
        {"ActNew", "backstage 0/0"},
        {"ActOpenWave", "backstage 1/1"},
        {"ActOpenMontage", "backstage 1/2"},
        {"ActImportBk", "backstage 2/0"},
        {"ActTools", "backstage 6/0"},
        {"ActEditPreferences", "backstage 8/0"},
        {"ActEditGlobalPreferences", "backstage 8/0"},
        {"ActEditAudioConnectionsConfig", "backstage 8/11"},
        {"ActEditShortcuts", "backstage 8/12"},
        {"ActRemoteControlDevices", "backstage 8/14"},
        {"ActVariablesAndSnippets", "backstage 8/16"},
        {"ActEditWavePreferences", "backstage 8/18"},
        {"ActMontagePrefs", "backstage 8/19"},
    };
    for (const TCase& entry : cases) {
        services.log.clear();
        EXPECT_TRUE(enabled(entry.key)) << entry.key;
        EXPECT_TRUE(services.log.isEmpty()) << entry.key << " acted during an update";
        trigger(entry.key);
        EXPECT_EQ(services.log, QStringList{QString::fromLatin1(entry.page)}) << entry.key;
    }
}

TEST_F(MainWorkspaceCommandsTest, FolderPreferencesAndInputConfigOpenTheirPreferencePages)
{
    QMetaObject::invokeMethod(window.data(), "_ActFolderPref", Q_ARG(int, 0));
    EXPECT_EQ(services.log, QStringList{QStringLiteral("backstage 8/15")});

    services.log.clear();
    EXPECT_FALSE(AudioConnectionsAttention().pendingTab.has_value());
    trigger("ActEditAudioDeviceInputConfig");
    EXPECT_EQ(services.log, QStringList{QStringLiteral("backstage 8/11")});
    EXPECT_EQ(AudioConnectionsAttention().pendingTab, std::optional<int>(1));
}

TEST_F(MainWorkspaceCommandsTest, OpenTakesTheKindOfTheActionElseTheLastUsedOne)
{
    services.lastUsedKind = 2;
    trigger("ActOpen");
    services.actionKind = 1;
    trigger("ActOpen");
    EXPECT_EQ(services.log, (QStringList{QStringLiteral("backstage 1/2"), QStringLiteral("backstage 1/1")}));
}

TEST_F(MainWorkspaceCommandsTest, DocumentCommandsFollowTheActiveDocument)
{
    TDocument* wave = document(waveType.get(), QStringLiteral("a.wav"));
    TDocument* montage = document(montageType.get(), QStringLiteral("m.mon"));
    enum EActive { kNone, kWave, kMontage };
    struct TCase
    {
        const char* key;
        EActive active;
        bool montageSavesItself;
        bool enabled;
        QStringList calls;
    };
    const TCase cases[] = {
        {"ActSaveAsBk", kNone, false, false, {}},
        {"ActSaveAsBk", kWave, false, true, {"backstage 3/0"}},
        {"ActSaveAsBk", kMontage, true, true, {"montage save as"}},
        {"ActSaveAsBk", kMontage, false, true, {"montage save as", "backstage 3/0"}},
        {"ActExportBk", kNone, false, false, {}},
        {"ActExportBk", kMontage, false, true, {"backstage 5/0"}},
        {"ActEditMetaData", kNone, false, false, {}},
        {"ActEditMetaData", kWave, false, true, {"metadata a"}},
        {"ActEditMetaData", kMontage, false, true, {"metadata m"}},
        {"ActEditWaveSamplePattern", kMontage, false, false, {}},
        {"ActEditWaveSamplePattern", kWave, false, true, {"sample pattern a"}},
        {"ActMontageMetaNormalizer", kWave, false, false, {}},
        {"ActMontageMetaNormalizer", kMontage, false, true, {"meta normalizer m"}},
        {"ActKeepUndoneVersions", kNone, false, false, {}},
        {"ActKeepUndoneVersions", kWave, false, true, {}},
    };
    for (const TCase& entry : cases) {
        services.active = entry.active == kWave ? wave : entry.active == kMontage ? montage : nullptr;
        services.montageSavesItself = entry.montageSavesItself;
        services.log.clear();
        EXPECT_EQ(enabled(entry.key), entry.enabled) << entry.key << " active " << entry.active;
        trigger(entry.key);
        EXPECT_EQ(services.log, entry.calls) << entry.key << " active " << entry.active;
    }
}

TEST_F(MainWorkspaceCommandsTest, SamplePatternIsDisabledWhileTheLayoutIsNotToBeSaved)
{
    services.active = document(waveType.get(), QStringLiteral("a.wav"));
    MainWindowHooks().noLayoutAtExit = true;
    EXPECT_FALSE(enabled("ActEditWaveSamplePattern"));
    trigger("ActEditWaveSamplePattern");
    EXPECT_TRUE(services.log.isEmpty());
}

TEST_F(MainWorkspaceCommandsTest, KeepUndoneVersionsTogglesTheSettingOfTheActiveKind)
{
    services.active = document(waveType.get(), QStringLiteral("a.wav"));
    EXPECT_FALSE(checked("ActKeepUndoneVersions"));
    trigger("ActKeepUndoneVersions");
    EXPECT_TRUE(services.preferences.value("GeneralPref/keepUndoneInVersionHistory").toBool());
    EXPECT_TRUE(checked("ActKeepUndoneVersions"));
    EXPECT_FALSE(services.preferences.contains("GeneralPref/keepUndoneInMontageHistory"));

    services.active = document(montageType.get(), QStringLiteral("m.mon"));
    EXPECT_FALSE(checked("ActKeepUndoneVersions"));
    trigger("ActKeepUndoneVersions");
    EXPECT_TRUE(services.preferences.value("GeneralPref/keepUndoneInMontageHistory").toBool());
}

TEST_F(MainWorkspaceCommandsTest, NewCommandsCreateFromTheDefaultTemplateElseOpenTheNewPage)
{
    struct TCase
    {
        const char* key;
        bool withTemplate;
        bool control;
        QStringList created;
        QStringList calls;
    };
    const TCase cases[] = {
        {"ActNewWave", true, false, {"Def.wav mode 2"}, {}},
        {"ActNewWave", false, false, {}, {"backstage 0/1"}},
        // Control held: the New page on the audio-file tab, nothing made.
        {"ActNewWave", true, true, {}, {"backstage 0/1"}},
        {"ActNewMontage", true, false, {"Def.mon mode 2"}, {}},
        {"ActNewMontage", false, false, {}, {"backstage 0/2"}},
    };
    for (const TCase& entry : cases) {
        for (TCommandsTestType* type : {waveType.get(), montageType.get()}) {
            type->opened.clear();
            type->setDefaultTemplateName(entry.withTemplate ? QStringLiteral("Def") : QString());
        }
        putTemplate(QStringLiteral("Wave/Def.wav"));
        putTemplate(QStringLiteral("AudioMontage/Def.mon"));
        gCommandsTestModifiers = entry.control ? Qt::ControlModifier : Qt::NoModifier;
        services.log.clear();
        trigger(entry.key);
        const QStringList created = waveType->opened + montageType->opened;
        EXPECT_EQ(created, entry.created) << entry.key << " template " << entry.withTemplate;
        EXPECT_EQ(services.log, entry.calls) << entry.key << " template " << entry.withTemplate;
    }
}

TEST_F(MainWorkspaceCommandsTest, ExplicitOpenTemplateOpensOnlyTemplatesInsideTheTemplateFolder)
{
    putTemplate(QStringLiteral("Wave/Voice.wav"));
    putTemplate(QStringLiteral("AudioMontage/Album/Mix.mon"));
    putTemplate(QStringLiteral("Other.xyz"));
    struct TCase
    {
        const char* parameter;
        bool useTemplateName;
        QStringList created;
    };
    const TCase cases[] = {
        {"Wave/Voice.wav", true, {"Voice.wav mode 3"}},
        {"Wave/Voice.wav", false, {"Voice.wav mode 2"}},
        {"AudioMontage\\Album\\Mix.mon", true, {"Mix.mon mode 3"}},
        // The suffix names no document type.
        {"Other.xyz", true, {}},
        // A parameter that leaves the template folder is refused.
        {"../Templates/Wave/Voice.wav", true, {}},
        {"Wave/../../Templates/Wave/Voice.wav", true, {}},
        {"..\\Templates\\Wave\\Voice.wav", true, {}},
        {"/Wave/Voice.wav", true, {}},
        {"C:/Wave/Voice.wav", true, {}},
        {"", true, {}},
    };
    for (const TCase& entry : cases) {
        waveType->opened.clear();
        montageType->opened.clear();
        SetUseTemplateName(entry.useTemplateName);
        trigger("ActExplicitOpenTemplate", QString::fromUtf8(entry.parameter));
        EXPECT_EQ(waveType->opened + montageType->opened, entry.created) << entry.parameter;
    }
    // The absolute path of an existing template is refused as well.
    waveType->opened.clear();
    const QString absolute = QDir(settings.path()).filePath(QStringLiteral("Presets/Templates/Wave/Voice.wav"));
    trigger("ActExplicitOpenTemplate", absolute);
    EXPECT_TRUE(waveType->opened.isEmpty());
}

TEST_F(MainWorkspaceCommandsTest, LastEditedFileWalksTheEditedViewsBackwards)
{
    QList<TFileItemId> activated;
    QObject::connect(project.get(), &TProject::signalActivatedFileItem, project.get(),
                     [&](TFileItemId id) { activated.append(id); });
    QList<TFileItemId> items;
    QList<TDocView*> views;
    for (const QString& name : {QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")}) {
        TDocument* wave = document(waveType.get(), name);
        items.append(project->insertDoc(TRetainPtr<TDocument>(wave), EVisibility::Persistent,
                                        TDocViewPlacement::makeDefault(), EExecution::Asynchronous));
        views.append(new TDocView(nullptr, wave));
        window->editArea->pushVisitedView(views.last());
    }
    ASSERT_FALSE(items.contains(TFileItemId()));
    // c is active: the first press goes to b, the next to a; a deleted view is skipped.
    services.activeView = views[2];
    activated.clear();
    trigger("ActLastEditedFile");
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.last(), items[1]);
    services.activeView = views[1];
    delete views[0];
    activated.clear();
    trigger("ActLastEditedFile");
    EXPECT_TRUE(activated.isEmpty()) << "only deleted or active views were left";

    // An empty history starts again from the edit area's order.
    window->editedFileHistory.clear();
    trigger("ActLastEditedFile");
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.last(), items[2]);
    delete views[1];
    delete views[2];
}

TEST_F(MainWorkspaceCommandsTest, ToggleEditedFileGoesBackToThePreviouslyEditedView)
{
    QList<TFileItemId> activated;
    QObject::connect(project.get(), &TProject::signalActivatedFileItem, project.get(),
                     [&](TFileItemId id) { activated.append(id); });
    QList<TFileItemId> items;
    QList<TDocView*> views;
    for (const QString& name : {QStringLiteral("a.wav"), QStringLiteral("b.wav")}) {
        TDocument* wave = document(waveType.get(), name);
        items.append(project->insertDoc(TRetainPtr<TDocument>(wave), EVisibility::Persistent,
                                        TDocViewPlacement::makeDefault(), EExecution::Asynchronous));
        views.append(new TDocView(nullptr, wave));
        window->editArea->pushVisitedView(views.last());
    }
    services.activeView = views[1];
    activated.clear();
    trigger("ActToggleEditedFile");
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.last(), items[0]);
    qDeleteAll(views);
}

TEST_F(MainWorkspaceCommandsTest, OpenFilePathsGoToTheClipboardOnlyOnATrigger)
{
    const QString a = document(waveType.get(), QStringLiteral("a.wav"))->filePath();
    const QString m = document(montageType.get(), QStringLiteral("m.mon"))->filePath();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    window->actionRegistry()->updateOneAction(command("ActCopyOpenFilePathsToClipboard"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
    TriggerAction(window->actionRegistry(), command("ActCopyOpenFilePathsToClipboard"));
    EXPECT_EQ(clipboard->text().split(u'\n'), (QStringList{QDir::toNativeSeparators(a), QDir::toNativeSeparators(m)}));
}

TEST_F(MainWorkspaceCommandsTest, StartupWindowWaitsForTheAudioConnections)
{
    int dialogs = 0;
    TStartupDialogResult answer;
    answer.cancelled = true;
    GuiHooks().showStartupDialog = [&](QWidget*, int, const TStartupSetup&) {
        ++dialogs;
        return answer;
    };
    AudioConnectionsAttention().needsAttention = true;
    trigger("ActOpenStartupWindow");
    EXPECT_EQ(services.log, QStringList{QStringLiteral("backstage 8/10")});
    EXPECT_EQ(dialogs, 0);
    AudioConnectionsAttention().needsAttention = false;
    EXPECT_TRUE(PumpUntil([&] { return dialogs == 1; }));

    // A remembered show-at-start choice is kept as the preferred answer.
    answer.dontShowAgain = 1;
    trigger("ActOpenStartupWindow");
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(GetPreferredAnswer(QByteArrayLiteral("StartupDialog")).present);
    answer.dontShowAgain = 0;
    trigger("ActOpenStartupWindow");
    EXPECT_FALSE(GetPreferredAnswer(QByteArrayLiteral("StartupDialog")).present);
    GuiHooks().showStartupDialog = nullptr;
}

TEST_F(MainWorkspaceCommandsTest, ControlWindowCommandsToggleTheirWindow)
{
    trigger("ActControlWindow2");
    QWidget* control = windowManager->existingControlWindow(1);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(windowManager->existingControlWindow(0), nullptr);
    trigger("ActControlWindow2");
    EXPECT_FALSE(control->isVisible());
}

TEST_F(MainWorkspaceCommandsTest, BackstageViewCommands)
{
    auto* backstage = new TCommandsTestBackstage;
    backstage->setParent(window.data());
    window->backstageView = backstage;
    backstage->show();
    trigger("ActToggleBackstageView");
    trigger("ActSwitchToControlWindow");
    EXPECT_EQ(backstage->calls, (QStringList{QStringLiteral("toggle"), QStringLiteral("show")}));

    // The batch conversion hides the backstage at once, then opens.
    trigger("ActBatchFileConversion");
    EXPECT_FALSE(backstage->isVisible());
    EXPECT_EQ(services.log, QStringList{QStringLiteral("batch")});

    // A template opened from the backstage hides it on the next turn.
    putTemplate(QStringLiteral("Wave/Voice.wav"));
    backstage->calls.clear();
    trigger("ActExplicitOpenTemplate", QStringLiteral("Wave/Voice.wav"));
    EXPECT_TRUE(backstage->calls.isEmpty());
    EXPECT_TRUE(PumpUntil([&] { return !backstage->calls.isEmpty(); }));
    EXPECT_EQ(backstage->calls, QStringList{QStringLiteral("hide later")});
    backstage->calls.clear();
    trigger("ActExplicitOpenTemplate", QStringLiteral("../Templates/Wave/Voice.wav"));
    PumpFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(backstage->calls.isEmpty());
}

TEST_F(MainWorkspaceCommandsTest, SplitCommandsSplitTheTabGroupOfTheTriggeringWidget)
{
    window->show();
    // A new file group with one tab group; its dock site is the edit area's.
    trigger("ActNewFileGroupSingleTabGroup");
    TDockSite* site = window->editArea->dockSite;
    ASSERT_NE(site, nullptr);
    auto groups = [site] { return site->findChildren<TFileItemTabbedArea*>().size(); };
    ASSERT_GT(groups(), 0);
    TFileItemTabbedArea* group = site->findChildren<TFileItemTabbedArea*>().first();
    const qsizetype before = groups();

    // Triggered from outside any tab group: nothing.
    trigger("ActSplitVertically");
    EXPECT_EQ(groups(), before);

    // From a button inside the group.
    auto* button = new QToolButton(group);
    button->setDefaultAction(command("ActSplitHorizontally"));
    trigger("ActSplitHorizontally");
    EXPECT_EQ(groups(), before + 1);
}

TEST_F(MainWorkspaceCommandsTest, MasterSectionCommandHidesAVisibleWindowAndShowsAHiddenOne)
{
    trigger("ActShowHideMasterSection");
    EXPECT_EQ(windowManager->FindToolPanel(QByteArrayLiteral("MasterSectionWindow")), nullptr)
        << "nothing when the window does not exist";

    window->show();
    ASSERT_NE(windowManager->FindToolWindow(QByteArrayLiteral("MasterSectionWindow")), nullptr);
    const int hidden = windowManager->ToolPanelState(QByteArrayLiteral("MasterSectionWindow"));
    trigger("ActShowHideMasterSection");
    const int shown = windowManager->ToolPanelState(QByteArrayLiteral("MasterSectionWindow"));
    trigger("ActShowHideMasterSection");
    EXPECT_EQ(hidden, 1);
    EXPECT_GE(shown, 2);
    EXPECT_EQ(windowManager->ToolPanelState(QByteArrayLiteral("MasterSectionWindow")), 1);
}

TEST_F(MainWorkspaceCommandsTest, QuickNewDocumentFollowsTheKindOfTheDocument)
{
    TDocument* wave = document(waveType.get(), QStringLiteral("a.wav"));
    TDocument* montage = document(montageType.get(), QStringLiteral("m.mon"));
    services.actionKind = 2;
    window->wk_quickNewDocument(nullptr);
    window->wk_quickNewDocument(wave);
    window->wk_quickNewDocument(montage);
    EXPECT_EQ(services.log, (QStringList{QStringLiteral("backstage 0/2"), QStringLiteral("new like a"),
                                         QStringLiteral("new montage like m")}));
}

TEST_F(MainWorkspaceCommandsTest, AddToMontageInsertsTheSavedFilesOfTheCurrentGroup)
{
    QStringList inserted;
    MainWorkspaceHooks().insertFilesIntoMontage = [&](TDocument* montage, QWidget*, const QStringList& paths) {
        inserted.append(montage->doc_displayName(0));
        for (const QString& path : paths)
            inserted.append(TPath::fileName(path));
    };
    EXPECT_FALSE(enabled("ActAddToMontage"));
    trigger("ActAddToMontage");
    EXPECT_TRUE(inserted.isEmpty());

    services.last = document(montageType.get(), QStringLiteral("m.mon"));
    services.active = document(waveType.get(), QStringLiteral("a.wav"));
    EXPECT_TRUE(enabled("ActAddToMontage"));
    trigger("ActAddToMontage");
    EXPECT_EQ(inserted, (QStringList{QStringLiteral("m"), QStringLiteral("a.wav")}));

    // An audio file without a file of its own is not inserted.
    inserted.clear();
    documents.append(TRetainPtr<TDocument>(new TDocument(waveType.get())));
    services.active = documents.last().get();
    trigger("ActAddToMontage");
    EXPECT_TRUE(inserted.isEmpty());
}

TEST_F(MainWorkspaceCommandsTest, ExplicitProcessesTakeThePresetAndTheirDocumentRule)
{
    TDocument* wave = document(waveType.get(), QStringLiteral("a.wav"));
    TDocument* montage = document(montageType.get(), QStringLiteral("m.mon"));
    enum EActive { kNone, kWave, kMontage };
    struct TCase
    {
        const char* key;
        EActive active;
        const char* call; // empty: nothing runs
    };
    const TCase cases[] = {
        {"ActExplicitGain", kWave, "process 0 on a with p.dat channels 5"},
        {"ActExplicitGain", kNone, ""},
        {"ActExplicitNormalize", kWave, "process 1 on a with p.dat channels 5"},
        {"ActExplicitNormalize", kMontage, ""},
        {"ActExplicitLevelEnvelope", kWave, "process 2 on a with p.dat channels 5"},
        {"ActExplicitLoudnessNormalizing", kWave, "process 3 on a with p.dat channels 7"},
        {"ActExplicitLoudnessNormalizing", kNone, "process 3 on none with p.dat channels 7"},
        {"ActExplicitPitchBend", kNone, "process 4 on none with p.dat channels 7"},
        {"ActExplicitTimeStretch", kMontage, "process 5 on none with p.dat channels 7"},
        {"ActExplicitSilence", kNone, "process 6 on none with p.dat channels 7"},
        {"ActExplicitBleepCensor", kWave, "process 7 on a with p.dat channels 7"},
        {"ActExplicitPitchCorrection", kWave, "process 8 on a with p.dat channels 7"},
        {"ActExplicitPitchCorrection", kMontage, "montage pitch correction on m with p.dat"},
        {"ActExplicitPitchCorrection", kNone, ""},
    };
    const QString preset = QStringLiteral("Presets/Gain/p.dat");
    for (const TCase& entry : cases) {
        services.active = entry.active == kWave ? wave : entry.active == kMontage ? montage : nullptr;
        services.log.clear();
        trigger(entry.key, preset);
        const QStringList expected = *entry.call ? QStringList{QString::fromLatin1(entry.call)} : QStringList();
        EXPECT_EQ(services.log, expected) << entry.key << " active " << entry.active;
    }
}

TEST_F(MainWorkspaceCommandsTest, ScrollModesFollowTheActiveKind)
{
    services.active = document(waveType.get(), QStringLiteral("a.wav"));
    struct TCase
    {
        const char* key;
        QVariant before; // invalid: nothing stored
        int after;
    };
    const TCase cases[] = {
        {"ActImmobileView", 1, 0},
        {"ActViewFollowsCursor", 0, 1},
        // Pressed again while the view follows the cursor: immobile.
        {"ActViewFollowsCursor", 1, 0},
        {"ActViewFollowsCursor", QVariant(), 0},
        {"ActScrollAudioAlways", 1, 3},
        {"ActScrollAudioAlways", 3, 0},
        // A stored 2 reads as 3.
        {"ActScrollAudioAlways", 2, 0},
    };
    for (const TCase& entry : cases) {
        services.preferences.clear();
        if (entry.before.isValid())
            services.preferences.insert("WavePref/ScrollOnPlay", entry.before);
        trigger(entry.key);
        EXPECT_EQ(services.preferences.value("WavePref/ScrollOnPlay"), QVariant(entry.after))
            << entry.key << " from " << entry.before.toInt();
        EXPECT_FALSE(services.preferences.contains("MontagePref/ScrollOnPlay"));
    }

    // The check mark shows the mode of the active kind: the montage's
    // without an audio file.
    services.preferences.insert("WavePref/ScrollOnPlay", 0);
    EXPECT_TRUE(checked("ActImmobileView"));
    services.active = nullptr;
    EXPECT_FALSE(checked("ActImmobileView"));
    services.preferences.insert("MontagePref/ScrollOnPlay", 0);
    EXPECT_TRUE(checked("ActImmobileView"));
}

TEST_F(MainWorkspaceCommandsTest, ScrollAudioAlwaysWarnsOnlyWhenAMontageSwitchesItOn)
{
    auto warnings = [](TLogCapture& capture) {
        int count = 0;
        for (const TCapturedMessage& message : capture.take())
            count += message.text.contains(QStringLiteral("great amount of computer power")) ? 1 : 0;
        return count;
    };
    TLogCapture capture;
    services.active = document(waveType.get(), QStringLiteral("a.wav"));
    trigger("ActScrollAudioAlways");
    EXPECT_EQ(warnings(capture), 0) << "an audio file";

    services.active = document(montageType.get(), QStringLiteral("m.mon"));
    trigger("ActScrollAudioAlways");
    EXPECT_EQ(warnings(capture), 1) << "switching on in a montage";
    EXPECT_EQ(services.preferences.value("MontagePref/ScrollOnPlay"), QVariant(3));
    trigger("ActScrollAudioAlways");
    EXPECT_EQ(warnings(capture), 0) << "switching off";

    SetPreferredAnswer(QByteArrayLiteral("MontageScrollMode"), QMessageBox::Ok, 1);
    trigger("ActScrollAudioAlways");
    EXPECT_EQ(warnings(capture), 0) << "the user chose not to see it again";
    EXPECT_EQ(services.preferences.value("MontagePref/ScrollOnPlay"), QVariant(3));
}

TEST_F(MainWorkspaceCommandsTest, SettingTogglesShowAndFlipTheirSetting)
{
    struct TCase
    {
        const char* key;
        std::function<bool()> value;
    };
    const TCase cases[] = {
        {"ActShowSpectrumEditTip", [] { return SpectrumEditSettings().tip; }},
        {"ActAutoPlaySpectralEdits", [] { return SpectrumEditSettings().autoPlay; }},
        {"ActAnimatedVideoInLanes",
         [this] { return services.preferences.value("AudioMontageMain/animatedVideoInLanes").toBool(); }},
        {"ActPlayVideoInLanes",
         [this] { return services.preferences.value("AudioMontageMain/playVideoInLanes").toBool(); }},
        {"ActPlayVideoInLanesOnlyIfNoView",
         [this] { return services.preferences.value("AudioMontageMain/playVideoInLanesOnlyIfNoView").toBool(); }},
    };
    for (const TCase& entry : cases) {
        const bool before = entry.value();
        trigger(entry.key);
        EXPECT_EQ(entry.value(), !before) << entry.key;
        trigger(entry.key);
        EXPECT_EQ(entry.value(), before) << entry.key;
    }
}

TEST_F(MainWorkspaceCommandsTest, CancelDefaultInsertIsNeverEnabled)
{
    EXPECT_FALSE(enabled("ActCancelDefaultInsertAction"));
}

TEST_F(MainWorkspaceCommandsTest, InspectorCommandsSetTheTargetOfTheActiveMontage)
{
    EXPECT_FALSE(enabled("ActMonFxClip"));
    EXPECT_FALSE(enabled("ActMonFxTrack"));
    EXPECT_FALSE(enabled("ActMonFxMasterTrack"));

    TDocument* montage = document(montageType.get(), QStringLiteral("m.mon"));
    services.active = montage;
    EXPECT_FALSE(enabled("ActMonFxClip")) << "no active clip";
    EXPECT_TRUE(enabled("ActMonFxTrack"));
    trigger("ActMonFxClip");
    EXPECT_EQ(InspectorTarget(montage), -1);

    services.activeClip = true;
    EXPECT_TRUE(enabled("ActMonFxClip"));
    trigger("ActMonFxClip");
    EXPECT_EQ(InspectorTarget(montage), 0);
    trigger("ActMonFxMasterTrack");
    EXPECT_EQ(InspectorTarget(montage), 3);

    // The track target focuses the active clip's track unless the inspector has one.
    trigger("ActMonFxTrack");
    EXPECT_EQ(InspectorTarget(montage), 1);
    services.focusedTrack = true;
    trigger("ActMonFxTrack");
    EXPECT_EQ(services.log, QStringList{QStringLiteral("focus clip track")});
}

TEST_F(MainWorkspaceCommandsTest, ImportFromAudioCdRunsLater)
{
    trigger("ActImportFromAudioCd");
    EXPECT_TRUE(services.log.isEmpty());
    EXPECT_TRUE(PumpUntil([this] { return !services.log.isEmpty(); }));
    EXPECT_EQ(services.log, QStringList{QStringLiteral("audio cd")});
}

TEST_F(MainWorkspaceCommandsTest, LayoutCommandsWithoutALayoutChangeNothing)
{
    for (const char* key : {"ActLayoutDefault", "ActLayoutComplete", "ActLayoutSmallLaptop", "ActLayoutMiniLaptop",
                            "ActLayoutCd", "ActLayoutAudioEditing", "ActLayoutAudioAnalysis", "ActLayoutRadioWorks",
                            "ActLayoutHugeSceen", "ActLayout2Screens", "ActLayout3Screens", "ActSplitVertically",
                            "ActSplitHorizontally"}) {
        trigger(key);
        ASSERT_FALSE(window.isNull()) << key;
    }
    EXPECT_TRUE(services.log.isEmpty());
}

TEST_F(MainWorkspaceCommandsTest, HelpLinksCarryTheirIdAndTheLanguage)
{
    TCommandsTestUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    const QLocale saved;
    struct TCase
    {
        QLocale::Language language;
        const char* key;
        const char* url;
    };
    const TCase cases[] = {
        {QLocale::Spanish, "ActForum", "https://www.halvorn.net/goto/?id=1382&lang=ES&plc=HM"},
        {QLocale::Portuguese, "ActForum", "https://www.halvorn.net/goto/?id=1382&lang=EN&plc=HM"},
        {QLocale::German, "ActFacebook", "https://www.halvorn.net/goto/?id=59&lang=DE&plc=HM"},
        {QLocale::Japanese, "ActUrlUpdate", "https://www.halvorn.net/goto/?id=1755&lang=JP&plc=HM"},
        {QLocale::Chinese, "ActInstagram", "https://www.halvorn.net/goto/?id=1137&lang=ZH&plc=HM"},
        {QLocale::French, "ActUrlHalvornHome", "https://www.halvorn.net/goto/?id=1758&lang=FR&plc=HM"},
        {QLocale::Italian, "ActUrlKorvaneProductPage", "https://www.halvorn.net/goto/?id=1757&lang=IT&plc=HM"},
        {QLocale::English, "ActUrlSupport", "https://www.halvorn.net/goto/?id=1384&lang=EN&plc=HM"},
    };
    for (const TCase& entry : cases) {
        QLocale::setDefault(QLocale(entry.language));
        catcher.urls.clear();
        trigger(entry.key);
        EXPECT_EQ(catcher.urls, QStringList{QString::fromLatin1(entry.url)}) << entry.key;
    }
    QLocale::setDefault(saved);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

} // namespace

#include "main_workspace_commands_test.moc"
