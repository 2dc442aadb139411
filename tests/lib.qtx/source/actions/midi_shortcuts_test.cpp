#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/shortcuts/key_shortcuts.h"
#include "lib.qtx/source/actions/shortcuts/midi_event.h"
#include "lib.qtx/source/actions/shortcuts/midi_shortcuts.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

#include "test_commands.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>

namespace {

constexpr int32_t kNoteOnC3 = 0x00003C90;     // note 60, channel 1, velocity cleared
constexpr int32_t kController7 = 0x007F07B0;  // controller 7, value 127
constexpr int32_t kController7Off = 0x000007B0;

TMidiShortcut Trigger(const char* key, int32_t first, int32_t second = 0, int32_t third = 0)
{
    TMidiShortcut trigger(key);
    trigger.events = {first, second, third};
    return trigger;
}

// What the application does with a MIDI message that reaches it: a key
// press and release of the pseudo key, to the focus widget's window.
void DeliverAsKeys(QWidget* window, int32_t event)
{
    const int key = MidiPseudoKeyCode(event);
    QObject* target = window->windowHandle() ? static_cast<QObject*>(window->windowHandle()) : window;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), false, 1);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), false, 1);
    QCoreApplication::sendEvent(target, &release);
}

class MidiShortcuts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestCommands();
        ClearMidiShortcuts();
        ClearKeyShortcuts();
    }
    void TearDown() override { ClearMidiShortcuts(); }
};

TEST_F(MidiShortcuts, EventNames)
{
    struct TCase
    {
        int32_t code;
        const char* name;
    };
    const TCase cases[] = {
        {kNoteOnC3, "Note On 60 (C3) Channel 1"},
        {0x00003C80, "Note OFF 60 (C3) Channel 1"},
        {0x00403CA3, "Polyphonic aftertouch 60 (C3) Channel 4"},
        {kController7, "Control change 7 Channel 1"},
        {0x000005C2, "Program change 5 Channel 3"},
        {0x000000D0, "Channel aftertouch Channel 1"},
        {0x00000000E1, "Pitch Bend Channel 2"},
        {0x000000EF, "Pitch Bend Channel 16"},
        {0x000000F8, "System Channel 9"},
        {0x0000003C, ""},
        {0, ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GetMidiEventName(c.code), QLatin1String(c.name)) << std::hex << c.code;
}

TEST_F(MidiShortcuts, StoreRemoveAndTexts)
{
    EXPECT_FALSE(StoreMidiShortcut(Trigger("ActMsA", 0)));
    EXPECT_TRUE(StoreMidiShortcut(Trigger("ActMsA", kNoteOnC3, kController7)));
    EXPECT_FALSE(StoreMidiShortcut(Trigger("ActMsA", kNoteOnC3, kController7)));
    EXPECT_EQ(GetMidiShortcutText("ActMsA"), "Note On 60 (C3) Channel 1, Control change 7 Channel 1");
    EXPECT_TRUE(StoreMidiShortcut(Trigger("ActMsA", kController7)));
    EXPECT_EQ(GetMidiShortcutText("ActMsA"), "Control change 7 Channel 1");
    EXPECT_TRUE(StoreMidiShortcut(Trigger("ActMsA", 0)));
    TMidiShortcut found;
    EXPECT_FALSE(FindMidiShortcut("ActMsA", found));
    StoreMidiShortcut(Trigger("ActMsA", kNoteOnC3));
    EXPECT_TRUE(RemoveMidiShortcut("ActMsA"));
    EXPECT_FALSE(RemoveMidiShortcut("ActMsA"));
    EXPECT_TRUE(GetMidiShortcutText("ActMsA").isEmpty());
}

TEST_F(MidiShortcuts, Conflicts)
{
    StoreMidiShortcut(Trigger("ActTPlain", kNoteOnC3));
    EXPECT_EQ(FindMidiShortcutConflict(Trigger("ActTCheck", kNoteOnC3)), "ActTPlain");
    EXPECT_TRUE(FindMidiShortcutConflict(Trigger("ActTOther", kNoteOnC3)).isEmpty()) << "another context";
    EXPECT_TRUE(FindMidiShortcutConflict(Trigger("ActTCheck", kNoteOnC3, kController7)).isEmpty());
    EXPECT_TRUE(FindMidiShortcutConflict(Trigger("ActTCheck", 0)).isEmpty());
}

TEST_F(MidiShortcuts, FileRoundTripAndDamage)
{
    StoreMidiShortcut(Trigger("ActMsOne", kNoteOnC3, kController7, 0x000005C2));
    StoreMidiShortcut(Trigger("ActMsTwo", kController7));
    TArchiveSerializer writer(0, "MidiControl");
    WriteMidiShortcuts(writer);
    writer.finish();
    const QByteArray bytes = writer.data();

    ClearMidiShortcuts();
    {
        TArchiveDeserializer reader(0, bytes, false, false);
        ReadMidiShortcuts(reader);
    }
    TMidiShortcut one;
    ASSERT_TRUE(FindMidiShortcut("ActMsOne", one));
    EXPECT_EQ(one.events, (std::array<int32_t, 3>{kNoteOnC3, kController7, 0x000005C2}));
    EXPECT_EQ(AllMidiShortcuts().size(), 2);

    const QByteArray damaged[] = {bytes.left(bytes.size() / 2), QByteArray(40, '\x7F'), QByteArray()};
    for (const QByteArray& data : damaged) {
        TArchiveDeserializer reader(0, data, false, false);
        ReadMidiShortcuts(reader);
        EXPECT_LE(AllMidiShortcuts().size(), 2);
    }
}

TEST_F(MidiShortcuts, StoredInTheirOwnFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TAutoSetting* group = FindSettingGroup("MidiShortcuts");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->key, "MidiControl");
    EXPECT_EQ(group->path, "Preferences/MidiControl.dat");
    group->folder = folder.path();
    StoreMidiShortcut(Trigger("ActMsFile", kController7));
    SaveChangedShortcuts(0x4);
    EXPECT_TRUE(QFile::exists(folder.filePath("Preferences/MidiControl.dat")));
    EXPECT_FALSE(QFile::exists(folder.filePath("Preferences/KeyShortcuts.dat"))) << "only what the mask names";
    ClearMidiShortcuts();
    group->load(nullptr);
    TMidiShortcut found;
    EXPECT_TRUE(FindMidiShortcut("ActMsFile", found));
    group->folder.clear();
}

