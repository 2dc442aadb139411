#include "source/wave_view/wave_control.h"

#include "source/audio_objects/montage_main_settings.h"
#include "source/markers/marker.h"
#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/markers_window.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/files/memory_file.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_bar_builder.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/dialogs/item_views/table_view.h"
#include "lib.qtx/source/style/menus/menu_seeds.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int64_t kMarkerCommandsTestFrames = 1000;

// A stereo file of 1000 frames in its window, without markers; the
// commands run on the window's main editing control.
class WaveControlMarkersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool registered = [] {
            RegisterProgramCommandTables();
            return true;
        }();
        Q_UNUSED(registered);
        m_savedFollow = MarkersFollowPlayback();
        // Markers stay where they are put: no snapping to zero crossings.
        m_savedSnap = Wave::Preferences().snapToZeroCrossing;
        Wave::Preferences().snapToZeroCrossing = false;
        openDocument();
    }
    // A new document in a new window.
    void openDocument()
    {
        delete m_view.data();
        m_wave = TWave::createFromMemory(nullptr, std::make_unique<TMemoryFile>(4 * kMarkerCommandsTestFrames),
                                         TSamplePattern(kFormatInt16, 2, 44100), BUntitledCopy(false));
        m_view = new TWaveView(nullptr, m_wave.get(), nullptr);
        m_view->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    void TearDown() override
    {
        delete m_view.data();
        SetMarkersFollowPlayback(m_savedFollow);
        Wave::Preferences().snapToZeroCrossing = m_savedSnap;
    }

    TWaveControl& control() const { return *m_view->mainControl(); }
    TWaveEditState& state() const { return m_wave->waveEditState(); }

    TMarkerId addMarker(const QString& name, int64_t position, int32_t type, int32_t flags = 0)
    {
        TScopedWaveTransaction transaction(*m_wave, WaveKinds::kNewMarker);
        return m_wave->writableMarkers().insertMarker(new TMarker(name, {}, position, type, flags, 0))->id();
    }
    TRetainPtr<TMarker> marker(TMarkerId id) const { return m_wave->rawMarkers()->findById(id).marker; }
    int markerCount() const { return int(m_wave->rawMarkers()->count()); }
    void select(int64_t first, int64_t last)
    {
        m_wave->setSelectedRange({first, last}, m_wave->channelMask(), BUserAction(true));
    }
    void selectMarkers(std::initializer_list<TMarkerId> ids)
    {
        state().selectedMarkers.clear();
        for (TMarkerId id : ids)
            state().selectedMarkers.insert(id);
    }
    qsizetype historySize() const { return m_wave->versionManager().history().size(); }
    QString lastUndoText() const { return m_wave->versionManager().history().constLast().undoText; }

    TRetainPtr<TWave> m_wave;
    QPointer<TWaveView> m_view;
    bool m_savedFollow = false;
    bool m_savedSnap = true;
};

// A registry whose actions the control answers directly, as a window's
// registry asks its target.
class WaveControlMarkersStateProbe
{
public:
    explicit WaveControlMarkersStateProbe(TWaveControl& control)
        : m_registry(&control, QByteArrayLiteral("WaveControlMarkersStateProbe"), 0, QIcon())
    {
        RegisterActionRegistry(&m_registry);
    }

    // Enabled, then checked (-1 when the command reports none).
    std::pair<bool, int> stateOf(const char* key)
    {
        TAction* action = m_registry.createAction(TActionKey(key));
        if (!action)
            return {false, -2};
        m_registry.connectActions();
        action->setEnabled(!action->isEnabled()); // the report must set it either way
        m_registry.updateOneAction(action);
        return {action->isEnabled(), action->isCheckable() ? int(action->isChecked()) : -1};
    }

private:
    TActionRegistry m_registry;
};

} // namespace

