#include "source/audio_objects/views/audio_object_view.h"

#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/widgets/audio_controls/time_format_supplier.h"
#include "source/audio_engine/hooks/master_section_state.h"
#include "source/audio_engine/playback/playback_request.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The least an audio document says about itself for its view.
class TAovTestObject final : public TAudioObject
{
public:
    TAovTestObject()
        : TAudioObject(nullptr, QString())
        , m_format(0, 2, 48000)
        , m_markers(new TMarkerSequence())
    {
    }

    EDocumentType documentType() const override { return EDocumentType::Wave; }
    TSamplePattern audioFormat() const override { return m_format; }
    TSpeakerMap::Ptr speakerMap() const override { return {}; }
    uint64_t channelMask() const override { return 3; }
    int64_t length() const override { return 48000; }
    int64_t cursorPosition() const override { return m_state.cursor; }
    TPlayModeSettings playModeSettings() const override { return {}; }
    bool hasView() const override { return hasViews(); }
    void replay(std::function<void()>) override {}
    std::shared_ptr<AAudioInputStreamer<double>> createInputStreamer(const TStreamerArguments&) override { return {}; }
    void onPlaybackStopped(int64_t, int64_t, bool, bool, bool, bool) override {}
    TAudioEditState* editState() override { return &m_state; }
    const TAudioEditState* editState() const override { return &m_state; }
    TSamplePattern& writableAudioFormat() override { return m_format; }
    bool startPlayback(const TPlaybackRequest& request) override
    {
        starts.push_back(request.start);
        return true;
    }
    bool isBeingPlayed() const override { return playing; }
    TMarkerSequence& writableMarkers() override
    {
        TMarkerSequence::Detach(m_markers);
        return *m_markers;
    }
    TRetainPtr<TMarkerSequence> rawMarkers() const override { return m_markers; }
    QString titleText() const override { return QStringLiteral("view test"); }
    void setCursorPosition(int64_t position) override { m_state.cursor = position; }

    std::vector<int64_t> starts;
    bool playing = false;

private:
    TAudioEditState m_state;
    TSamplePattern m_format;
    TRetainPtr<TMarkerSequence> m_markers;
};

// An editor with a navigation-sync and a master-section button that
// records what it is told.
class TAovTestView final : public TAudioObjectView
{
public:
    explicit TAovTestView(TAudioObject* object, int64_t cursor = 0)
        : TAudioObjectView(nullptr, object)
        , syncButton(new QToolButton(this))
        , masterButton(new QToolButton(this))
        , cursor(cursor)
    {
        setupNavigationSyncButton(this, syncButton);
    }

    bool ensurePositionVisible(int64_t, int) override { return false; }
    void applyNavigationState(const TNavigationState& state) override
    {
        if (isNavigationSyncOn() && state.source != this)
            applied.push_back(state.cursor);
    }
    void publishNavigationState() override
    {
        if (isNavigationSyncOn())
            PublishNavigationState(captureNavigationState());
    }
    bool isNavigationSyncOn() const override { return syncButton->isChecked(); }
    void setNavigationSyncOff() override { syncButton->setChecked(false); }
    TNavigationStatePtr captureNavigationState() const override
    {
        auto* state = new TNavigationState;
        state->source = this;
        state->cursor = cursor;
        return TNavigationStatePtr(state);
    }
    QToolButton* masterSectionButton() const override { return masterButton; }
    void updateCursor(bool visible) override { cursorUpdates.push_back(visible); }
    void moveCursorBy(int32_t, int64_t, int32_t) override {}
    QString timeText(int64_t position, bool) const override { return QString::number(position); }

    QToolButton* syncButton;
    QToolButton* masterButton;
    int64_t cursor;
    std::vector<int64_t> applied;
    std::vector<bool> cursorUpdates;
};