TEST_F(MidiShortcuts, TriggersBecomePseudoKeySequences)
{
    StoreMidiShortcut(Trigger("ActTKeyA", kNoteOnC3, kController7));
    TTestWindow window;
    TAction* action = window.registry()->createAction("ActTKeyA");
    const QList<QKeySequence> shortcuts = action->shortcuts();
    ASSERT_EQ(shortcuts.size(), 2);
    EXPECT_EQ(shortcuts[0], QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K)) << "the key sequence first";
    EXPECT_EQ(shortcuts[1], QKeySequence(0x1F003C90, 0x1F7F07B0));
    EXPECT_EQ(MidiPseudoKeyCode(0x7F123456), 0x1F123456) << "only the message bytes count";
}

// The messages reach their commands through Qt's own shortcut matching.
TEST_F(MidiShortcuts, MessagesTriggerTheirCommands)
{
    StoreMidiShortcut(Trigger("ActTPlain", kNoteOnC3));
    StoreMidiShortcut(Trigger("ActTCheck", kController7));
    StoreMidiShortcut(Trigger("ActTKeyB", 0x00004090, 0x00004190));
    TTestWindow window;
    window.registry()->createAction("ActTPlain");
    window.registry()->createAction("ActTCheck");
    window.registry()->createAction("ActTKeyB");
    window.registry()->connectActions();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    DeliverAsKeys(&window, kNoteOnC3);
    EXPECT_EQ(window.runs("ActTPlain"), 1);
    DeliverAsKeys(&window, 0x00003C91);
    EXPECT_EQ(window.runs("ActTPlain"), 1) << "another channel is another message";

    // A controller learned at 127 fires on press, not on its release to 0.
    DeliverAsKeys(&window, kController7Off);
    EXPECT_EQ(window.runs("ActTCheck"), 0);
    DeliverAsKeys(&window, kController7);
    EXPECT_EQ(window.runs("ActTCheck"), 1);

    DeliverAsKeys(&window, 0x00004090);
    EXPECT_EQ(window.runs("ActTKeyB"), 0);
    DeliverAsKeys(&window, 0x00004190);
    EXPECT_EQ(window.runs("ActTKeyB"), 1) << "two messages in a row, as a two-stroke sequence";
}

TEST_F(MidiShortcuts, EventsCarryTheMessage)
{
    const EvMidi event(kController7, 1234);
    EXPECT_EQ(event.code(), kController7);
    EXPECT_EQ(event.timeStamp, 1234);
    EXPECT_EQ(event.type(), QEvent::Type(TGuiApplication::syntheticShortcutEventType()))
        << "the event the application turns into a key press";
}

} // namespace
