#include "lib.qtx/source/docking/workspace.h"

#include "lib.qtx/source/dialogs/commands/backstage_page.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/dock_space_hooks.h"
#include "lib.qtx/source/docking/main_window_hooks.h"
#include "lib.qtx/source/docking/tab_group.h"
#include "lib.qtx/source/docking/window_layout.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/docking/workspace_document_kinds.h"
#include "lib.qtx/source/docking/workspace_layout.h"
#include "tests/lib.qtx/source/docking/dock_test_areas.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// A panel with all the tags of its content, made by the panel factory
// whenever a layout names it.
class TWorkspaceTestPanel : public TDockTestPanel
{
public:
    explicit TWorkspaceTestPanel(const TContentId& id)
        : TDockTestPanel(id.key, QSize(60, 40))
    {
        setContentId(id);
    }
};

TContent WorkspaceTestContent(const QByteArray& key, const QByteArray& tag)
{
    return TContent(tag, key);
}

TDockLayoutNode WorkspaceTestGroupNode(const QByteArray& key, const QList<TContent>& contents, int current)
{
    TDockLayoutNode node;
    node.type = TDockLayoutNode::kTabGroupLeaf;
    node.key = key;
    node.contents = contents;
    node.currentIndex = current;
    node.relativeSize = 0.5;
    return node;
}

// Two groups side by side: Wave, Montage and Common tool windows mixed.
TDockSiteLayout WorkspaceTestDockTree()
{
    TDockSiteLayout site;
    site.id = QUuid::createUuid();
    site.dockSpace.type = 1;
    site.dockSpace.key = "{root}";
    site.dockSpace.relativeSize = 600;
    site.dockSpace.absoluteSize = 400;
    site.dockSpace.children = {
        WorkspaceTestGroupNode("{left}",
                               {WorkspaceTestContent("WaveMeter", "Wave"), WorkspaceTestContent("ClipList", "Montage"),
                                WorkspaceTestContent("Files", "Common")},
                               0),
        WorkspaceTestGroupNode("{right}",
                               {WorkspaceTestContent("TrackList", "Montage"), WorkspaceTestContent("Spectrum", "Wave")},
                               1),
    };
    return site;
}

class WorkspaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        savedMainWindowHooks = MainWindowHooks();
        DockSpaceHooks().createTabGroup = [](const QByteArray& key, const QByteArray&, QWidget* parent) {
            return new TTabGroup(parent, nullptr, false, key);
        };
        DockSpaceHooks().createPanel = [this](const TContent& content, bool& pending) -> APanel* {
            pending = false;
            ++panelsMade;
            return new TWorkspaceTestPanel(content.id);
        };
        DocumentKindTags() = {{1, "Wave"}, {2, "Montage"}, {3, "Video"}};
    }

    void TearDown() override
    {
        for (const QPointer<TWorkspace>& workspace : std::as_const(workspaces))
            delete workspace.data();
        DocumentKindTags().clear();
        MainWindowHooks() = savedMainWindowHooks;
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
    }

    TWorkspace* make(const QByteArray& key, bool show = true)
    {
        auto* workspace = new TWorkspace(nullptr, QString::fromLatin1(key), key, QByteArray(), 0, QByteArray(),
                                         TWorkspace::kWindowOptionEdgeBars);
        workspaces.append(workspace);
        workspace->resize(640, 480);
        if (show) {
            workspace->show();
            QCoreApplication::processEvents();
        }
        return workspace;
    }

    // The workspace with the two groups applied.
    TWorkspace* makeDocked(const QByteArray& key)
    {
        TWorkspace* workspace = make(key);
        TWorkspaceLayout layout = workspace->wk_captureLayout();
        layout.dockSiteLayout = WorkspaceTestDockTree();
        workspace->wk_applyLayout(layout);
        return workspace;
    }

    static ATabGroup* group(TWorkspace* workspace, const QByteArray& key)
    {
        return workspace->dockSite()->dockSpace()->findTabGroup(key);
    }

    static int tabOf(const ATabGroup* group, const QByteArray& contentKey)
    {
        for (int i = 0; i < group->tg_numTabs(); ++i) {
            if (group->tg_contentIdAt(i).key == contentKey)
                return i;
        }
        return -1;
    }

    static QByteArray currentKey(const ATabGroup* group)
    {
        const int current = group->tg_currentIndex();
        return current >= 0 ? group->tg_contentIdAt(current).key : QByteArray();
    }

    QList<QPointer<TWorkspace>> workspaces;
    TMainWindowHooks savedMainWindowHooks;
    int panelsMade = 0;
    bool quitOnLastWindow = true;
};