// Puts the hooks of the view and the audio objects back after each test.
class AudioObjectViewTest : public ::testing::Test
{
protected:
    AudioObjectViewTest()
        : m_savedViewHooks(AudioObjectViewHooks())
        , m_savedObjectHooks(AudioObjectHooks())
        , m_savedSwitch(MasterSectionPlaybackSwitch().load())
    {
        AudioObjectViewHooks() = TAudioObjectViewHooks();
        AudioObjectHooks() = TAudioObjectHooks();
    }
    ~AudioObjectViewTest() override
    {
        QCoreApplication::processEvents();
        AudioObjectViewHooks() = m_savedViewHooks;
        AudioObjectHooks() = m_savedObjectHooks;
        MasterSectionPlaybackSwitch().store(m_savedSwitch);
    }

    void setBlinkMode(int32_t mode)
    {
        AudioObjectViewHooks().cursorBlinkMode = [mode] { return mode; };
    }
    void holdModifiers(Qt::KeyboardModifiers modifiers)
    {
        AudioObjectHooks().keyboardModifiers = [modifiers] { return modifiers; };
    }
    TRetainPtr<TAovTestObject> newObject() { return TRetainPtr<TAovTestObject>(new TAovTestObject()); }

    TDocManager manager{nullptr, false};

private:
    TAudioObjectViewHooks m_savedViewHooks;
    TAudioObjectHooks m_savedObjectHooks;
    uint8_t m_savedSwitch;
};

// ------------------------------------------------------------ cursor blink

TEST_F(AudioObjectViewTest, WithoutBlinkModeTheCursorIsAlwaysDrawn)
{
    setBlinkMode(0);
    auto object = newObject();
    TAovTestView view(object.get());
    TAudioObjectView::restartCursorBlink(&view, false);
    for (int tick = 0; tick < 4; ++tick) {
        view.cursorBlinkTick(tick % 2 == 0);
        EXPECT_TRUE(TAudioObjectView::isCursorShown(&view));
    }
    EXPECT_EQ(view.cursorBlinkCounter(), 0);
    EXPECT_TRUE(view.cursorUpdates.empty());
}

TEST_F(AudioObjectViewTest, BlinkPhasesAfterARestart)
{
    struct TCase
    {
        int32_t mode;
        bool visible;
        std::vector<int32_t> counters; // after the restart, then after each tick
        std::vector<bool> shown;
    };
    const TCase cases[] = {
        {2, true, {2, 1, 0, 1, 0}, {true, true, false, true, false}},
        {1, true, {2, 1, 0, 1, 0}, {true, true, false, true, false}},
        {3, true, {3, 2, 1, 0, 1}, {true, true, true, false, true}},
        {2, false, {0, 1, 0, 1, 0}, {false, true, false, true, false}},
    };
    auto object = newObject();
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.visible ? " visible" : " hidden"));
        setBlinkMode(c.mode);
        TAovTestView view(object.get());
        TAudioObjectView::restartCursorBlink(&view, c.visible);
        EXPECT_EQ(view.cursorUpdates, std::vector<bool>{c.visible});
        std::vector<int32_t> counters{view.cursorBlinkCounter()};
        std::vector<bool> shown{TAudioObjectView::isCursorShown(&view)};
        for (size_t tick = 1; tick < c.counters.size(); ++tick) {
            view.cursorBlinkTick(true);
            counters.push_back(view.cursorBlinkCounter());
            shown.push_back(TAudioObjectView::isCursorShown(&view));
        }
        EXPECT_EQ(counters, c.counters);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(AudioObjectViewTest, TheViewTickedBeforeHidesItsCursorOnce)
{
    setBlinkMode(2);
    auto first = newObject();
    auto second = newObject();
    TAovTestView firstView(first.get());
    TAovTestView secondView(second.get());
    TAudioObject* active = first.get();
    AudioObjectHooks().activeAudioObject = [&active](EDocumentType) { return active; };

    EXPECT_EQ(GetActiveAudioObjectView(), &firstView);
    TAudioObjectView::restartCursorBlink(&firstView, true);
    TickCursorBlink();
    EXPECT_EQ(firstView.cursorBlinkCounter(), 1);

    active = second.get();
    firstView.cursorUpdates.clear();
    TickCursorBlink();
    EXPECT_EQ(firstView.cursorBlinkCounter(), 0);
    EXPECT_EQ(firstView.cursorUpdates, std::vector<bool>{false});
    EXPECT_EQ(secondView.cursorBlinkCounter(), 1);
    TickCursorBlink();
    EXPECT_EQ(firstView.cursorUpdates, std::vector<bool>{false}); // told once only

    active = nullptr;
    EXPECT_EQ(GetActiveAudioObjectView(), nullptr);
    TickCursorBlink(); // nothing active: the last one stops blinking
    EXPECT_EQ(secondView.cursorBlinkCounter(), 0);
}

