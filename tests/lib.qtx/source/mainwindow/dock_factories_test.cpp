#include "lib.qtx/source/mainwindow/dock_factories.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/docking/content_registry.h"
#include "lib.qtx/source/docking/dock_location.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/dock_space_hooks.h"
#include "lib.qtx/source/docking/dock_splitter.h"
#include "lib.qtx/source/docking/tab_group.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/docking/workspace.h"
#include "lib.qtx/source/docking/workspace_document_kinds.h"
#include "lib.qtx/source/mainwindow/dock_factories_tool_windows.h"
#include "lib.qtx/source/mainwindow/edit_area.h"
#include "lib.qtx/source/mainwindow/file_groups.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"
#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/widgets/tool_menu_button.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <memory>

namespace {

// The main workspace's factories over a window manager, with the tool
// windows registered as the main workspace registers them.
class DockFactoriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedSpaceHooks = DockSpaceHooks();
        manager = std::make_unique<TWindowManager>();
        RegisterToolWindowContents();
        InstallMainDockFactories(factories);
    }

    void TearDown() override
    {
        for (QWidget* panel : manager->RegisteredToolPanels())
            delete panel;
        FloatingMeterList().clear();
        ToolWindowHooks() = TToolWindowHooks();
        factories = TDockFactories();
        manager.reset();
        ClearContentRegistry();
        SetContentOrderTable({});
        DockSpaceHooks() = savedSpaceHooks;
    }

    APanel* panelFor(const QByteArray& key, bool* notFound = nullptr)
    {
        TContentId id = FindRegisteredContentKey(key).id;
        if (id.isEmpty())
            id.key = key;
        return factories.panelFactory->create(id, notFound);
    }

    TDockSpaceHooks savedSpaceHooks;
    std::unique_ptr<TWindowManager> manager;
    TDockFactories factories;
};

struct TDockFactoriesToolWindowCase
{
    const char* key;
    QList<QByteArray> tags;
    int dockFlags;
    const char* title;
    bool meter;
};

TEST_F(DockFactoriesTest, ThePanelFactoryMakesOneToolWindowPerKeyInTheTabledOrder)
{
    const QList<TDockFactoriesToolWindowCase> cases = {
        {"MasterSectionWindow", {"Common"}, 0x21A, "<color1>MASTER</color1><color2>SECTION</color2>", false},
        {"InspectorWindow", {"AudioMontage"}, 0x21B, "<color1>INSPECTOR</color1>", false},
        {"MarkersWindow", {"AudioMontage", "Wave"}, 0x5B, "<color1>MARKERS</color1>", false},
        {"MetaDataWindow", {"AudioMontage", "Batch", "Wave"}, 0x5B, "<color1>META</color1><color2>DATA</color2>",
         false},
        {"LevelMeterWindow", {"Common", "Meter"}, 0x1DF, "<color1>LEVEL</color1><color2>METER</color2>", true},
        {"BitMeterWindow", {"Common", "Meter"}, 0x1DF, "<color1>BIT</color1><color2>METER</color2>", true},
        {"SpectrometerWindow", {"Common", "Meter"}, 0x1DF, "<color1>SPECTRO</color1><color2>METER</color2>", true},
        {"SpectroscopeWindow", {"Common", "Meter"}, 0x1DF, "<color1>SPECTRO</color1><color2>SCOPE</color2>", true},
        {"PhasescopeWindow", {"Common", "Meter"}, 0x1DB, "<color1>PHASE</color1><color2>SCOPE</color2>", true},
        {"OscilloscopeWindow", {"Common", "Meter"}, 0x1DF, "<color1>OSCILLO</color1><color2>SCOPE</color2>", true},
        {"WavescopeWindow", {"Common", "Meter"}, 0x1DF, "<color1>WAVE</color1><color2>SCOPE</color2>", true},
        {"TimeCodeWindow", {"Common", "Meter"}, 0x1B9, "<color1>TIME</color1><color2>CODE</color2>", true},
        {"TimeCodeWindow2", {"Common", "Meter"}, 0x1B9, "<color1>TIME</color1><color2>CODE</color2>", true},
        {"FileBrowserWindow", {"Common"}, 0x59, "<color1>FILE</color1><color2>BROWSER</color2>", false},
        {"ClipListWindow", {"AudioMontage"}, 0x5B, "<color1>ALBUM</color1>", false},
        {"NotesWindow", {"AudioMontage"}, 0x5B, "<color1>NOTES</color1>", false},
        {"HistoryWindow", {"AudioMontage", "Wave"}, 0x5B, "<color1>HISTORY</color1>", false},
        {"MontageVideoWindow", {"AudioMontage"}, 0x5B, "<color1>VIDEO</color1>", false},
        {"SampleAttributesWindow", {"Wave"}, 0x1B, "<color1>SAMPLE</color1><color2>ATTRIBUTES</color2>", false},
    };

    QList<QByteArray> recipeKeys;
    for (const TToolWindowRecipe& recipe : ToolWindowRecipes())
        recipeKeys.append(recipe.key);
    QList<QByteArray> caseKeys;
    for (const TDockFactoriesToolWindowCase& entry : cases)
        caseKeys.append(entry.key);
    EXPECT_EQ(recipeKeys, caseKeys);

    QList<APanel*> made;
    for (const TDockFactoriesToolWindowCase& entry : cases) {
        SCOPED_TRACE(entry.key);
        bool notFound = true;
        APanel* panel = panelFor(entry.key, &notFound);
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(notFound);
        EXPECT_FALSE(made.contains(panel));
        made.append(panel);
        EXPECT_EQ(panel->contentId(), TContentId(entry.tags, entry.key));
        EXPECT_EQ(panel->dockFlags(), entry.dockFlags);
        auto* window = dynamic_cast<TToolWindow*>(panel);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->descriptor().description, QString::fromLatin1(entry.title));
        EXPECT_EQ(qobject_cast<TMeterToolWindow*>(window) != nullptr, entry.meter);
        EXPECT_EQ(manager->FindToolPanel(entry.key), panel) << "registered under its key";
        EXPECT_EQ(panelFor(entry.key), panel) << "asked again, the same panel";
    }
}

