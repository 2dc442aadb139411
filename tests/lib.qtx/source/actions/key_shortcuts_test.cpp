#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/shortcuts/key_shortcuts.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

#include "test_commands.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

namespace {

constexpr int32_t kCtrlAlt = 0x0C000000;

TKeyShortcut Shortcut(const char* key, int32_t first, int32_t second = 0)
{
    TKeyShortcut shortcut(key);
    shortcut.keys = {first, second, 0, 0};
    return shortcut;
}

class KeyShortcuts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestCommands();
        ClearKeyShortcuts();
    }
    void TearDown() override { ClearKeyShortcuts(); }

    static QByteArray Written()
    {
        TArchiveSerializer writer(0, "KeyShortcuts");
        WriteKeyShortcuts(writer);
        writer.finish();
        return writer.data();
    }
    static void ReadBack(const QByteArray& bytes)
    {
        TArchiveDeserializer reader(0, bytes, false, false);
        ReadKeyShortcuts(reader);
    }
};

TEST_F(KeyShortcuts, StoreAndRemove)
{
    MarkFactoryKeyShortcut("ActKsFactory");
    struct TStep
    {
        const char* what;
        TKeyShortcut candidate;
        bool changed;
        bool present;
    };
    const TStep steps[] = {
        {"nothing to store", Shortcut("ActKsUser", 0), false, false},
        {"a new shortcut", Shortcut("ActKsUser", kCtrlAlt | 'U'), true, true},
        {"the same again", Shortcut("ActKsUser", kCtrlAlt | 'U'), false, true},
        {"another sequence", Shortcut("ActKsUser", kCtrlAlt | 'U', kCtrlAlt | 'V'), true, true},
        {"no strokes: removed", Shortcut("ActKsUser", 0), true, false},
        {"a factory command", Shortcut("ActKsFactory", kCtrlAlt | 'W'), true, true},
        {"no strokes: kept empty", Shortcut("ActKsFactory", 0), true, true},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(StoreKeyShortcut(step.candidate), step.changed);
        TKeyShortcut found;
        EXPECT_EQ(FindKeyShortcut(step.candidate.actionKey, found), step.present);
        if (step.present) {
            EXPECT_EQ(found.keys, step.candidate.keys);
        }
    }
    EXPECT_TRUE(RemoveKeyShortcut("ActKsFactory"));
    TKeyShortcut emptied;
    EXPECT_TRUE(FindKeyShortcut("ActKsFactory", emptied)) << "a factory entry stays";
    EXPECT_FALSE(emptied.hasStroke());
    StoreKeyShortcut(Shortcut("ActKsUser", kCtrlAlt | 'U'));
    EXPECT_TRUE(RemoveKeyShortcut("ActKsUser"));
    TKeyShortcut gone;
    EXPECT_FALSE(FindKeyShortcut("ActKsUser", gone));
    EXPECT_FALSE(RemoveKeyShortcut("ActKsUser"));
}

