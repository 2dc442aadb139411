// The main workspace's transport and playback commands: their reported
// state and what a trigger asks of the transport bar and of the audio
// services above the main window, which a stand-in records.

#include "lib.qtx/source/mainwindow/main_workspace.h"

#include "foundation/system/run_mode.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/mainwindow/main_workspace_command_services.h"
#include "lib.qtx/source/mainwindow/main_workspace_hooks.h"
#include "lib.qtx/source/mainwindow/main_workspace_transport.h"
#include "lib.qtx/source/mainwindow/main_workspace_transport_hooks.h"
#include "lib.qtx/source/mainwindow/main_workspace_transport_settings.h"
#include "lib.qtx/source/mainwindow/transport_bar.h"
#include "tests/lib.qtx/source/mainwindow/main_workspace_environment.h"
#include "tests/support/pump_until.h"
#include "tests/support/setting_groups.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <deque>
#include <functional>
#include <memory>

namespace {

// The audio services: every request is written to the log as a line of
// text naming the object; the queries answer what the test set.
class TTransportTestAudio : public IMainWorkspaceAudio
{
public:
    QObject* activeAudioObject() const override { return active; }
    QObject* activeOrLastAudioObject() const override { return active ? active : last; }
    int64_t documentIdentity(const QObject* object) const override { return identities.value(object); }
    QObject* audioObjectOfDocument(int64_t identity) const override
    {
        return const_cast<QObject*>(identities.key(identity, nullptr));
    }
    int64_t cursorPosition(const QObject* object) const override { return cursors.value(object); }
    int64_t resumePosition(const QObject* object) const override { return resumes.value(object, -1); }
    void setResumePosition(QObject* object, int64_t position) override { resumes.insert(object, position); }
    void playLeadSequence(QObject* object, int64_t position) override
    {
        log.append(QStringLiteral("lead %1 at %2").arg(name(object)).arg(position));
    }

    void startPlayback(QObject* object, int options) override
    {
        log.append(QStringLiteral("start %1 options %2").arg(name(object)).arg(options));
    }
    void stopPlayback(bool quiet) override { log.append(QStringLiteral("stop quiet %1").arg(int(quiet))); }
    void playStop(QObject* object) override { log.append(QStringLiteral("play stop %1").arg(name(object))); }

    bool isPlaying() const override { return playing; }
    int currentPlaySessionNumber() const override { return session; }
    bool isPlayingObject(const QObject* object) const override { return playing && object == playingObject; }

    void repaintActiveAudioView() override { log.append(QStringLiteral("repaint")); }
    void refreshMasterSection() override { log.append(QStringLiteral("master section")); }
    bool montageRecordButton() override
    {
        log.append(QStringLiteral("montage record"));
        return montageRecords;
    }
    bool isRecordDialogActive() const override { return recordDialogActive; }
    void toggleRecordingInDialog() override { log.append(QStringLiteral("toggle recording")); }
    void openRecordDialog() override { log.append(QStringLiteral("open record dialog")); }
    bool startRenderCallback(bool realTime) override
    {
        if (renderCallback)
            log.append(QStringLiteral("render callback real time %1").arg(int(realTime)));
        return renderCallback;
    }
    void simulateModifier(int index, bool pressed) override
    {
        log.append(QStringLiteral("modifier %1 pressed %2").arg(index).arg(int(pressed)));
    }
    void lockParameterAtMouse(bool lock, QWidget* window) override
    {
        log.append(QStringLiteral("lock %1 %2").arg(int(lock)).arg(window ? window->objectName() : QString()));
    }

    static QString name(const QObject* object) { return object ? object->objectName() : QStringLiteral("none"); }

    QStringList log;
    QObject* active = nullptr;
    QObject* last = nullptr;
    QObject* playingObject = nullptr;
    bool playing = false;
    int session = 0;
    bool montageRecords = false;
    bool recordDialogActive = false;
    bool renderCallback = false;
    QHash<const QObject*, int64_t> identities;
    QHash<const QObject*, int64_t> cursors;
    QHash<const QObject*, int64_t> resumes;
};

// The backstage pages the render commands open.
class TTransportTestServices : public IMainWorkspaceCommandServices
{
public:
    void openBackstagePage(QWidget*, int page, int subPage) override
    {
        log.append(QStringLiteral("backstage %1/%2").arg(page).arg(subPage));
    }
    QStringList log;
};

// A list that plays its own selection when it has the focus.
class TTransportTestList : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

public slots:
    QString _Play(const QString& hint, FPlayRangeOptions options = 0)
    {
        requests.append(QStringLiteral("%1/%2").arg(hint).arg(options));
        return answer;
    }

public:
    QStringList requests;
    QString answer;
};

