// Menu seeds and menu bars: flattening of the seed tables, the main menu bar
// built from them with the menu configuration and developer mode, menus
// that stay empty, registering actions without menus, the owner told of
// each menu, and the arrow keys of a main-window bar.

#include "lib.qtx/source/style/menus/install_menu_hooks.h"
#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/style/menus/menu_actions.h"
#include "lib.qtx/source/style/menus/menu_bar.h"
#include "lib.qtx/source/style/menus/menu_configuration.h"
#include "lib.qtx/source/style/menus/menu_seeds.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/action_ui_hooks.h"
#include "lib.qtx/source/actions/command_bar_builder.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/dialogs/commands/menu_item_node.h"

#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>

#include <memory>

namespace {

using namespace MenuSeedFlag;

// The window a main-menu-bar menu is announced to.
class TMenuSeedsOwner : public QWidget
{
    Q_OBJECT

public:
    QList<QByteArray> addedKeys;

public slots:
    void menuAdded(QMenu* menu, const QByteArray& key)
    {
        if (menu)
            addedKeys.append(key);
    }
};

QStringList MenuSeedsObjectNames(const QList<QAction*>& actions)
{
    QStringList names;
    for (const QAction* action : actions) {
        if (action->menu())
            names.append(action->menu()->objectName());
    }
    return names;
}

// The entries of a menu as keys: action keys, "|" for separators and the
// data of sub-menu entries.
QList<QByteArray> MenuSeedsEntries(const QMenu* menu)
{
    QList<QByteArray> entries;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            entries.append("|");
        else if (action->menu())
            entries.append(action->data().toByteArray());
        else if (const auto* own = qobject_cast<TAction*>(action))
            entries.append(own->key());
    }
    return entries;
}

class MenuSeeds : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        for (const TCommandDescriptor* table :
             {kCommandTable1, kCommandTable2, kCommandTable3, kCommandTable4, kCommandTable5, kCommandTable6})
            RegisterActionDescriptors(table);
        for (const TMenuSeed* table : ApplicationMenuSeedTables())
            RegisterMenuSeed(table);
        RegisterMenuSeed(FrameworkMenuSeedTable());
    }
    void SetUp() override { MenuItemOptions().clear(); }
    void TearDown() override { MenuItemOptions().clear(); }

    static void hide(const QByteArray& entryKey)
    {
        MenuItemOptions().insert(new TMenuItemOption("MenuBarMain", entryKey, int(kHidden)));
    }

    TMenuSeedsOwner owner;
    TActionRegistry registry{&owner, "MenuSeedsRegistry", 0, QIcon()};
    TMenuBar bar{nullptr, true};
};

TEST_F(MenuSeeds, FlatteningGivesPathsToMenusAndSeparatorsOnly)
{
    const QList<TMenuSeedEntry>& list = MenuSeedList();
    const qsizetype size = list.size();
    RegisterMenuSeed(ApplicationMenuSeedTables().first());
    EXPECT_EQ(list.size(), size) << "a table registered twice is flattened once";

    auto find = [&](const QByteArray& key) {
        for (const TMenuSeedEntry& entry : list) {
            if (entry.key == key)
                return entry.flags;
        }
        return 0xffffffffu;
    };
    EXPECT_EQ(find("MenuBarMain"), kMenuBar | kCommandBar);
    EXPECT_EQ(find("MenuBarMain/MenuFile"), kMenu | kCannotHide);
    EXPECT_EQ(find("MenuBarMain/MenuFile/Sep1"), kSeparator);
    EXPECT_EQ(find("MenuBarMain/MenuFile/SubMenuOptions"), kSubMenu | kCannotHide);
    EXPECT_EQ(find("MenuBarMain/MenuHelp/SubMenuDeveloper"), kSubMenu | kDeveloper);
    EXPECT_EQ(find("ActOpen"), 0u);
    EXPECT_EQ(find("MenuBarMain/MenuFile/ActOpen"), 0xffffffffu) << "actions stay bare";
    EXPECT_EQ(find("PopupMenuMontageTrack/SubMenuMontageAddTrack"), kSubMenu | kCannotHide);
    EXPECT_EQ(find("MenuBarBackgroundTaskWindow/MenuFunctions"), kMenu);
    for (const TMenuSeedEntry& entry : list) {
        if (entry.flags & kEnd) {
            EXPECT_TRUE(entry.key.isEmpty());
        }
    }
}

