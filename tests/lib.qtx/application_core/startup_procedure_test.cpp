// The start-up procedure of the main window: whether the start dialog is
// asked, what it is given and what it leaves behind, the start-up project,
// the last general window layout, and the two settings groups.

#include "app_test_support.h"

#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/application/preferred_answers.h"
#include "lib.qtx/source/application/window_layout.h"
#include "lib.qtx/source/docking/main_window_hooks.h"
#include "lib.qtx/source/mainwindow/app_main_window.h"
#include "tests/support/setting_groups.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

const QByteArray kStartupAnswer = QByteArrayLiteral("StartupDialog");

// What the start-up's layouts are asked to do, shared by all of them.
struct TLayoutLog
{
    QStringList calls;
    bool loads = true;
    int entries = 1;
};

TLayoutLog& LayoutLog()
{
    static TLayoutLog log;
    return log;
}

class TFakeWindowLayout : public IWindowLayout
{
public:
    bool loadNamed(const QString& name) override
    {
        LayoutLog().calls.append("loadNamed " + name);
        return LayoutLog().loads;
    }
    bool loadOwnFile() override
    {
        LayoutLog().calls.append(QStringLiteral("loadOwnFile"));
        return LayoutLog().loads;
    }
    bool saveOwnFile() override
    {
        LayoutLog().calls.append(QStringLiteral("saveOwnFile"));
        return true;
    }
    int entryCount() const override { return LayoutLog().entries; }
    void record(QWidget*) override { LayoutLog().calls.append(QStringLiteral("record")); }
    void apply(bool) override { LayoutLog().calls.append(QStringLiteral("apply")); }
};

class TStartupWindow : public TAppMainWindow
{
public:
    TStartupWindow()
        : TAppMainWindow(nullptr, QStringLiteral("AppMainWindow"), QByteArrayLiteral("StartupTestRegistry"),
                         QByteArrayLiteral("MenuBarMain"), 0)
    {
    }
    void applyDefaultLayout() override { ++defaultLayouts; }
    void beforeStartupDialog() override { ++beforeDialogs; }
    int defaultLayouts = 0;
    int beforeDialogs = 0;
};

Qt::KeyboardModifiers ControlIsDown()
{
    return Qt::ControlModifier;
}

class StartupProcedureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = GuiHooks();
        m_savedSetup = gLastStartupSetup;
        m_savedSingleFile = gStartupCodeForSingleFile;
        RemovePreferredAnswer(kStartupAnswer);
        LayoutLog() = TLayoutLog();
        GuiHooks().createWindowLayout = [] { return std::make_unique<TFakeWindowLayout>(); };
        GuiHooks().showStartupDialog = [this](QWidget*, int, const TStartupSetup& current) {
            dialogInputs.append(current);
            return dialogAnswer;
        };
    }

    void TearDown() override
    {
        DropLastGeneralWindowLayout();
        RemovePreferredAnswer(kStartupAnswer);
        GuiHooks() = m_saved;
        gLastStartupSetup = m_savedSetup;
        gStartupCodeForSingleFile = m_savedSingleFile;
        commandLineStartupSetup = 0;
        gCommandLineLayoutName.clear();
        SetPhysicalInputQuery(nullptr, nullptr);
    }

    QList<TStartupSetup> dialogInputs;
    TStartupDialogResult dialogAnswer;

private:
    TGuiHooks m_saved;
    TStartupSetup m_savedSetup;
    int m_savedSingleFile = 1;
};

TEST_F(StartupProcedureTest, TheDialogDecidesAndIsRemembered)
{
    gLastStartupSetup.opcode = 7;
    dialogAnswer.setup.opcode = 3;
    dialogAnswer.setup.paths = {QStringLiteral("/p/a.zpj")};
    dialogAnswer.dontShowAgain = 1;
    TStartupWindow window;
    const std::optional<TStartupSetup> setup = window.SelectStartupProcedure();
    ASSERT_TRUE(setup);
    ASSERT_EQ(dialogInputs.size(), 1);
    EXPECT_EQ(dialogInputs.first().opcode, 7) << "the dialog starts from the last choice";
    EXPECT_EQ(setup->opcode, 3);
    EXPECT_EQ(gLastStartupSetup, dialogAnswer.setup);
    EXPECT_EQ(window.beforeDialogs, 1);
    const TStoredAnswer stored = GetPreferredAnswer(kStartupAnswer);
    ASSERT_TRUE(stored.present);
    EXPECT_EQ(stored.answer, 1);

    // Remembered: no dialog, the last choice again.
    const std::optional<TStartupSetup> again = window.SelectStartupProcedure();
    EXPECT_EQ(dialogInputs.size(), 1);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->opcode, 3);
}