// The device mediator's signals.
class TTransportTestMediator : public QObject
{
    Q_OBJECT

signals:
    void signalPlaybackStopped(int playSessionId, qint64 lastPlayPos);
};

class MainWorkspaceTransportTest : public ::testing::Test, protected TMainWorkspaceEnvironment
{
protected:
    void SetUp() override
    {
        setUp();
        InstallMainWorkspaceAudio(&audio);
        InstallMainWorkspaceCommandServices(&services);
        savedSettings = TransportSettings();
        SetLastPlayHint(QString());
        wave.setObjectName(QStringLiteral("wave"));
        montage.setObjectName(QStringLiteral("montage"));
        audio.identities = {{&wave, 41}, {&montage, 42}};
        window = new TMainWorkspace;
        window->setObjectName(QStringLiteral("MainWorkspace"));
        ASSERT_NE(window->transportBar, nullptr);
    }

    void TearDown() override
    {
        delete window.data();
        InstallMainWorkspaceAudio(nullptr);
        InstallMainWorkspaceCommandServices(nullptr);
        TransportSettings() = savedSettings;
        SetLastPlayHint(QString());
        tearDown();
    }

    // The command's action, connected to the window's handler as the
    // registry connects a command it runs on the window.
    TAction* command(const char* key, bool withState = false)
    {
        TAction*& action = actions[QByteArray(key)];
        if (action)
            return action;
        const TCommandDescriptor* descriptor = FindActionDescriptor(QByteArray(key));
        EXPECT_NE(descriptor, nullptr) << key;
        if (!descriptor)
            return action;
        // Checkable whatever the table says, so that the reported check shows.
        descriptors.push_back(*descriptor);
        descriptors.back().options |= ActionOption::Checkable;
        action = new TAction(window.data(), &descriptors.back());
        action->setKey(QByteArray(key));
        action->setCheckable(true);
        const QByteArray slot = TActionRegistry::HandlerSlotName(QByteArray(key), withState);
        if (withState) {
            EXPECT_TRUE(QObject::connect(action, SIGNAL(triggered(bool)), window.data(), slot.constData())) << key;
        } else {
            EXPECT_TRUE(QObject::connect(action, SIGNAL(triggered()), window.data(), slot.constData())) << key;
            EXPECT_TRUE(QObject::connect(action, SIGNAL(signalUpdateRequest()), window.data(), slot.constData()))
                << key;
        }
        return action;
    }

    // Runs an update pass over the command; the log must stay as it was.
    void update(const char* key)
    {
        const QStringList before = audio.log;
        window->actionRegistry()->updateOneAction(command(key));
        EXPECT_EQ(audio.log, before) << key << " acted during an update";
    }
    bool enabled(const char* key)
    {
        update(key);
        return command(key)->isEnabled();
    }
    bool checked(const char* key)
    {
        update(key);
        return command(key)->isChecked();
    }
    void trigger(const char* key) { TriggerAction(window->actionRegistry(), command(key)); }

    TTransportBar& bar() { return *window->transportBar; }

    TTransportTestAudio audio;
    TTransportTestServices services;
    QObject wave;
    QObject montage;
    QPointer<TMainWorkspace> window;
    QHash<QByteArray, TAction*> actions;
    std::deque<TCommandDescriptor> descriptors;
    TTransportSettings savedSettings;
};