// ---------------------------------------------------------- navigation sync

TEST_F(AudioObjectViewTest, SwitchingSyncOnAloneChecksItAndPublishesNothing)
{
    auto object = newObject();
    TAovTestView view(object.get(), 10);
    TAovTestView unsynced(object.get(), 20);
    view.syncButton->click();
    EXPECT_TRUE(view.syncButton->isChecked());
    EXPECT_FALSE(PendingNavigationState());
    QCoreApplication::processEvents();
    EXPECT_TRUE(unsynced.applied.empty());
}

TEST_F(AudioObjectViewTest, SwitchingSyncOnJoinsTheOtherSyncedEditors)
{
    auto object = newObject();
    TAovTestView synced(object.get(), 10);
    TAovTestView joining(object.get(), 20);
    synced.syncButton->setChecked(true);
    joining.syncButton->click();
    ASSERT_TRUE(PendingNavigationState());
    EXPECT_EQ(PendingNavigationState()->cursor, 10); // the synced editor's place
    QCoreApplication::processEvents();
    EXPECT_EQ(joining.applied, std::vector<int64_t>{10});
    EXPECT_TRUE(synced.applied.empty()); // its own state
    EXPECT_FALSE(PendingNavigationState());
}

TEST_F(AudioObjectViewTest, ControlClickBroadcastsThisEditorsState)
{
    auto object = newObject();
    TAovTestView source(object.get(), 33);
    TAovTestView other(object.get(), 44);
    TAovTestView unsynced(object.get(), 55);
    other.syncButton->setChecked(true);
    holdModifiers(Qt::ControlModifier);
    source.syncButton->click();
    EXPECT_TRUE(source.syncButton->isChecked());
    QCoreApplication::processEvents();
    EXPECT_EQ(other.applied, std::vector<int64_t>{33});
    EXPECT_TRUE(source.applied.empty());
    EXPECT_TRUE(unsynced.applied.empty());

    // Control on a checked button keeps it on and broadcasts again.
    source.syncButton->click();
    EXPECT_TRUE(source.syncButton->isChecked());
    QCoreApplication::processEvents();
    EXPECT_EQ(other.applied, (std::vector<int64_t>{33, 33}));
}

TEST_F(AudioObjectViewTest, AltClickSwitchesSyncOffEverywhere)
{
    auto object = newObject();
    TAovTestView first(object.get());
    TAovTestView second(object.get());
    TAovTestView third(object.get());
    for (TAovTestView* view : {&first, &second, &third})
        view->syncButton->setChecked(true);
    holdModifiers(Qt::AltModifier);
    second.syncButton->click(); // unchecks it, and Alt says: everywhere
    for (TAovTestView* view : {&first, &second, &third})
        EXPECT_FALSE(view->syncButton->isChecked());
    // Alt on an unchecked button switches nothing on either.
    second.syncButton->click();
    EXPECT_FALSE(second.syncButton->isChecked());
    EXPECT_FALSE(PendingNavigationState());
}

TEST_F(AudioObjectViewTest, PlainClickOnACheckedButtonSwitchesOnlyItOff)
{
    auto object = newObject();
    TAovTestView first(object.get());
    TAovTestView second(object.get());
    first.syncButton->setChecked(true);
    second.syncButton->setChecked(true);
    first.syncButton->click();
    EXPECT_FALSE(first.syncButton->isChecked());
    EXPECT_TRUE(second.syncButton->isChecked());
    EXPECT_FALSE(PendingNavigationState());
}