TEST_F(MenuSeeds, MainMenuBarHasItsFiveMenusAndSubMenuKeys)
{
    BuildMenuBar("MenuBarMain", &bar, &registry, nullptr, TMenu::MainMenuBarMenu, false);

    EXPECT_EQ(MenuSeedsObjectNames(bar.actions()),
              (QStringList{"MenuBarMain/MenuFile", "MenuBarMain/MenuMeters", "MenuBarMain/MenuToolWindows",
                           "MenuBarMain/MenuWorkspace", "MenuBarMain/MenuHelp"}));
    auto* file = qobject_cast<TMenu*>(bar.findMenu("MenuBarMain/MenuFile"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->kind(), TMenu::MainMenuBarMenu);
    EXPECT_EQ(file->title(), QStringLiteral("File"));
    const QList<QByteArray> entries = MenuSeedsEntries(file);
    EXPECT_TRUE(entries.contains("MenuBarMain/MenuFile/SubMenuOptions"));
    EXPECT_TRUE(entries.contains("MenuBarMain/MenuFile/SubMenuTools"));
    EXPECT_TRUE(entries.contains("ActOpen"));
    EXPECT_EQ(owner.addedKeys, QList<QByteArray>()) << "no main window registry: nobody is told";
}

TEST_F(MenuSeeds, DeveloperModeDecidesTheDeveloperSubMenu)
{
    struct TCase
    {
        bool developer;
        bool subMenuShown;
    };
    for (const TCase& test : {TCase{false, false}, TCase{true, true}}) {
        SCOPED_TRACE(test.developer);
        const TScopedMenuDeveloperMode mode(test.developer);
        TMenuBar menuBar(nullptr, true);
        BuildMenuBar("MenuBarMain", &menuBar, &registry, nullptr, TMenu::MainMenuBarMenu, false);
        QMenu* help = menuBar.findMenu("MenuBarMain/MenuHelp");
        ASSERT_NE(help, nullptr);
        const QList<QByteArray> entries = MenuSeedsEntries(help);
        const qsizetype acceptance = entries.indexOf("ActAcceptanceTesting");
        const qsizetype copyrights = entries.indexOf("ActCopyrights");
        ASSERT_GE(acceptance, 0);
        ASSERT_GT(copyrights, acceptance);
        const QList<QByteArray> between = entries.mid(acceptance + 1, copyrights - acceptance - 1);
        if (test.subMenuShown) {
            EXPECT_EQ(between, (QList<QByteArray>{"MenuBarMain/MenuHelp/SubMenuDeveloper", "|"}));
            const TMenu* developer = FindSubMenuByName(help, "MenuBarMain/MenuHelp/SubMenuDeveloper");
            ASSERT_NE(developer, nullptr);
            EXPECT_TRUE(MenuSeedsEntries(developer).contains("ActRunAllTests"));
        } else {
            EXPECT_EQ(between, QList<QByteArray>{"|"}) << "one separator where the developer entries would be";
            EXPECT_EQ(FindSubMenuByName(help, "MenuBarMain/MenuHelp/SubMenuDeveloper"), nullptr);
        }
    }
}

TEST_F(MenuSeeds, HiddenSubMenuPutsItsEntriesIntoTheEnclosingMenu)
{
    hide("MenuBarMain/MenuFile/SubMenuOptions");
    BuildMenuBar("MenuBarMain", &bar, &registry, nullptr, TMenu::MainMenuBarMenu, false);
    QMenu* file = bar.findMenu("MenuBarMain/MenuFile");
    ASSERT_NE(file, nullptr);
    const QList<QByteArray> entries = MenuSeedsEntries(file);
    EXPECT_FALSE(entries.contains("MenuBarMain/MenuFile/SubMenuOptions"));
    EXPECT_TRUE(entries.contains("MenuBarMain/MenuFile/SubMenuTools"));
    const qsizetype preferences = entries.indexOf("ActEditGlobalPreferences");
    ASSERT_GE(preferences, 0);
    EXPECT_LT(preferences, entries.indexOf("MenuBarMain/MenuFile/SubMenuTools"));

    const TMenuPlacement placed = MenuPlacementOf(registry.action("ActEditGlobalPreferences"));
    EXPECT_EQ(placed.menuKey, QByteArray("MenuBarMain/MenuFile/SubMenuOptions"));
    EXPECT_EQ(placed.entryKey, QByteArray("ActEditGlobalPreferences"));
    EXPECT_TRUE(placed.inHiddenSubMenu);
    EXPECT_FALSE(MenuPlacementOf(registry.action("ActBatchFileConversion")).inHiddenSubMenu);
}

TEST_F(MenuSeeds, HiddenEntriesAndMenusAreLeftOut)
{
    hide("MenuBarMain/MenuMeters");
    hide("ActOpen");
    BuildMenuBar("MenuBarMain", &bar, &registry, nullptr, TMenu::MainMenuBarMenu, false);

    EXPECT_FALSE(MenuSeedsObjectNames(bar.actions()).contains("MenuBarMain/MenuMeters"));
    EXPECT_EQ(bar.findMenu("MenuBarMain/MenuMeters"), nullptr);
    EXPECT_EQ(registry.action("ActAudioLevelMeter"), nullptr) << "a hidden menu hides what it holds";
    const QList<QByteArray> file = MenuSeedsEntries(bar.findMenu("MenuBarMain/MenuFile"));
    EXPECT_FALSE(file.contains("ActOpen"));
    EXPECT_TRUE(file.contains("ActNew"));
    EXPECT_NE(registry.action("ActOpen"), nullptr) << "the action exists, so its shortcut works";
}

TEST_F(MenuSeeds, AMenuThatStaysEmptyIsRemoved)
{
    // The video group's only menu holds nothing.
    TMenuBar toolBar(nullptr, false);
    BuildMenuBar("MenuBarVideoGroup", &toolBar, &registry, nullptr, TMenu::PopupMenu, false);
    EXPECT_TRUE(toolBar.actions().isEmpty());

    // Every entry of the history menu hidden: the menu goes as well.
    for (const char* key : {"ActUndo", "ActRedo", "ActRestoreSelectedVersion", "ActOpenSelectedVersion",
                            "ActDeleteSelectedVersion", "ActClearHistory", "ActKeepUndoneVersions"})
        MenuItemOptions().insert(new TMenuItemOption("MenuBarWaveHistory", key, int(kHidden)));
    TMenuBar historyBar(nullptr, false);
    BuildMenuBar("MenuBarWaveHistory", &historyBar, &registry, nullptr, TMenu::PopupMenu, false);
    EXPECT_TRUE(MenuSeedsObjectNames(historyBar.actions()).isEmpty());
}

TEST_F(MenuSeeds, UnknownKeysAndWrongKindsBuildNothing)
{
    BuildMenuBar("MenuBarNoSuchWindow", &bar, &registry, nullptr, TMenu::PopupMenu, false);
    BuildMenuBar("InvisibleMenuAppMisc", &bar, &registry, nullptr, TMenu::PopupMenu, false);
    EXPECT_TRUE(bar.actions().isEmpty());
    TMenu menu(TMenu::PopupMenu, nullptr);
    BuildMenuInto("MenuBarMain", &menu, &registry);
    EXPECT_TRUE(menu.actions().isEmpty()) << "a bar key without a bar";
    EXPECT_EQ(TMenuBar(nullptr, false).findMenu("MenuBarMain/MenuFile"), nullptr);
}

TEST_F(MenuSeeds, PopupMenuIsBuiltIntoTheGivenMenu)
{
    TMenu menu(TMenu::PopupMenu, nullptr);
    BuildMenuInto("PopupMenuMontageTrack", &menu, &registry);
    const QList<QByteArray> entries = MenuSeedsEntries(&menu);
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.first(), QByteArray("PopupMenuMontageTrack/SubMenuMontageAddTrack"));
    const TMenu* add = FindSubMenuByName(&menu, "PopupMenuMontageTrack/SubMenuMontageAddTrack");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->kind(), TMenu::PopupMenu);
    EXPECT_TRUE(MenuSeedsEntries(add).contains("ActAddStereoTrack"));
}

