#include "source/wave_view/wave_notification_center.h"

#include "source/wave/wave.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/mainwindow/main_workspace_hooks.h"
#include "tests/support/fresh_process.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The user-action flag a spy recorded (the flag type has no default value,
// so QVariant::value cannot make one).
bool WncUserAction(const QVariant& argument)
{
    return argument.metaType() == QMetaType::fromType<BUserAction>() &&
           static_cast<const BUserAction*>(argument.constData())->value();
}

// Two audio files, each in its own window, and a centre of the test's own.
class WaveNotificationCenterTest : public ::testing::Test
{
protected:
    static TRetainPtr<TWave> makeWave(int sampleRate)
    {
        return TWave::createEmpty(nullptr, TSamplePattern(kFormatInt16, 2, sampleRate));
    }

    TRetainPtr<TWave> waveA = makeWave(44100);
    TRetainPtr<TWave> waveB = makeWave(48000);
    QPointer<TWaveView> viewA = new TWaveView(nullptr, waveA.get(), nullptr);
    QPointer<TWaveView> viewB = new TWaveView(nullptr, waveB.get(), nullptr);
    TWaveNotificationCenter centre;

    ~WaveNotificationCenterTest() override
    {
        delete viewA.data();
        delete viewB.data();
    }
};

} // namespace

TEST_F(WaveNotificationCenterTest, ActivationEmitsOncePerRealChange)
{
    enum EStep { ActivateA, ActivateB, ActivateNone, DeleteA };
    struct TExpected
    {
        EStep step;
        int newActive; // totals so far
        int noActive;
        bool activeIsA;
    };
    const struct
    {
        const char* name;
        std::vector<TExpected> steps;
    } cases[] = {
        {"same window twice", {{ActivateA, 1, 0, true}, {ActivateA, 1, 0, true}}},
        {"window, then none (a montage window)",
         {{ActivateA, 1, 0, true}, {ActivateNone, 1, 1, false}, {ActivateNone, 1, 1, false}}},
        {"none at start", {{ActivateNone, 0, 0, false}}},
        {"window to window", {{ActivateA, 1, 0, true}, {ActivateB, 2, 0, false}, {ActivateA, 3, 0, true}}},
        {"active window deleted, then none",
         {{ActivateA, 1, 0, true}, {DeleteA, 1, 0, false}, {ActivateNone, 1, 1, false}, {ActivateNone, 1, 1, false}}},
    };
    for (const auto& testCase : cases) {
        TRetainPtr<TWave> wave = makeWave(44100);
        QPointer<TWaveView> first = new TWaveView(nullptr, wave.get(), nullptr);
        QPointer<TWaveView> second = new TWaveView(nullptr, waveB.get(), nullptr);
        TWaveNotificationCenter fresh;
        QSignalSpy newActive(&fresh, &TWaveNotificationCenter::signalNewActiveWave);
        QSignalSpy noActive(&fresh, &TWaveNotificationCenter::signalNoActiveWave);
        for (size_t i = 0; i < testCase.steps.size(); ++i) {
            const TExpected& expected = testCase.steps[i];
            switch (expected.step) {
            case ActivateA: fresh.setActiveView(first); break;
            case ActivateB: fresh.setActiveView(second); break;
            case ActivateNone: fresh.setActiveView(nullptr); break;
            case DeleteA: delete first.data(); break;
            }
            EXPECT_EQ(newActive.count(), expected.newActive) << testCase.name << ", step " << i;
            EXPECT_EQ(noActive.count(), expected.noActive) << testCase.name << ", step " << i;
            EXPECT_EQ(first && fresh.activeView() == first.data(), expected.activeIsA)
                << testCase.name << ", step " << i;
            if (expected.step == DeleteA) {
                EXPECT_EQ(fresh.activeView(), nullptr) << "a deleted window reads as none at once";
                EXPECT_EQ(fresh.activeDocument(), nullptr);
            }
        }
        delete first.data();
        delete second.data();
    }
}