TEST_F(WaveControlMarkersTest, InsertCommandsPutOneMarkerOfTheirTypeAtTheCursorAndShowItsGroup)
{
    // Called by name with the registry, as a registry runs its target's
    // commands.
    const struct
    {
        const char* slot;
        int32_t type;
        uint32_t group;
    } cases[] = {
        {"_ActInsertGenericMarker", kMarkerGeneric, 0x1},
        {"_ActInsertLoopStartMarker", kMarkerLoopStart, 0xc0},
        {"_ActInsertLoopEndMarker", kMarkerLoopEnd, 0xc0},
        {"_ActInsertRegionStartMarker", kMarkerRegionStart, 0x1800},
        {"_ActInsertRegionEndMarker", kMarkerRegionEnd, 0x1800},
    };
    int64_t cursor = 100;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.type);
        m_wave->setCursorPosition(cursor);
        // The group starts hidden: the new marker must make it show.
        state().markerTypeMask = int32_t(~testCase.group);
        const qsizetype before = historySize();
        QSignalSpy selection(m_wave.get(), &TWave::signalMarkerSelection);

        ASSERT_TRUE(QMetaObject::invokeMethod(&control(), testCase.slot, Qt::DirectConnection,
                                              Q_ARG(const TActionRegistry*, nullptr)));

        ASSERT_EQ(historySize(), before + 1);
        EXPECT_EQ(lastUndoText(), QStringLiteral("New Marker"));
        const TMarkerHandle found = m_wave->rawMarkers()->findAtPosition(cursor);
        ASSERT_TRUE(found);
        EXPECT_EQ(found.marker->type(), testCase.type);
        EXPECT_EQ(m_wave->markerTypeFilter() & testCase.group, testCase.group);
        EXPECT_GE(selection.count(), 1);
        cursor += 100;
    }
}

TEST_F(WaveControlMarkersTest, InsertingBesideAMarkerOfTheSameFrameCreatesOnlyWhatMayCoexist)
{
    addMarker(QStringLiteral("here"), 300, kMarkerGeneric);
    m_wave->setCursorPosition(300);

    EXPECT_FALSE(control().insertMarkerOfType(kMarkerGeneric)) << "a second Generic at the frame";
    EXPECT_EQ(markerCount(), 1);

    const TRetainPtr<TMarker> region = control().insertMarkerOfType(kMarkerRegionStart);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->position(), 300);
    EXPECT_EQ(markerCount(), 2);

    // With two markers at the frame, the Generic one still counts.
    EXPECT_FALSE(control().insertMarkerOfType(kMarkerGeneric));
    EXPECT_EQ(markerCount(), 2);

    // The document's own service: a marker, then no duplicate of it.
    const TRetainPtr<TMarker> elsewhere = m_wave->createMarker(kMarkerGeneric, QStringLiteral("b"),
                                                                   QStringLiteral("c"), 400);
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->position(), 400);
    EXPECT_EQ(elsewhere->comment(), QStringLiteral("c"));
    EXPECT_EQ(lastUndoText(), QStringLiteral("New Marker"));
    EXPECT_FALSE(m_wave->createMarker(kMarkerGeneric, QStringLiteral("again"), QString(), 400));
}