TEST_F(StartupProcedureTest, WhatTheDialogLeavesOfTheRememberedAnswer)
{
    const struct
    {
        uint8_t dontShowAgain;
        bool storedBefore;
        bool storedAfter;
    } cases[] = {{255, false, false}, {0, false, false}, {2, false, true}};
    for (const auto& c : cases) {
        RemovePreferredAnswer(kStartupAnswer);
        if (c.storedBefore)
            SetPreferredAnswer(kStartupAnswer, 0, 0);
        dialogAnswer.dontShowAgain = c.dontShowAgain;
        TStartupWindow window;
        ASSERT_TRUE(window.SelectStartupProcedure());
        EXPECT_EQ(GetPreferredAnswer(kStartupAnswer).present, c.storedAfter) << int(c.dontShowAgain);
    }
    // A remembered answer of 0 still shows the dialog; 255 keeps it as it is.
    SetPreferredAnswer(kStartupAnswer, 0, 0);
    dialogAnswer.dontShowAgain = 255;
    dialogInputs.clear();
    TStartupWindow window;
    ASSERT_TRUE(window.SelectStartupProcedure());
    EXPECT_EQ(dialogInputs.size(), 1);
    EXPECT_TRUE(GetPreferredAnswer(kStartupAnswer).present);
}

TEST_F(StartupProcedureTest, ACancelledDialogMeansQuit)
{
    dialogAnswer.cancelled = true;
    gLastStartupSetup.opcode = 5;
    TStartupWindow window;
    EXPECT_FALSE(window.SelectStartupProcedure());
    EXPECT_EQ(gLastStartupSetup.opcode, 5);
}

TEST_F(StartupProcedureTest, ControlShowsTheDialogAndForgetsTheAnswer)
{
    SetPreferredAnswer(kStartupAnswer, 1, 0);
    ASSERT_TRUE(resetLastGeneralWindowLayout());
    SetPhysicalInputQuery(&ControlIsDown, nullptr);
    TStartupWindow window;
    ASSERT_TRUE(window.SelectStartupProcedure());
    EXPECT_EQ(dialogInputs.size(), 1);
    EXPECT_FALSE(GetPreferredAnswer(kStartupAnswer).present);
    EXPECT_EQ(window.defaultLayouts, 1) << "the default layout instead of the last one";
    EXPECT_FALSE(LayoutLog().calls.contains(QStringLiteral("apply")));
    EXPECT_EQ(LastGeneralWindowLayout(), nullptr) << "the kept layout is released";
}

TEST_F(StartupProcedureTest, CommandLineLayoutsSkipTheDialog)
{
    gStartupCodeForSingleFile = 9;
    gLastStartupSetup.opcode = 4;
    for (const int code : {4, 5}) {
        commandLineStartupSetup = code;
        TStartupWindow window;
        const std::optional<TStartupSetup> setup = window.SelectStartupProcedure();
        ASSERT_TRUE(setup);
        EXPECT_EQ(setup->opcode, 9);
    }
    EXPECT_TRUE(dialogInputs.isEmpty());
    EXPECT_EQ(gLastStartupSetup.opcode, 4) << "the last choice stays";
}

TEST_F(StartupProcedureTest, TheLastLayoutIsAppliedOnceAndTheProjectOpens)
{
    SetPreferredAnswer(kStartupAnswer, 1, 0);
    gLastStartupSetup.opcode = 6;
    TGuiApplication& app = *TheGuiApplication();
    app.setStartupValue(QStringLiteral("Project12"), QStringLiteral("/p/last.zpj"), false);
    QString openedPath;
    int openedOpcode = 0;
    GuiHooks().openStartupProject = [&](TProject*, QWidget*, const QString& path, const TStartupSetup& setup) {
        openedPath = path;
        openedOpcode = setup.opcode;
    };
    ASSERT_TRUE(resetLastGeneralWindowLayout());
    TStartupWindow window;
    ASSERT_TRUE(window.SelectStartupProcedure());
    EXPECT_EQ(openedPath, QStringLiteral("\\p\\last.zpj"));
    EXPECT_EQ(openedOpcode, 6);
    EXPECT_EQ(LayoutLog().calls, QStringList{QStringLiteral("apply")});
    EXPECT_TRUE(window.layoutApplied());
    EXPECT_EQ(window.defaultLayouts, 0);
    EXPECT_EQ(LastGeneralWindowLayout(), nullptr);
    app.setStartupValue(QStringLiteral("Project12"), QVariant(), false);
}