TEST_F(DockFactoriesTest, KeysWithoutAToolWindowGetNoPanel)
{
    const QList<QByteArray> keys = {"MontageFilesWindow", "ClipEditorWindow",   "XFadeWindow",   "CdTracksWindow",
                                    "MontageGroupWindow", "LogWindow",          "ProjectWindow", "WatchFoldersWindow",
                                    "PluginsWindow",      "BackgroundTaskWindow", "markerswindow", ""};
    for (const QByteArray& key : keys) {
        SCOPED_TRACE(key.constData());
        bool notFound = true;
        EXPECT_EQ(panelFor(key, &notFound), nullptr);
        EXPECT_FALSE(notFound) << "only document views stand pending";
        EXPECT_EQ(manager->FindToolPanel(key), nullptr);
    }
    EXPECT_TRUE(manager->RegisteredToolPanels().isEmpty());
}

// A document view as the edit area's dock space lists it.
class TDockFactoriesTestView : public QWidget, public APanel
{
public:
    explicit TDockFactoriesTestView(const QByteArray& key)
        : APanel(this, kDockFitsWide | kDockFitsTall, TContentId(QList<QByteArray>({"File", "Wave"}), key))
    {
    }

    QString contentText(int) const override { return {}; }
    QIcon contentIcon() const override { return {}; }
    int contentMode() const override { return 0; }
    int dockState() const override { return 1; }
};

TEST_F(DockFactoriesTest, ADocumentViewIsLookedUpInTheEditAreaAndNeverMade)
{
    TEditArea* editArea = TEditArea::instance();
    // The active file group's site, as the main window's set-up makes it.
    if (editArea->dockSite == nullptr)
        editArea->dockSite = CreateFileGroupDockSite(editArea);
    TDockFactoriesTestView open("4711");
    editArea->ea_dockSite()->dockSpace()->adoptPanel(nullptr, &open);

    bool notFound = true;
    EXPECT_EQ(factories.panelFactory->create(open.contentId(), &notFound), &open);
    EXPECT_FALSE(notFound);

    const TContentId missing(QList<QByteArray>({"File", "Wave"}), "4712");
    EXPECT_EQ(factories.panelFactory->create(missing, &notFound), nullptr);
    EXPECT_TRUE(notFound);
    EXPECT_EQ(factories.panelFactory->create(missing, nullptr), nullptr);
    // Even the key of a tool window is no document view.
    EXPECT_EQ(factories.panelFactory->create(TContentId("File", "MarkersWindow"), &notFound), nullptr);
    EXPECT_TRUE(notFound);
    EXPECT_TRUE(manager->RegisteredToolPanels().isEmpty());
    editArea->ea_dockSite()->dockSpace()->forgetPanel(&open);
    delete editArea;
}

