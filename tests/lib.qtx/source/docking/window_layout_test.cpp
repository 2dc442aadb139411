// Window-layout presets: the file round-trips and compares equal, its keys
// and older list form, damaged and partial files, place-table equality,
// capturing and applying through the window manager (control windows made
// on demand, floating frames, names, places, maximising), and the save
// dialog's cancel and name check.

#include "lib.qtx/source/docking/window_layout.h"

#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/global_layout_dialog.h"
#include "lib.qtx/source/docking/panel_frame.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/docking/window_manager_control_window.h"
#include "lib.qtx/source/docking/workspace.h"
#include "lib.qtx/source/actions/custom_actions.h"
#include "lib.qtx/source/dialogs/commands/backstage_view.h"
#include "lib.qtx/source/dialogs/save_preset_dialog.h"
#include "tests/lib.qtx/source/docking/dock_test_areas.h"
#include "tests/support/modal_script.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_qt_values.h"
#include "foundation/archives/archive_serializer.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <functional>
#include <memory>

namespace {

TPanelPlacementMemento WindowLayoutTestPlace(const QByteArray& group, int tab)
{
    TPanelPlacementMemento place;
    place.dockSpaceKey = "{space}";
    place.tabGroupKey = group;
    place.tabIndex = tab;
    place.splitterSizes = {120, 240};
    return place;
}

// A preset with every field set, as a session would leave it.
TWindowLayoutConfig WindowLayoutTestFullPreset()
{
    TWindowLayoutConfig preset;
    preset.screenSizes = {QSize(1920, 1080), QSize(2560, 1440)};
    TWorkspaceLayout main;
    main.key = "AppMainWindow";
    main.mainWindowState.bytes = QByteArray("main window state");
    TWorkspaceLayout control;
    control.key = "ControlWindow2";
    control.hidden = true;
    preset.layouts = {main, control};
    TPanelFrameLayoutMemento frame;
    frame.key = "Meter";
    frame.geometry = QByteArray("geometry");
    frame.contentData = QByteArray("content");
    frame.unfoldedSize = QSize(300, 200);
    frame.folded = true;
    preset.floatingFrames = {frame};
    preset.panelPlaces.insert("Meter", WindowLayoutTestPlace("{left}", 1));
    preset.panelPlaces.insert("Files", WindowLayoutTestPlace("{right}", 0));
    preset.controlWindowNames = {"Meters", "Editing", "Video", "Scopes"};
    preset.backstageState.bytes = QByteArray("backstage");
    preset.ribbonFolded = true;
    preset.setTitle(QStringLiteral("Mastering"));
    return preset;
}

QByteArray WindowLayoutTestBytes(const TWindowLayoutConfig& preset)
{
    TArchiveSerializer writer(0, "WindowLayout4");
    preset.ap_writeTo(writer, TArchiveKey("pre"));
    return writer.data();
}

// False when reading throws as well as when it refuses.
bool WindowLayoutTestRead(TWindowLayoutConfig& preset, const QByteArray& bytes)
{
    try {
        TArchiveDeserializer reader(0, bytes, false, false);
        return preset.ap_readFrom(reader, TArchiveKey("pre"));
    } catch (...) {
        return false;
    }
}

class WindowLayoutFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    QString save(const TWindowLayoutConfig& source, const QString& name)
    {
        TWindowLayoutConfig preset = source;
        preset.setCustomRoot(root.path());
        const QString path = preset.makePresetPath(name).toSystemPath();
        EXPECT_TRUE(preset.ap_save(nullptr, path, kLoadByUser, false, nullptr));
        return path;
    }

    QTemporaryDir root;
};

TEST_F(WindowLayoutFileTest, SavedPresetReadsBackEqual)
{
    const TWindowLayoutConfig saved = WindowLayoutTestFullPreset();
    const QString path = save(saved, QStringLiteral("Mastering"));

    TWindowLayoutConfig loaded;
    loaded.setCustomRoot(root.path());
    ASSERT_TRUE(loaded.ap_load(path, false, kLoadByName, false));
    EXPECT_EQ(loaded.ap_compare(saved, 0), 0);
    EXPECT_EQ(loaded.screenSizes, saved.screenSizes);
    EXPECT_EQ(loaded.layouts, saved.layouts);
    EXPECT_EQ(loaded.floatingFrames, saved.floatingFrames);
    EXPECT_EQ(loaded.panelPlaces, saved.panelPlaces);
    EXPECT_EQ(loaded.controlWindowNames, saved.controlWindowNames);
    EXPECT_EQ(loaded.backstageState, saved.backstageState);
    EXPECT_TRUE(loaded.ribbonFolded);
}