// ---- the record

TEST_F(WorkspaceTest, DefaultRecordRoundTripsWithItsWindowStateKeys)
{
    const TWorkspaceLayout layout;
    TArchiveSerializer writer(0, "WindowLayout4");
    layout.write(writer, TArchiveKey("wsl"));
    const QByteArray bytes = writer.data();

    TArchiveDeserializer reader(0, bytes, false, false);
    TWorkspaceLayout read;
    read.key = "Other";
    ASSERT_TRUE(read.read(reader, TArchiveKey("wsl")));
    EXPECT_EQ(read, layout);

    TArchiveDeserializer raw(0, bytes, false, false);
    const TArchiveReadSection record(raw, TArchiveKey("wsl"));
    const TArchiveReadSection mai(raw, TArchiveKey("mai"));
    ASSERT_TRUE(mai.exists());
    EXPECT_EQ(raw.readInt(-1, TArchiveKey("Ver")), 12);
    EXPECT_EQ(raw.readInt(-1, TArchiveKey("myv")), 0);
}

TEST_F(WorkspaceTest, RecordMissingFromTheArchiveLeavesTheRecordUnchanged)
{
    TArchiveSerializer writer(0, "WindowLayout4");
    writer.writeInt(1, TArchiveKey("cnt"));
    const QByteArray bytes = writer.data();
    TArchiveDeserializer reader(0, bytes, false, false);

    TWorkspaceLayout layout;
    layout.key = "AppMainWindow";
    layout.hidden = true;
    const TWorkspaceLayout before = layout;
    EXPECT_FALSE(layout.read(reader, TArchiveKey("wsl")));
    EXPECT_EQ(layout, before);
}

// ---- capture and apply

TEST_F(WorkspaceTest, CapturedLayoutAppliedAgainCapturesEqual)
{
    TWorkspace* workspace = makeDocked("WaveWorkspace");
    const TWorkspaceLayout captured = workspace->wk_captureLayout();
    EXPECT_EQ(captured.key, "WaveWorkspace");
    EXPECT_FALSE(captured.hidden);
    EXPECT_EQ(captured.dockSiteLayout.dockSpace, WorkspaceTestDockTree().dockSpace);

    // Through the archive, as the presets store it.
    TArchiveSerializer writer(0, "WindowLayout4");
    captured.write(writer, TArchiveKey("itm", 0));
    TArchiveDeserializer reader(0, writer.data(), false, false);
    TWorkspaceLayout stored;
    ASSERT_TRUE(stored.read(reader, TArchiveKey("itm", 0)));
    ASSERT_EQ(stored, captured);

    workspace->wk_clearDockLayout();
    EXPECT_TRUE(workspace->dockSite()->dockSpace()->tabGroups().isEmpty());
    workspace->wk_applyLayout(stored);
    EXPECT_FALSE(workspace->isApplyingLayout());
    EXPECT_EQ(workspace->wk_captureLayout(), captured);
}

TEST_F(WorkspaceTest, HiddenRecordHidesTheWindowAndStillBuildsTheDockTree)
{
    TWorkspace* workspace = makeDocked("WaveWorkspace");
    TWorkspaceLayout layout = workspace->wk_captureLayout();
    layout.hidden = true;
    layout.mainWindowState.bytes = QByteArray("not a window state");
    workspace->wk_clearDockLayout();

    workspace->wk_applyLayout(layout);
    EXPECT_TRUE(workspace->isHidden());
    EXPECT_EQ(workspace->dockSite()->dockSpace()->tabGroups().size(), 2);
}

// ---- window-layout presets