TEST_F(DockFactoriesTest, ADestroyedToolWindowIsMadeAgainOnTheNextRequest)
{
    QPointer<QWidget> first = dynamic_cast<QWidget*>(panelFor("MarkersWindow"));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(panelFor("MarkersWindow"), dynamic_cast<APanel*>(first.data()));
    delete first.data();
    APanel* second = panelFor("MarkersWindow");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->contentId().key, QByteArray("MarkersWindow"));
    EXPECT_EQ(manager->FindToolPanel("MarkersWindow"), second);

    APanel* timeCode = panelFor("TimeCodeWindow");
    APanel* timeCode2 = panelFor("TimeCodeWindow2");
    ASSERT_NE(timeCode, nullptr);
    ASSERT_NE(timeCode2, nullptr);
    EXPECT_NE(timeCode, timeCode2);
    EXPECT_EQ(timeCode2->contentId().key, QByteArray("TimeCodeWindow2"));
}

TEST_F(DockFactoriesTest, TheMasterSectionExistsBeforeItsWindowAndIsAnnouncedAfter)
{
    QStringList steps;
    ToolWindowHooks().ensureMasterSection = [&] {
        steps.append(manager->FindToolPanel("MasterSectionWindow") ? "ensure after" : "ensure");
    };
    ToolWindowHooks().masterSectionCreated = [&] {
        steps.append(manager->FindToolPanel("MasterSectionWindow") ? "created" : "created before");
    };
    ASSERT_NE(panelFor("MasterSectionWindow"), nullptr);
    EXPECT_EQ(steps, QStringList({"ensure", "created"}));
    panelFor("MasterSectionWindow");
    EXPECT_EQ(steps.size(), 2) << "an existing window is not made again";
    panelFor("MarkersWindow");
    EXPECT_EQ(steps.size(), 2);
}

TEST_F(DockFactoriesTest, ASubsystemsOwnToolWindowTakesTheKeyItMakes)
{
    TToolWindow* own = nullptr;
    ToolWindowHooks().createToolWindow = [&](const QByteArray& key) -> TToolWindow* {
        if (key != "HistoryWindow")
            return nullptr;
        const TContent content = FindRegisteredContentKey(key);
        own = new TToolWindow(nullptr, QByteArray(), {},
                              TToolWindowDescriptor(content, QStringLiteral("History"), {}, 0x5B));
        return own;
    };
    EXPECT_EQ(panelFor("HistoryWindow"), own);
    EXPECT_EQ(manager->FindToolPanel("HistoryWindow"), own);
    APanel* notes = panelFor("NotesWindow");
    ASSERT_NE(notes, nullptr);
    EXPECT_NE(notes, own);
    EXPECT_EQ(notes->contentId().key, QByteArray("NotesWindow"));
}

TEST_F(DockFactoriesTest, DockClassesStandInATabGroupByTheirOrder)
{
    const QHash<QByteArray, int> expected = {
        {"CommonMeter", 900}, {"AudioMontageBatchWave", 800}, {"AudioMontageWave", 700},
        {"Wave", 100},        {"AudioMontage", 90},           {"Batch", 80},
    };
    EXPECT_EQ(ContentOrderTable(), expected);

    QWidget parent;
    std::unique_ptr<ATabGroup> group(factories.tabGroupFactory->create(&parent, "{group}", QByteArray()));
    ASSERT_NE(group, nullptr);
    group->tg_insertPanel(kPlaceEnd, panelFor("MarkersWindow"));
    const QList<std::pair<QByteArray, int>> arrivals = {
        {"LevelMeterWindow", 0},          // 900 before 700
        {"SampleAttributesWindow", -1},   // 100 after them
        {"MasterSectionWindow", -1},      // "Common" alone has no order
    };
    for (const auto& [key, index] : arrivals) {
        SCOPED_TRACE(key.constData());
        APanel* panel = panelFor(key);
        EXPECT_EQ(group->sortedInsertIndex(panel->contentId()), index);
        group->tg_insertPanel(index < 0 ? kPlaceEnd : index, panel);
    }
    QList<QByteArray> order;
    for (int i = 0; i < group->tg_numTabs(); ++i)
        order.append(group->tg_contentIdAt(i).key);
    EXPECT_EQ(order, QList<QByteArray>({"LevelMeterWindow", "MarkersWindow", "SampleAttributesWindow",
                                        "MasterSectionWindow"}));
    // The group dies before its panels.
    for (APanel* panel : group->panelList())
        group->tg_removePanel(panel);
}

