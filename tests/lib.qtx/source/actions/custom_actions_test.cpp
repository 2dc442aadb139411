#include "lib.qtx/source/actions/action_informer.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/custom_actions.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_qt_values.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

#include "test_commands.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QMenu>

namespace {

TEST(ActionInformer, BaseRules)
{
    EXPECT_EQ(DefaultShortcutContext(0x100), Qt::ApplicationShortcut);
    EXPECT_EQ(DefaultShortcutContext(0x101), Qt::WindowShortcut);
    EXPECT_EQ(DefaultShortcutContext(0x10300), Qt::WindowShortcut);

    struct TCase
    {
        uint32_t category;
        int number;
        const char* name;
        const char* title;
        int style;
    };
    const TCase cases[] = {
        {0, -1, "General", "Main commands", 4},
        {3, -1, "View", "View and Navigation commands", 4},
        {10, 0, "Custom#0", "Custom commands #1", 4},
        {10, 3, "Custom#3", "Custom commands #4", 4},
        {11, -1, "Log", "Log commands", 1},
        {12, -1, "Tasks", "Tasks commands", 1},
        {14, -1, "ToolWindow", "Tool Windows", 2},
        {20, -1, "NumPadNavigation", "Navigation (Numeric Pad)", 4},
    };
    for (const TCase& c : cases) {
        QByteArray name;
        EXPECT_TRUE(BaseCategoryName(c.category, c.number, name));
        EXPECT_EQ(name, QByteArray(c.name));
        EXPECT_EQ(BaseCategoryTitle(c.category, c.number), QString::fromLatin1(c.title));
        EXPECT_EQ(BaseCommandBarStyle(c.category), c.style);
    }
    QByteArray kept = "Meters";
    EXPECT_TRUE(BaseCategoryName(1000, -1, kept)) << "another id keeps a name it has";
    EXPECT_EQ(kept, "Meters");
    QByteArray none;
    EXPECT_FALSE(BaseCategoryName(1000, -1, none));
    EXPECT_TRUE(BaseCategoryTitle(1000, -1).isEmpty());

    EXPECT_EQ(ActionInformer().menuRole("ActExitApp"), QAction::QuitRole);
    EXPECT_EQ(ActionInformer().menuRole("ActAbout"), QAction::AboutRole);
    EXPECT_EQ(ActionInformer().menuRole("ActEditPreferences"), QAction::PreferencesRole);
    EXPECT_EQ(ActionInformer().menuRole("ActSave"), QAction::NoRole);
    EXPECT_EQ(ActionInformer().contextDocumentTypes(0x10000), QList<TActionKey>{"Script"});
    EXPECT_TRUE(ActionInformer().contextDocumentTypes(0x200).isEmpty());
}

class CustomActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestCommands();
        ClearCustomActions();
    }
    void TearDown() override { ClearCustomActions(); }

    static QByteArray Written()
    {
        TArchiveSerializer writer(0, "CustomActions");
        WriteCustomActions(writer);
        writer.finish();
        return writer.data();
    }
    static bool ReadBack(const QByteArray& bytes)
    {
        TArchiveDeserializer reader(0, bytes, false, false);
        return ReadCustomActions(reader);
    }

    TTestWindow window;
};

TEST_F(CustomActions, MadeFromAPresetVariant)
{
    const QString path = QStringLiteral("%factory%/Skip Selection.dat");
    bool existed = true;
    const TCustomActionRecord& record =
        window.registry()->createCustomAction("ActApplyTransportPreset>1", 10, -1, path, &existed, true);
    EXPECT_FALSE(existed);
    EXPECT_EQ(record.baseKey, "ActApplyTransportPreset");
    EXPECT_EQ(record.key, "ActApplyTransportPreset:" + QByteArray("AAAACgAAAAA4ACUAZgBhAGMAdABvAHIAeQAlAC8AUwBr"
                                                                   "AGkAcAAgAFMAZQBsAGUAYwB0AGkAbwBuAC4AZABhAHQ="));
    EXPECT_EQ(ActionKeyParameterText(record.key), path);
    EXPECT_EQ(CustomActionDisplayName(record), "Skip Selection");
    EXPECT_EQ(CustomActionSubgroup(record.key), -1);
    EXPECT_EQ(CustomActionSubgroup("ActApplyTransportPreset"), -1);
    EXPECT_EQ(FindCustomAction("ActApplyTransportPreset"), nullptr);

    TAction* action = window.registry()->action(record.key);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "Skip Selection");
    EXPECT_EQ(ActionText(record.key, true, window.registry()), " (Skip Selection)")
        << "the command's text (empty in its record) and the name";
    EXPECT_EQ(action->data(), QVariant(path));
    EXPECT_TRUE(action->shortcut().isEmpty()) << "not the shortcut of the variant it was made from";

    window.registry()->createCustomAction("ActApplyTransportPreset", 10, -1, path, &existed, true);
    EXPECT_TRUE(existed);
    EXPECT_EQ(AllCustomActions().size(), 1);
}