TEST_F(WindowLayoutFileTest, CompareLooksAtTheLayoutButNotTheBackstageOrTitle)
{
    const TWindowLayoutConfig base = WindowLayoutTestFullPreset();
    const struct
    {
        const char* name;
        std::function<void(TWindowLayoutConfig&)> change;
        int expected;
    } cases[] = {
        {"unchanged", [](TWindowLayoutConfig&) {}, 0},
        {"backstage state", [](TWindowLayoutConfig& p) { p.backstageState.bytes = "other"; }, 0},
        {"title", [](TWindowLayoutConfig& p) { p.setTitle(QStringLiteral("Other")); }, 0},
        {"screen size", [](TWindowLayoutConfig& p) { p.screenSizes[1] = QSize(1280, 1024); }, 1},
        {"window layout", [](TWindowLayoutConfig& p) { p.layouts[1].hidden = false; }, 1},
        {"floating frame", [](TWindowLayoutConfig& p) { p.floatingFrames[0].folded = false; }, 1},
        {"panel place", [](TWindowLayoutConfig& p) { p.panelPlaces["Files"].tabIndex = 3; }, 1},
        {"panel place gone", [](TWindowLayoutConfig& p) { p.panelPlaces.remove("Files"); }, 1},
        {"name", [](TWindowLayoutConfig& p) { p.controlWindowNames[3] = "Other"; }, 1},
        {"ribbon", [](TWindowLayoutConfig& p) { p.ribbonFolded = false; }, 1},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.name);
        TWindowLayoutConfig changed = base;
        step.change(changed);
        EXPECT_EQ(changed.ap_compare(base, 0), step.expected);
        EXPECT_EQ(base.ap_compare(changed, 0), step.expected);
    }
    const std::unique_ptr<APreset> clone = base.ap_clone();
    EXPECT_EQ(clone->ap_compare(base, 0), 0);
    EXPECT_EQ(clone->ap_title(), QStringLiteral("Mastering")) << "clones copy the common fields";
}

TEST(WindowLayoutPlaceTables, EqualWhenSharedOrSameEntries)
{
    TPanelPlaceTable table;
    table.insert("Meter", WindowLayoutTestPlace("{left}", 1));
    table.insert("Files", WindowLayoutTestPlace("{right}", 0));
    const TPanelPlaceTable shared = table;
    TPanelPlaceTable rebuilt;
    rebuilt.insert("Files", WindowLayoutTestPlace("{right}", 0));
    rebuilt.insert("Meter", WindowLayoutTestPlace("{left}", 1));
    TPanelPlaceTable otherPlace = rebuilt;
    otherPlace["Meter"].splitterSizes = {1, 2};
    TPanelPlaceTable otherKey;
    otherKey.insert("Meter", WindowLayoutTestPlace("{left}", 1));
    otherKey.insert("Video", WindowLayoutTestPlace("{right}", 0));
    TPanelPlaceTable fewer;
    fewer.insert("Meter", WindowLayoutTestPlace("{left}", 1));

    const struct
    {
        const char* name;
        const TPanelPlaceTable& other;
        bool equal;
    } cases[] = {
        {"shared", shared, true},
        {"same entries, own data", rebuilt, true},
        {"another place", otherPlace, false},
        {"another key", otherKey, false},
        {"fewer entries", fewer, false},
        {"empty", TPanelPlaceTable(), false},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(EqualDockPlaceTables(table, step.other), step.equal);
        EXPECT_EQ(EqualDockPlaceTables(step.other, table), step.equal);
    }
    EXPECT_TRUE(EqualDockPlaceTables(TPanelPlaceTable(), TPanelPlaceTable()));
}