TEST_F(KeyShortcuts, FactorySequencesAndReset)
{
    TTestWindow window;
    TAction* action = window.registry()->createAction("ActTKeyA"); // default Ctrl+Alt+K
    EXPECT_EQ(action->shortcut(), QKeySequence(kCtrlAlt | 'K'));
    bool editable = false;
    bool factory = false;
    EXPECT_TRUE(GetKeyShortcutFlags("ActTKeyA", &editable, &factory));
    EXPECT_TRUE(editable);
    EXPECT_TRUE(factory);
    EXPECT_TRUE(HasFactoryKeyShortcut("ActTKeyA"));
    EXPECT_FALSE(ResetKeyShortcutToFactory("ActTKeyA")) << "already the factory sequence";

    EXPECT_TRUE(StoreKeyShortcut(Shortcut("ActTKeyA", kCtrlAlt | 'M')));
    GetKeyShortcutFlags("ActTKeyA", &editable, &factory);
    EXPECT_FALSE(factory);
    EXPECT_TRUE(StoreKeyShortcut(Shortcut("ActTKeyA", kCtrlAlt | 'K')));
    GetKeyShortcutFlags("ActTKeyA", &editable, &factory);
    EXPECT_TRUE(factory) << "storing the factory codes again marks the entry";

    StoreKeyShortcut(Shortcut("ActTKeyA", kCtrlAlt | 'M'));
    EXPECT_TRUE(ResetKeyShortcutToFactory("ActTKeyA"));
    TKeyShortcut entry;
    ASSERT_TRUE(FindKeyShortcut("ActTKeyA", entry));
    EXPECT_EQ(entry.keys[0], kCtrlAlt | 'K');

    TAction* fixed = window.registry()->createAction("ActTFixed");
    EXPECT_EQ(fixed->shortcut(), QKeySequence(kCtrlAlt | 'F'));
    GetKeyShortcutFlags("ActTFixed", &editable, &factory);
    EXPECT_FALSE(editable);
    EXPECT_FALSE(GetKeyShortcutFlags("ActTNoEntry", &editable, &factory));
    EXPECT_TRUE(editable);
    EXPECT_FALSE(factory);
}

TEST_F(KeyShortcuts, WhatIsWritten)
{
    TTestWindow window;
    window.registry()->createAction("ActTKeyA");  // factory, unchanged: not written
    window.registry()->createAction("ActTFixed"); // factory and not editable
    TKeyShortcut locked = Shortcut("ActKsLocked", kCtrlAlt | 'G');
    locked.isEditable = false; // not editable: never written
    StoreKeyShortcut(locked);
    StoreKeyShortcut(Shortcut("ActKsPlain", kCtrlAlt | 'P', kCtrlAlt | 'Q')); // user's: written
    window.registry()->createAction("ActTKeyB");
    StoreKeyShortcut(Shortcut("ActTKeyB", 0));    // a removed factory shortcut: written empty

    ReadBack(Written());
    const QList<TKeyShortcut> entries = AllKeyShortcuts();
    QHash<QByteArray, TKeyShortcut> byKey;
    for (const TKeyShortcut& entry : entries)
        byKey.insert(entry.actionKey, entry);
    EXPECT_EQ(byKey.size(), 2);
    ASSERT_TRUE(byKey.contains("ActKsPlain"));
    EXPECT_EQ(byKey["ActKsPlain"].keys, (std::array<int32_t, 4>{kCtrlAlt | 'P', kCtrlAlt | 'Q', 0, 0}));
    EXPECT_TRUE(byKey["ActKsPlain"].isEditable);
    EXPECT_FALSE(byKey["ActKsPlain"].isFactoryDefault);
    ASSERT_TRUE(byKey.contains("ActTKeyB"));
    EXPECT_FALSE(byKey["ActTKeyB"].hasStroke());

    // After a restart the removed factory shortcut stays removed.
    TTestWindow restarted;
    EXPECT_TRUE(restarted.registry()->createAction("ActTKeyB")->shortcuts().isEmpty());
    EXPECT_EQ(restarted.registry()->createAction("ActTKeyA")->shortcut(), QKeySequence(kCtrlAlt | 'K'));
}