TEST_F(MainWorkspaceTransportTest, GlobalPlayCommandsStartOrStopTheActiveOrLastObject)
{
    struct TCase
    {
        const char* name;
        std::function<void(TMainWorkspace*)> run;
        bool playing;
        bool active; // else the object is only the last one
        QStringList log;
    };
    const auto play = [](int options) {
        return [options](TMainWorkspace* window) {
            QMetaObject::invokeMethod(window, "_ActGlobalPlay", Q_ARG(int, options));
        };
    };
    const auto slot = [](const char* name) {
        return [name](TMainWorkspace* window) { QMetaObject::invokeMethod(window, name); };
    };
    const TCase cases[] = {
        {"start while stopped", slot("_ActGlobalPlayStart"), false, true, {"start wave options 0"}},
        {"start while playing", slot("_ActGlobalPlayStart"), true, true, {"start wave options 0"}},
        {"start the last object", slot("_ActGlobalPlayStart"), false, false, {"start wave options 0"}},
        {"toggle while playing stops", play(0), true, true, {"stop quiet 0"}},
        {"toggle while stopped starts", play(0), false, true, {"start wave options 0"}},
        {"options while playing restart", play(2), true, true, {"start wave options 2"}},
        {"options of the last object", play(6), false, false, {"start wave options 6"}},
        {"stop acts on the active object", slot("_ActGlobalPlayStop"), true, true, {"play stop wave"}},
        {"stop without an active object", slot("_ActGlobalPlayStop"), true, false, {"play stop none"}},
    };
    for (const TCase& entry : cases) {
        audio.log.clear();
        audio.playing = entry.playing;
        audio.active = entry.active ? &wave : nullptr;
        audio.last = entry.active ? nullptr : &wave;
        entry.run(window.data());
        EXPECT_EQ(audio.log, entry.log) << entry.name;
    }
}

TEST_F(MainWorkspaceTransportTest, NothingStartsWithoutAnAudioObject)
{
    QMetaObject::invokeMethod(window.data(), "_ActGlobalPlayStart");
    QMetaObject::invokeMethod(window.data(), "_ActGlobalPlay", Q_ARG(int, 0));
    QMetaObject::invokeMethod(window.data(), "_ActGlobalPlay", Q_ARG(int, 2));
    EXPECT_TRUE(audio.log.isEmpty()) << audio.log.join(", ").toStdString();
}

TEST_F(MainWorkspaceTransportTest, AFocusedListPlaysItsOwnSelectionInstead)
{
    audio.active = &wave;
    window->show();
    auto* list = new TTransportTestList(window.data());
    list->show();
    list->setFocus();
    QCoreApplication::processEvents();
    if (QApplication::focusWidget() != list)
        GTEST_SKIP() << "the platform gives no focus";

    // A list that plays something handles the request and leaves its hint.
    list->answer = QStringLiteral("marker 3");
    QMetaObject::invokeMethod(window.data(), "_ActGlobalPlayStart");
    QMetaObject::invokeMethod(window.data(), "_ActGlobalPlay", Q_ARG(int, 2));
    EXPECT_EQ(list->requests, (QStringList{QStringLiteral("/0"), QStringLiteral("marker 3/2")}));
    EXPECT_TRUE(audio.log.isEmpty());
    EXPECT_EQ(LastPlayHint(), QStringLiteral("marker 3"));

    // One that plays nothing lets the document play and empties the hint.
    list->answer.clear();
    QMetaObject::invokeMethod(window.data(), "_ActGlobalPlay", Q_ARG(int, 0));
    EXPECT_EQ(list->requests.last(), QStringLiteral("marker 3/0"));
    EXPECT_EQ(audio.log, QStringList{QStringLiteral("start wave options 0")});
    EXPECT_TRUE(LastPlayHint().isEmpty());
}

TEST_F(MainWorkspaceTransportTest, QueuedCommandsActOnTheNextTurnOnlyWhenTriggered)
{
    audio.active = &wave;
    struct TCase
    {
        const char* key;
        bool playing;
        QStringList log;
    };
    const TCase cases[] = {
        {"ActStartPlayback", false, {"start wave options 0"}},
        {"ActTogglePlayback", true, {"stop quiet 0"}},
        {"ActTogglePlayback", false, {"start wave options 0"}},
        {"ActStopPlayback", true, {"play stop wave"}},
    };
    for (const TCase& entry : cases) {
        audio.log.clear();
        audio.playing = entry.playing;
        EXPECT_TRUE(enabled(entry.key)) << entry.key;
        QCoreApplication::processEvents();
        EXPECT_TRUE(audio.log.isEmpty()) << entry.key << " queued a call during an update";
        trigger(entry.key);
        EXPECT_TRUE(audio.log.isEmpty()) << entry.key << " acted at once";
        QCoreApplication::processEvents();
        EXPECT_EQ(audio.log, entry.log) << entry.key;
    }

    // A second press before the queued call runs queues a second call.
    audio.log.clear();
    audio.playing = true;
    trigger("ActTogglePlayback");
    trigger("ActTogglePlayback");
    QCoreApplication::processEvents();
    EXPECT_EQ(audio.log, (QStringList{QStringLiteral("stop quiet 0"), QStringLiteral("stop quiet 0")}));
}