TEST_F(WaveControlMarkersTest, PairsAroundTheSelectionBecomeTheSelectedMarkers)
{
    const struct
    {
        const char* name;
        std::function<void(TWaveControl&, TWave&)> create;
        int32_t startType;
        int32_t endType;
        const char* undoText;
    } cases[] = {
        {"loop command", [](TWaveControl& c, TWave&) { c._ActCreateLoopFromSelection(); }, kMarkerLoopStart,
         kMarkerLoopEnd, "New Loop markers"},
        {"region command", [](TWaveControl& c, TWave&) { c._ActCreateGenericRegionFromSelection(); },
         kMarkerRegionStart, kMarkerRegionEnd, "New Region markers"},
        {"exclusion pair",
         [](TWaveControl&, TWave& w) {
             w.createMarkerPair(kMarkerExclusionStart, kMarkerExclusionEnd, "x", "y", QString(), true);
         },
         kMarkerExclusionStart, kMarkerExclusionEnd, "New Exclusion markers"},
        {"pair of no range kind",
         [](TWaveControl&, TWave& w) { w.createMarkerPair(kMarkerGeneric, kMarkerGeneric, "a", "b", "c", true); },
         kMarkerGeneric, kMarkerGeneric, "New Marker Pair"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        openDocument();
        // An earlier selection of markers gives way to the pair.
        const TMarkerId earlier = addMarker(QStringLiteral("earlier"), 10, kMarkerGeneric);
        selectMarkers({earlier});
        state().markerTypeMask = 0;
        select(100, 199);
        const qsizetype before = historySize();

        testCase.create(control(), *m_wave);

        ASSERT_EQ(historySize(), before + 1);
        EXPECT_EQ(lastUndoText(), QString::fromLatin1(testCase.undoText));
        const TMarkerHandle start = m_wave->rawMarkers()->findAtPosition(100);
        const TMarkerHandle end = m_wave->rawMarkers()->findAtPosition(200);
        ASSERT_TRUE(start);
        ASSERT_TRUE(end);
        EXPECT_EQ(start.marker->type(), testCase.startType);
        EXPECT_EQ(end.marker->type(), testCase.endType);
        TMarkerIdSelection expected;
        expected.insert(start.marker->id());
        expected.insert(end.marker->id());
        EXPECT_EQ(state().selectedMarkers, expected);
        EXPECT_NE(m_wave->markerTypeFilter() & MarkerTypeBit(testCase.startType), 0u);
        EXPECT_NE(m_wave->markerTypeFilter() & MarkerTypeBit(testCase.endType), 0u);

        // The same selection selects the pair again, the end one frame after it included.
        state().selectedMarkers.clear();
        control()._ActSelectMarkersInRange();
        EXPECT_EQ(state().selectedMarkers, expected);
    }
}

TEST_F(WaveControlMarkersTest, PairCommandsNeedASelection)
{
    WaveControlMarkersStateProbe probe(control());
    EXPECT_FALSE(probe.stateOf("ActCreateLoopFromSelection").first);
    EXPECT_FALSE(probe.stateOf("ActSelectMarkersInRange").first);
    const qsizetype before = historySize();
    m_wave->createMarkerPair(kMarkerLoopStart, kMarkerLoopEnd, "a", "b", QString(), true);
    EXPECT_EQ(historySize(), before);
    EXPECT_EQ(markerCount(), 0);

    select(10, 20);
    EXPECT_TRUE(probe.stateOf("ActCreateLoopFromSelection").first);
    EXPECT_TRUE(probe.stateOf("ActCreateGenericRegionFromSelection").first);
    EXPECT_TRUE(probe.stateOf("ActSelectMarkersInRange").first);
}

TEST_F(WaveControlMarkersTest, SelectInvertAndDeselectTheMarkerSelection)
{
    const TMarkerId before = addMarker(QStringLiteral("before"), 50, kMarkerGeneric);
    const TMarkerId inside = addMarker(QStringLiteral("inside"), 150, kMarkerGeneric);
    const TMarkerId after = addMarker(QStringLiteral("after"), 200, kMarkerGeneric); // just past the selection
    const TMarkerId beyond = addMarker(QStringLiteral("beyond"), 201, kMarkerGeneric);
    select(100, 199);
    const struct
    {
        const char* name;
        void (TWaveControl::*command)(const TActionRegistry*);
        std::vector<TMarkerId> expected;
        bool signalled;
    } steps[] = {
        {"in range", &TWaveControl::_ActSelectMarkersInRange, {inside, after}, true},
        {"in range again", &TWaveControl::_ActSelectMarkersInRange, {inside, after}, false},
        {"invert", &TWaveControl::_ActInvertMarkerSelection, {before, beyond}, true},
        {"deselect", &TWaveControl::_ActDeselectMarkers, {}, true},
        {"invert nothing", &TWaveControl::_ActInvertMarkerSelection, {before, inside, after, beyond}, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        QSignalSpy selection(m_wave.get(), &TWave::signalMarkerSelection);
        (control().*step.command)(nullptr);
        TMarkerIdSelection expected;
        for (TMarkerId id : step.expected)
            expected.insert(id);
        EXPECT_EQ(state().selectedMarkers, expected);
        EXPECT_EQ(selection.count() > 0, step.signalled);
    }
}

TEST_F(WaveControlMarkersTest, DeletingTheSelectedMarkersIsOneUndoStep)
{
    const TMarkerId kept = addMarker(QStringLiteral("kept"), 50, kMarkerGeneric);
    const TMarkerId first = addMarker(QStringLiteral("first"), 150, kMarkerGeneric);
    const TMarkerId second = addMarker(QStringLiteral("second"), 250, kMarkerRegionStart);
    WaveControlMarkersStateProbe probe(control());
    EXPECT_FALSE(probe.stateOf("ActDeleteSelectedMarkers").first) << "nothing selected";

    selectMarkers({first, second});
    EXPECT_TRUE(probe.stateOf("ActDeleteSelectedMarkers").first);
    const qsizetype before = historySize();
    control()._ActDeleteSelectedMarkers();

    ASSERT_EQ(historySize(), before + 1);
    EXPECT_EQ(lastUndoText(), QStringLiteral("Markers Deleted"));
    EXPECT_EQ(markerCount(), 1);
    EXPECT_TRUE(marker(kept));
    EXPECT_TRUE(state().selectedMarkers.isEmpty());
    EXPECT_FALSE(probe.stateOf("ActDeleteSelectedMarkers").first) << "the deleted ids are gone from the list";

    ASSERT_TRUE(m_wave->versionManager().undo());
    EXPECT_TRUE(marker(first));
    EXPECT_TRUE(marker(second));
}

TEST_F(WaveControlMarkersTest, LockTogglesTheOneSelectedMarkerAndARunMergesToItsLastStep)
{
    const TMarkerId one = addMarker(QStringLiteral("one"), 100, kMarkerGeneric);
    const TMarkerId two = addMarker(QStringLiteral("two"), 200, kMarkerGeneric, kMarkerLocked);
    WaveControlMarkersStateProbe probe(control());
    const struct
    {
        const char* name;
        std::vector<TMarkerId> selected;
        bool enabled;
        int checked;
    } states[] = {
        {"none", {}, false, 0},
        {"two", {one, two}, false, 0},
        {"an unlocked one", {one}, true, 0},
        {"a locked one", {two}, true, 1},
    };
    for (const auto& testCase : states) {
        SCOPED_TRACE(testCase.name);
        state().selectedMarkers.clear();
        for (TMarkerId id : testCase.selected)
            state().selectedMarkers.insert(id);
        const auto [enabled, checked] = probe.stateOf("ActLockMarker");
        EXPECT_EQ(enabled, testCase.enabled);
        EXPECT_EQ(checked, testCase.checked);
    }

    selectMarkers({one});
    const qsizetype before = historySize();
    control()._ActLockMarker();
    EXPECT_TRUE(marker(one)->isLocked());
    EXPECT_EQ(lastUndoText(), QStringLiteral("Marker Lock Changed"));
    control()._ActLockMarker();
    control()._ActLockMarker();
    EXPECT_TRUE(marker(one)->isLocked());

    // Another edit collapses the run of the one marker to its last step.
    ASSERT_TRUE(SetMarkerLocked(*m_wave, two, false));
    const auto& history = m_wave->versionManager().history();
    ASSERT_EQ(history.size(), before + 2);
    ASSERT_TRUE(m_wave->versionManager().undo());
    ASSERT_TRUE(m_wave->versionManager().undo());
    EXPECT_FALSE(marker(one)->isLocked());
    EXPECT_TRUE(marker(two)->isLocked());
}

TEST_F(WaveControlMarkersTest, FilterCommandsToggleTheirTypeGroupsInTheMarkersWindow)
{
    addMarker(QStringLiteral("generic"), 100, kMarkerGeneric);
    addMarker(QStringLiteral("loop in"), 200, kMarkerLoopStart);
    addMarker(QStringLiteral("loop out"), 300, kMarkerLoopEnd);
    addMarker(QStringLiteral("region in"), 400, kMarkerRegionStart);
    addMarker(QStringLiteral("region out"), 500, kMarkerRegionEnd);
    TWaveMarkerControl window;
    window.activatedDocument(nullptr, m_wave.get());
    ASSERT_EQ(window.model()->rowCount(), 5) << "a new file lists every type";
    WaveControlMarkersStateProbe probe(control());

    const struct
    {
        const char* key;
        void (TWaveControl::*command)(const TActionRegistry*);
        uint32_t group;
        int rowsHidden;
    } cases[] = {
        {"ActFilterGenericMarker", &TWaveControl::_ActFilterGenericMarker, 0x1, 1},
        {"ActFilterLoopMarkers", &TWaveControl::_ActFilterLoopMarkers, 0xc0, 2},
        {"ActFilterRegionMarkers", &TWaveControl::_ActFilterRegionMarkers, 0x1800, 2},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.key);
        EXPECT_EQ(probe.stateOf(testCase.key), std::make_pair(true, 1));
        (control().*testCase.command)(nullptr);
        EXPECT_EQ(m_wave->markerTypeFilter() & testCase.group, 0u);
        EXPECT_EQ(m_wave->markerTypeFilter() | testCase.group, uint32_t(-1)) << "only its own group";
        EXPECT_EQ(window.model()->rowCount(), 5 - testCase.rowsHidden);
        EXPECT_EQ(probe.stateOf(testCase.key), std::make_pair(true, 0));
        (control().*testCase.command)(nullptr);
        EXPECT_EQ(m_wave->markerTypeFilter(), uint32_t(-1));
        EXPECT_EQ(window.model()->rowCount(), 5);
    }
}

TEST_F(WaveControlMarkersTest, SelectAllTakesTheRowsOfTheMarkersWindow)
{
    const TMarkerId generic = addMarker(QStringLiteral("generic"), 100, kMarkerGeneric);
    addMarker(QStringLiteral("loop in"), 200, kMarkerLoopStart);
    addMarker(QStringLiteral("loop out"), 300, kMarkerLoopEnd);
    const TMarkerId region = addMarker(QStringLiteral("region in"), 400, kMarkerRegionStart);

    // Without a window showing the file, nothing is selected.
    control()._ActSelectedAllMarkers();
    EXPECT_TRUE(state().selectedMarkers.isEmpty());

    TWaveMarkerControl window;
    window.activatedDocument(nullptr, m_wave.get());
    control()._ActFilterLoopMarkers();
    control()._ActSelectedAllMarkers();
    TMarkerIdSelection expected;
    expected.insert(generic);
    expected.insert(region);
    EXPECT_EQ(state().selectedMarkers, expected) << "hidden loop markers stay unselected";
}

TEST_F(WaveControlMarkersTest, FollowPlaybackTogglesTheOptionAndDropsTheHighlight)
{
    SetMarkersFollowPlayback(false);
    WaveControlMarkersStateProbe probe(control());
    EXPECT_EQ(probe.stateOf("ActMarkerFollowPlayback"), std::make_pair(true, 0));

    QSignalSpy crossed(m_wave.get(), &TWave::signalPlayedAccrossMarker);
    control()._ActMarkerFollowPlayback();
    EXPECT_TRUE(MarkersFollowPlayback());
    ASSERT_EQ(crossed.count(), 1);
    EXPECT_EQ(crossed.first().first().value<TMarkerId>(), TMarkerId(0));
    EXPECT_EQ(probe.stateOf("ActMarkerFollowPlayback"), std::make_pair(true, 1));

    control()._ActMarkerFollowPlayback();
    EXPECT_FALSE(MarkersFollowPlayback());
}

TEST(WaveMarkerFollowSetting, RoundTripsThroughItsSettingsGroup)
{
    const bool saved = MarkersFollowPlayback();
    for (const bool value : {true, false}) {
        SCOPED_TRACE(value);
        SetMarkersFollowPlayback(value);
        TArchiveSerializer writer(0, "GlobalObjects");
        {
            TArchiveWriteSection section(writer, "AudioMontageMain");
            WriteMontageMainSettings(writer);
        }
        const QByteArray bytes = writer.data();
        SetMarkersFollowPlayback(!value);
        TArchiveDeserializer reader(0, bytes, true, true);
        TArchiveReadSection section(reader, "AudioMontageMain");
        ReadMontageMainSettings(reader);
        EXPECT_EQ(MarkersFollowPlayback(), value);
    }

    // A section without the key keeps the value in effect.
    SetMarkersFollowPlayback(true);
    TArchiveSerializer writer(0, "GlobalObjects");
    {
        TArchiveWriteSection section(writer, "AudioMontageMain");
        writer.writeBool(true, "somethingElse");
    }
    const QByteArray bytes = writer.data();
    TArchiveDeserializer reader(0, bytes, true, true);
    TArchiveReadSection section(reader, "AudioMontageMain");
    ReadMontageMainSettings(reader);
    EXPECT_TRUE(MarkersFollowPlayback());
    SetMarkersFollowPlayback(saved);
}

TEST_F(WaveControlMarkersTest, CommandsWithoutADocumentAreDisabled)
{
    TWaveControl detached(nullptr, false);
    WaveControlMarkersStateProbe probe(detached);
    for (const char* key : {"ActInsertGenericMarker", "ActInsertLoopEndMarker", "ActCreateLoopFromSelection",
                            "ActDeleteSelectedMarkers", "ActSelectedAllMarkers", "ActInvertMarkerSelection",
                            "ActDeselectMarkers", "ActLockMarker", "ActFilterLoopMarkers"}) {
        EXPECT_FALSE(probe.stateOf(key).first) << key;
    }
    detached._ActInvertMarkerSelection();
    detached._ActFilterGenericMarker();
    EXPECT_FALSE(detached.insertMarkerOfType(kMarkerGeneric));
}

namespace {

// The window's menu bar built from its seed, as the program builds it.
class WaveMarkersMenuBarTest : public WaveControlMarkersTest
{
protected:
    void SetUp() override
    {
        WaveControlMarkersTest::SetUp();
        m_savedHook = CommandBarHooks().buildMenuBar;
        RegisterMenuSeed(FindMenuSeedTable(QByteArrayLiteral("MenuBarWaveMarkers")));
        CommandBarHooks().buildMenuBar = [](const TActionKey& key, QMenuBar* bar, TActionRegistry* registry,
                                            int context) { BuildMenuBar(key, bar, registry, nullptr, context, false); };
    }
    void TearDown() override
    {
        CommandBarHooks().buildMenuBar = m_savedHook;
        WaveControlMarkersTest::TearDown();
    }

    // Action keys of a menu of the bar, "-" for a separator.
    static QStringList entries(const QMenu* menu)
    {
        QStringList keys;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator())
                keys << QStringLiteral("-");
            else if (const auto* own = qobject_cast<const TAction*>(action))
                keys << QString::fromLatin1(own->key());
        }
        return keys;
    }

    decltype(TCommandBarHooks::buildMenuBar) m_savedHook;
};

} // namespace

