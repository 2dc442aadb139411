#include "source/wave_view/wave_base_dialog.h"

#include "source/wave/wave.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_view.h"

#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A dialog that counts what the base tells it and answers the can-apply
// check from the focused file.
class TWaveBaseDialogProbe : public TWaveBaseDialog
{
public:
    using TWaveBaseDialog::TWaveBaseDialog;

    void documentDestroyed(TDocSessionId identity) override { destroyed.push_back(identity); }
    bool canApply() const override
    {
        ++canApplyChecks;
        return !hasNoTarget();
    }

    int targetChanges = 0;
    mutable int canApplyChecks = 0;
    std::vector<TDocSessionId> destroyed;

protected:
    void _TargetChanged() override { ++targetChanges; }
};

// Two audio files in their own windows, made active through the global centre.
class WaveBaseDialogTest : public ::testing::Test
{
protected:
    static TRetainPtr<TWave> makeWave()
    {
        return TWave::createEmpty(nullptr, TSamplePattern(kFormatInt16, 2, 44100));
    }
    void TearDown() override
    {
        GetWaveNotificationCenter()->setActiveView(nullptr);
        delete viewA.data();
        delete viewB.data();
    }

    TRetainPtr<TWave> waveA = makeWave();
    TRetainPtr<TWave> waveB = makeWave();
    QPointer<TWaveView> viewA = new TWaveView(nullptr, waveA.get(), nullptr);
    QPointer<TWaveView> viewB = new TWaveView(nullptr, waveB.get(), nullptr);
};

} // namespace

TEST_F(WaveBaseDialogTest, StandaloneDialogFollowsTheFocusedFileOncePerNotification)
{
    TWaveNotificationCenter* centre = GetWaveNotificationCenter();
    centre->setActiveView(nullptr);
    TWaveBaseDialogProbe dialog(nullptr, false);
    EXPECT_TRUE(TWaveBaseDialog::hasNoTarget());

    const struct
    {
        const char* name;
        std::function<void()> step;
        int targetChanges; // added by the step
        TWave* target;
    } steps[] = {
        {"focus A", [&] { centre->setActiveView(viewA); }, 1, waveA.get()},
        {"focus A again", [&] { centre->setActiveView(viewA); }, 0, waveA.get()},
        {"A's data changes", [&] { emit waveA->signalDataChanged(); }, 1, waveA.get()},
        {"focus B", [&] { centre->setActiveView(viewB); }, 1, waveB.get()},
        {"A changes after the focus left", [&] { emit waveA->signalDataChanged(); }, 0, waveB.get()},
        {"B's data changes", [&] { emit waveB->signalDataChanged(); }, 1, waveB.get()},
        {"no audio file focused", [&] { centre->setActiveView(nullptr); }, 1, nullptr},
    };
    for (const auto& step : steps) {
        const int changesBefore = dialog.targetChanges;
        const int checksBefore = dialog.canApplyChecks;
        step.step();
        EXPECT_EQ(dialog.targetChanges - changesBefore, step.targetChanges) << step.name;
        // Every notification re-runs the can-apply check as well.
        EXPECT_EQ(dialog.canApplyChecks - checksBefore, step.targetChanges) << step.name;
        EXPECT_EQ(TWaveBaseDialog::targetWave(), step.target) << step.name;
        EXPECT_EQ(TWaveBaseDialog::hasNoTarget(), step.target == nullptr) << step.name;
    }
}

TEST_F(WaveBaseDialogTest, SelectionNotificationsReachTheDialog)
{
    TWaveNotificationCenter* centre = GetWaveNotificationCenter();
    centre->setActiveView(viewA);
    TWaveBaseDialogProbe dialog(nullptr, false);
    const int checksBefore = dialog.canApplyChecks;
    emit centre->signalWaveSelectionChanged(waveA.get(), BUserAction(true));
    EXPECT_EQ(dialog.targetChanges, 1);
    EXPECT_GT(dialog.canApplyChecks, checksBefore);
}

TEST_F(WaveBaseDialogTest, EmbeddedDialogIgnoresTheFocusedFile)
{
    TWaveNotificationCenter* centre = GetWaveNotificationCenter();
    centre->setActiveView(viewA);
    TWaveBaseDialogProbe dialog(nullptr, true);
    EXPECT_TRUE(dialog.embedded());
    centre->setActiveView(viewB);
    emit centre->signalUpdatedWave();
    emit centre->signalWaveSelectionChanged(waveB.get(), BUserAction(true));
    EXPECT_EQ(dialog.targetChanges, 0);
}

TEST_F(WaveBaseDialogTest, ClosedFocusedDocumentLeavesTheDialogWithoutTarget)
{
    TWaveNotificationCenter* centre = GetWaveNotificationCenter();
    centre->setActiveView(viewA);
    TWaveBaseDialogProbe dialog(nullptr, false);
    delete viewA.data();
    waveA.reset();
    EXPECT_TRUE(TWaveBaseDialog::hasNoTarget());
    EXPECT_EQ(TWaveBaseDialog::targetWave(), nullptr);
    // Nothing left to follow: a late notification finds no target.
    const int changesBefore = dialog.targetChanges;
    emit centre->signalUpdatedWave();
    EXPECT_EQ(dialog.targetChanges, changesBefore + 1);
    EXPECT_FALSE(dialog.canApply());
}

TEST_F(WaveBaseDialogTest, OnlyAudioFileDocumentsReportTheirDestruction)
{
    std::unique_ptr<TDocManager> owned;
    if (!GetDocManager())
        owned = std::make_unique<TDocManager>(nullptr, false);
    TDocManager* manager = GetDocManager();
    ASSERT_NE(manager, nullptr);
    TWaveBaseDialogProbe dialog(nullptr, false);
    TRetainPtr<TDocument> other(new TDocument(nullptr));

    emit manager->signalAboutToDestroyDocument(*other);
    EXPECT_TRUE(dialog.destroyed.empty()) << "a document of another kind";
    emit manager->signalAboutToDestroyDocument(*waveA);
    ASSERT_EQ(dialog.destroyed.size(), 1u);
    EXPECT_EQ(dialog.destroyed.front(), waveA->sessionId());
}