TEST_F(MainWorkspaceTransportTest, StopIsEnabledWhilePlaybackRunsAndFollowsPlayStopChanges)
{
    audio.last = &wave;
    EXPECT_FALSE(enabled("ActStop"));
    trigger("ActStop");
    EXPECT_TRUE(audio.log.isEmpty());

    audio.playing = true;
    QMetaObject::invokeMethod(window.data(), "_PlayStopChange");
    TAction* stop = window->actionRegistry()->action(QByteArrayLiteral("ActStop"));
    if (stop) {
        EXPECT_TRUE(stop->isEnabled());
    }
    EXPECT_TRUE(enabled("ActStop"));
    trigger("ActStop");
    EXPECT_EQ(audio.log, QStringList{QStringLiteral("play stop wave")});
}

TEST_F(MainWorkspaceTransportTest, AnchorAndRangeCommandsCheckOnlyTheirOwnValue)
{
    struct TCase
    {
        const char* key;
        int value;
        bool range;
    };
    const TCase cases[] = {
        {"ActTranspAnchCursor", 0, false},      {"ActTranspAnchStartOfFile", 1, false},
        {"ActTranspAnchEnvPoint", 2, false},    {"ActTranspAnchSelStart", 4, false},
        {"ActTranspAnchSelEnd", 8, false},      {"ActTranspAnchAnyMarker", 16, false},
        {"ActTranspAnchRegionStart", 32, false}, {"ActTranspAnchRegionEnd", 64, false},
        {"ActTranspAnchClipStart", 128, false}, {"ActTranspAnchClipEnd", 256, false},
        {"ActTranspRangeSel", 2, true},         {"ActTranspRangeMarkers", 4, true},
        {"ActTranspRangeClip", 8, true},        {"ActTranspRangeXFade", 16, true},
        {"ActTranspRangeFadeIn", 32, true},     {"ActTranspRangeFadeOut", 64, true},
    };
    for (const TCase& entry : cases) {
        bar().setAnchor(512, true);
        bar().setRange(128, true);
        bar().setAutoSelectAnchor(true);
        bar().setAutoSelectRange(true);
        EXPECT_FALSE(checked(entry.key)) << entry.key;
        EXPECT_EQ(entry.range ? bar().rangeKind() : bar().anchor(), entry.range ? 128 : 512) << entry.key;

        trigger(entry.key);
        EXPECT_EQ(entry.range ? bar().rangeKind() : bar().anchor(), entry.value) << entry.key;
        // Only the group of the command loses its automatic choice.
        EXPECT_EQ(bar().autoSelectAnchor(), entry.range) << entry.key;
        EXPECT_EQ(bar().autoSelectRange(), !entry.range) << entry.key;
        for (const TCase& other : cases) {
            if (other.range == entry.range) {
                EXPECT_EQ(checked(other.key), other.key == entry.key) << entry.key << " then " << other.key;
            }
        }
    }
}

TEST_F(MainWorkspaceTransportTest, TogglesOfTheTransportBarReportAndFlipTheirState)
{
    struct TCase
    {
        const char* key;
        std::function<bool(const TTransportBar&)> state;
        bool reportsChecked;
    };
    const TCase cases[] = {
        {"ActAutoSelectRange", [](const TTransportBar& bar) { return bar.autoSelectRange(); }, true},
        {"ActAutoSelectAnchor", [](const TTransportBar& bar) { return bar.autoSelectAnchor(); }, true},
        {"ActMoveCursorBack", [](const TTransportBar& bar) { return bar.moveCursorBack(); }, true},
        {"ActSkipMode", [](const TTransportBar& bar) { return bar.skipMode(); }, true},
        {"ActTogglePreRoll", [](const TTransportBar& bar) { return bar.preRoll(); }, false},
        {"ActTogglePostRoll", [](const TTransportBar& bar) { return bar.postRoll(); }, false},
        {"ActLoopPlayback", [](const TTransportBar& bar) { return bar.loop(); }, false},
        {"ActLoop", [](const TTransportBar& bar) { return bar.loop(); }, false},
    };
    for (const TCase& entry : cases) {
        const bool before = entry.state(bar());
        EXPECT_TRUE(enabled(entry.key)) << entry.key;
        if (entry.reportsChecked) {
            EXPECT_EQ(command(entry.key)->isChecked(), before) << entry.key;
        }
        // The update pass above must not have flipped anything.
        EXPECT_EQ(entry.state(bar()), before) << entry.key;
        trigger(entry.key);
        EXPECT_EQ(entry.state(bar()), !before) << entry.key;
        if (entry.reportsChecked) {
            EXPECT_EQ(checked(entry.key), !before) << entry.key;
        }
        trigger(entry.key);
        EXPECT_EQ(entry.state(bar()), before) << entry.key;
    }
}

