// Command-list menus and tool-bar folders: path lists become entries and
// sub-menus of a parameterised command, folders become drop-down buttons
// only when configured for the command bar, kind 2 ignores the
// configuration, factory presets the application lacks are left out, and
// names and titles holding "<" or "&" show literally.

#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/style/menus/menu_and_bar_builder.h"
#include "lib.qtx/source/style/menus/menu_configuration.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_key.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/dialogs/commands/menu_item_node.h"

#include "foundation/paths/path.h"

#include <gtest/gtest.h>

#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

namespace {

// Fields: key, parameter text, context, category, number, group,
// translation context, text, icon text, tool tip, status tip, What's This,
// icon, default keys, options, reserved.
const TCommandDescriptor kMenuBuilderCommands[] = {
    {"ActMbApplyPreset", nullptr, 0x200, 2, -1, nullptr, nullptr, "Apply <Bleep> & Co", nullptr, nullptr, nullptr,
     nullptr, nullptr, {}, 0x2000, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}, 0, 0},
};

const QByteArray kMenuBuilderCommand("ActMbApplyPreset");
const QByteArray kMenuBuilderMenu("MbPresetMenu");

// The sub-menu titles and entry parameters of a menu, sub-menus as "title/".
QStringList MenuBuilderContents(const QMenu* menu)
{
    QStringList contents;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            contents.append(QStringLiteral("|"));
        } else if (action->menu()) {
            contents.append(action->menu()->title() + u'/');
            for (const QString& inner : MenuBuilderContents(action->menu()))
                contents.append(QStringLiteral("  ") + inner);
        } else {
            contents.append(action->data().toString());
        }
    }
    return contents;
}

// The drop-down buttons of a tool bar (not its own extension button).
QList<QToolButton*> MenuBuilderFolderButtons(const QToolBar& bar)
{
    QList<QToolButton*> buttons;
    for (QToolButton* button : bar.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->menu() && button->objectName() != QLatin1String("qt_toolbar_ext_button"))
            buttons.append(button);
    }
    return buttons;
}

class MenuAndBarBuilder : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterActionDescriptors(kMenuBuilderCommands); }
    void SetUp() override { MenuItemOptions().clear(); }
    void TearDown() override
    {
        MenuItemOptions().clear();
        MenuBuilderHooks() = {};
    }

    TMenuAndBarBuilderHelper builder(TMenu* target, int kind)
    {
        TMenuAndBarBuilderHelper helper(target, kind);
        helper.menuKey = kMenuBuilderMenu;
        helper.commandKey = kMenuBuilderCommand;
        return helper;
    }
    static void configure(const QString& parameter, int flags)
    {
        MenuItemOptions().insert(new TMenuItemOption(
            kMenuBuilderMenu, MakeParameterisedActionKey(kMenuBuilderCommand, parameter), flags));
    }

    QWidget owner;
    TActionRegistry registry{&owner, "MenuBuilderRegistry", 0, QIcon()};
    TMenu menu{TMenu::PopupMenu, nullptr};
};

TEST_F(MenuAndBarBuilder, SharedFolderBecomesOneSubMenuOfSuffixlessEntries)
{
    const QStringList names{"Voice/Soft.dat", "Voice\\Loud.DAT", "Plain.dat", "Keep.txt"};
    const int made = builder(&menu, 0).addPathEntries(names, "dat|wav", QIcon(), nullptr, 10, false);
    EXPECT_EQ(made, 4);
    EXPECT_EQ(MenuBuilderContents(&menu),
              (QStringList{"Voice/", "  Voice/Soft.dat", "  Voice\\Loud.DAT", "Plain.dat", "Keep.txt"}));
    const QMenu* voice = menu.actions().first()->menu();
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->actions().at(0)->text(), QStringLiteral("Soft"));
    EXPECT_EQ(voice->actions().at(1)->text(), QStringLiteral("Loud"));
    EXPECT_EQ(menu.actions().at(2)->text(), QStringLiteral("Keep.txt")) << "a suffix not in the list stays";
    EXPECT_EQ(voice->actions().at(1)->property("_cm_MenuItemId").toUInt(), 11u);
    const auto* entry = qobject_cast<TAction*>(menu.actions().at(1));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->key(), MakeParameterisedActionKey(kMenuBuilderCommand, QStringLiteral("Plain.dat")));
}

TEST_F(MenuAndBarBuilder, NamesWithMarkupAndAmpersandsShowLiterally)
{
    builder(&menu, 0).addPathEntries({"Rock & Roll/<b>Loud & Clear.dat"}, "dat", QIcon(), nullptr, 0, false);
    const QMenu* folder = menu.actions().first()->menu();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->menuAction()->iconText(), QStringLiteral("Rock & Roll")) << "no mnemonic";
    ASSERT_EQ(folder->actions().size(), 1);
    EXPECT_EQ(folder->actions().first()->iconText(), QStringLiteral("<b>Loud & Clear"));
}

TEST_F(MenuAndBarBuilder, ConfigurationHidesEntriesUnlessKindTwo)
{
    configure("Hidden.dat", int(kMenuItemHiddenBit));
    struct TCase
    {
        int kind;
        QStringList contents;
    };
    for (const TCase& test : {TCase{0, {"Shown.dat"}}, TCase{2, {"Shown.dat", "Hidden.dat"}}}) {
        SCOPED_TRACE(test.kind);
        TMenu target(TMenu::PopupMenu, nullptr);
        TMenuAndBarBuilderHelper helper = builder(&target, test.kind);
        const int made = helper.addPathEntries({"Shown.dat", "Hidden.dat"}, "dat", QIcon(), &registry, 0, false);
        EXPECT_EQ(made, test.contents.size());
        EXPECT_EQ(MenuBuilderContents(&target), test.contents);
    }
}