TEST_F(WaveMarkersMenuBarTest, ListsTheMarkerCommandsAndCarriesThemOutOnTheFocusedFile)
{
    TWaveMarkerControl window;
    ASSERT_NE(window.actionRegistry(), nullptr);
    EXPECT_EQ(window.actionRegistry()->name(), QByteArrayLiteral("WaveMarkerControlRegistry"));
    const QMenuBar* bar = window.commandBarBuilder().menuBar();
    ASSERT_NE(bar, nullptr);
    const QList<QAction*> menus = bar->actions();
    ASSERT_EQ(menus.size(), 2);
    ASSERT_NE(menus[0]->menu(), nullptr);
    ASSERT_NE(menus[1]->menu(), nullptr);
    EXPECT_EQ(entries(menus[0]->menu()),
              (QStringList{"ActSelectedAllMarkers", "ActSelectMarkersInRange", "ActInvertMarkerSelection",
                           "ActDeselectMarkers", "-", "ActDeleteSelectedMarkers", "ActGenerateChapters",
                           "ActMarkerNaming", "-", "ActLockMarker", "ActMarkerFollowPlayback", "-",
                           "ActCustomizeMarkerMenu"}));
    EXPECT_EQ(entries(menus[1]->menu()).filter(QStringLiteral("Act")),
              (QStringList{"ActFilterGenericMarker", "ActFilterRegionMarkers", "ActFilterLoopMarkers"}));
    EXPECT_FALSE(window.table()->isColumnHidden(TWaveMarkerListModel::k_colType));
    EXPECT_EQ(window.HelpPageName(true), QStringLiteral("marker_window.html"));

    // Without a file the forwarded commands are disabled.
    TActionRegistry* registry = window.actionRegistry();
    TAction* deselect = registry->action("ActDeselectMarkers");
    TAction* lock = registry->action("ActLockMarker");
    ASSERT_TRUE(deselect && lock);
    registry->updateOneAction(deselect);
    EXPECT_FALSE(deselect->isEnabled());

    // On the file the window lists, its editing control answers and acts.
    const TMarkerId one = addMarker(QStringLiteral("one"), 100, kMarkerGeneric);
    window.activatedDocument(nullptr, m_wave.get());
    selectMarkers({one});
    registry->updateOneAction(lock);
    EXPECT_TRUE(lock->isEnabled());
    EXPECT_FALSE(lock->isChecked());
    lock->trigger();
    EXPECT_TRUE(marker(one)->isLocked());
    registry->updateOneAction(lock);
    EXPECT_TRUE(lock->isChecked());

    registry->updateOneAction(deselect);
    EXPECT_TRUE(deselect->isEnabled());
    deselect->trigger();
    EXPECT_TRUE(state().selectedMarkers.isEmpty());

    // The customisation opens on the window's own bar, in its command-bar mode.
    QString title;
    int mode = -1;
    TActionKey customizedKey;
    const auto savedDialog = CommandBarHooks().openCustomizeDialog;
    CommandBarHooks().openCustomizeDialog = [&](QWidget*, const QString& text, QMenuBar*,
                                                const TMenuCommandBarBuilder::TMenuReference& menu,
                                                TActionRegistry* used, int modeUsed, int) {
        EXPECT_EQ(used, registry);
        title = text;
        mode = modeUsed;
        customizedKey = menu.key;
    };
    TAction* customize = registry->action("ActCustomizeMarkerMenu");
    ASSERT_NE(customize, nullptr);
    customize->trigger();
    CommandBarHooks().openCustomizeDialog = savedDialog;
    EXPECT_EQ(title, QStringLiteral("Command Bar Buttons"));
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(customizedKey, QByteArrayLiteral("MenuBarWaveMarkers"));
}