TEST_F(MainWorkspaceTransportTest, TransportBarCommandsNeedTheBar)
{
    const char* const keys[] = {"ActPlayRange",     "ActPlayRange2",        "ActPlayFrom",
                                "ActPlayFromAnchor", "ActPlayTo",           "ActPlayTillAnchor",
                                "ActLoopPlayback",  "ActLoop",              "ActTranspAnchSelEnd",
                                "ActTranspRangeClip", "ActAutoSelectRange", "ActSkipMode",
                                "ActTogglePreRoll", "ActToggleTransportExtension", "ActNextAnchor",
                                "ActApplyTransportPreset"};
    for (const char* key : keys)
        EXPECT_TRUE(enabled(key)) << key;

    QPointer<TTransportBar> kept = window->transportBar;
    window->transportBar = nullptr;
    for (const char* key : keys) {
        EXPECT_FALSE(enabled(key)) << key;
        // The handler itself, as a shortcut would run it.
        EXPECT_TRUE(QMetaObject::invokeMethod(window.data(), (QByteArray("_") + key).constData())) << key;
    }
    window->transportBar = kept;
    EXPECT_FALSE(bar().loop());
    EXPECT_EQ(bar().rangeKind(), 0);
    EXPECT_FALSE(TransportSettings().showTransportExtension);
}

TEST_F(MainWorkspaceTransportTest, TransportExtensionFollowsItsSetting)
{
    TransportSettings().showTransportExtension = false;
    trigger("ActToggleTransportExtension");
    EXPECT_TRUE(bar().extensionShown());
    EXPECT_TRUE(TransportSettings().showTransportExtension);
    trigger("ActToggleTransportExtension");
    EXPECT_FALSE(bar().extensionShown());
    EXPECT_FALSE(TransportSettings().showTransportExtension);
}

TEST_F(MainWorkspaceTransportTest, PlaybackDisplaySwitchesToggleTheirSettingAndRepaint)
{
    struct TCase
    {
        const char* key;
        bool TTransportSettings::*setting;
    };
    const TCase cases[] = {
        {"ActShowPlaybackRange", &TTransportSettings::showPlaybackRange},
        {"ActShowPlaybackAnchor", &TTransportSettings::showPlaybackAnchor},
        {"ActShowPlaybackRollTimes", &TTransportSettings::showPlaybackRollTimes},
    };
    for (const TCase& entry : cases) {
        TransportSettings() = TTransportSettings();
        audio.log.clear();
        EXPECT_TRUE(checked(entry.key)) << entry.key << " is on by default";
        trigger(entry.key);
        EXPECT_FALSE(TransportSettings().*entry.setting) << entry.key;
        EXPECT_FALSE(checked(entry.key)) << entry.key;
        EXPECT_EQ(audio.log, QStringList{QStringLiteral("repaint")}) << entry.key;
        // The other switches stay as they were.
        for (const TCase& other : cases) {
            if (other.key != entry.key) {
                EXPECT_TRUE(TransportSettings().*other.setting) << entry.key << " changed " << other.key;
            }
        }
    }
}