TEST_F(MenuSeeds, RegisteringActionsAddsThemToTheOwnerWithoutMenus)
{
    RegisterMenuActions("InvisibleMenuAppMisc", &registry, TMenu::PopupMenu);
    QList<QByteArray> keys;
    for (QAction* action : owner.actions()) {
        if (const auto* own = qobject_cast<TAction*>(action))
            keys.append(own->key());
    }
    for (const QByteArray key : {"ActWhatsThis", "ActShowMasterSection", "ActActivateMainWindow"}) {
        EXPECT_TRUE(keys.contains(key)) << key.constData();
        EXPECT_TRUE(registry.action(key) && registry.action(key)->associatedObjects().size() == 1)
            << "in no menu: " << key.constData();
    }
}

TEST_F(MenuSeeds, MainWindowIsToldOfEachMainBarMenu)
{
    SetMainWindowRegistry(&registry);
    BuildMenuBar("MenuBarMain", &bar, &registry, nullptr, TMenu::MainMenuBarMenu, false);
    SetMainWindowRegistry(nullptr);
    EXPECT_EQ(owner.addedKeys,
              (QList<QByteArray>{"MenuBarMain/MenuFile", "MenuBarMain/MenuMeters", "MenuBarMain/MenuToolWindows",
                                 "MenuBarMain/MenuWorkspace", "MenuBarMain/MenuHelp"}));
}