TEST_F(AudioObjectViewTest, PublicationsOfOnePassCoalesceIntoTheLast)
{
    auto object = newObject();
    TAovTestView first(object.get(), 1);
    TAovTestView second(object.get(), 2);
    TAovTestView receiver(object.get(), 3);
    for (TAovTestView* view : {&first, &second, &receiver})
        view->syncButton->setChecked(true);
    first.publishNavigationState();
    second.publishNavigationState();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.applied, std::vector<int64_t>{2});
    EXPECT_EQ(first.applied, std::vector<int64_t>{2});
    EXPECT_TRUE(second.applied.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.applied, std::vector<int64_t>{2}); // one call for both
}

// A view that answers every applied state by publishing its own.
class TAovEchoView final : public TAudioObjectView
{
public:
    explicit TAovEchoView(TAudioObject* object)
        : TAudioObjectView(nullptr, object)
    {
    }
    bool ensurePositionVisible(int64_t, int) override { return false; }
    void applyNavigationState(const TNavigationState&) override
    {
        ++applications;
        PublishNavigationState(captureNavigationState());
    }
    void publishNavigationState() override {}
    bool isNavigationSyncOn() const override { return true; }
    void setNavigationSyncOff() override {}
    TNavigationStatePtr captureNavigationState() const override { return TNavigationStatePtr(new TNavigationState); }
    void moveCursorBy(int32_t, int64_t, int32_t) override {}
    QString timeText(int64_t, bool) const override { return {}; }
    int applications = 0;
};

TEST_F(AudioObjectViewTest, StatesPublishedWhileApplyingAreDropped)
{
    auto object = newObject();
    TAovEchoView echo(object.get());
    PublishNavigationState(TNavigationStatePtr(new TNavigationState));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(echo.applications, 1);
    EXPECT_FALSE(PendingNavigationState());
}

// ----------------------------------------------------------- master section

TEST_F(AudioObjectViewTest, MasterSectionButtonFollowsRoutingAndPlaybackSwitch)
{
    struct TCase
    {
        uint8_t playbackSwitch;
        int32_t routing;
        bool plain;
        const char* icon;
        bool enabled;
    };
    const TCase cases[] = {
        {1, TAudioObject::kMasterSectionRouting, false, "master_section_off 12", true},
        {1, TAudioObject::kAlternativeRouting, false, "master_section_off_red 12", true},
        {1, TAudioObject::kAlternativeRouting, true, "master_section_off 12", true},
        // Without the master section the routing counts as the alternative one.
        {0, TAudioObject::kMasterSectionRouting, false, "master_section_off_red 12", false},
        {0, TAudioObject::kMasterSectionRouting, true, "master_section_off 12", false},
    };
    auto object = newObject();
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "switch " << int(c.playbackSwitch) << " routing " << c.routing
                                        << (c.plain ? " plain" : ""));
        TAovTestView view(object.get());
        MasterSectionPlaybackSwitch().store(c.playbackSwitch);
        object->setRouting(c.routing);
        view.updateMasterSectionButton(c.plain);
        EXPECT_EQ(view.masterSectionIconName(), QByteArray(c.icon));
        EXPECT_EQ(view.masterButton->isEnabled(), c.enabled);
    }
}

TEST_F(AudioObjectViewTest, MasterSectionIconIsSetOnlyWhenItsNameChanges)
{
    auto object = newObject();
    TAovTestView view(object.get());
    MasterSectionPlaybackSwitch().store(1);
    object->setRouting(TAudioObject::kMasterSectionRouting);
    view.updateMasterSectionButton(false);

    QPixmap sentinelPixmap(4, 4);
    sentinelPixmap.fill(Qt::green);
    const QIcon sentinel(sentinelPixmap);
    view.masterButton->setIcon(sentinel);
    view.updateMasterSectionButton(true); // the same grey icon
    EXPECT_EQ(view.masterButton->icon().cacheKey(), sentinel.cacheKey());

    object->setRouting(TAudioObject::kAlternativeRouting);
    view.updateMasterSectionButton(false);
    EXPECT_NE(view.masterButton->icon().cacheKey(), sentinel.cacheKey());
    EXPECT_EQ(view.masterSectionIconName(), QByteArray("master_section_off_red 12"));
}