class WorkspaceLayoutFiles : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        ASSERT_TRUE(root.isValid());
    }

    TWindowLayoutConfig config()
    {
        TWindowLayoutConfig result;
        result.setCustomRoot(root.path());
        return result;
    }

    // Saves every window's layout as the named preset; its bytes.
    QByteArray saveAll(const QString& name)
    {
        TWindowLayoutConfig saved = config();
        saved.captureCurrentLayout();
        QByteArray bytes;
        EXPECT_TRUE(saved.ap_save(nullptr, saved.makePresetPath(name).text(), kLoadByUser, false, nullptr));
        QFile file(saved.makePresetPath(name).toSystemPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    void writePreset(const QString& name, const QByteArray& bytes)
    {
        QFile file(config().makePresetPath(name).toSystemPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QTemporaryDir root;
};

TEST_F(WorkspaceLayoutFiles, PresetAppliesEachRecordToTheWindowOfItsKey)
{
    TWorkspace* wave = makeDocked("WaveWorkspace");
    // Applied once, so that its geometry went through a restore as well.
    TWorkspace* other = make("OtherWorkspace");
    other->wk_applyLayout(other->wk_captureLayout());
    const TWorkspaceLayout waveLayout = wave->wk_captureLayout();
    const TWorkspaceLayout otherLayout = other->wk_captureLayout();
    saveAll("Two windows");

    wave->wk_clearDockLayout();
    TWindowLayoutConfig loaded = config();
    ASSERT_TRUE(loaded.loadByName("Two windows", kLoadByName, false));
    ASSERT_EQ(loaded.layouts.size(), 2);
    EXPECT_TRUE(loaded.applyLayout(false));
    EXPECT_EQ(wave->wk_captureLayout(), waveLayout);
    EXPECT_EQ(other->wk_captureLayout(), otherLayout);
}

TEST_F(WorkspaceLayoutFiles, DamagedPresetBytesApplyNothing)
{
    TWorkspace* workspace = makeDocked("WaveWorkspace");
    const QByteArray good = saveAll("Good");
    ASSERT_GT(good.size(), 64);
    // Another arrangement is in place when the damaged file is tried.
    TWorkspaceLayout changed = workspace->wk_captureLayout();
    const TDockLayoutNode leftOnly = changed.dockSiteLayout.dockSpace.children.constFirst();
    changed.dockSiteLayout.dockSpace = leftOnly;
    workspace->wk_clearDockLayout();
    workspace->wk_applyLayout(changed);
    const TWorkspaceLayout before = workspace->wk_captureLayout();
    const QList<QPointer<QWidget>> panelsBefore = [&] {
        QList<QPointer<QWidget>> list;
        for (APanel* panel : workspace->dockSite()->dockSpace()->panels())
            list.append(panel->dockWidget());
        return list;
    }();

    QByteArray flipped = good;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5A);
    QByteArray noise(good.size(), '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 131 + 17) & 0xFF);
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"head only", good.left(16)},
        {"cut in half", good.left(good.size() / 2)},
        {"end cut off", good.left(good.size() - 8)},
        {"one byte flipped", flipped},
        {"noise", noise},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        writePreset("Damaged", damaged.bytes);
        TWindowLayoutConfig loaded = config();
        const bool read = loaded.loadByName("Damaged", kLoadByName, false);
        if (read) {
            EXPECT_FALSE(loaded.applyLayout(false));
        }
        EXPECT_EQ(workspace->wk_captureLayout(), before);
        for (const QPointer<QWidget>& panel : panelsBefore)
            EXPECT_FALSE(panel.isNull());
    }
}

TEST_F(WorkspaceLayoutFiles, RecordsForNoOpenWindowChangeNothing)
{
    TWorkspace* workspace = makeDocked("WaveWorkspace");
    const TWorkspaceLayout before = workspace->wk_captureLayout();
    TWindowLayoutConfig stray = config();
    TWorkspaceLayout layout = before;
    layout.key = "ClosedWorkspace";
    layout.dockSiteLayout.dockSpace.children.clear();
    stray.layouts = {layout};

    EXPECT_FALSE(stray.applyLayout(false));
    EXPECT_EQ(workspace->wk_captureLayout(), before);
}

TEST_F(WorkspaceLayoutFiles, UnknownLayoutNameChangesNothing)
{
    TWorkspace* workspace = makeDocked("WaveWorkspace");
    const TWorkspaceLayout before = workspace->wk_captureLayout();
    const int madeBefore = panelsMade;
    QSignalSpy applied(workspace, &TWorkspace::signalAppliedLayoutConfig);

    TWindowLayoutConfig named = config();
    EXPECT_FALSE(named.loadByName("No such layout", kLoadByName, false));
    EXPECT_TRUE(named.layouts.isEmpty());

    for (const char* slot : {"_ActApplyLayoutConfig", "_ActApplyMultiLayout"}) {
        SCOPED_TRACE(slot);
        QAction action;
        action.setData(QStringLiteral("No such layout %1").arg(QUuid::createUuid().toString()));
        QObject::connect(&action, SIGNAL(triggered()), workspace, QByteArray("1").append(slot).append("()"));
        action.trigger();
        EXPECT_EQ(workspace->wk_captureLayout(), before);
    }
    EXPECT_EQ(applied.count(), 0);
    EXPECT_EQ(panelsMade, madeBefore);
}

// ---- the document-context switch

TEST_F(WorkspaceTest, DocumentContextEnablesOnlyMatchingAndCommonPanels)
{
    TWorkspace* workspace = makeDocked("WaveWorkspace");
    ATabGroup* left = group(workspace, "{left}");
    ATabGroup* right = group(workspace, "{right}");
    ASSERT_TRUE(left && right);

    const struct
    {
        int kind;
        QList<QByteArray> enabled;
    } cases[] = {
        {1, {"WaveMeter", "Files", "Spectrum"}},
        {2, {"ClipList", "Files", "TrackList"}},
        {3, {"Files"}},  // no panel serves this kind
        {42, {"Files"}}, // a kind without a tag
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.kind);
        workspace->wk_applyDocumentContext(step.kind);
        EXPECT_EQ(workspace->currentContext(), step.kind);
        for (const ATabGroup* tabs : {left, right}) {
            for (int i = 0; i < tabs->tg_numTabs(); ++i) {
                const QByteArray key = tabs->tg_contentIdAt(i).key;
                EXPECT_EQ(tabs->tg_isTabEnabled(i), step.enabled.contains(key)) << key.constData();
            }
            bool anyEnabled = false;
            for (int i = 0; i < tabs->tg_numTabs(); ++i)
                anyEnabled = anyEnabled || tabs->tg_isTabEnabled(i);
            if (anyEnabled) {
                EXPECT_TRUE(tabs->tg_isTabEnabled(tabs->tg_currentIndex())) << "current tab is enabled";
            }
        }
        const QSet<QByteArray> enabled(step.enabled.cbegin(), step.enabled.cend());
        EXPECT_EQ(workspace->enabledTabsByContext().value(step.kind), enabled);
    }
}