TEST_F(WaveNotificationCenterTest, OnlyTheActiveFilesSelectionReachesClients)
{
    QSignalSpy selection(&centre, &TWaveNotificationCenter::signalWaveSelectionChanged);
    centre.setActiveView(viewA);
    centre.setActiveView(viewB);
    EXPECT_EQ(centre.activeDocument(), waveB.get());
    EXPECT_EQ(centre.previousDocument(), waveA.get());

    emit waveA->signalUpdatedSelectedRange(waveA.get(), BUserAction(true));
    EXPECT_EQ(selection.count(), 0) << "file A is no longer active";

    emit waveB->signalUpdatedSelectedRange(waveB.get(), BUserAction(true));
    ASSERT_EQ(selection.count(), 1);
    EXPECT_EQ(selection.at(0).at(0).value<TWave*>(), waveB.get());
    EXPECT_TRUE(WncUserAction(selection.at(0).at(1)));
}

TEST_F(WaveNotificationCenterTest, DataChangesOfTheActiveFileReachClientsAsUpdatedWave)
{
    centre.setActiveView(viewB);
    TWave* wave = waveB.get();
    const struct
    {
        const char* name;
        std::function<void()> emitChange;
    } cases[] = {
        {"data", [wave] { emit wave->signalDataChanged(); }},
        {"size", [wave] { emit wave->signalNewSize(); }},
        {"channels", [wave] { emit wave->signalUpdatedChannels(); }},
        {"bit format", [wave] { emit wave->signalUpdatedBitFormat(); }},
        {"sample rate", [wave] { emit wave->signalUpdatedSampleRate(); }},
    };
    for (const auto& testCase : cases) {
        QSignalSpy updated(&centre, &TWaveNotificationCenter::signalUpdatedWave);
        testCase.emitChange();
        EXPECT_EQ(updated.count(), 1) << testCase.name;
    }
}

TEST_F(WaveNotificationCenterTest, RelaysTheActiveFilesAndWindowsOtherChanges)
{
    centre.setActiveView(viewA);
    centre.setActiveView(viewB);
    TWave* active = waveB.get();
    TWave* inactive = waveA.get();
    struct TCase
    {
        const char* name;
        std::function<QSignalSpy*(TWaveNotificationCenter&)> spy;
        std::function<void(TWave*, TWaveView*)> emitChange;
    };
    const auto spyOn = [](auto signal) {
        return [signal](TWaveNotificationCenter& centre) { return new QSignalSpy(&centre, signal); };
    };
    const TCase cases[] = {
        {"analysis", spyOn(&TWaveNotificationCenter::signalNewAnalysis),
         [](TWave* wave, TWaveView*) { emit wave->signalNewAnalysis(); }},
        {"routing", spyOn(&TWaveNotificationCenter::signalNewMasterSectionRouting),
         [](TWave* wave, TWaveView*) { emit wave->signalNewMasterSectionRouting(); }},
        {"style switch", spyOn(&TWaveNotificationCenter::signalPossibleStyleSwitch),
         [](TWave* wave, TWaveView*) { emit wave->signalPossibleStyleSwitch(); }},
        {"cursor position", spyOn(&TWaveNotificationCenter::signalNewWaveCursorPosition),
         [](TWave* wave, TWaveView*) { emit wave->signalNewCursorPosition(wave, BUserAction(false)); }},
        {"cursor channel", spyOn(&TWaveNotificationCenter::signalNewWaveCursorChannel),
         [](TWave* wave, TWaveView*) { emit wave->signalNewEditCursorChannel(); }},
        {"visible range", spyOn(&TWaveNotificationCenter::signalNewVisibleRange),
         [](TWave*, TWaveView* view) { emit view->mainScene()->signalNewVisibleRange(); }},
        {"spectrum editing", spyOn(&TWaveNotificationCenter::signalSpectrumEditing),
         [](TWave*, TWaveView* view) { emit view->signalSpectrumEditing(true); }},
        {"representation", spyOn(&TWaveNotificationCenter::signalWaveRepresentationChange),
         [](TWave*, TWaveView* view) {
             emit view->signalWaveRepresentationChange(kSpectrogramDisplay, kRainbowDisplay);
         }},
    };
    for (const TCase& testCase : cases) {
        const std::unique_ptr<QSignalSpy> spy(testCase.spy(centre));
        testCase.emitChange(inactive, viewA);
        EXPECT_EQ(spy->count(), 0) << testCase.name << " of the inactive window";
        testCase.emitChange(active, viewB);
        EXPECT_EQ(spy->count(), 1) << testCase.name;
    }
}