TEST_F(CustomActions, LongTextOfACommandWithText)
{
    const TCustomActionRecord& record =
        window.registry()->createCustomAction("ActTPreset", 10, -1, QStringLiteral("User/Loud.dat"), nullptr, true);
    EXPECT_EQ(ActionText(record.key, false, nullptr), "Loud");
    EXPECT_EQ(ActionText(record.key, true, nullptr), "Apply Preset (Loud)");
    EXPECT_EQ(CustomActionDisplayName(record), "User/Loud");
}

TEST_F(CustomActions, KeysStayTheSameAcrossASaveAndLoad)
{
    TActionRegistry* registry = window.registry();
    const QStringList paths = {QStringLiteral("%factory%/Standard.dat"), QStringLiteral("Mine/Kl\u00e4nge.dat"),
                               QStringLiteral("/abs/path:with colon.dat")};
    QList<TActionKey> keys;
    for (const QString& path : paths)
        keys.append(registry->createCustomAction("ActTPreset", 10, -1, path, nullptr, true).key);

    const QByteArray bytes = Written();
    ClearCustomActions();
    ASSERT_TRUE(ReadBack(bytes));
    const QList<TCustomActionRecord> records = AllCustomActions();
    ASSERT_EQ(records.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const TCustomActionRecord* record = FindCustomAction(keys[i]);
        ASSERT_NE(record, nullptr) << paths[i].toStdString();
        EXPECT_EQ(record->parameter, QVariant(paths[i]));
        EXPECT_EQ(record->group, 10);
        EXPECT_EQ(record->subgroup, -1);
        EXPECT_EQ(record->baseKey, "ActTPreset");
    }
    EXPECT_EQ(Written(), bytes) << "written again byte for byte";
}

TEST_F(CustomActions, FactoryRecordsAreNotKept)
{
    TArchiveSerializer writer(0, "CustomActions");
    {
        const TArchiveWriteSection section(writer, "sta");
        writer.writeInt(3, "cnt");
        const bool factory[] = {false, true, false};
        for (int i = 0; i < 3; ++i) {
            const QVariant parameter(QStringLiteral("p%1.dat").arg(i));
            // Stored keys written by another build's encoding are filed anew.
            writer.writeCString(QByteArray("ActTPreset:old") + QByteArray::number(i), TArchiveKey("key", i));
            const TArchiveWriteSection value(writer, TArchiveKey("val", i));
            writer.writeCString("ActTPreset", "key");
            writer.writeInt(10, "grp");
            writer.writeInt(-1, "sgr");
            writer.writeBool(factory[i], "fac");
            ArchiveWriteVariant(parameter, writer, "arg");
        }
    }
    writer.finish();
    ASSERT_TRUE(ReadBack(writer.data()));
    EXPECT_EQ(AllCustomActions().size(), 2);
    EXPECT_NE(FindCustomAction(MakeParameterisedActionKey("ActTPreset", QStringLiteral("p0.dat"))), nullptr);
    EXPECT_EQ(FindCustomAction(MakeParameterisedActionKey("ActTPreset", QStringLiteral("p1.dat"))), nullptr);
    EXPECT_EQ(FindCustomAction("ActTPreset:old0"), nullptr);
}