TEST_F(WorkspaceTest, SwitchingBackReselectsTheTabsThatWereCurrentForThatKind)
{
    TWorkspace* workspace = makeDocked("WaveWorkspace");
    ATabGroup* left = group(workspace, "{left}");
    ATabGroup* right = group(workspace, "{right}");
    ASSERT_TRUE(left && right);

    workspace->wk_applyDocumentContext(1);
    left->tg_setCurrentIndex(tabOf(left, "WaveMeter"));
    right->tg_setCurrentIndex(tabOf(right, "Spectrum"));

    workspace->wk_applyDocumentContext(2);
    // The tab bar already moved off the disabled tabs; whatever it chose is enabled.
    EXPECT_TRUE(left->tg_isTabEnabled(left->tg_currentIndex()));
    EXPECT_EQ(currentKey(right), "TrackList");
    left->tg_setCurrentIndex(tabOf(left, "ClipList"));

    workspace->wk_applyDocumentContext(1);
    EXPECT_EQ(currentKey(left), "WaveMeter");
    EXPECT_EQ(currentKey(right), "Spectrum");

    workspace->wk_applyDocumentContext(2);
    EXPECT_EQ(currentKey(left), "ClipList");
    EXPECT_EQ(currentKey(right), "TrackList");

    // A Common tab chosen under one kind comes back with it.
    left->tg_setCurrentIndex(tabOf(left, "Files"));
    workspace->wk_applyDocumentContext(1);
    workspace->wk_applyDocumentContext(2);
    EXPECT_EQ(currentKey(left), "Files");
}