TEST_F(WaveNotificationCenterTest, RelayedArgumentsNameTheActiveFile)
{
    centre.setActiveView(viewB);
    QSignalSpy cursor(&centre, &TWaveNotificationCenter::signalNewWaveCursorPosition);
    QSignalSpy channel(&centre, &TWaveNotificationCenter::signalNewWaveCursorChannel);
    QSignalSpy representation(&centre, &TWaveNotificationCenter::signalWaveRepresentationChange);
    QSignalSpy spectrum(&centre, &TWaveNotificationCenter::signalSpectrumEditing);

    emit waveB->signalNewCursorPosition(waveB.get(), BUserAction(true));
    emit waveB->signalNewEditCursorChannel();
    emit viewB->signalWaveRepresentationChange(kWaveletDisplay, kWaveformDisplay);
    emit viewB->signalSpectrumEditing(false);

    ASSERT_EQ(cursor.count(), 1);
    EXPECT_EQ(cursor.at(0).at(0).value<TWave*>(), waveB.get());
    EXPECT_TRUE(WncUserAction(cursor.at(0).at(1)));
    ASSERT_EQ(channel.count(), 1);
    EXPECT_EQ(channel.at(0).at(0).value<TWave*>(), waveB.get());
    ASSERT_EQ(representation.count(), 1);
    EXPECT_EQ(representation.at(0).at(0).value<EWaveRepresentation>(), kWaveletDisplay);
    EXPECT_EQ(representation.at(0).at(1).value<EWaveRepresentation>(), kWaveformDisplay);
    ASSERT_EQ(spectrum.count(), 1);
    EXPECT_FALSE(spectrum.at(0).at(0).toBool());
}

TEST_F(WaveNotificationCenterTest, ActiveWindowsRangeRefreshesTheScrollCommands)
{
    if (!FindActionDescriptor(QByteArrayLiteral("ActScrollToStart")))
        RegisterProgramCommandTables();
    QWidget mainWindow;
    TActionRegistry registry(&mainWindow, QByteArrayLiteral("WncMainRegistry"), 0, QIcon());
    SetMainWindowRegistry(&registry);
    std::vector<std::unique_ptr<QSignalSpy>> refreshes;
    for (const char* key :
         {"ActScrollToStart", "ActScrollToEnd", "ActScrollToSelectionStart", "ActScrollToSelectionEnd"}) {
        TAction* action = registry.createAction(TActionKey(key));
        ASSERT_NE(action, nullptr) << key;
        refreshes.push_back(std::make_unique<QSignalSpy>(action, &TAction::signalUpdateRequest));
    }

    centre.setActiveView(viewA);
    centre.setActiveView(viewB);
    emit viewA->mainScene()->signalNewVisibleRange();
    emit viewB->overviewScene()->signalNewVisibleRange();
    emit viewB->mainScene()->signalNewVisibleRange();
    for (const auto& spy : refreshes)
        EXPECT_EQ(spy->count(), 1) << "only the active window's main scene";

    centre.setActiveView(nullptr);
    emit viewB->mainScene()->signalNewVisibleRange();
    for (const auto& spy : refreshes)
        EXPECT_EQ(spy->count(), 1) << "no active window, no refresh";
    SetMainWindowRegistry(nullptr);
}