TEST_F(KeyShortcuts, DamagedFilesLoadWhatIsWhole)
{
    auto archive = [](int size, const QList<QPair<QString, int32_t>>& entries) {
        TArchiveSerializer writer(0, "KeyShortcuts");
        {
            const TArchiveWriteSection section(writer, "sta");
            writer.writeInt(size, "Siz");
            for (int i = 0; i < entries.size(); ++i) {
                const TArchiveWriteSection entry(writer, TArchiveKey("E", i));
                writer.writeString(entries[i].first, "akn");
                writer.writeInt(entries[i].second, "ev");
                writer.writeInt(i == 0 ? kCtrlAlt | 'Z' : 0, TArchiveKey("ev", 2)); // after a gap
            }
        }
        writer.finish();
        return writer.data();
    };
    const QList<QPair<QString, int32_t>> three = {
        {"ActKsOne", kCtrlAlt | 'A'}, {"ActKsOne", kCtrlAlt | 'B'}, {"", kCtrlAlt | 'C'}};
    struct TCase
    {
        const char* what;
        QByteArray bytes;
        int entries;
    };
    const QByteArray whole = archive(3, three);
    const TCase cases[] = {
        {"duplicates and an empty key are dropped", whole, 1},
        {"a huge size", archive(0x7FFFFFFF, three), 1},
        {"a negative size", archive(-1, three), 0},
        {"cut short", whole.left(whole.size() - 7), -1},
        {"garbage", QByteArray(100, '\x01'), 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        StoreKeyShortcut(Shortcut("ActKsBefore", kCtrlAlt | 'X'));
        ReadBack(c.bytes);
        TKeyShortcut before;
        EXPECT_FALSE(FindKeyShortcut("ActKsBefore", before)) << "reading replaces the table";
        if (c.entries >= 0) {
            EXPECT_EQ(AllKeyShortcuts().size(), c.entries);
        }
    }
    ReadBack(whole);
    TKeyShortcut one;
    ASSERT_TRUE(FindKeyShortcut("ActKsOne", one));
    EXPECT_EQ(one.keys, (std::array<int32_t, 4>{kCtrlAlt | 'A', 0, 0, 0})) << "strokes after a gap are dropped";
}

TEST_F(KeyShortcuts, StoredInTheirOwnFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TAutoSetting* group = FindSettingGroup("KeyShortcuts");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->key, "KeyShortcuts");
    EXPECT_EQ(group->path, "Preferences/KeyShortcuts.dat");
    group->folder = folder.path();
    StoreKeyShortcut(Shortcut("ActKsFile", kCtrlAlt | 'F', kCtrlAlt | 'G'));
    SaveKeyShortcuts();
    EXPECT_TRUE(QFile::exists(folder.filePath("Preferences/KeyShortcuts.dat")));
    ClearKeyShortcuts();
    group->load(nullptr);
    TKeyShortcut entry;
    ASSERT_TRUE(FindKeyShortcut("ActKsFile", entry));
    EXPECT_EQ(entry.sequence(), QKeySequence(kCtrlAlt | 'F', kCtrlAlt | 'G'));

    // A file of another kind is ignored.
    QFile::remove(folder.filePath("Preferences/KeyShortcuts.dat"));
    {
        TArchiveSerializer writer(0, "MidiControl", folder.filePath("Preferences/KeyShortcuts.dat"));
        writer.finish();
        ASSERT_TRUE(writer.saveAs(folder.filePath("Preferences/KeyShortcuts.dat")));
    }
    group->load(nullptr);
    EXPECT_TRUE(FindKeyShortcut("ActKsFile", entry)) << "the table is left as it was";
    group->folder.clear();
}

TEST_F(KeyShortcuts, TwoCommandsWithOneKeyConflict)
{
    TTestWindow window;
    TActionRegistry* registry = window.registry();
    StoreKeyShortcut(Shortcut("ActTPlain", kCtrlAlt | 'Y'));
    registry->createAction("ActTPlain");
    registry->createAction("ActTCheck");
    registry->createAction("ActTOther"); // context 0x999

    bool editable = false;
    EXPECT_EQ(FindKeyShortcutConflict(Shortcut("ActTCheck", kCtrlAlt | 'Y'), &editable), "ActTPlain");
    EXPECT_TRUE(editable);
    EXPECT_TRUE(FindKeyShortcutConflict(Shortcut("ActTPlain", kCtrlAlt | 'Y')).isEmpty()) << "not with itself";
    EXPECT_TRUE(FindKeyShortcutConflict(Shortcut("ActTOther", kCtrlAlt | 'Y')).isEmpty())
        << "contexts that do not overlap";
    EXPECT_TRUE(FindKeyShortcutConflict(Shortcut("ActTCheck", kCtrlAlt | 'Y', kCtrlAlt | 'Y')).isEmpty())
        << "all four strokes count";
    EXPECT_TRUE(FindKeyShortcutConflict(Shortcut("ActTCheck", 0)).isEmpty());

    // The recording window's commands keep to themselves.
    TTestWindow recordingWindow;
    TActionRegistry recording(&recordingWindow, "RecordingRegistry", TActionRegistry::OwnShortcutScope, QIcon());
    RegisterActionRegistry(&recording);
    recording.createAction("ActTCheck");
    EXPECT_TRUE(FindKeyShortcutConflict(Shortcut("ActTCheck", kCtrlAlt | 'Y')).isEmpty());
}