// ---- through the window manager

TEST_F(WorkspaceLayoutFiles, LayoutBracketAppliesTheMainRecordAndSwitchesToTheActiveKind)
{
    TWindowManagerHooks savedHooks = WindowManagerHooks();
    WindowManagerHooks() = TWindowManagerHooks();
    WindowManagerHooks().keepMainWindowHidden = [] { return true; };
    WindowManagerHooks().activeDocumentKind = [] { return 2; };
    InstallWorkspaceHooks();
    {
        TWorkspace* main = makeDocked("KorvaneMain");
        TWindowManager manager;
        manager.SetMainWindow(main, main->dockSite());

        TWindowLayoutConfig preset = config();
        TWorkspaceLayout record = main->wk_captureLayout();
        record.key = "AppMainWindow";
        const TDockLayoutNode leftOnly = record.dockSiteLayout.dockSpace.children.constFirst();
        record.dockSiteLayout.dockSpace = leftOnly;
        preset.layouts = {record};
        main->wk_applyDocumentContext(1);

        EXPECT_TRUE(preset.applyLayout(false));
        ASSERT_EQ(main->dockSite()->dockSpace()->tabGroups().size(), 1);
        EXPECT_EQ(main->currentContext(), 2);
        const ATabGroup* left = group(main, "{left}");
        ASSERT_TRUE(left);
        EXPECT_FALSE(left->tg_isTabEnabled(tabOf(left, "WaveMeter")));
        EXPECT_TRUE(left->tg_isTabEnabled(tabOf(left, "ClipList")));
    }
    WindowManagerHooks() = savedHooks;
}

// ---- the workspace list

TEST_F(WorkspaceTest, ActivatingTheThirdWorkspaceMovesItToTheFront)
{
    const int already = int(Workspaces().size());
    TWorkspace* first = make("First", false);
    TWorkspace* second = make("Second", false);
    TWorkspace* third = make("Third", false);
    QList<TWorkspace*> ours = Workspaces().mid(already);
    ASSERT_EQ(ours, (QList<TWorkspace*>{first, second, third}));

    third->ActivationChanged(true);
    EXPECT_EQ(ActiveWorkspace(), third);
    EXPECT_EQ(Workspaces().first(), third);
    EXPECT_LT(Workspaces().indexOf(first), Workspaces().indexOf(second));

    third->ActivationChanged(false);
    EXPECT_EQ(ActiveWorkspace(), third);

    delete third;
    EXPECT_FALSE(Workspaces().contains(third));
    EXPECT_NE(ActiveWorkspace(), third);
}

TEST_F(WorkspaceTest, CloseAllWorkspacesKeepsTheExceptedOne)
{
    TWorkspace* kept = make("Kept");
    QPointer<TWorkspace> closed = make("Closed");
    EXPECT_TRUE(CloseAllWorkspaces(kept));
    EXPECT_TRUE(closed.isNull());
    EXPECT_TRUE(Workspaces().contains(kept));
}

// A workspace with a backstage layer whose page hears when it is closed.
class TWorkspaceBackstagePage : public TBackstagePage
{
public:
    using TBackstagePage::TBackstagePage;
    void backstageClosed() override { ++closed; }
    int closed = 0;
};

class TWorkspaceWithBackstage : public TWorkspace
{
public:
    TWorkspaceWithBackstage()
        : TWorkspace(nullptr, QStringLiteral("Main"), "AppMainWindow", QByteArray(), 0, QByteArray(), 0)
    {
        view = new QWidget(this);
        page = new TWorkspaceBackstagePage(view, true);
        view->show();
    }
    QWidget* wk_backstageView() const override { return view; }
    QWidget* view = nullptr;
    TWorkspaceBackstagePage* page = nullptr;
};