TEST_F(WaveNotificationCenterTest, ClosedWindowsFileNoLongerReachesClients)
{
    centre.setActiveView(viewA);
    QSignalSpy updated(&centre, &TWaveNotificationCenter::signalUpdatedWave);
    QSignalSpy noActive(&centre, &TWaveNotificationCenter::signalNoActiveWave);
    delete viewA.data();

    // The document outlives its window here.
    emit waveA->signalNewSize();
    EXPECT_EQ(updated.count(), 0);
    EXPECT_EQ(noActive.count(), 0) << "deletion itself is not announced";
    EXPECT_EQ(centre.activeView(), nullptr);
}

TEST_F(WaveNotificationCenterTest, DialogsFollowTheGlobalCentreThroughOneSlot)
{
    // A checkable action's toggle() counts the calls of one slot for both signals.
    QAction receiver;
    receiver.setCheckable(true);
    QSignalSpy toggled(&receiver, &QAction::toggled);
    ASSERT_TRUE(ConnectToWaveNotifications(&receiver, SLOT(toggle())));

    TWaveNotificationCenter* global = GetWaveNotificationCenter();
    EXPECT_EQ(global, GetWaveNotificationCenter());
    emit global->signalUpdatedWave();
    emit global->signalWaveSelectionChanged(waveA.get(), BUserAction(false));
    EXPECT_EQ(toggled.count(), 2);

    EXPECT_FALSE(ConnectToWaveNotifications(&receiver, SLOT(trigger(int))))
        << "a slot neither signal can call";
    EXPECT_FALSE(ConnectToWaveNotifications(nullptr, SLOT(toggle())));
}

TEST_F(WaveNotificationCenterTest, ProgramHooksFollowTheWorkspacesActiveView)
{
    // Installing is once per process.
    ExpectInFreshProcess([this]() -> std::string {
        // What the program installed before: the document manager's
        // creation and the montage centre's answer to the main workspace.
        GuiHooks().createDocumentManager = [](TProject* project, bool keepHistory) -> std::unique_ptr<QObject> {
            return std::make_unique<TDocManager>(project, keepHistory);
        };
        TDocument* const montage = waveB.get(); // any document will do
        MainWorkspaceHooks().notificationCentreDocument = [montage](int kind, bool) -> TDocument* {
            return kind == 2 ? montage : nullptr;
        };

        InstallWaveNotificationHooks();
        std::unique_ptr<QObject> created;
        TDocManager* manager = GetDocManager();
        if (!manager) {
            created = GuiHooks().createDocumentManager(nullptr, false);
            manager = qobject_cast<TDocManager*>(created.get());
        }
        const TMainWorkspaceHooks& workspace = MainWorkspaceHooks();
        if (!manager || !workspace.activeWaveView || !workspace.notificationCentreDocument ||
            !workspace.addWaveEditorActions || !WaveViewHooks().activeWaveView)
            return "an entry was not installed";

        TWaveNotificationCenter* global = GetWaveNotificationCenter();
        QSignalSpy noActive(global, &TWaveNotificationCenter::signalNoActiveWave);
        emit manager->signalNewActiveView(viewA.data());
        if (global->activeView() != viewA.data())
            return "the workspace's active audio-file window is not the centre's";
        if (workspace.activeWaveView() != viewA.data() || WaveViewHooks().activeWaveView() != viewA.data())
            return "the hooks do not answer the active window";
        if (workspace.notificationCentreDocument(1, false) != waveA.get())
            return "the active audio file is not answered";
        if (workspace.notificationCentreDocument(2, false) != montage)
            return "the montage's answer was lost";

        // A montage window (no audio-file view) becomes active.
        emit manager->signalNewActiveView(nullptr);
        if (noActive.count() != 1)
            return "no single signalNoActiveWave for a montage window";
        if (workspace.notificationCentreDocument(1, false) != nullptr ||
            workspace.notificationCentreDocument(1, true) != waveA.get())
            return "the active and previous audio files are wrong after the switch";
        return {};
    });
}