TEST_F(DockFactoriesTest, ARegistrationReplacesAnEarlierOneOfTheSameKey)
{
    RegisterContent(TContent(QByteArray("Batch"), "MarkersWindow"));
    RegisterToolWindowContents();
    EXPECT_EQ(FindRegisteredContentKey("MarkersWindow").id, TContentId(QList<QByteArray>({"Wave", "AudioMontage"}),
                                                                       "MarkersWindow"));
}

TEST(DockFactoriesContentIdTest, TagsAreFoundAlikeInShortAndLongLists)
{
    const QList<QByteArray> eight = {"Wave", "Meter", "File", "Common", "Center", "Batch", "AudioMontage", "Video"};
    QList<QByteArray> nine = eight;
    nine.append("Script");
    for (const QList<QByteArray>& tags : {eight, nine}) {
        const TContentId id(tags, "k");
        SCOPED_TRACE(tags.size());
        EXPECT_TRUE(std::is_sorted(id.tags.begin(), id.tags.end()));
        for (const QByteArray& tag : tags)
            EXPECT_TRUE(id.hasTag(tag)) << tag.constData();
        for (const QByteArray& absent : {QByteArray("A"), QByteArray("Zz"), QByteArray("wave"), QByteArray()})
            EXPECT_FALSE(id.hasTag(absent)) << absent.constData();
    }
}

TEST_F(DockFactoriesTest, TheMainSiteAcceptsTheProgramsDockClasses)
{
    QWidget window;
    TDockSite site(&window, true, "Main");
    RegisterMainDockClasses(&site);
    // The site keeps its tags sorted.
    EXPECT_EQ(site.acceptedTags(),
              QList<QByteArray>({"AudioMontage", "Batch", "Center", "Common", "Meter", "Wave"}));
    EXPECT_EQ(site.controlWindowTags(), QList<QByteArray>({"AudioMontage", "Batch", "Common", "Meter", "Wave"}))
        << "the edit area stays in the main window";
}

TEST_F(DockFactoriesTest, TheEngineMakesItsPartsThroughTheInstalledFactories)
{
    TDockSpaceHooks& hooks = DockSpaceHooks();
    ASSERT_TRUE(hooks.createPanel);
    ASSERT_TRUE(hooks.createTabGroup);
    ASSERT_TRUE(hooks.createCenter);
    EXPECT_NE(dynamic_cast<TDockSplitterFactory*>(hooks.splitterFactory.get()), nullptr);

    bool pending = true;
    APanel* markers = hooks.createPanel(FindRegisteredContentKey("MarkersWindow"), pending);
    EXPECT_NE(markers, nullptr);
    EXPECT_FALSE(pending);
    hooks.createPanel(TContent(QList<QByteArray>({"File"}), "12"), pending);
    EXPECT_TRUE(pending) << "a document view not there yet stands as a pending tab";

    ACenter* center = factories.centerFactory->create();
    EXPECT_EQ(center, static_cast<ACenter*>(TEditArea::instance()));
    EXPECT_EQ(hooks.createCenter(nullptr, "EditArea", {}), center);

    // The window manager's copy goes with it.
    manager.reset();
    EXPECT_FALSE(DockSpaceHooks().createPanel);
    EXPECT_FALSE(DockSpaceHooks().createTabGroup);
    EXPECT_FALSE(DockSpaceHooks().createCenter);
    delete dynamic_cast<QWidget*>(markers);
    delete TEditArea::instance();
    manager = std::make_unique<TWindowManager>();
}

