#include "lib.qtx/source/style/menus/install_menu_hooks.h"
#include "lib.qtx/source/style/menus/menu_configuration.h"
#include "lib.qtx/source/style/style_geometry.h"

#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/dialogs/commands/command_tree_hooks.h"
#include "lib.qtx/source/dialogs/commands/menu_item_node.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/containers/object_archive_keys.h"
#include "foundation/settings/auto_setting.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

// Fields: key, parameter text, context, category, number, group,
// translation context, text, icon text, tool tip, status tip, What's This,
// icon, default keys, options, reserved.
const TCommandDescriptor kMenuConfigurationCommands[] = {
    {"ActMcOpen", nullptr, 0x200, 2, -1, nullptr, nullptr, "Open", nullptr, nullptr, nullptr, nullptr, nullptr, {}, 0,
     0},
    {nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}, 0, 0},
};

struct TStoredOption
{
    QByteArray menuKey;
    QByteArray entryKey;
    int flags;
};

QList<TStoredOption> MenuConfigurationOptions()
{
    QList<TStoredOption> options;
    const TFlexHashMap<TMenuItemOption>& map = MenuItemOptions();
    for (const TMenuItemOption* option = map.firstMember(); option;
         option = TFlexHashMap<TMenuItemOption>::nextMember(option))
        options.append({option->menuKey, option->entryKey, option->flags});
    return options;
}

// The map's archive form written by hand: a count and the records as given.
QByteArray MenuConfigurationArchive(int32_t count, const QList<TStoredOption>& records)
{
    TArchiveSerializer writer(0, "Menus");
    {
        const TArchiveWriteSection list(writer, "sta");
        writer.writeInt(count, kObjectCountKey);
        for (int i = 0; i < records.size(); ++i) {
            const TArchiveWriteSection record(writer, TArchiveKey(kObjectElementKey, i));
            if (!records[i].menuKey.isNull())
                writer.writeCString(records[i].menuKey, "mkn");
            writer.writeCString(records[i].entryKey, "akn");
            writer.writeInt(records[i].flags, "fla");
        }
    }
    writer.finish();
    return writer.data();
}

class MenuConfiguration : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterActionDescriptors(kMenuConfigurationCommands); }
    void SetUp() override { MenuItemOptions().clear(); }
    void TearDown() override { MenuItemOptions().clear(); }

    static void store(const QByteArray& menuKey, const QByteArray& entryKey, int flags)
    {
        MenuItemOptions().insert(new TMenuItemOption(menuKey, entryKey, flags));
    }
    static void read(const QByteArray& bytes)
    {
        TArchiveDeserializer reader(0, bytes, false, false);
        ReadMenuConfiguration(reader);
    }
};

} // namespace

TEST_F(MenuConfiguration, FlagsAsTabled)
{
    store("MenuBarMain", "ActMcOpen", 0x20000 | 0x200 | 0x80);
    struct TCase
    {
        const char* name;
        QByteArray menuKey;
        QByteArray entryKey;
        uint32_t defaults;
        uint32_t expected;
    };
    const TCase cases[] = {
        {"hidden in its own menu only, kind bits from the seeds", "MenuBarMain", "ActMcOpen", 0x1, 0x20001},
        {"another menu bar keeps it visible", "MenuBarOther", "ActMcOpen", 0x1, 0x1},
        {"configured bits replace the defaults'", "MenuBarMain", "ActMcOpen", 0x2000000 | 0x40000, 0x20000},
        {"an undeclared command is not for command bars", "MenuBarMain", "ActMcUnknown", 0x1, 0x9},
        {"a separator never is", "MenuBarMain", "ActMcUnknown", 0x200, 0x200},
        {"empty keys give the defaults", "", "", 0x1234, 0x1234},
        {"an empty entry key too", "MenuBarMain", "", 0x1, 0x1},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(GetMenuItemFlags(test.menuKey, test.entryKey, test.defaults), test.expected);
    }
}

