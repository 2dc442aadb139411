#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/actions/command_tables.h"

#include "test_commands.h"
#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

namespace {

const TCommandDescriptor kEmptyTable[] = {
    {nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}, 0, 0},
    {"ActDescNeverSeen", nullptr, 0x200, 0, -1, nullptr, nullptr, "x", nullptr, nullptr, nullptr, nullptr, nullptr,
     {}, 0, 0},
};

const TCommandDescriptor kFirstTable[] = {
    {"ActDescTwice", nullptr, 0x200, 1, -1, nullptr, nullptr, "First", nullptr, nullptr, nullptr, nullptr, nullptr,
     {0x56, 0x56, 0, 0}, 0, 0},
    {"ActDescNoKeys", nullptr, 0x300, 1, -1, nullptr, nullptr, "No keys", nullptr, nullptr, nullptr, nullptr,
     nullptr, {0, 0x41, 0x42, 0}, 0, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}, 0, 0},
};

const TCommandDescriptor kSecondTable[] = {
    {"ActDescTwice", nullptr, 0x10100, 2, -1, nullptr, nullptr, "Second", nullptr, nullptr, nullptr, nullptr,
     nullptr, {}, 0, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}, 0, 0},
};

TEST(CommandDescriptors, RegistrationStopsAtTheNullKeyAndTheLastWins)
{
    RegisterActionDescriptors(kEmptyTable);
    EXPECT_EQ(FindActionDescriptor("ActDescNeverSeen"), nullptr);

    RegisterActionDescriptors(kFirstTable);
    EXPECT_EQ(FindActionDescriptor("ActDescTwice"), &kFirstTable[0]);
    RegisterActionDescriptors(kSecondTable);
    EXPECT_EQ(FindActionDescriptor("ActDescTwice"), &kSecondTable[0]) << "records are addressed, not copied";
    EXPECT_EQ(GetActionContext("ActDescTwice"), 0x10100u);
}

TEST(CommandDescriptors, LookUpByKeyForms)
{
    RegisterTestCommands();
    const TCommandDescriptor* base = FindActionDescriptor("ActApplyTransportPreset");
    ASSERT_NE(base, nullptr);
    struct TCase
    {
        const char* key;
        const TCommandDescriptor* expected;
    };
    const TCase cases[] = {
        {"ActApplyTransportPreset", base},
        {"ActApplyTransportPreset:AAAAAgAAAAAH", base},
        {"ActApplyTransportPreset:anything", base},
        {"ActApplyTransportPreset>1", FindActionDescriptor("ActApplyTransportPreset>1")},
        {"ActApplyTransportPreset>9", nullptr},
        {"ActApplyTransportPreset>3", nullptr},
        {"", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetActionDescriptor(c.key), c.expected);
    }
    EXPECT_NE(GetActionDescriptor("ActApplyTransportPreset>1"), base);
}

TEST(CommandDescriptors, UnknownContextWarnsOnce)
{
    ExpectInFreshProcess([]() -> std::string {
        TLogCapture capture;
        if (GetActionContext("ActDescMissingOne") != 0 || GetActionContext("ActDescMissingTwo") != 0)
            return "an unknown key has context 0";
        int warnings = 0;
        for (const TCapturedMessage& message : capture.take()) {
            if (message.text == QLatin1String("GetActionContext (911)"))
                ++warnings;
        }
        return warnings == 1 ? std::string() : "warnings: " + std::to_string(warnings);
    });
}

TEST(CommandDescriptors, FixedShortcutsNeedBothBits)
{
    RegisterTestCommands();
    struct TCase
    {
        const char* key;
        bool fixed;
    };
    const TCase cases[] = {
        {"ActTFixed", true},        // 0x80 and 0x200
        {"ActPlayToggle", true},    // 0x2B0
        {"ActActivateRibbonView", false}, // 0x80 only
        {"ActExitApp", false},      // 0x200 only
        {"ActNoSuchCommand", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IsActionShortcutFixed(c.key), c.fixed) << c.key;
}

TEST(CommandDescriptors, DefaultKeySequences)
{
    RegisterActionDescriptors(kFirstTable);
    EXPECT_EQ(DefaultKeySequence(kFirstTable[0]), QKeySequence(Qt::Key_V, Qt::Key_V));
    EXPECT_TRUE(DefaultKeySequence(kFirstTable[1]).isEmpty()) << "a first code of 0 means no shortcut";
}

// The program's tables: every key unique across them, the telling rows as
// declared, menus marked as menus.
TEST(CommandTables, KeysAreUniqueAndTellingRowsHold)
{
    const TCommandDescriptor* tables[] = {kCommandTable1, kCommandTable2, kCommandTable3,
                                          kCommandTable4, kCommandTable5, kCommandTable6};
    const int sizes[] = {172, 401, 157, 11, 255, 102};
    QSet<QByteArray> keys;
    for (int t = 0; t < 6; ++t) {
        int count = 0;
        for (const TCommandDescriptor* record = tables[t]; record->key; ++record, ++count) {
            EXPECT_FALSE(keys.contains(record->key)) << record->key;
            keys.insert(record->key);
            const bool menu = !QByteArray(record->key).startsWith("Act");
            EXPECT_EQ(menu, bool(record->options & ActionOption::Menu)) << record->key;
        }
        EXPECT_EQ(count, sizes[t]) << "table " << t + 1;
    }

    RegisterTestCommands();
    struct TCase
    {
        const char* key;
        uint32_t context;
        uint32_t category;
        uint64_t options;
        QKeySequence keys;
    };
    const TCase cases[] = {
        {"ActSaveAll", 0x300, 1, 0x80000, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"ActWhatsThis", 0x100, 9, 0x8180200, QKeySequence(Qt::SHIFT | Qt::Key_F1)},
        {"ActClipColor1", 0x10200, 1017, 0x180000234, QKeySequence(Qt::Key_1, Qt::Key_K)},
        {"ActStartRecord", 0x500, 0xFFFFFFFF, 0, QKeySequence(Qt::Key_Asterisk)},
        {"ActApplyTransportPreset>1", 0x200, 1001, 0x3000, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6)},
        {"ActFocusOnWorkspace", 0x100, 3, 0, QKeySequence(Qt::META | Qt::Key_Escape)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.key);
        const TCommandDescriptor* record = FindActionDescriptor(c.key);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->context, c.context);
        EXPECT_EQ(record->category, c.category);
        EXPECT_EQ(record->options, c.options);
        EXPECT_EQ(DefaultKeySequence(*record), c.keys);
    }
    EXPECT_STREQ(FindActionDescriptor("ActSpectrumPlayNormal")->translationContext, "CommandSpectrum");
    EXPECT_STREQ(FindActionDescriptor("ActImmobileView")->exclusiveGroup, "GroupActPlaybackScroll");
}

} // namespace
