#include "source/wave_view/wave_editor_actions.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/actions/command_tables.h"

#include <QtGui/QActionGroup>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A main window with its registry, as the main window has while it is built.
class WaveEditorActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool registered = [] {
            RegisterProgramCommandTables();
            return true;
        }();
        Q_UNUSED(registered);
        registry = std::make_unique<TActionRegistry>(&window, QByteArrayLiteral("WaveEditorActionsTest"), 0, QIcon());
    }
    void TearDown() override { registry.reset(); }

    // The ruler-format commands report their checked state, so the window
    // makes them checkable when it updates them.
    TAction* checkable(const char* key) const
    {
        TAction* action = registry->action(key);
        if (action)
            action->setCheckable(true);
        return action;
    }

    QWidget window;
    std::unique_ptr<TActionRegistry> registry;
};

} // namespace

TEST_F(WaveEditorActionsTest, RegistersTheListedCommands)
{
    RegisterWaveEditorActions(registry.get());
    // First and last of the list, and members of every group.
    for (const char* key : {"ActNormalizer", "ActPlayChannelAtCursor", "ActTimeRulerFileSize", "ActTimeRulerTimeCode2",
                            "ActLevelRuler24bit", "ActLevelRulerDB2", "ActWaveToolPen", "ActXFadePasteOperations"}) {
        TAction* action = registry->action(key);
        ASSERT_NE(action, nullptr) << key;
        EXPECT_EQ(action->key(), key);
    }
    EXPECT_EQ(registry->action("ActScrollToStart"), nullptr) << "only the editor's commands";
    // The marker commands, carried out by the editing control.
    for (const char* key : {"ActInsertGenericMarker", "ActCreateLoopFromSelection", "ActLockMarker",
                            "ActMarkerFollowPlayback", "ActFilterRegionMarkers"}) {
        EXPECT_NE(registry->action(key), nullptr) << key;
    }
}

TEST_F(WaveEditorActionsTest, OtherObjectsThanARegistryAreLeftAlone)
{
    QObject notARegistry;
    RegisterWaveEditorActions(&notARegistry);
    RegisterWaveEditorActions(nullptr);
    EXPECT_TRUE(notARegistry.children().isEmpty());
}

TEST_F(WaveEditorActionsTest, RulerFormatsExcludeEachOtherPerView)
{
    RegisterWaveEditorActions(registry.get());
    // Checking the second key of a group unchecks the first, never the
    // first of the same ruler's other view.
    const struct
    {
        const char* first;
        const char* second;
        const char* otherView;
    } cases[] = {
        {"ActTimeRulerTimeCode", "ActTimeRulerClock", "ActTimeRulerTimeCode2"},
        {"ActTimeRulerTimeCode2", "ActTimeRulerFileSize2", "ActTimeRulerTimeCode"},
        {"ActLevelRulerDB", "ActLevelRuler24bit", "ActLevelRulerDB2"},
        {"ActLevelRulerPercent2", "ActLevelRulerNorm2", "ActLevelRulerPercent"},
        {"ActTimeBarBeat", "ActTimeRulerSamples", "ActLevelRulerDB"},
    };
    for (const auto& testCase : cases) {
        TAction* first = checkable(testCase.first);
        TAction* second = checkable(testCase.second);
        TAction* otherView = checkable(testCase.otherView);
        ASSERT_TRUE(first && second && otherView) << testCase.first;

        first->setChecked(true);
        otherView->setChecked(true);
        second->setChecked(true);
        EXPECT_FALSE(first->isChecked()) << testCase.second << " leaves " << testCase.first << " checked";
        EXPECT_TRUE(otherView->isChecked()) << testCase.second << " unchecks " << testCase.otherView;
        ASSERT_NE(first->actionGroup(), nullptr);
        EXPECT_EQ(first->actionGroup()->parent(), registry.get());
        EXPECT_EQ(first->actionGroup()->actions().size(), 5);
    }
}

TEST_F(WaveEditorActionsTest, SecondRegistrationKeepsTheFirstActions)
{
    // The main window's own command of the same key may already be there.
    TAction* earlier = registry->createAction(TActionKey("ActGain"));
    ASSERT_NE(earlier, nullptr);
    RegisterWaveEditorActions(registry.get());
    TAction* normalizer = registry->action("ActNormalizer");
    TAction* clock = registry->action("ActTimeRulerClock");
    const qsizetype count = registry->actions().size();

    RegisterWaveEditorActions(registry.get());
    EXPECT_EQ(registry->action("ActGain"), earlier);
    EXPECT_EQ(registry->action("ActNormalizer"), normalizer);
    EXPECT_EQ(registry->action("ActTimeRulerClock"), clock);
    EXPECT_EQ(registry->actions().size(), count);

    // Still one exclusive group of five per ruler and view.
    TAction* timeCode = checkable("ActTimeRulerTimeCode");
    checkable("ActTimeRulerClock");
    timeCode->setChecked(true);
    clock->setChecked(true);
    EXPECT_FALSE(timeCode->isChecked());
    EXPECT_EQ(clock->actionGroup()->actions().size(), 5);
}