TEST_F(MainWorkspaceTransportTest, TransportPresetsAreBoundToTheirPaths)
{
    AddTransportPresetAndExplicitActions(*window);
    TActionRegistry* registry = window->actionRegistry();
    struct TCase
    {
        const char* key;
        const char* path;
    };
    const TCase cases[] = {
        {"ActApplyTransportPreset>0", "%factory%/Standard.dat"},
        {"ActApplyTransportPreset>1", "%factory%/Skip Selection.dat"},
        {"ActApplyTransportPreset>2", "%factory%/Loop Selection.dat"},
        {"ActApplyTransportPreset>4", "%factory%/Play Selection.dat"},
    };
    for (const TCase& entry : cases) {
        TAction* action = registry->action(QByteArray(entry.key));
        ASSERT_NE(action, nullptr) << entry.key;
        EXPECT_EQ(action->data().toString(), QString::fromUtf8(entry.path)) << entry.key;
    }
    EXPECT_EQ(registry->action(QByteArrayLiteral("ActApplyTransportPreset>3")), nullptr);
    // The commands are the window's own, so that their shortcuts work everywhere in it.
    for (const char* key : {"ActApplyTransportPreset", "ActExplicitOpenTemplate", "ActExplicitGain",
                            "ActExplicitFadeOut"}) {
        TAction* action = registry->action(QByteArray(key));
        ASSERT_NE(action, nullptr) << key;
        EXPECT_TRUE(window->actions().contains(action)) << key;
    }
}

TEST_F(MainWorkspaceTransportTest, RecordCommandsLeaveTheRequestToTheMontageFirst)
{
    struct TCase
    {
        const char* key;
        bool montageRecords;
        bool dialogActive;
        QStringList log;
    };
    const TCase cases[] = {
        {"ActRecordButton", true, false, {"montage record"}},
        {"ActRecordButton", false, false, {"montage record", "open record dialog"}},
        {"ActRecordButton", false, true, {"montage record", "toggle recording"}},
        {"ActStandardRecordBox", true, false, {"open record dialog"}},
        {"ActStandardRecordBox", true, true, {"toggle recording"}},
        {"ActRecord", true, false, {"montage record"}},
        {"ActRecord", false, true, {"montage record", "open record dialog"}},
    };
    for (const TCase& entry : cases) {
        audio.log.clear();
        audio.montageRecords = entry.montageRecords;
        audio.recordDialogActive = entry.dialogActive;
        EXPECT_TRUE(enabled(entry.key)) << entry.key;
        trigger(entry.key);
        EXPECT_EQ(audio.log, entry.log) << entry.key << " montage " << entry.montageRecords << " dialog "
                                        << entry.dialogActive;
    }
}

TEST_F(MainWorkspaceTransportTest, RenderOpensTheRenderPageWithoutACallback)
{
    EXPECT_FALSE(enabled("ActStartRender"));
    audio.active = &wave;
    EXPECT_TRUE(enabled("ActStartRender"));

    trigger("ActStartRender");
    EXPECT_EQ(services.log, QStringList{QStringLiteral("backstage 5/8")});

    audio.renderCallback = true;
    trigger("ActStartRender");
    QMetaObject::invokeMethod(window.data(), "_ActStartRenderRealTime");
    EXPECT_EQ(audio.log, (QStringList{QStringLiteral("render callback real time 0"),
                                      QStringLiteral("render callback real time 1")}));
    EXPECT_EQ(services.log.size(), 1);
}

TEST_F(MainWorkspaceTransportTest, RemoteModifiersAreSimulatedByIndex)
{
    struct TCase
    {
        const char* slot;
        const char* expected;
    };
    const TCase cases[] = {
        {"_ActSimulShift", "modifier 0 pressed %1"},
        {"_ActSimulAlt", "modifier 1 pressed %1"},
        {"_ActSimulControl", "modifier 2 pressed %1"},
        {"_ActSimulMeta", "modifier 3 pressed %1"},
        {"_ActLockParamAtMouse", "lock %1 MainWorkspace"},
    };
    for (const TCase& entry : cases) {
        for (const bool pressed : {true, false}) {
            audio.log.clear();
            QMetaObject::invokeMethod(window.data(), entry.slot, Q_ARG(bool, pressed));
            EXPECT_EQ(audio.log, QStringList{QString::fromLatin1(entry.expected).arg(int(pressed))}) << entry.slot;
        }
    }
    // The Shift command takes its new state from its action.
    audio.log.clear();
    command("ActSimulShift", true)->trigger();
    EXPECT_EQ(audio.log, QStringList{QStringLiteral("modifier 0 pressed 1")});
}