TEST_F(WaveControlMarkersTest, DeleteKeyInTheWindowAndChaptersInDisplayOrder)
{
    const TMarkerId late = addMarker(QStringLiteral("late"), 700, kMarkerGeneric);
    const TMarkerId early = addMarker(QStringLiteral("early"), 100, kMarkerGeneric);
    const TMarkerId loop = addMarker(QStringLiteral("loop"), 400, kMarkerLoopStart);
    TWaveMarkerControl window;
    window.activatedDocument(nullptr, m_wave.get());

    // Chapters: the rows as listed, hidden types left out.
    control()._ActFilterLoopMarkers();
    QList<TMarkerId> handed;
    const auto saved = TWaveMarkerControl::hooks().runChapterGenerator;
    TWaveMarkerControl::hooks().runChapterGenerator = [&](QWidget* owner, const QString&, TWave& wave, double rate,
                                                          const QList<TMarkerId>& ids) {
        EXPECT_EQ(owner, &window);
        EXPECT_EQ(&wave, m_wave.get());
        EXPECT_EQ(rate, 44100.0);
        handed = ids;
    };
    control()._ActGenerateChapters();
    TWaveMarkerControl::hooks().runChapterGenerator = saved;
    EXPECT_EQ(handed, (QList<TMarkerId>{early, late}));
    control()._ActFilterLoopMarkers();

    // The Delete key of the table runs the control's delete command.
    selectMarkers({loop, late});
    TWaveMarkerListModel& model = *window.model();
    EXPECT_FALSE(model.setData(model.index(0, TWaveMarkerListModel::k_colName), QVariant(), 274));
    EXPECT_FALSE(marker(loop));
    EXPECT_FALSE(marker(late));
    EXPECT_TRUE(marker(early));
    EXPECT_EQ(lastUndoText(), QStringLiteral("Markers Deleted"));
}