TEST_F(KeyShortcuts, DefaultKeysOfUnbuiltCommandsConflict)
{
    bool editable = true;
    EXPECT_EQ(FindKeyShortcutConflict(Shortcut("ActTPlain", kCtrlAlt | 'F'), &editable), "ActTFixed");
    EXPECT_FALSE(editable) << "its default shortcut is not editable";
    StoreKeyShortcut(Shortcut("ActTFixed", kCtrlAlt | 'H'));
    EXPECT_TRUE(FindKeyShortcutConflict(Shortcut("ActTPlain", kCtrlAlt | 'F')).isEmpty())
        << "a stored entry replaces the default";
}

TEST_F(KeyShortcuts, AShortcutTriggersItsActionThroughARealKeyEvent)
{
    TTestWindow window;
    auto* editor = new QLineEdit(&window);
    TActionRegistry* registry = window.registry();
    registry->createAction("ActTKeyA"); // Ctrl+Alt+K
    registry->createAction("ActTKeyB"); // Ctrl+Alt+J, Ctrl+Alt+L
    registry->connectActions();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editor->setFocus();

    QTest::keyClick(editor, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(window.runs("ActTKeyA"), 1);

    QTest::keyClick(editor, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(window.runs("ActTKeyB"), 0) << "half of a two-stroke sequence";
    QTest::keyClick(editor, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(window.runs("ActTKeyB"), 1);

    StoreKeyShortcut(Shortcut("ActTKeyA", kCtrlAlt | 'N'));
    registry->applyShortcuts("ActTKeyA", true);
    QTest::keyClick(editor, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(editor, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(window.runs("ActTKeyA"), 2) << "the user's sequence replaced the factory one";
}

TEST_F(KeyShortcuts, AmbiguousShortcutsAreResolvedInAWindow)
{
    TTestWindow window;
    auto* child = new QWidget(&window);
    TAction* first = window.registry()->createAction("ActTPlain");
    window.registry()->connectActions();
    const QKeySequence sequence(kCtrlAlt | 'T');
    first->setShortcut(sequence);
    window.removeAction(first);
    child->addAction(first);
    EXPECT_TRUE(TriggerShortcutInWindow(sequence, &window));
    EXPECT_EQ(window.runs("ActTPlain"), 1) << "found in a child widget";
    first->setEnabled(false);
    EXPECT_FALSE(TriggerShortcutInWindow(sequence, &window));
    EXPECT_FALSE(TriggerShortcutInWindow(sequence, nullptr));
}

TEST_F(KeyShortcuts, OneWidgetClaimsReturn)
{
    QLineEdit editor;
    int calls = 0;
    auto* claim = new TShortcutWithOverride(&editor, [&] { ++calls; });
    editor.installEventFilter(claim);
    QKeyEvent overrideReturn(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
    overrideReturn.ignore();
    QCoreApplication::sendEvent(&editor, &overrideReturn);
    EXPECT_TRUE(overrideReturn.isAccepted());
    EXPECT_EQ(calls, 0);
    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(calls, 1);
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_EQ(calls, 1);
}

} // namespace