TEST(WindowLayoutArchive, EntriesInOrderAndEmptyListsLeftOut)
{
    TWindowLayoutConfig sparse = WindowLayoutTestFullPreset();
    sparse.floatingFrames.clear();
    sparse.panelPlaces.clear();
    const QByteArray bytes = WindowLayoutTestBytes(sparse);

    TArchiveDeserializer reader(0, bytes, false, false);
    const TArchiveReadSection pre(reader, TArchiveKey("pre"));
    ASSERT_TRUE(pre.exists());
    for (const char* key : {"bas", "mwm", "scr", "cwn", "bkv", "frb"})
        EXPECT_TRUE(reader.hasKey(TArchiveKey(key))) << key;
    for (const char* key : {"fpm", "pda"})
        EXPECT_FALSE(reader.hasKey(TArchiveKey(key))) << key;
    {
        const TArchiveReadSection screens(reader, TArchiveKey("scr"));
        EXPECT_EQ(reader.readInt(-1, TArchiveKey("cnt")), 2);
        QSize second;
        ASSERT_TRUE(ArchiveReadSize(second, reader, TArchiveKey("itm", 1)));
        EXPECT_EQ(second, QSize(2560, 1440));
    }
    {
        const TArchiveReadSection names(reader, TArchiveKey("cwn"));
        EXPECT_EQ(reader.readInt(-1, TArchiveKey("num")), 4);
        EXPECT_EQ(reader.readString(QString(), TArchiveKey("S", 2)), QStringLiteral("Video"));
    }
    {
        const TArchiveReadSection backstage(reader, TArchiveKey("bkv"));
        EXPECT_EQ(reader.readInt(-1, TArchiveKey("Ver")), 12);
        EXPECT_EQ(reader.readBytes(QByteArray(), TArchiveKey("byt")), QByteArray("backstage"));
    }
    EXPECT_TRUE(reader.readBool(false, TArchiveKey("frb")));
}

TEST(WindowLayoutArchive, OlderListFormReads)
{
    TArchiveSerializer writer(0, "WindowLayout4");
    {
        const TArchiveWriteSection pre(writer, TArchiveKey("pre"));
        {
            const TArchiveWriteSection screens(writer, TArchiveKey("scr"));
            writer.writeInt(2, TArchiveKey("Siz"));
            ArchiveWriteSize(QSize(1920, 1080), writer, TArchiveKey("E", 0));
            ArchiveWriteSize(QSize(1280, 1024), writer, TArchiveKey("E", 1));
        }
        {
            const TArchiveWriteSection windows(writer, TArchiveKey("mwm"));
            writer.writeInt(0, TArchiveKey("cnt"));
            writer.writeInt(1, TArchiveKey("Siz"));
            TWorkspaceLayout main;
            main.key = "AppMainWindow";
            main.write(writer, TArchiveKey("E", 0));
        }
    }
    TWindowLayoutConfig preset;
    ASSERT_TRUE(WindowLayoutTestRead(preset, writer.data()));
    EXPECT_EQ(preset.screenSizes, (QList<QSize>{QSize(1920, 1080), QSize(1280, 1024)}));
    ASSERT_EQ(preset.layouts.size(), 1);
    EXPECT_EQ(preset.layouts[0].key, "AppMainWindow");
    EXPECT_EQ(preset.controlWindowNames, (QList<QString>{{}, {}, {}, {}})) << "padded to four";
    EXPECT_FALSE(preset.ribbonFolded);
}