TEST_F(DockFactoriesTest, FileTabAreasGetTheirStyleAndButtonsOnlyInsideTheEditArea)
{
    QStyle* style = TFileItemTabbedAreaStyle::shared();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style, TFileItemTabbedAreaStyle::shared());
    EXPECT_EQ(style->pixelMetric(QStyle::PixelMetric(QStyle::PM_CustomBase + 7)), 5);
    EXPECT_EQ(style->pixelMetric(QStyle::PixelMetric(QStyle::PM_CustomBase + 8)), 3);
    TModernStyle application;
    EXPECT_EQ(application.pixelMetric(QStyle::PixelMetric(QStyle::PM_CustomBase + 7)), 0);
    EXPECT_EQ(application.pixelMetric(QStyle::PixelMetric(QStyle::PM_CustomBase + 8)), 0);
    EXPECT_EQ(style->pixelMetric(QStyle::PM_TabBarTabHSpace), application.pixelMetric(QStyle::PM_TabBarTabHSpace));

    // Outside the edit area: a tool-window group.
    QWidget elsewhere;
    std::unique_ptr<ATabGroup> toolGroup(factories.tabGroupFactory->create(&elsewhere, "{tools}", QByteArray()));
    ASSERT_NE(toolGroup, nullptr);
    EXPECT_EQ(dynamic_cast<TFileItemTabbedArea*>(toolGroup.get()), nullptr);
    EXPECT_EQ(toolGroup->areaKey(), QByteArray("{tools}"));
    EXPECT_NE(toolGroup->areaWidget()->style(), style);

    // Inside it: a file tab area with the shared style and the options button.
    TEditArea* editArea = TEditArea::instance();
    auto* inside = new QWidget(editArea);
    ATabGroup* made = factories.tabGroupFactory->create(inside, "{files}", TFileItemTabbedArea::writeOptions(1));
    auto* area = dynamic_cast<TFileItemTabbedArea*>(made);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->areaKey(), QByteArray("{files}"));
    EXPECT_EQ(area->options(), 1);
    EXPECT_EQ(area->style(), style);
    QWidget* corner = area->cornerWidget();
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->objectName(), QStringLiteral("FileTabLayout"));
    auto* options = corner->findChild<TToolMenuButton*>();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->toolTip(), QStringLiteral("File Tab Group Options"));
    EXPECT_NE(options->menu(), nullptr);
    if (QToolButton* precedence = area->placeholderCenterButton()) {
        EXPECT_NE(precedence->menu(), nullptr);
    }
    delete editArea;
}

// A workspace whose command shows the markers window, as the main
// workspace's does.
class TDockFactoriesTestWorkspace : public TWorkspace
{
    Q_OBJECT

public:
    TDockFactoriesTestWorkspace()
        : TWorkspace(nullptr, QStringLiteral("Main"), "AppMainWindow", "DockFactoriesTestRegistry", 0, QByteArray(),
                     TWorkspace::kWindowOptionEdgeBars)
    {
    }

public slots:
    // Connected to the action: updates and plain triggers.
    void _ActShowMarkerControl() { ShowToolWindowByName(this, "MarkersWindow"); }
    // Run by the registry (ExecAction), which tracks repeated commands.
    void _ActShowMarkerControl(const TActionRegistry*) { ShowToolWindowByName(this, "MarkersWindow"); }
    void _ActToggleFloatingMeters()
    {
        ++meterUpdates;
        TActionRegistry::reportActionState(actionRegistry(), true);
    }

public:
    int meterUpdates = 0;
};

class DockFactoriesWorkspaceTest : public DockFactoriesTest
{
protected:
    void SetUp() override
    {
        DockFactoriesTest::SetUp();
        if (!FindActionDescriptor(QByteArrayLiteral("ActShowMarkerControl")))
            RegisterProgramCommandTables();
        quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        workspace = std::make_unique<TDockFactoriesTestWorkspace>();
        RegisterMainDockClasses(workspace->dockSite());
        manager->SetMainWindow(workspace.get(), workspace->dockSite());
        manager->RegisterDockSpace(workspace->dockSite()->dockSpace());
        registry = workspace->actionRegistry();
        savedMainRegistry = MainWindowRegistry();
        SetMainWindowRegistry(registry);
        workspace->resize(640, 480);
        workspace->show();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        SetMainWindowRegistry(savedMainRegistry);
        workspace.reset();
        WindowManagerHooks().activeDocumentKind = nullptr;
        DocumentKindTags().clear();
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
        DockFactoriesTest::TearDown();
    }