TEST_F(StartupProcedureTest, TheStartupChoiceSurvivesTheSettingsFile)
{
    TAutoSetting* group = FindAutoSettingGroup("AppMainWindow");
    ASSERT_NE(group, nullptr);
    gLastStartupSetup.opcode = 8;
    gStartupCodeForSingleFile = 2;
    const QByteArray bytes = WrittenGroup(*group);
    gLastStartupSetup.opcode = 0;
    gStartupCodeForSingleFile = 0;
    ReadGroup(*group, bytes);
    EXPECT_EQ(gLastStartupSetup.opcode, 8);
    EXPECT_EQ(gStartupCodeForSingleFile, 2);
    ReadGroup(*group, QByteArray("not an archive"));
    EXPECT_EQ(gLastStartupSetup.opcode, 1) << "a damaged file gives the defaults";
    EXPECT_EQ(gStartupCodeForSingleFile, 1);
}

TEST_F(StartupProcedureTest, TheLastLayoutIsLoadedAtStartAndSavedAtExit)
{
    TAutoSetting* group = FindAutoSettingGroup("Z_LastGeneralWindowLayout");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->kind, 4);
    group->loadHook(nullptr);
    ASSERT_NE(LastGeneralWindowLayout(), nullptr);
    EXPECT_EQ(LayoutLog().calls, QStringList{QStringLiteral("loadOwnFile")});

    gCommandLineLayoutName = QStringLiteral("Mastering");
    LayoutLog().loads = false;
    group->loadHook(nullptr);
    EXPECT_EQ(LayoutLog().calls.last(), QStringLiteral("loadNamed Mastering"));
    EXPECT_EQ(LastGeneralWindowLayout(), nullptr) << "a layout that cannot be read is dropped";

    ASSERT_TRUE(resetLastGeneralWindowLayout());
    LayoutLog().calls.clear();
    LayoutLog().entries = 0;
    group->saveHook(false, nullptr);
    EXPECT_TRUE(LayoutLog().calls.isEmpty()) << "an empty layout is not saved";
    LayoutLog().entries = 2;
    group->saveHook(false, nullptr);
    EXPECT_EQ(LayoutLog().calls, QStringList{QStringLiteral("saveOwnFile")});
}

TEST_F(StartupProcedureTest, WithoutTheMainWindowLayerNoLayoutIsKept)
{
    GuiHooks().createWindowLayout = nullptr;
    EXPECT_EQ(resetLastGeneralWindowLayout(), nullptr);
    TStartupWindow window;
    ASSERT_TRUE(window.SelectStartupProcedure());
    EXPECT_EQ(window.defaultLayouts, 1);
}

// The close handling asks for the kept layout before it closes the other
// workspaces; a hidden window keeps none, and one close keeps one.
TEST_F(StartupProcedureTest, TheKeptLayoutIsTakenWhileTheWorkspacesAreOpen)
{
    const TMainWindowHooks savedWindowHooks = MainWindowHooks();
    MainWindowHooks().recordGlobalLayout = nullptr;
    {
        TStartupWindow window;
        ASSERT_TRUE(MainWindowHooks().recordGlobalLayout);
        MainWindowHooks().recordGlobalLayout();
        EXPECT_FALSE(LayoutLog().calls.contains(QStringLiteral("record"))) << "hidden";
        window.show();
        MainWindowHooks().recordGlobalLayout();
        MainWindowHooks().recordGlobalLayout();
        EXPECT_EQ(LayoutLog().calls.count(QStringLiteral("record")), 1);
        window.hide();
    }
    MainWindowHooks() = savedWindowHooks;
}

// After a crash the dialog starts from the default.
TEST(StartupProcedureAfterCrash, TheDialogStartsFromTheDefault)
{
    FreshApplication fresh;
    ASSERT_TRUE(QFile(fresh.userFolder() + QStringLiteral("/RunningOk")).open(QIODevice::WriteOnly));
    fresh.run([] {
        if (!TheApplication()->lastRunWasUnclean())
            return std::string("the run marker was not seen");
        gLastStartupSetup.opcode = 7;
        int input = -1;
        GuiHooks().showStartupDialog = [&input](QWidget*, int, const TStartupSetup& current) {
            input = current.opcode;
            return TStartupDialogResult{};
        };
        TAppMainWindow window(nullptr, QStringLiteral("AppMainWindow"), QByteArrayLiteral("StartupTestRegistry"),
                              QByteArrayLiteral("MenuBarMain"), 0);
        window.SelectStartupProcedure();
        return input == 1 ? std::string() : "the dialog got opcode " + std::to_string(input);
    });
}

} // namespace