TEST_F(CustomActions, EmptyStoreWritesNothing)
{
    TArchiveSerializer writer(0, "CustomActions");
    WriteCustomActions(writer);
    writer.finish();
    TArchiveDeserializer reader(0, writer.data(), false, false);
    EXPECT_FALSE(TArchiveReadSection(reader, "sta").exists());
    window.registry()->createCustomAction("ActTPreset", 10, -1, QStringLiteral("x.dat"), nullptr, true);
    EXPECT_FALSE(ReadBack(writer.data())) << "no section: an empty store, and no success";
    EXPECT_TRUE(AllCustomActions().isEmpty());
}

TEST_F(CustomActions, DamagedFilesLoadWhatIsWhole)
{
    auto archive = [](int count, int written) {
        TArchiveSerializer writer(0, "CustomActions");
        {
            const TArchiveWriteSection section(writer, "sta");
            writer.writeInt(count, "cnt");
            for (int i = 0; i < written; ++i) {
                const TArchiveWriteSection value(writer, TArchiveKey("val", i));
                writer.writeCString(i == 1 ? "" : "ActTPreset", "key");
                ArchiveWriteVariant(QStringLiteral("p%1.dat").arg(i), writer, "arg");
            }
        }
        writer.finish();
        return writer.data();
    };
    struct TCase
    {
        const char* what;
        QByteArray bytes;
        int records;
    };
    const QByteArray whole = archive(3, 3);
    const TCase cases[] = {
        {"a huge count with three records", archive(0x7FFFFFFF, 3), 2},
        {"a negative count", archive(-5, 3), 0},
        {"a record without base key is skipped", whole, 2},
        {"cut in the middle", whole.left(whole.size() / 2), 0},
        {"garbage", QByteArray(64, '\x5A'), 0},
        {"nothing", QByteArray(), 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        ClearCustomActions();
        TArchiveDeserializer reader(0, c.bytes, false, false);
        ReadCustomActions(reader);
        EXPECT_LE(AllCustomActions().size(), c.records);
        if (c.records > 0) {
            EXPECT_EQ(AllCustomActions().size(), c.records);
        }
    }
}

TEST_F(CustomActions, StoredInTheirOwnFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TAutoSetting* group = FindSettingGroup("Actions");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->key, "CustomActions");
    EXPECT_EQ(group->path, "Preferences/CustomActions2.dat");
    group->folder = folder.path();

    const TActionKey key =
        window.registry()->createCustomAction("ActTPreset", 10, -1, QStringLiteral("f.dat"), nullptr, true).key;
    bool existed = true;
    window.registry()->createCustomAction("ActTPreset", 10, -1, QStringLiteral("g.dat"), &existed, false);
    const QString file = folder.filePath("Preferences/CustomActions2.dat");
    EXPECT_TRUE(QFile::exists(file)) << "a new custom action is written at once";

    ClearCustomActions();
    group->load(nullptr);
    EXPECT_EQ(AllCustomActions().size(), 2);
    EXPECT_NE(FindCustomAction(key), nullptr);

    window.registry()->removeCustomAction(key);
    EXPECT_EQ(window.registry()->action(key), nullptr);
    ClearCustomActions();
    group->load(nullptr);
    EXPECT_EQ(FindCustomAction(key), nullptr) << "removal is written at once";
    group->folder.clear();
}

TEST_F(CustomActions, AddedByContextAndByCommand)
{
    window.registry()->createCustomAction("ActTPreset", 10, -1, QStringLiteral("a.dat"), nullptr, true);
    window.registry()->createCustomAction("ActTPreset", 10, -1, QStringLiteral("b.dat"), nullptr, true);
    TTestWindow other;
    QWidget bar;
    other.registry()->addCustomActionsOfContext(&bar, 0x200, true);
    EXPECT_EQ(bar.actions().size(), 2);
    QWidget none;
    other.registry()->addCustomActionsOfContext(&none, 0x10100, true);
    EXPECT_TRUE(none.actions().isEmpty());

    QMenu menu;
    other.registry()->addCustomActionsOfCommand("ActTPreset", &menu);
    EXPECT_EQ(menu.actions().size(), 2);
}

} // namespace