TEST(WindowLayoutArchive, CountsBeyondTheItemsAndUnreadableItemsAreSkipped)
{
    TArchiveSerializer writer(0, "WindowLayout4");
    {
        const TArchiveWriteSection pre(writer, TArchiveKey("pre"));
        {
            const TArchiveWriteSection windows(writer, TArchiveKey("mwm"));
            writer.writeInt(2000000000, TArchiveKey("cnt"));
            // Not a record: a plain value where the section should be.
            writer.writeInt(7, TArchiveKey("itm", 0));
            TWorkspaceLayout control;
            control.key = "ControlWindow1";
            control.write(writer, TArchiveKey("itm", 1));
        }
        {
            const TArchiveWriteSection screens(writer, TArchiveKey("scr"));
            writer.writeInt(2000000000, TArchiveKey("cnt"));
            ArchiveWriteSize(QSize(800, 600), writer, TArchiveKey("itm", 0));
        }
        {
            const TArchiveWriteSection places(writer, TArchiveKey("pda"));
            writer.writeInt(2000000000, TArchiveKey("cnt"));
            writer.writeCString(QByteArray("Meter"), TArchiveKey("key", 0));
            WindowLayoutTestPlace("{left}", 2).write(writer, TArchiveKey("val", 0));
        }
        ArchiveWriteStringList({"Meters", "Editing"}, writer, TArchiveKey("cwn"));
    }
    TWindowLayoutConfig preset;
    ASSERT_TRUE(WindowLayoutTestRead(preset, writer.data()));
    ASSERT_EQ(preset.layouts.size(), 1);
    EXPECT_EQ(preset.layouts[0].key, "ControlWindow1");
    EXPECT_EQ(preset.screenSizes, (QList<QSize>{QSize(800, 600)}));
    ASSERT_EQ(preset.panelPlaces.size(), 1);
    EXPECT_EQ(preset.panelPlaces.value("Meter"), WindowLayoutTestPlace("{left}", 2));
    EXPECT_EQ(preset.controlWindowNames, (QList<QString>{"Meters", "Editing", {}, {}}));
}

TEST(WindowLayoutArchive, FileWithoutScreenSizesIsNoLayoutAndLeavesThePresetEmpty)
{
    TWindowLayoutConfig withoutScreens = WindowLayoutTestFullPreset();
    withoutScreens.screenSizes.clear();
    TWindowLayoutConfig preset = WindowLayoutTestFullPreset();
    EXPECT_FALSE(WindowLayoutTestRead(preset, WindowLayoutTestBytes(withoutScreens)));
    EXPECT_EQ(preset.ap_compare(TWindowLayoutConfig(), 0), 0);
    EXPECT_TRUE(preset.layouts.isEmpty());
    EXPECT_TRUE(preset.panelPlaces.isEmpty());
    EXPECT_TRUE(preset.ap_title().isEmpty());

    // No section "pre" at all.
    TArchiveSerializer other(0, "WindowLayout4");
    other.writeInt(1, TArchiveKey("cnt"));
    // (Each new record gets a dock tree id of its own: compare with one copy.)
    const TWindowLayoutConfig full = WindowLayoutTestFullPreset();
    TWindowLayoutConfig untouched = full;
    EXPECT_FALSE(WindowLayoutTestRead(untouched, other.data()));
    EXPECT_EQ(untouched.ap_compare(full, 0), 0);
}