TEST_F(MenuSeeds, CustomizeTreeHoldsEveryEntryWithSeedFlags)
{
    hide("MenuBarMain/MenuFile/SubMenuOptions");
    TMenuItemNode root;
    BuildMenuBar("MenuBarMain", &bar, &registry, &root, TMenu::MainMenuBarMenu, false);
    EXPECT_TRUE(bar.actions().isEmpty()) << "the tree is filled, not the bar";
    ASSERT_EQ(root.children.size(), 5);
    const TMenuItemNode* file = root.children.first();
    EXPECT_EQ(file->key, QByteArray("MenuBarMain/MenuFile"));
    const TMenuItemNode* options = nullptr;
    for (const TMenuItemNode* child : file->children) {
        if (child->key == "MenuBarMain/MenuFile/SubMenuOptions")
            options = child;
    }
    ASSERT_NE(options, nullptr) << "the configuration does not hide tree nodes";
    ASSERT_FALSE(options->children.isEmpty());
    EXPECT_EQ(options->children.first()->key, QByteArray("ActEditGlobalPreferences"));
}

TEST_F(MenuSeeds, MainWindowBarKeepsLeftRightAndDown)
{
    struct TCase
    {
        int key;
        bool mainBarConsumes;
    };
    TMenuBar toolBar(nullptr, false);
    for (const TCase& test : {TCase{Qt::Key_Left, true}, TCase{Qt::Key_Right, true}, TCase{Qt::Key_Down, true},
                              TCase{Qt::Key_Up, false}}) {
        SCOPED_TRACE(test.key);
        QKeyEvent mainEvent(QEvent::ShortcutOverride, test.key, Qt::NoModifier);
        mainEvent.ignore();
        QApplication::sendEvent(&bar, &mainEvent);
        EXPECT_EQ(mainEvent.isAccepted(), test.mainBarConsumes);
        QKeyEvent toolEvent(QEvent::ShortcutOverride, test.key, Qt::NoModifier);
        toolEvent.ignore();
        QApplication::sendEvent(&toolBar, &toolEvent);
        EXPECT_FALSE(toolEvent.isAccepted());
    }
}

TEST_F(MenuSeeds, InstalledHooksBuildMenusForTheLayersBelow)
{
    InstallMenuHooks();
    const TMenuTableRow naming[] = {{TMenuTableRow::MenuBar, "MenuBarLogWindow"}, {TMenuTableRow::End, nullptr}};
    GuiHooks().registerMenuTable(naming);
    EXPECT_EQ(FindMenuSeedTable("MenuBarLogWindow"), FrameworkMenuSeedTable());
    EXPECT_EQ(FindMenuSeedTable("MenuBarNoSuchWindow"), nullptr);
    QMainWindow window;
    QMenuBar* logBar = CommandBarHooks().createMenuBar(&window, false);
    ASSERT_NE(qobject_cast<TMenuBar*>(logBar), nullptr);
    CommandBarHooks().buildMenuBar("MenuBarLogWindow", logBar, &registry, TMenu::PopupMenu);
    QMenu* functions = static_cast<TMenuBar*>(logBar)->findMenu("MenuBarLogWindow/MenuFunctions");
    ASSERT_NE(functions, nullptr);
    EXPECT_TRUE(MenuSeedsEntries(functions).contains("ActClearLog"));

    std::unique_ptr<QMenu> popup(ActionUiHooks().buildMenu("PopupMenuMontageAddTrack", &registry, nullptr));
    auto* menu = qobject_cast<TMenu*>(popup.get());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->kind(), TMenu::PopupMenu);
    EXPECT_EQ(MenuSeedsEntries(menu).first(), QByteArray("ActAddStereoTrack"));
}

} // namespace

#include "menu_seeds_test.moc"