TEST_F(MenuAndBarBuilder, HiddenFolderIsLeftOutWithARegistry)
{
    MenuItemOptions().insert(new TMenuItemOption(
        kMenuBuilderMenu, MakeParameterisedActionKey(kMenuBuilderCommand, QStringLiteral("Old")),
        int(kMenuItemHiddenBit)));
    builder(&menu, 0).addPathEntries({"Old/A.dat", "B.dat"}, "dat", QIcon(), &registry, 0, false);
    EXPECT_EQ(MenuBuilderContents(&menu), QStringList{"B.dat"});
}

TEST_F(MenuAndBarBuilder, ToolBarFolderNeedsTheCommandBarBit)
{
    const QStringList names{"Voice/Soft.dat", "Voice/Loud.dat", "Top.dat"};
    {
        QToolBar bar;
        TMenuAndBarBuilderHelper helper = builder(nullptr, 0);
        helper.toolBar = &bar;
        EXPECT_EQ(helper.addPathEntries(names, "dat", QIcon(), &registry, 0, false), 0);
        EXPECT_TRUE(MenuBuilderFolderButtons(bar).isEmpty());
        EXPECT_TRUE(bar.actions().isEmpty());
    }
    configure("Voice", int(kMenuItemCommandBarBit));
    configure("Voice/Loud.dat", int(kMenuItemCommandBarBit));
    configure("Top.dat", int(kMenuItemCommandBarBit));
    QToolBar bar;
    TMenuAndBarBuilderHelper helper = builder(nullptr, 0);
    helper.toolBar = &bar;
    EXPECT_EQ(helper.addPathEntries(names, "dat", QIcon(), &registry, 0, false), 2);
    const QList<QToolButton*> buttons = MenuBuilderFolderButtons(bar);
    ASSERT_EQ(buttons.size(), 1);
    QToolButton* folder = buttons.first();
    EXPECT_EQ(folder->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(folder->toolTip(), QStringLiteral("Preset folder for <b>Apply &lt;Bleep&gt; &amp; Co</b>"));
    EXPECT_EQ(MenuBuilderContents(folder->menu()), QStringList{"Voice/Loud.dat"});
    ASSERT_EQ(bar.actions().size(), 2);
    EXPECT_EQ(bar.actions().at(1)->data().toString(), QStringLiteral("Top.dat"));
}

TEST_F(MenuAndBarBuilder, FactoryPresetsTheApplicationLacksAreLeftOut)
{
    QStringList asked;
    MenuBuilderHooks().isFactoryPresetAvailable = [&asked](const QString& path, bool file) {
        asked.append(path + (file ? QStringLiteral(" file") : QStringLiteral(" folder")));
        return !path.contains(QLatin1String("Gone"));
    };
    builder(&menu, 0).addPathEntries({"Here.dat", "Gone.dat", "Gone/Deep.dat"}, "dat", QIcon(), nullptr, 0, true);
    EXPECT_EQ(MenuBuilderContents(&menu), QStringList{"%factory%/Here.dat"});
    EXPECT_TRUE(asked.contains(QStringLiteral("Gone folder")));
}

TEST_F(MenuAndBarBuilder, FilterRefusesPathsWithTheFactoryToken)
{
    struct TRefuseSecret : IMenuPathFilter
    {
        bool accept(const TPath& path) const override
        {
            seen.append(path.text());
            return !path.text().contains(QLatin1String("Secret"));
        }
        mutable QStringList seen;
    } filter;
    TMenuAndBarBuilderHelper helper = builder(&menu, 0);
    helper.filter = &filter;
    helper.addPathEntries({"Open.dat", "Secret.dat"}, "dat", QIcon(), nullptr, 0, true);
    EXPECT_EQ(MenuBuilderContents(&menu), QStringList{"%factory%/Open.dat"});
    EXPECT_TRUE(filter.seen.contains(TPath(QStringLiteral("%factory%"), QStringLiteral("Open.dat")).text()));
}

TEST_F(MenuAndBarBuilder, CustomizeNodeGetsItemsAndFolders)
{
    TMenuItemNode root;
    TMenuAndBarBuilderHelper helper = builder(nullptr, 0);
    helper.customizeNode = &root;
    EXPECT_EQ(helper.addPathEntries({"Voice/Soft.dat", "Top.dat"}, "dat", QIcon(), &registry, 0, false), 2);
    ASSERT_EQ(root.children.size(), 2);
    EXPECT_EQ(root.children.at(0)->flags, 0x10100u);
    ASSERT_EQ(root.children.at(0)->children.size(), 1);
    EXPECT_EQ(root.children.at(1)->key, MakeParameterisedActionKey(kMenuBuilderCommand, QStringLiteral("Top.dat")));
}

TEST_F(MenuAndBarBuilder, EmptyListMakesNothing)
{
    EXPECT_EQ(builder(&menu, 0).addPathEntries({}, "dat", QIcon(), &registry, 0, false), 0);
    EXPECT_EQ(builder(&menu, 0).addPathEntries({"", "/"}, "dat", QIcon(), &registry, 0, false), 0);
    EXPECT_TRUE(menu.actions().isEmpty());
}

} // namespace