    TAction* action(const char* key)
    {
        if (TAction* made = registry->action(key))
            return made;
        TAction* made = registry->createAction(key);
        registry->connectActions();
        return made;
    }

    void trigger(const char* key)
    {
        TAction* command = action(key);
        ExecAction(registry, command, workspace.get());
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TDockFactoriesTestWorkspace> workspace;
    TActionRegistry* registry = nullptr;
    TActionRegistry* savedMainRegistry = nullptr;
    bool quitOnLastWindow = true;
};

TEST_F(DockFactoriesWorkspaceTest, MeterWindowsUpdateTheFloatingMeterCommandWhenTheyShowOrHide)
{
    ASSERT_NE(action("ActToggleFloatingMeters"), nullptr);
    PrepareMeterToolWindows(workspace.get());
    QList<QByteArray> keys;
    for (const QPointer<TToolWindow>& meter : FloatingMeterList()) {
        ASSERT_FALSE(meter.isNull());
        keys.append(meter->contentId().key);
    }
    EXPECT_EQ(keys, QList<QByteArray>({"LevelMeterWindow", "SpectroscopeWindow", "OscilloscopeWindow"}));

    const int before = workspace->meterUpdates;
    FloatingMeterList().at(1)->show();
    EXPECT_EQ(workspace->meterUpdates, before + 1);
    FloatingMeterList().at(1)->hide();
    EXPECT_EQ(workspace->meterUpdates, before + 2);
    EXPECT_TRUE(action("ActToggleFloatingMeters")->isEnabled());

    // Nothing for a tool window that is no meter, nor after the workspace died.
    auto* markers = dynamic_cast<QWidget*>(panelFor("MarkersWindow"));
    markers->show();
    EXPECT_EQ(workspace->meterUpdates, before + 2);
    workspace.reset();
    if (TToolWindow* meter = FloatingMeterList().at(0))
        meter->hide();
}

TEST_F(DockFactoriesWorkspaceTest, AMissingMeterWindowIsListedAsNothingAndSkipped)
{
    ASSERT_NE(action("ActToggleFloatingMeters"), nullptr);
    ToolWindowHooks().createToolWindow = [](const QByteArray& key) -> TToolWindow* {
        // The spectroscope's subsystem makes a window of its own kind.
        if (key == "SpectroscopeWindow")
            return new TToolWindow(nullptr, QByteArray(), {},
                                   TToolWindowDescriptor(FindRegisteredContentKey(key), QStringLiteral("S"), {}, 0));
        return nullptr;
    };
    // No oscilloscope at all.
    const auto installed = DockSpaceHooks().createPanel;
    DockSpaceHooks().createPanel = [installed](const TContent& content, bool& pending) -> APanel* {
        return content.id.key == "OscilloscopeWindow" ? nullptr : installed(content, pending);
    };
    PrepareMeterToolWindows(workspace.get());
    ASSERT_EQ(FloatingMeterList().size(), 3);
    EXPECT_TRUE(FloatingMeterList().at(2).isNull());
    FloatingMeterList().at(1)->show();
    EXPECT_EQ(workspace->meterUpdates, 0) << "only meter windows are connected";
    FloatingMeterList().at(0)->show();
    EXPECT_EQ(workspace->meterUpdates, 1);
}

TEST_F(DockFactoriesWorkspaceTest, TheShowCommandFocusesAVisibleWindowAndHidesItWhenRepeated)
{
    DocumentKindTags() = {{1, "Wave"}, {2, "AudioMontage"}};
    WindowManagerHooks().activeDocumentKind = [] { return 1; };
    // A markers window with something to focus, as the real one has.
    ToolWindowHooks().createToolWindow = [](const QByteArray& key) -> TToolWindow* {
        if (key != "MarkersWindow")
            return nullptr;
        auto* window = new TToolWindow(nullptr, QByteArray(), {},
                                       ToolWindowDescriptorOf(*FindToolWindowRecipe(key)));
        window->setCentralWidget(new QPlainTextEdit(window));
        return window;
    };
    TDockSpace* space = workspace->dockSite()->dockSpace();
    APanel* history = panelFor("HistoryWindow");
    APanel* markers = panelFor("MarkersWindow");
    space->dock(history, TDockLocation(space, kDockIntoGroup, -1));
    ASSERT_NE(history->hostGroup(), nullptr);
    space->dock(markers, TDockLocation(history->hostGroup(), TDockPlace(QByteArray(), kPlaceEnd)));
    ASSERT_EQ(markers->hostGroup(), history->hostGroup());
    markers->dockWidget()->show();
    workspace->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(workspace.get()));
    ASSERT_EQ(manager->ToolPanelState("MarkersWindow"), 2);