TEST_F(MainWorkspaceTransportTest, ALeadSequenceStoppedAtQResumesAtQ)
{
    audio.active = &wave;
    audio.cursors.insert(&wave, 100);
    audio.session = 7;
    EXPECT_FALSE(enabled("ActResumeLeadSequence"));
    EXPECT_TRUE(enabled("ActStartLeadSequence"));

    trigger("ActStartLeadSequence");
    EXPECT_EQ(audio.log, QStringList{QStringLiteral("lead wave at 100")});
    ASSERT_TRUE(window->leadSequenceState);
    EXPECT_EQ(*window->leadSequenceState, (QMap<int, qint64>{{8, 41}}));

    // It plays in session 8: no resume while it runs.
    audio.session = 8;
    audio.playing = true;
    audio.playingObject = &wave;
    EXPECT_FALSE(enabled("ActResumeLeadSequence"));

    audio.playing = false;
    QMetaObject::invokeMethod(window.data(), "_OnPlaybackStop", Q_ARG(int, 8), Q_ARG(frame_t, 250));
    EXPECT_EQ(audio.resumePosition(&wave), 250);
    EXPECT_TRUE(window->leadSequenceState->isEmpty());
    EXPECT_TRUE(enabled("ActResumeLeadSequence"));

    audio.log.clear();
    trigger("ActResumeLeadSequence");
    EXPECT_EQ(audio.log, QStringList{QStringLiteral("lead wave at 250")});
    EXPECT_EQ(*window->leadSequenceState, (QMap<int, qint64>{{9, 41}}));

    // Starting again forgets the resume position until the next stop.
    trigger("ActStartLeadSequence");
    EXPECT_EQ(audio.resumePosition(&wave), -1);
    EXPECT_FALSE(enabled("ActResumeLeadSequence"));
}

TEST_F(MainWorkspaceTransportTest, LeadSequenceCommandsNeedAnActiveObject)
{
    audio.last = &wave;
    audio.resumes.insert(&wave, 10);
    EXPECT_FALSE(enabled("ActStartLeadSequence"));
    EXPECT_FALSE(enabled("ActResumeLeadSequence"));
    trigger("ActStartLeadSequence");
    trigger("ActResumeLeadSequence");
    EXPECT_TRUE(audio.log.isEmpty());
}

TEST_F(MainWorkspaceTransportTest, APlaybackStopRemovesFourSessionsAndLeavesOtherHoldersTheirCopy)
{
    audio.active = &wave;
    window->leadSequenceState =
        std::make_shared<QMap<int, qint64>>(QMap<int, qint64>{{3, 42}, {4, 41}, {5, 41}, {6, 41}, {7, 41}, {8, 42}});
    const std::shared_ptr<QMap<int, qint64>> holder = window->leadSequenceState;

    QMetaObject::invokeMethod(window.data(), "_OnPlaybackStop", Q_ARG(int, 7), Q_ARG(frame_t, 500));
    EXPECT_EQ(*window->leadSequenceState, (QMap<int, qint64>{{3, 42}, {8, 42}}));
    EXPECT_EQ(holder->size(), 6);
    EXPECT_EQ(audio.resumePosition(&wave), 500);

    // A session the map does not hold, or one of identity 0, changes nothing.
    window->leadSequenceState->insert(9, 0);
    QMetaObject::invokeMethod(window.data(), "_OnPlaybackStop", Q_ARG(int, 9), Q_ARG(frame_t, 600));
    QMetaObject::invokeMethod(window.data(), "_OnPlaybackStop", Q_ARG(int, 12), Q_ARG(frame_t, 700));
    EXPECT_EQ(window->leadSequenceState->size(), 3);
    EXPECT_EQ(audio.resumePosition(&wave), 500);
    EXPECT_EQ(audio.resumePosition(&montage), -1);
}

TEST_F(MainWorkspaceTransportTest, StartingWhileNothingPlaysResetsTheLeadSequences)
{
    audio.active = &wave;
    audio.session = 20;
    window->leadSequenceState = std::make_shared<QMap<int, qint64>>(QMap<int, qint64>{{3, 42}});
    trigger("ActStartLeadSequence");
    EXPECT_EQ(*window->leadSequenceState, (QMap<int, qint64>{{21, 41}}));

    // A map someone else holds is released, not emptied under them.
    const std::shared_ptr<QMap<int, qint64>> holder = window->leadSequenceState;
    trigger("ActStartLeadSequence");
    EXPECT_EQ(holder->size(), 1);
    EXPECT_NE(window->leadSequenceState, holder);

    // While something plays, the other sessions stay.
    audio.playing = true;
    audio.session = 30;
    trigger("ActStartLeadSequence");
    EXPECT_EQ(*window->leadSequenceState, (QMap<int, qint64>{{21, 41}, {31, 41}}));
}