TEST_F(WindowLayoutFileTest, DamagedFilesAreRefusedWithoutCrashAndTheGoodFileStays)
{
    const TWindowLayoutConfig saved = WindowLayoutTestFullPreset();
    const QString path = save(saved, QStringLiteral("Good"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    ASSERT_GT(good.size(), 200);

    QByteArray noise(good.size(), '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 97 + 41) & 0xFF);
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"head only", good.left(16)},
        {"cut in half", good.left(good.size() / 2)},
        {"end cut off", good.left(good.size() - 6)},
        {"noise", noise},
    };
    const QString damagedPath = QFileInfo(path).dir().filePath(QStringLiteral("Damaged.dat"));
    for (const auto& step : cases) {
        SCOPED_TRACE(step.name);
        QFile damaged(damagedPath);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(step.bytes);
        damaged.close();
        TWindowLayoutConfig loaded = saved;
        EXPECT_FALSE(loaded.ap_load(damagedPath, false, kLoadByName, false));
        // A refused file never leaves half a layout behind.
        const bool unchanged = loaded.ap_compare(saved, 0) == 0;
        const bool emptied = loaded.ap_compare(TWindowLayoutConfig(), 0) == 0;
        EXPECT_TRUE(unchanged || emptied);
    }
    // Every byte flipped in turn: whatever is read is whole.
    for (int i = 0; i < good.size(); i += 7) {
        QByteArray flipped = good;
        flipped[i] = char(flipped[i] ^ 0x5A);
        TWindowLayoutConfig loaded;
        if (WindowLayoutTestRead(loaded, flipped)) {
            EXPECT_FALSE(loaded.screenSizes.isEmpty()) << "byte " << i;
        }
    }
    TWindowLayoutConfig again;
    ASSERT_TRUE(again.ap_load(path, false, kLoadByName, false));
    EXPECT_EQ(again.ap_compare(saved, 0), 0);
}

// ---- capture and apply through the window manager

class WindowLayoutApplyTest : public ::testing::Test
{
protected:
    WindowLayoutApplyTest()
    {
        quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        WindowManagerHooks() = TWindowManagerHooks();
        WindowManagerHooks().keepMainWindowHidden = [this] { return keepHidden; };
        InstallWorkspaceHooks();
        main = new TWorkspace(nullptr, QStringLiteral("Main"), "KorvaneMain", QByteArray(), 0, QByteArray(),
                              TWorkspace::kWindowOptionEdgeBars);
        main->resize(640, 480);
        main->show();
        manager = std::make_unique<TWindowManager>();
        manager->SetMainWindow(main, main->dockSite());
        manager->RegisterDockSpace(main->dockSite()->dockSpace());
        manager->CreateCommands();
        settle();
    }

    ~WindowLayoutApplyTest() override
    {
        for (int i = 0; i < TWindowManager::kControlWindowCount; ++i)
            delete manager->existingControlWindow(i);
        delete main.data();
        manager.reset();
        for (const QPointer<TDockTestPanel>& made : panels)
            delete made.data();
        WindowManagerHooks() = TWindowManagerHooks();
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
    }

    TDockTestPanel* panel(const QByteArray& key)
    {
        auto* made = new TDockTestPanel(key);
        panels.append(made);
        hooks.panels.insert(key, made);
        return made;
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    TDockTestHooks hooks;
    QPointer<TWorkspace> main;
    std::unique_ptr<TWindowManager> manager;
    QList<QPointer<TDockTestPanel>> panels;
    bool keepHidden = true;
    bool quitOnLastWindow = true;
};

TEST_F(WindowLayoutApplyTest, CaptureTakesWindowsFramesNamesPlacesAndScreens)
{
    TDockSpace* space = main->dockSite()->dockSpace();
    TDockTestPanel* docked = panel("Docked");
    space->dock(docked, TDockLocation(space, kDockIntoGroup, -1));
    TControlWindow* second = manager->ControlWindow(1);
    TDockTestPanel* floating = panel("Floating");
    floating->state = QByteArray("zoom 3");
    ASSERT_NE(manager->FloatPanel(main, floating, QPoint(50, 60), false), nullptr);
    manager->StorePanelMemento("Docked", WindowLayoutTestPlace("{left}", 0));
    manager->SetControlWindowNames({"Meters"});
    settle();

    TWindowLayoutConfig preset;
    preset.captureCurrentLayout();
    ASSERT_GE(preset.layouts.size(), 2);
    EXPECT_EQ(preset.layouts[0].key, "KorvaneMain");
    EXPECT_EQ(preset.layouts[1].key, "ControlWindow2");
    EXPECT_EQ(preset.layouts[1], second->wk_captureLayout());
    ASSERT_EQ(preset.floatingFrames.size(), 1);
    EXPECT_EQ(preset.floatingFrames[0].key, "Floating");
    EXPECT_EQ(preset.floatingFrames[0].contentData, QByteArray("zoom 3"));
    EXPECT_TRUE(preset.panelPlaces.isSharedWith(manager->panelPlaces())) << "the table is shared, not copied";
    EXPECT_EQ(preset.controlWindowNames,
              (QList<QString>{"Meters", "Control Window #2", "Control Window #3", "Control Window #4"}));
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(preset.screenSizes.size(), std::max<qsizetype>(1, screens.size()));
    for (qsizetype i = 0; i < screens.size(); ++i)
        EXPECT_EQ(preset.screenSizes[i], screens[i]->geometry().size());
}

TEST_F(WindowLayoutApplyTest, ApplyMakesControlWindowsFloatsFramesAndHandsOverNamesAndPlaces)
{
    TWindowLayoutConfig preset;
    preset.screenSizes = {QSize(800, 600)};
    TWorkspaceLayout third;
    third.key = "ControlWindow3";
    TWorkspaceLayout stray;
    stray.key = "ControlWindow7";
    preset.layouts = {third, stray};
    panel("Floating");
    TPanelFrameLayoutMemento frame;
    frame.key = "Floating";
    frame.contentData = QByteArray("zoom 2");
    TPanelFrameLayoutMemento unknown;
    unknown.key = "NoSuchPanel";
    preset.floatingFrames = {unknown, frame};
    preset.panelPlaces.insert("Floating", WindowLayoutTestPlace("{right}", 4));
    preset.controlWindowNames = {"Meters", "", "Video", ""};
    ASSERT_EQ(manager->existingControlWindow(2), nullptr);
    keepHidden = false;

    ASSERT_TRUE(preset.applyLayout(false));
    settle();
    TControlWindow* made = manager->existingControlWindow(2);
    ASSERT_NE(made, nullptr) << "a control window that was never opened is made";
    EXPECT_TRUE(made->isVisible());
    for (const int other : {0, 1, 3})
        EXPECT_EQ(manager->existingControlWindow(other), nullptr) << other;
    // The window manager keeps the names that are not blank, in order.
    EXPECT_EQ(manager->controlWindowNames(),
              (QStringList{"Meters", "Video", "Control Window #3", "Control Window #4"}));
    EXPECT_EQ(made->windowTitle(), QStringLiteral("Control Window #3"));
    EXPECT_TRUE(manager->panelPlaces().isSharedWith(preset.panelPlaces));
    QList<TPanelFrame*> frames;
    for (TPanelFrame* candidate : main->findChildren<TPanelFrame*>()) {
        if (candidate->isWindow())
            frames.append(candidate);
    }
    ASSERT_EQ(frames.size(), 1) << "the frame whose panel cannot be made is skipped";
    ASSERT_NE(frames[0]->panel(), nullptr);
    EXPECT_EQ(frames[0]->panel()->contentId().key, "Floating");
    EXPECT_EQ(static_cast<TDockTestPanel*>(frames[0]->panel())->state, QByteArray("zoom 2"));
}

TEST_F(WindowLayoutApplyTest, MaximizeShowsTheMainWindowMaximisedElseLeavesItsState)
{
    keepHidden = false;
    TWindowLayoutConfig preset;
    preset.captureCurrentLayout();
    preset.layouts[0].key = "AppMainWindow";

    main->showNormal();
    settle();
    ASSERT_TRUE(preset.applyLayout(true));
    settle();
    EXPECT_TRUE(main->isMaximized());
    EXPECT_TRUE(main->isVisible());

    main->showNormal();
    settle();
    ASSERT_TRUE(preset.applyLayout(false));
    settle();
    EXPECT_FALSE(main->isMaximized());
    EXPECT_TRUE(main->isVisible());

    // With the main window kept hidden the preset shows nothing.
    keepHidden = true;
    main->hide();
    ASSERT_TRUE(preset.applyLayout(true));
    settle();
    EXPECT_FALSE(main->isVisible());
}

TEST_F(WindowLayoutApplyTest, PresetForNoWindowChangesNothing)
{
    TDockSpace* space = main->dockSite()->dockSpace();
    TDockTestPanel* docked = panel("Docked");
    space->dock(docked, TDockLocation(space, kDockIntoGroup, -1));
    manager->SetControlWindowNames({"Meters"});
    settle();

    TWindowLayoutConfig preset;
    preset.screenSizes = {QSize(800, 600)};
    TWorkspaceLayout closed;
    closed.key = "ClosedWorkspace";
    TWorkspaceLayout fifth;
    fifth.key = "ControlWindow5";
    preset.layouts = {closed, fifth};
    preset.controlWindowNames = {"Other", "", "", ""};
    EXPECT_FALSE(preset.applyLayout(false));
    EXPECT_EQ(DockSpaceOf(docked->dockWidget()), space);
    EXPECT_EQ(manager->controlWindowNames().value(0), QStringLiteral("Meters"));
}

// A main window with a backstage view over its dock site.
class TWindowLayoutTestBackstageWorkspace : public TWorkspace
{
public:
    TWindowLayoutTestBackstageWorkspace()
        : TWorkspace(nullptr, QStringLiteral("Main"), "AppMainWindow", QByteArray(), 0, QByteArray(), 0)
        , backstage(new TBackstageView(this, dockSite(), nullptr))
    {
    }

    QWidget* wk_backstageView() const override { return backstage; }

    TBackstageView* backstage;
};

// The backstage view's placement travels with the layout: captured from
// the view, written and read with the preset, and given back to the view
// when the layout is applied.
TEST_F(WindowLayoutApplyTest, BackstageStateIsCapturedSavedAndRestored)
{
    TWindowLayoutConfig plain;
    plain.captureCurrentLayout();
    EXPECT_EQ(plain.backstageState, TWindowInnerState()) << "no backstage view: a new record";

    auto* withBackstage = new TWindowLayoutTestBackstageWorkspace;
    const std::unique_ptr<TWindowLayoutTestBackstageWorkspace> owner(withBackstage);
    withBackstage->resize(640, 480);
    manager->SetMainWindow(withBackstage, withBackstage->dockSite());
    withBackstage->backstage->dockTo(3, true);
    settle();

    TWindowLayoutConfig captured;
    captured.captureCurrentLayout();
    EXPECT_EQ(captured.backstageState.version, TWindowInnerState::kCurrentVersion);
    EXPECT_FALSE(captured.backstageState.bytes.isEmpty());

    TWindowLayoutConfig loaded;
    ASSERT_TRUE(WindowLayoutTestRead(loaded, WindowLayoutTestBytes(captured)));
    EXPECT_EQ(loaded.backstageState, captured.backstageState);

    withBackstage->backstage->dockTo(1, true);
    ASSERT_EQ(withBackstage->backstage->dimension(), 1);
    ASSERT_TRUE(loaded.applyLayout(false));
    settle();
    EXPECT_EQ(withBackstage->backstage->dimension(), 3);

    // A damaged record leaves the view as it is.
    loaded.backstageState.bytes = QByteArray("\x01", 1);
    withBackstage->backstage->dockTo(2, true);
    ASSERT_TRUE(loaded.applyLayout(false));
    settle();
    EXPECT_EQ(withBackstage->backstage->dimension(), 2);
    manager->SetMainWindow(main, main->dockSite());
}

// Run by the CTest entry "qtx_docking_layout_two_screens_xvfb" on an X
// server with two screens of 1920 x 1080 and 2560 x 1440 pixels
// (KZ_XVFB_SCREENS); anywhere else skipped.
TEST_F(WindowLayoutApplyTest, OnTwoScreensCapturesBothAndRoundTrips)
{
    if (qEnvironmentVariableIntValue("KZ_XVFB_SCREENS") != 2 || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display with two screens; ctest -R qtx_docking_layout_two_screens_xvfb";
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    TDockSpace* space = main->dockSite()->dockSpace();
    TDockTestPanel* docked = panel("Docked");
    space->dock(docked, TDockLocation(space, kDockIntoGroup, -1));
    settle();

    TWindowLayoutConfig captured;
    captured.captureCurrentLayout();
    EXPECT_EQ(captured.screenSizes, (QList<QSize>{QSize(1920, 1080), QSize(2560, 1440)}));

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    captured.setCustomRoot(root.path());
    const QString path = captured.makePresetPath(QStringLiteral("Two screens")).toSystemPath();
    ASSERT_TRUE(captured.ap_save(nullptr, path, kLoadByUser, false, nullptr));
    TWindowLayoutConfig loaded;
    ASSERT_TRUE(loaded.ap_load(path, false, kLoadByName, false));
    EXPECT_EQ(loaded.ap_compare(captured, 0), 0);

    // Applying builds the dock tree anew: each panel comes from the factory.
    DockSpaceHooks().createPanel = [this](const TContent& content, bool& pending) -> APanel* {
        pending = false;
        return panel(content.id.key);
    };
    ASSERT_TRUE(loaded.applyLayout(false));
    settle();
    ASSERT_EQ(space->panels().size(), 1);
    EXPECT_EQ(space->panels()[0]->contentId().key, "Docked");
    TWindowLayoutConfig again;
    again.captureCurrentLayout();
    EXPECT_EQ(again.screenSizes, captured.screenSizes);
    ASSERT_FALSE(again.layouts.isEmpty());
    EXPECT_EQ(again.layouts[0].dockSiteLayout, captured.layouts[0].dockSiteLayout);
}

// ---- the save dialog

TEST(WindowLayoutSaveDialog, FormAndNameCheckKeepTheDialogOpen)
{
    TWindowLayoutConfig preset;
    TPresetCommandBinding action;
    action.commandKey = "ActApplyMultiLayout";
    action.menuKey = "MenuWorkspace";
    TGlobalLayoutDialog dialog(nullptr, &preset, action);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("GlobalLayoutDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Workspace Layout"));
    EXPECT_EQ(dialog.size(), QSize(411, 451));
    EXPECT_FALSE(dialog.m_shortcut->isChecked());
    EXPECT_EQ(dialog.m_shortcut->text(), QStringLiteral("Associate shortcut"));
    EXPECT_NE(dialog.m_buttonBox->button(QDialogButtonBox::Save), nullptr);

    dialog.show();
    for (const QString& name : {QStringLiteral("a/b"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        dialog.m_presetSaveBox->nameEdit()->setText(name);
        TModalScript script({TModalScript::button(QMessageBox::Ok)});
        dialog.m_buttonBox->button(QDialogButtonBox::Save)->click();
        EXPECT_EQ(script.shown(), 1) << "the validator's message";
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), 0);
    }
    dialog.m_presetSaveBox->nameEdit()->setText(QStringLiteral("Mastering"));
    dialog.m_buttonBox->button(QDialogButtonBox::Save)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

// Save: the layout on the screen lands under the typed name in the folder
// the save box shows.
TEST_F(WindowLayoutApplyTest, SaveDialogSavesTheCurrentLayoutUnderTheTypedName)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    TDockSpace* space = main->dockSite()->dockSpace();
    TDockTestPanel* docked = panel("Docked");
    space->dock(docked, TDockLocation(space, kDockIntoGroup, -1));
    manager->SetControlWindowNames({"Meters"});
    settle();

    TPresetCommandBinding action;
    action.commandKey = "ActApplyMultiLayout";
    action.menuKey = "MenuWorkspace";
    TModalScript script({[&](QWidget* shown) {
        auto* dialog = qobject_cast<TGlobalLayoutDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        // The test has no settings folder: the box is pointed at one.
        TSavePresetRequest request;
        request.globalRoot = root.path();
        request.extension = TWindowLayoutConfig().extension();
        dialog->m_presetSaveBox->init(request);
        dialog->m_presetSaveBox->nameEdit()->setText(QStringLiteral("Mastering"));
        dialog->m_shortcut->setChecked(true);
        dialog->m_buttonBox->button(QDialogButtonBox::Save)->click();
    }});
    LetUserSaveWindowLayout(main, nullptr, action);
    EXPECT_EQ(script.shown(), 1);
    EXPECT_EQ(script.unexpected, 0) << "without a registry no shortcut is offered";

    const QStringList files = QDir(root.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("Mastering."))) << files[0].toStdString();
    TWindowLayoutConfig saved;
    ASSERT_TRUE(saved.ap_load(QDir(root.path()).filePath(files[0]), false, kLoadByName, false));
    TWindowLayoutConfig current;
    current.captureCurrentLayout();
    EXPECT_EQ(saved.ap_compare(current, 0), 0);
    EXPECT_EQ(saved.controlWindowNames.value(0), QStringLiteral("Meters"));
    ASSERT_FALSE(saved.layouts.isEmpty());
    EXPECT_EQ(saved.layouts[0].dockSiteLayout.dockSpace.contents.value(0).id.key, "Docked");
}

TEST(WindowLayoutSaveDialog, CancelSavesNothing)
{
    TPresetCommandBinding action;
    action.commandKey = "ActApplyMultiLayout";
    TModalScript script({[](QWidget* window) {
        auto* dialog = qobject_cast<TGlobalLayoutDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        dialog->m_presetSaveBox->nameEdit()->setText(QStringLiteral("Never saved"));
        dialog->m_buttonBox->button(QDialogButtonBox::Cancel)->click();
    }});
    LetUserSaveWindowLayout(nullptr, nullptr, action);
    EXPECT_EQ(script.shown(), 1);
    EXPECT_EQ(script.unexpected, 0) << "no further window after the cancel";
}

} // namespace
