#include "lib.qtx/source/actions/command_bar_builder.h"

#include "lib.qtx/source/actions/action_registry.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>

namespace {

using TBuilderMenuReference = TMenuCommandBarBuilder::TMenuReference;

// Records what the builder asks of the menus, bars and the dialog.
class CommandBarBuilder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TCommandBarHooks& hooks = CommandBarHooks();
        saved = hooks;
        hooks.buildMenuBar = [this](const TActionKey& key, QMenuBar* bar, TActionRegistry*, int) {
            calls << "bar " + key;
            bar->addAction(QString::fromUtf8(key));
        };
        hooks.rebuildMenu = [this](const TActionKey& key, TActionRegistry*, int) { calls << "menu " + key; };
        hooks.buildCommandBars = [this](QToolBar*, QList<QToolBar*>&, const TActionKey& key, QMainWindow*,
                                        TActionRegistry*, int) { calls << "commands " + key; };
        hooks.rebuildCustomBars = [this](QList<QToolBar*>&, const TActionKey& key) { calls << "custom " + key; };
        hooks.openCustomizeDialog = [this](QWidget*, const QString&, QMenuBar* bar, const TBuilderMenuReference& menu,
                                           TActionRegistry*, int, int) {
            calls << "dialog " + menu.key + (bar ? " with bar" : "");
        };
    }
    void TearDown() override { CommandBarHooks() = saved; }

    std::unique_ptr<TMenuCommandBarBuilder> builder(const TBuilderMenuReference& bar)
    {
        auto result = std::make_unique<TMenuCommandBarBuilder>(&window, "MarkerWindow", 0, bar, 1, QIcon());
        result->createMenuBar(nullptr);
        return result;
    }

    static void customize(TMenuCommandBarBuilder& builder, const TBuilderMenuReference& menu)
    {
        QMetaObject::invokeMethod(&builder, "_MenuCustomization", Q_ARG(TMenuCommandBarBuilder::TMenuReference, menu));
    }

    TCommandBarHooks saved;
    QMainWindow window;
    QList<QByteArray> calls;
};

TEST_F(CommandBarBuilder, BuildsTheMenuBarAndCommandBarUnderTheirNames)
{
    auto b = builder({"Menus/Markers", 2});
    b->addMenuKey({"Menus/MarkerContext", 2});
    ASSERT_NE(b->registry(), nullptr) << "a named registry exists at once";
    EXPECT_EQ(b->menuBar()->objectName(), "menuBar");
    EXPECT_EQ(b->createCommandBar()->objectName(), "commandBar");

    b->buildMenus();
    b->buildMenus();
    EXPECT_EQ(b->menuBar()->actions().size(), 1) << "cleared before it is built anew";
    b->buildCommandBars();
    EXPECT_EQ(calls, (QList<QByteArray>{"bar Menus/Markers", "menu Menus/MarkerContext", "bar Menus/Markers",
                                        "menu Menus/MarkerContext", "commands Menus/Markers",
                                        "custom Menus/Markers"}));
}

TEST_F(CommandBarBuilder, AnEmptyBarReferenceNeverReacts)
{
    auto b = builder({"", 0});
    EXPECT_EQ(b->createCommandBar(), nullptr);
    customize(*b, {"Menus/Markers", 1});
    QMetaObject::invokeMethod(b.get(), "_CommandBarCustomization", Q_ARG(TActionKey, "Menus/Markers"),
                              Q_ARG(bool, true), Q_ARG(bool, true));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(CommandBarBuilder, AMenuIsRebuiltForItsOwnReferenceOrWhenBothMatchAll)
{
    struct TCase
    {
        int32_t ownWord;
        TBuilderMenuReference customized;
        bool rebuilt;
    };
    const TCase cases[] = {
        {2, {"Menus/Markers", 2}, true},
        {2, {"Menus/Markers", 6}, false}, // the same menu of another window
        {2, {"Menus/Clips", 2}, false},
        {3, {"Menus/Clips", 1}, true},
        {3, {"Menus/Clips", 2}, false},
        {2, {"Menus/Clips", 1}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ownWord << " " << c.customized.key.constData() << " "
                                        << c.customized.word);
        calls.clear();
        auto b = builder({"Menus/Markers", c.ownWord});
        customize(*b, c.customized);
        EXPECT_EQ(!calls.isEmpty(), c.rebuilt);
    }
}

TEST_F(CommandBarBuilder, CommandBarsFollowTheirKeyWhateverTheWord)
{
    auto b = builder({"Menus/Markers", 2});
    QSignalSpy customized(b.get(), &TMenuCommandBarBuilder::signalCommandBarCustomization);
    QMetaObject::invokeMethod(b.get(), "_CommandBarCustomization", Q_ARG(TActionKey, "Menus/Clips"),
                              Q_ARG(bool, true), Q_ARG(bool, true));
    EXPECT_EQ(customized.count(), 0);
    QMetaObject::invokeMethod(b.get(), "_CommandBarCustomization", Q_ARG(TActionKey, "Menus/Markers"),
                              Q_ARG(bool, false), Q_ARG(bool, true));
    EXPECT_EQ(customized.count(), 1);
    EXPECT_EQ(calls, QList<QByteArray>{"custom Menus/Markers"});
}

TEST_F(CommandBarBuilder, CustomizingFallsBackToTheBarMenuAndAttachesTheMenuBarByFlag)
{
    auto b = builder({"Menus/Markers", 2});
    b->customizeMenu(&window, "Markers", {"", 0}, 0);
    b->customizeMenu(&window, "Markers", {"Menus/MarkerContext", 4}, 0);
    EXPECT_EQ(calls, (QList<QByteArray>{"dialog Menus/Markers with bar", "dialog Menus/MarkerContext"}));
}

TEST_F(CommandBarBuilder, HidingBarsLeavesEmptyCustomBarsAsTheyWere)
{
    auto b = builder({"Menus/Markers", 2});
    b->createCommandBar();
    QToolBar empty(&window);
    QToolBar filled(&window);
    filled.addAction("Play");
    b->customBars() = {&empty, &filled};
    window.show();
    b->setBarsVisible(false);
    EXPECT_FALSE(b->menuBar()->isVisible());
    EXPECT_FALSE(b->commandBar()->isVisible());
    EXPECT_FALSE(filled.isVisible());
    EXPECT_TRUE(empty.isVisible());
}

} // namespace