TEST_F(AudioObjectViewTest, MasterSectionButtonIsOptional)
{
    auto object = newObject();
    TAovEchoView view(object.get()); // has none
    view.updateMasterSectionButton(false);
    EXPECT_TRUE(view.masterSectionIconName().isEmpty());
}

// ------------------------------------------------------------------ tab icon

TEST_F(AudioObjectViewTest, TabShowsTheSpeakerWhileTheDocumentPlays)
{
    auto object = newObject();
    TAovTestView view(object.get());
    const QIcon idle = view.tabIcon();
    object->playing = true;
    const QIcon playing = view.tabIcon();
    const QIcon cached = FindCachedNamedIcon(QStringLiteral("__tabSpeakerIcon"));
    if (!cached.isNull()) {
        EXPECT_EQ(playing.cacheKey(), cached.cacheKey());
        EXPECT_EQ(view.tabIcon().cacheKey(), cached.cacheKey()); // built once
    }
    object->playing = false;
    EXPECT_EQ(view.tabIcon().cacheKey(), idle.cacheKey());
}

// -------------------------------------------------------------- time format

TEST_F(AudioObjectViewTest, TimeFormatReachesTheWorkspaceAndThePlaybackQueue)
{
    TTimeFormatNotifier workspace;
    std::vector<TPluginTimeInfo> posted;
    AudioObjectViewHooks().workspaceTimeFormatNotifier = [&workspace] { return &workspace; };
    AudioObjectViewHooks().postPluginTimeInfo = [&posted](const TPluginTimeInfo& info) {
        posted.push_back(info);
        return true;
    };
    auto object = newObject();
    TAovTestView view(object.get());
    QSignalSpy own(&view, &TAudioObjectView::signalNewTimeFormat);
    QSignalSpy shared(&workspace, &TTimeFormatNotifier::signalNewTimeFormat);

    TTimeFormatContext metrics(48000.0);
    metrics.musical().tempo = 90.0;
    metrics.musical().beatsPerMeasure = 3;
    view.onNewTimeFormat(7, metrics);
    ASSERT_EQ(own.count(), 1);
    EXPECT_EQ(own.at(0).at(0).toInt(), 7);
    EXPECT_EQ(shared.count(), 1);
    EXPECT_TRUE(posted.empty()); // nothing plays

    object->playing = true;
    view.onNewTimeFormat(7, metrics);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].tempo, 90.0);
    EXPECT_EQ(posted[0].numerator, 3);
    EXPECT_EQ(posted[0].denominator, 4);

    AudioObjectViewHooks().postPluginTimeInfo = nullptr; // no queue thread
    view.onNewTimeFormat(7, metrics);
    EXPECT_EQ(own.count(), 3);
}

TEST(AudioObjectViewTimeInfo, FrameRatesWithPullDown)
{
    struct TCase
    {
        double rate;
        int32_t framesPerSecond;
        bool pullDown;
    };
    const TCase cases[] = {
        {25.0, 25, false}, {24.0, 24, false}, {30.0, 30, false},  {29.97, 30, true},
        {23.976, 24, true}, {50.0, 50, false}, {59.94, 60, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.rate);
        TTimeFormatContext metrics(44100.0);
        metrics.setFrameRate(c.rate);
        const TPluginTimeInfo info = PluginTimeInfoFromMetrics(metrics);
        EXPECT_EQ(info.framesPerSecond, c.framesPerSecond);
        EXPECT_EQ(info.pullDown, c.pullDown);
    }
    TTimeFormatContext broken(44100.0);
    broken.musical().tempo = 0.0;
    broken.musical().beatUnit = 0;
    const TPluginTimeInfo fallback = PluginTimeInfoFromMetrics(broken);
    EXPECT_EQ(fallback.tempo, 120.0);
    EXPECT_EQ(fallback.numerator, 4);
    EXPECT_EQ(fallback.denominator, 4);
}