    trigger("ActShowMarkerControl");
    EXPECT_EQ(manager->ToolPanelState("MarkersWindow"), 3) << "shown and focused";
    EXPECT_NE(markers->hostGroup(), nullptr);

    trigger("ActShowMarkerControl");
    EXPECT_EQ(markers->hostGroup(), nullptr) << "focused: one command hides it";
    EXPECT_EQ(manager->ToolPanelState("MarkersWindow"), 1);

    trigger("ActShowMarkerControl");
    ASSERT_NE(markers->hostGroup(), nullptr) << "hidden: shown again";
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    ASSERT_EQ(manager->ToolPanelState("MarkersWindow"), 2);
    trigger("ActShowMarkerControl");
    EXPECT_EQ(markers->hostGroup(), nullptr) << "visible, docked, and the same command again: hidden";
}

TEST_F(DockFactoriesWorkspaceTest, TheShowCommandIsEnabledForTheActiveDocumentsKindOrCommonWindows)
{
    DocumentKindTags() = {{1, "Wave"}, {2, "AudioMontage"}};
    int kind = 2;
    WindowManagerHooks().activeDocumentKind = [&kind] { return kind; };
    TAction* command = action("ActShowMarkerControl");
    ASSERT_NE(command, nullptr);
    registry->updateAction("ActShowMarkerControl");
    EXPECT_TRUE(command->isEnabled());
    EXPECT_TRUE(manager->RegisteredToolPanels().isEmpty()) << "an update only reports";

    kind = 0;
    registry->updateAction("ActShowMarkerControl");
    EXPECT_FALSE(command->isEnabled()) << "no document: only common windows";
    trigger("ActShowMarkerControl");
    EXPECT_TRUE(manager->RegisteredToolPanels().isEmpty()) << "a disabled command does nothing";

    // A common window is enabled without a document; an unknown key never.
    ShowToolWindowByName(workspace.get(), "FileBrowserWindow");
    EXPECT_NE(manager->FindToolPanel("FileBrowserWindow"), nullptr);
    ShowToolWindowByName(workspace.get(), "ProjectWindow");
    EXPECT_EQ(manager->FindToolPanel("ProjectWindow"), nullptr);
}

TEST_F(DockFactoriesWorkspaceTest, RevealingAMarkerShowsTheMarkersWindowAndSelectsInTheActiveView)
{
    QStringList calls;
    bool audioFileView = true;
    ToolWindowHooks().audioFileViewActive = [&] { return audioFileView; };
    ToolWindowHooks().montageViewActive = [] { return true; };
    ToolWindowHooks().selectAudioFileMarker = [&](const TMarker*) { calls.append("audio file"); };
    ToolWindowHooks().selectMontageMarker = [&](const TMarker*) { calls.append("montage"); };
    const auto* marker = reinterpret_cast<const TMarker*>(&calls);

    RevealMarkerInMarkersWindow(false, nullptr);
    EXPECT_NE(manager->FindToolPanel("MarkersWindow"), nullptr);
    EXPECT_TRUE(calls.isEmpty()) << "no marker: only shown";
    RevealMarkerInMarkersWindow(false, marker);
    audioFileView = false;
    RevealMarkerInMarkersWindow(true, marker);
    EXPECT_EQ(calls, QStringList({"audio file", "montage"}));
}

} // namespace

#include "dock_factories_test.moc"