TEST_F(MainWorkspaceTransportTest, APlaybackStopRefreshesTheMasterSectionAndNotifiesLater)
{
    TRetainPtr<TDocument> document(new TDocument(nullptr, QString()));
    QSignalSpy changes(document.get(), &TDocument::signalDataChanged);
    RegisterWithMainWorkspace(document.get());

    QElapsedTimer clock;
    clock.start();
    QMetaObject::invokeMethod(window.data(), "_OnPlaybackStop", Q_ARG(int, 1), Q_ARG(frame_t, 0));
    EXPECT_EQ(audio.log, QStringList{QStringLiteral("master section")});
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 0);
    ASSERT_TRUE(PumpUntil([&] { return changes.count() > 0; }, std::chrono::milliseconds(2000)));
    EXPECT_GE(clock.elapsed(), 200);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(window->registeredObjects.empty());
}

TEST_F(MainWorkspaceTransportTest, TheMediatorsStopSignalReachesTheStopHandler)
{
    TTransportTestMediator mediator;
    MainWorkspaceHooks().connectPlaybackStopped = [&mediator](QObject* context,
                                                              std::function<void(int, qint64)> handler) {
        return QObject::connect(&mediator, &TTransportTestMediator::signalPlaybackStopped, context, handler);
    };
    delete window.data();
    window = new TMainWorkspace;
    audio.active = &wave;
    window->leadSequenceState = std::make_shared<QMap<int, qint64>>(QMap<int, qint64>{{5, 41}});

    emit mediator.signalPlaybackStopped(5, 1234);
    EXPECT_EQ(audio.log, QStringList{QStringLiteral("master section")});
    EXPECT_EQ(audio.resumePosition(&wave), 1234);
}

TEST_F(MainWorkspaceTransportTest, TheDeferredNotificationIsDroppedWithTheWindow)
{
    TRetainPtr<TDocument> document(new TDocument(nullptr, QString()));
    QSignalSpy changes(document.get(), &TDocument::signalDataChanged);
    RegisterWithMainWorkspace(document.get());
    QMetaObject::invokeMethod(window.data(), "_OnPlaybackStop", Q_ARG(int, 1), Q_ARG(frame_t, 0));
    delete window.data();
    PumpFor(std::chrono::milliseconds(400));
    EXPECT_EQ(changes.count(), 0);
}

TEST(TransportSettingsGroupTest, SwitchesRoundTripAndDamagedBytesKeepTheValues)
{
    TAutoSetting* group = FindAutoSettingGroup("Transport");
    ASSERT_NE(group, nullptr);
    const TTransportSettings saved = TransportSettings();
    const TTransportSettings defaults;
    EXPECT_TRUE(defaults.showPlaybackRange && defaults.showPlaybackAnchor && defaults.showPlaybackRollTimes);
    EXPECT_FALSE(defaults.showTransportExtension);

    TransportSettings() = {false, true, false, true};
    const QByteArray bytes = WrittenGroup(*group);
    TransportSettings() = TTransportSettings();
    ReadGroup(*group, bytes);
    EXPECT_FALSE(TransportSettings().showPlaybackRange);
    EXPECT_TRUE(TransportSettings().showPlaybackAnchor);
    EXPECT_FALSE(TransportSettings().showPlaybackRollTimes);
    EXPECT_TRUE(TransportSettings().showTransportExtension);

    for (const QByteArray& damaged : {bytes.left(bytes.size() / 2), QByteArray("not an archive"), QByteArray()}) {
        TransportSettings() = TTransportSettings();
        ReadGroup(*group, damaged);
        EXPECT_TRUE(TransportSettings().showPlaybackRange);
        EXPECT_FALSE(TransportSettings().showTransportExtension);
    }
    TransportSettings() = saved;
}

} // namespace

#include "main_workspace_transport_test.moc"