TEST_F(WaveControlMarkersTest, TheMarkersWindowReachesTheEditingControlOfItsFile)
{
    const TMarkerId start = addMarker(QStringLiteral("start"), 500, kMarkerRegionStart);
    addMarker(QStringLiteral("end"), 600, kMarkerRegionEnd);
    m_view->resize(640, 480);
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.data()));
    TWaveScene& scene = *control().scene();
    scene.setVisibleRange(0, 99, false);
    TWaveMarkerControl window;
    window.activatedDocument(nullptr, m_wave.get());
    TWaveMarkerListModel& model = *window.model();
    const int row = model.rowOfMarker(start);
    ASSERT_GE(row, 0);

    // The row header shows the marker in the waveform.
    window._RowHeaderClicked(row);
    EXPECT_LE(scene.firstVisibleFrame(), 500);
    EXPECT_GE(scene.lastVisibleFrame(), 500);

    // A click on the Length cell zooms to the pair with a fifth of it on each side.
    const QModelIndex length = model.index(row, TWaveMarkerListModel::k_colLength);
    EXPECT_FALSE(model.setData(length, QVariantList{QRect(0, 0, 10, 10), 0.7}, 257));
    EXPECT_LE(scene.firstVisibleFrame(), 480);
    EXPECT_GE(scene.lastVisibleFrame(), 619);
    EXPECT_LT(scene.lastVisibleFrame() - scene.firstVisibleFrame(), 400) << "zoomed in on the pair";

    // Times show from the time ruler's origin.
    TTimeFormat format = scene.timeFormat();
    format.timeOffset = 1000;
    scene.setTimeFormat(format);
    EXPECT_EQ(window.timeRulerOrigin(), 1000);
    EXPECT_EQ(model.data(model.index(row, TWaveMarkerListModel::k_colTime), Qt::EditRole).toDouble(), 1500.0);
}