TEST_F(WorkspaceTest, HideBackstageHidesTheLayerAndTellsItsPages)
{
    TWorkspaceWithBackstage window;
    window.show();
    EXPECT_EQ(HideBackstage(&window, 0), window.view);
    EXPECT_TRUE(window.view->isHidden());
    EXPECT_EQ(window.page->closed, 1);
    QWidget plain;
    EXPECT_EQ(HideBackstage(&plain, 0), nullptr);
}

TEST_F(WorkspaceTest, FullScreenGoesBackToTheMaximizedStateItLeft)
{
    TWorkspace* workspace = make("WaveWorkspace");
    workspace->showMaximized();
    QCoreApplication::processEvents();
    workspace->_ActViewFullScreen();
    QCoreApplication::processEvents();
    EXPECT_TRUE(workspace->isFullScreen());
    workspace->_ActViewFullScreen();
    QCoreApplication::processEvents();
    EXPECT_FALSE(workspace->isFullScreen());
    EXPECT_TRUE(workspace->isMaximized());
}

TEST_F(WorkspaceTest, RestoreLastLayoutRunsOnlyWithALastLayout)
{
    TWorkspace* workspace = makeDocked("WaveWorkspace");
    const TWorkspaceLayout docked = workspace->wk_captureLayout();
    workspace->_ActViewRestoreLastLayout();
    EXPECT_EQ(workspace->wk_captureLayout(), docked);

    auto last = std::make_unique<TWorkspaceLayout>(docked);
    last->dockSiteLayout.dockSpace.children.removeLast();
    const TDockLayoutNode remaining = last->dockSiteLayout.dockSpace.children.constFirst();
    last->dockSiteLayout.dockSpace = remaining;
    workspace->setLastLayout(std::move(last));
    workspace->_ActViewRestoreLastLayout();
    EXPECT_EQ(workspace->dockSite()->dockSpace()->tabGroups().size(), 1);
}

// ---- helpers

TEST(WorkspaceDrop, MarkCountsUpToTheFirstWindowOnly)
{
    QWidget outer;
    outer.setProperty("_cm_NoWorkspaceDrop", true);
    auto* window = new QWidget(&outer, Qt::Window);
    auto* inWindow = new QLabel(window);

    QWidget marked;
    auto* box = new QWidget(&marked);
    box->setProperty("_cm_NoWorkspaceDrop", true);
    auto* child = new QLabel(box);

    EXPECT_FALSE(IsWorkspaceDropAllowedAt(child));
    EXPECT_FALSE(IsWorkspaceDropAllowedAt(box));
    EXPECT_TRUE(IsWorkspaceDropAllowedAt(inWindow));
    EXPECT_TRUE(IsWorkspaceDropAllowedAt(nullptr));
}

TEST(WorkspaceTags, ContainAndIntersectOnSortedLists)
{
    QList<QByteArray> many;
    for (int i = 0; i < 20; ++i)
        many.append(QByteArray("T") + QByteArray::number(10 + i)); // T10 .. T29, sorted
    const struct
    {
        QList<QByteArray> first;
        QList<QByteArray> second;
        bool intersect;
    } cases[] = {
        {{"Common", "Wave"}, {"Montage"}, false},
        {{"Common", "Wave"}, {"Montage", "Wave"}, true},
        {{}, {"Wave"}, false},
        {many, {"T29"}, true},
        {many, {"A", "Z"}, false},
        {{"T15", "Zed"}, many, true},
        {many, many.mid(12), true},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(WorkspaceTagsIntersect(entry.first, entry.second), entry.intersect);
        EXPECT_EQ(WorkspaceTagsIntersect(entry.second, entry.first), entry.intersect);
    }
    EXPECT_TRUE(WorkspaceTagsContain(many, "T21"));
    EXPECT_FALSE(WorkspaceTagsContain(many, "T2"));
    EXPECT_TRUE(WorkspaceTagsContain({"Common", "Wave"}, "Wave"));
}

} // namespace
