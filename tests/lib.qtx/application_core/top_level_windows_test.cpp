// Floating top-level windows while the application is inactive: tagged
// stay-on-top windows hide and come back, counting repeated inactivations;
// "top always" windows and untagged ones stay as they are.

#include "app_test_support.h"

#include "lib.qtx/source/application/top_level_windows.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <memory>

namespace {

std::unique_ptr<QWidget> FloatingWindow(bool tagged, bool onTop, QWidget* parent = nullptr)
{
    auto window = std::make_unique<QWidget>(parent, Qt::Tool | (onTop ? Qt::WindowStaysOnTopHint : Qt::Widget));
    setTopWindowTag(window.get(), tagged);
    window->show();
    return window;
}

TEST(TopLevelWindows, TagsAreSetAndRemoved)
{
    QWidget window;
    setTopWindowTag(&window, true);
    EXPECT_TRUE(hasTopWindowTag(&window));
    setTopWindowTag(&window, false);
    EXPECT_FALSE(hasTopWindowTag(&window));
    window.setProperty("_cm_AutoHiddenLevel", 3);
    setTopAlwaysWindowTag(&window, true);
    EXPECT_TRUE(hasTopAlwaysWindowTag(&window));
    EXPECT_EQ(autoHiddenLevel(&window), 0) << "either way the hidden level goes";
    setTopAlwaysWindowTag(&window, false);
    EXPECT_FALSE(hasTopAlwaysWindowTag(&window));
    EXPECT_FALSE(hasTopWindowTag(nullptr));
}

TEST(TopLevelWindows, InactivationsHideTaggedWindowsUntilAsManyActivations)
{
    TGuiApplication& app = *TheGuiApplication();
    const auto first = FloatingWindow(true, true);
    const auto second = FloatingWindow(true, true);
    const auto always = FloatingWindow(true, true);
    setTopAlwaysWindowTag(always.get(), true);
    const auto untagged = FloatingWindow(false, true);
    const auto notOnTop = FloatingWindow(true, false);
    QWidget owner;
    const auto child = FloatingWindow(true, true, &owner);

    app.updateAutoHiddenWindows(false, nullptr, true);
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(autoHiddenLevel(first.get()), 1);
    for (const QWidget* untouched : {always.get(), untagged.get(), notOnTop.get(), child.get()})
        EXPECT_TRUE(untouched->isVisible());

    app.updateAutoHiddenWindows(false, nullptr, true);
    EXPECT_EQ(autoHiddenLevel(first.get()), 2);
    app.updateAutoHiddenWindows(true, nullptr, true);
    EXPECT_FALSE(first->isVisible()) << "one inactivation is still not undone";
    EXPECT_EQ(autoHiddenLevel(first.get()), 1);
    app.updateAutoHiddenWindows(true, nullptr, true);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(first->property("_cm_AutoHiddenLevel").isValid());

    // Not respected: the "top always" window hides too.
    app.updateAutoHiddenWindows(false, nullptr, false);
    EXPECT_FALSE(always->isVisible());
    app.updateAutoHiddenWindows(true, nullptr, false);
    EXPECT_TRUE(always->isVisible());
}

TEST(TopLevelWindows, AWindowTheUserHidStaysHidden)
{
    TGuiApplication& app = *TheGuiApplication();
    const auto hidden = FloatingWindow(true, true);
    hidden->hide();
    app.updateAutoHiddenWindows(false, nullptr, true);
    app.updateAutoHiddenWindows(true, nullptr, true);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(autoHiddenLevel(hidden.get()), 0);
}

TEST(TopLevelWindows, ActivationChangesRunThePass)
{
    TGuiApplication& app = *TheGuiApplication();
    const auto floating = FloatingWindow(true, true);
    QWidget main;
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(PumpUntil([&main] { return main.isActiveWindow(); }));
    app._ActivationChanged2();
    QApplication::setActiveWindow(nullptr);
    ASSERT_TRUE(PumpUntil([] { return QApplication::activeWindow() == nullptr; }));
    app._ActivationChanged2();
    EXPECT_FALSE(app.wasActive());
    EXPECT_FALSE(floating->isVisible());

    // With the preference off only the state follows.
    GuiGeneralPreferences().autoHideTopLevelWindows = false;
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(PumpUntil([&main] { return main.isActiveWindow(); }));
    app._ActivationChanged2();
    EXPECT_TRUE(app.wasActive());
    EXPECT_FALSE(floating->isVisible());
    GuiGeneralPreferences().autoHideTopLevelWindows = true;
    app.updateAutoHiddenWindows(true, nullptr, true);
    EXPECT_TRUE(floating->isVisible());
}

} // namespace