TEST_F(MenuConfiguration, RoundTrip)
{
    store("MenuBarMain", "ActMcOpen", 0x20000);
    store("MenuBarMain", "File/Recent", 0x2000000 | 0x400000);
    store("CmdList", "ActMcOpen", -1);
    const QList<TStoredOption> before = MenuConfigurationOptions();

    TArchiveSerializer writer(0, "Menus");
    WriteMenuConfiguration(writer);
    writer.finish();
    MenuItemOptions().clear();
    read(writer.data());

    const QList<TStoredOption> after = MenuConfigurationOptions();
    ASSERT_EQ(after.size(), before.size());
    for (const TStoredOption& option : before) {
        const TMenuItemOption* found = MenuItemOptions().find(TMenuItemOption(option.menuKey, option.entryKey, 0));
        ASSERT_NE(found, nullptr) << option.entryKey.constData();
        EXPECT_EQ(found->flags, option.flags);
    }
}

TEST_F(MenuConfiguration, StoredInItsOwnFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TAutoSetting& group = MenuConfigurationGroup();
    EXPECT_EQ(group.path, "Preferences/Menus.dat");
    EXPECT_EQ(group.title, "Menu configuration");
    EXPECT_EQ(group.flags, 17u);
    EXPECT_EQ(group.sortKey, 102);
    group.folder = folder.path();
    store("MenuBarMain", "ActMcOpen", 0x20000);
    SaveMenuConfiguration();
    EXPECT_TRUE(QFile::exists(folder.filePath("Preferences/Menus.dat")));
    MenuItemOptions().clear();
    group.load(nullptr);
    EXPECT_EQ(GetMenuItemFlags("MenuBarMain", "ActMcOpen", 0), 0x20000u);

    // A damaged file leaves every entry with its seed flags.
    QFile file(folder.filePath("Preferences/Menus.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    file.resize(0);
    file.write(bytes.left(bytes.size() / 2));
    file.close();
    MenuItemOptions().clear();
    group.load(nullptr);
    EXPECT_LE(MenuConfigurationOptions().size(), 1);
    group.folder.clear();
}

TEST_F(MenuConfiguration, DamagedInputIsDroppedNotLoopedOver)
{
    const QList<TStoredOption> good = {{"MenuBarMain", "ActMcOpen", 0x20000}, {"MenuBarMain", "ActMcSave", 0}};
    struct TCase
    {
        const char* name;
        QByteArray bytes;
        int expected;
    };
    const TCase cases[] = {
        {"a huge count with two records", MenuConfigurationArchive(2000000000, good), 2},
        {"a negative count", MenuConfigurationArchive(-5, good), 0},
        {"a record without menu key", MenuConfigurationArchive(2, {good[0], {QByteArray(), "ActMcSave", 1}}), 1},
        {"the same keys twice", MenuConfigurationArchive(2, {good[0], good[0]}), 1},
        {"a truncated file", MenuConfigurationArchive(2, good).left(30), 0},
        {"garbage", QByteArray(64, '\x7f'), 0},
        {"nothing", QByteArray(), 0},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        store("Stale", "Entry", 1);
        read(test.bytes);
        EXPECT_LE(MenuConfigurationOptions().size(), test.expected);
        if (test.expected == 2) {
            EXPECT_EQ(MenuConfigurationOptions().size(), 2);
        }
        EXPECT_EQ(MenuItemOptions().find(TMenuItemOption("Stale", "Entry", 0)), nullptr)
            << "reading replaces the map";
    }
}

TEST_F(MenuConfiguration, CustomisationDialogEditsOptionsInPlace)
{
    InstallMenuHooks();
    TMenuItemNode node;
    node.key = "ActMcOpen";
    node.flags = 0x80 | 0x2000000;
    EXPECT_EQ(MenuItemOption("MenuBarMain", node, false), nullptr);
    uint32_t* bits = MenuItemOption("MenuBarMain", node, true);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(*bits, node.flags) << "made from the node's default flags";
    *bits |= 0x20000;
    EXPECT_EQ(MenuItemOption("MenuBarMain", node, false), bits);
    EXPECT_EQ(GetMenuItemFlags("MenuBarMain", "ActMcOpen", node.flags) & 0x20000, 0x20000u);
    CommandTreeHooks().menuItemOption = nullptr;
    CommandTreeHooks().saveMenuItemOptions = nullptr;
    StyleGeometryHooks().menuItemMetrics = nullptr;
}