// ----------------------------------------------------------------- commands

// A line edit that plays by itself, answering with its text.
class TAovPlayingEdit final : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

public slots:
    QString _Play(QString)
    {
        ++plays;
        return answer;
    }

public:
    QString answer;
    int plays = 0;
};

TEST_F(AudioObjectViewTest, PlayToggleAsksAFocusWidgetThatPlaysFirst)
{
    auto object = newObject();
    TAovTestView view(object.get());
    QWidget window;
    auto* edit = new TAovPlayingEdit(&window);
    window.show();
    window.activateWindow();
    edit->setFocus();
    QApplication::setActiveWindow(&window);
    if (QApplication::focusWidget() != edit)
        GTEST_SKIP() << "no keyboard focus on this platform";

    edit->answer = QStringLiteral("played");
    view._ActPlayToggle(nullptr);
    EXPECT_EQ(edit->plays, 1);
    EXPECT_TRUE(object->starts.empty());

    edit->answer.clear(); // it did not play: the document plays
    view._ActPlayToggle(nullptr);
    EXPECT_EQ(edit->plays, 2);
    EXPECT_EQ(object->starts.size(), 1u);
}

TEST_F(AudioObjectViewTest, PlayToggleLetsTheTransportAnchorPlayFirst)
{
    auto object = newObject();
    TAovTestView view(object.get());
    bool anchorPlays = true;
    int anchorAsked = 0;
    AudioObjectViewHooks().playFromTransportAnchor = [&] {
        ++anchorAsked;
        return anchorPlays;
    };
    view._ActPlayToggle(nullptr);
    EXPECT_EQ(anchorAsked, 1);
    EXPECT_TRUE(object->starts.empty());
    anchorPlays = false;
    view._ActPlayToggle(nullptr);
    EXPECT_EQ(anchorAsked, 2);
    EXPECT_EQ(object->starts.size(), 1u);
}

TEST_F(AudioObjectViewTest, CursorCommandsWithNothingToFollowDoNothing)
{
    auto object = newObject();
    object->setCursorPosition(77);
    TAovTestView view(object.get());
    SetPlayingAudioObject(nullptr);
    view._ActMoveCursorAtPlayPos(nullptr);
    QCursor::setPos(-1000, -1000); // over no display
    view._ActMoveCursorAtMouse(nullptr);
    EXPECT_EQ(object->cursorPosition(), 77);

    // Playing by the mediator's record but without an engine position.
    SetPlayingAudioObject(object.get());
    object->playing = true;
    view._ActMoveCursorAtPlayPos(nullptr);
    EXPECT_EQ(object->cursorPosition(), 77);
    SetPlayingAudioObject(nullptr);
}

// ---------------------------------------------------------------- lifetime

TEST_F(AudioObjectViewTest, TheViewKeepsItsDocumentAndLeavesItFirst)
{
    TAovTestObject* raw = nullptr;
    int64_t id = 0;
    bool destroyed = false;
    {
        auto object = newObject();
        raw = object.get();
        raw->setDestructionCallback([&destroyed](TDocument*) { destroyed = true; });
        auto view = std::make_unique<TAovTestView>(raw);
        id = view->viewId();
        EXPECT_EQ(manager.viewById(id), view.get());
        EXPECT_EQ(raw->firstView(), view.get());
        object.reset(); // the view holds the last reference now
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(AllAudioObjectViews(), QList<TAudioObjectView*>{view.get()});
        view.reset();
    }
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(manager.viewById(id), nullptr);
    EXPECT_TRUE(AllAudioObjectViews().isEmpty());
}

TEST_F(AudioObjectViewTest, ClosingTheLastViewLeavesTheDocument)
{
    auto object = newObject();
    auto* view = new TAovTestView(object.get());
    QPointer<TAovTestView> guard(view);
    EXPECT_TRUE(view->queryClose(0));
    EXPECT_TRUE(view->isClosed());
    EXPECT_FALSE(object->hasViews());
    EXPECT_EQ(manager.viewById(view->viewId()), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

} // namespace

#include "audio_object_view_test.moc"
