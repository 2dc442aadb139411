// The command tree (filtering, check boxes, resets) and the customisation
// dialog (search modes, both variants, reset, Cancel) on a small menu whose
// option store lives in memory.

#include "tests/lib.qtx/source/dialogs/dialog_test_support.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/dialogs/commands/action_item_model.h"
#include "lib.qtx/source/dialogs/commands/command_tree_hooks.h"
#include "lib.qtx/source/dialogs/commands/customize_command_dialog.h"
#include "lib.qtx/source/dialogs/commands/menu_item_node.h"
#include "lib.qtx/source/dialogs/commands/menu_item_tree_view.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <memory>
#include <vector>

namespace {

const TCommandDescriptor kTreeCommands[] = {
    {"ActTreeOpen", nullptr, 0x200, 1, -1, nullptr, nullptr, "Open Document", nullptr, nullptr, nullptr,
     "Opens a file from disk", "open 16", {}, 0, 0},
    {"ActTreeSave", nullptr, 0x200, 1, -1, nullptr, nullptr, "Save Document", nullptr, nullptr, nullptr, nullptr,
     "save 16", {}, 0, 0},
    {"ActTreeCut", nullptr, 0x200, 1, -1, nullptr, nullptr, "Cut", nullptr, nullptr, nullptr, nullptr, "cut 16", {},
     0, 0},
    {"ActTreeRecent", nullptr, 0x200, 1, -1, nullptr, nullptr, "Recent Entry", nullptr, nullptr, nullptr, nullptr,
     "open 16", {}, 0, 0},
    {"MenuTree/File", nullptr, 0x200, 1, -1, nullptr, nullptr, "File", nullptr, nullptr, nullptr, nullptr, nullptr, {},
     ActionOption::Menu, 0},
    {"MenuTree/Edit", nullptr, 0x200, 1, -1, nullptr, nullptr, "Edit", nullptr, nullptr, nullptr, nullptr, nullptr, {},
     ActionOption::Menu, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}, 0, 0},
};

constexpr char kMenuKey[] = "MenuBarTree";
constexpr uint32_t kCommand = MenuEntryFlag::kShortcutEditable;
constexpr uint32_t kTopMenu = MenuEntryFlag::kMenu;
constexpr uint32_t kSeparator = MenuEntryFlag::kSeparator;
constexpr uint32_t kGeneratedMenu = MenuEntryFlag::kSubMenu | MenuEntryFlag::kGeneratedSubMenu;

// File (Open, separator, Save), Edit (Cut, a generated Recent submenu
// with one generated entry).
std::unique_ptr<TMenuItemNode> MakeMenuTree()
{
    auto root = std::make_unique<TMenuItemNode>();
    TMenuItemNode* file = AddMenuItemNode(root.get(), "MenuTree/File", kTopMenu, nullptr);
    AddMenuItemNode(file, "ActTreeOpen", kCommand, nullptr);
    AddMenuItemNode(file, "", kSeparator, nullptr);
    AddMenuItemNode(file, "", kSeparator, nullptr);
    AddMenuItemNode(file, "ActTreeSave", kCommand, nullptr);
    TMenuItemNode* edit = AddMenuItemNode(root.get(), "MenuTree/Edit", kTopMenu, nullptr);
    AddMenuItemNode(edit, "ActTreeCut", kCommand, nullptr);
    TMenuItemNode* recent = AddMenuItemNode(edit, "MenuTree/Edit/Recent", kGeneratedMenu, nullptr);
    recent->text = QStringLiteral("Recent");
    TMenuItemNode* entry = AddMenuItemNode(recent, "ActTreeRecent", kCommand, nullptr);
    entry->generatedIndex = 1;
    return root;
}

QStringList Flatten(const TMenuItemNode& node)
{
    QStringList texts;
    for (const TMenuItemNode* child : node.children) {
        texts << (child->isSeparator() ? QStringLiteral("-") : child->text);
        for (const QString& text : Flatten(*child))
            texts << QStringLiteral("  ") + text;
    }
    return texts;
}

const TMenuItemNode* FindNode(const TMenuItemNode& node, const QByteArray& key)
{
    if (node.key == key)
        return &node;
    for (const TMenuItemNode* child : node.children) {
        if (const TMenuItemNode* found = FindNode(*child, key))
            return found;
    }
    return nullptr;
}

QModelIndex FindIndex(const QAbstractItemModel& model, const QString& text, int column, const QModelIndex& parent = {})
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.data().toString() == text)
            return index.siblingAtColumn(column);
        const QModelIndex found = FindIndex(model, text, column, index);
        if (found.isValid())
            return found;
    }
    return {};
}

struct TEditCall
{
    QByteArray key;
    int sections;
    int focus;
};

// The menu item option store, the shortcuts dialog and the capabilities
// of a program that offers menu customisation too.
class CommandTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterActionDescriptors(kTreeCommands);
        DeleteActionGerms();
        CustomizeCapabilities().menus = true;
        CommandSearchMemory() = {};
        TCommandTreeHooks& hooks = CommandTreeHooks();
        hooks.menuItemOption = [this](const QByteArray& menuKey, const TMenuItemNode& node, bool create) -> uint32_t* {
            const QByteArray id = menuKey + '\n' + node.key;
            auto it = m_options.find(id);
            if (it == m_options.end()) {
                if (!create)
                    return nullptr;
                it = m_options.insert(id, node.flags);
            }
            return &it.value();
        };
        hooks.saveMenuItemOptions = [this] { ++m_saves; };
        hooks.editShortcuts = [this](QWidget*, const QString&, TActionRegistry*, int, int sections, int focus,
                                     const TActionKey& key, int) {
            m_edits.push_back({key, sections, focus});
            return 0;
        };
    }
    void TearDown() override
    {
        CommandTreeHooks() = {};
        CustomizeCapabilities() = {};
        CommandSearchMemory() = {};
        DeleteActionGerms();
    }

    bool hiddenInMenu(const QByteArray& key) const
    {
        return m_options.value(QByteArray(kMenuKey) + '\n' + key) & MenuEntryFlag::kHiddenInMenu;
    }

    QHash<QByteArray, uint32_t> m_options;
    int m_saves = 0;
    std::vector<TEditCall> m_edits;
};

TEST_F(CommandTree, KeepsOneOfTwoSeparatorsInARow)
{
    const auto tree = MakeMenuTree();
    EXPECT_EQ(Flatten(*tree), QStringList({"File", "  Open Document", "  -", "  Save Document", "Edit", "  Cut",
                                           "  Recent", "    Recent Entry"}));
}

TEST_F(CommandTree, FiltersByMode)
{
    struct Case
    {
        const char* name;
        int mode;
        QString pattern;
        bool wildcard;
        QStringList expected;
    };
    const Case cases[] = {
        {"names drop separators", 0, "*document*", true, {"File", "  Open Document", "  Save Document"}},
        {"a matching menu title stays without matching commands", 0, "edit", true, {"Edit"}},
        {"menu mode keeps a matching menu whole", 2, "file", true,
         {"File", "  Open Document", "  -", "  Save Document"}},
        {"menu mode finds no command by its own name", 2, "cut", true, {}},
        {"description joins the name", 1, "from disk", true, {"File", "  Open Document"}},
        {"name only does not search the description", 0, "from disk", true, {}},
        {"an invalid expression filters nothing", 0, "(unclosed", false,
         {"File", "  Open Document", "  -", "  Save Document", "Edit", "  Cut", "  Recent", "    Recent Entry"}},
    };
    const auto tree = MakeMenuTree();
    for (const Case& c : cases) {
        const QRegularExpression expression =
            c.wildcard ? QRegularExpression::fromWildcard(c.pattern, Qt::CaseInsensitive,
                                                          QRegularExpression::UnanchoredWildcardConversion)
                       : QRegularExpression(c.pattern, QRegularExpression::CaseInsensitiveOption);
        const std::unique_ptr<TMenuItemNode> filtered(tree->filteredCopy(expression, c.mode));
        EXPECT_EQ(Flatten(*filtered), c.expected) << c.name;
    }
    EXPECT_EQ(Flatten(*tree).size(), 8) << "the source tree stays whole";
}

TEST_F(CommandTree, CheckBoxesFollowMenuAndBarVisibility)
{
    const auto tree = MakeMenuTree();
    TActionItemModel model(nullptr, kMenuKey, tree.get(), ck_Menu | ck_Bar);
    const QModelIndex fileMenu = FindIndex(model, "File", TActionItemModel::kColumnMenu);
    const QModelIndex open = FindIndex(model, "Open Document", TActionItemModel::kColumnMenu);
    ASSERT_TRUE(open.isValid());
    EXPECT_TRUE(open.flags() & Qt::ItemIsEnabled);

    // Hiding a menu that hides its contents freezes its commands' boxes.
    ASSERT_TRUE(model.setData(fileMenu, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(hiddenInMenu("MenuTree/File"));
    EXPECT_EQ(open.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(open.flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(model.menuChanged());

    // The separator reads as hyphens and can be hidden like a command.
    const QModelIndex separator = FindIndex(model, "---------------------", TActionItemModel::kColumnMenu);
    ASSERT_TRUE(separator.isValid());
    EXPECT_TRUE(separator.flags() & Qt::ItemIsUserCheckable);

    // Generated entries of a menu shown as a bar button follow their
    // menu visibility on the bar.
    m_options.insert(QByteArray(kMenuKey) + "\nMenuTree/Edit", kTopMenu | MenuEntryFlag::kShownInBar);
    const QModelIndex recentEntryBar = FindIndex(model, "Recent Entry", TActionItemModel::kColumnBar);
    EXPECT_EQ(MenuItemCheckState(kMenuKey, *model.nodeOf(recentEntryBar), TActionItemModel::kColumnBar), 6);
    const QModelIndex recentEntryMenu = recentEntryBar.siblingAtColumn(TActionItemModel::kColumnMenu);
    ASSERT_TRUE(model.setData(recentEntryMenu, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(MenuItemCheckState(kMenuKey, *model.nodeOf(recentEntryBar), TActionItemModel::kColumnBar), 3);
    EXPECT_FALSE(recentEntryBar.flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(model.barChanged());
}

TEST_F(CommandTree, CancelPutsBackTheVisibilityFoundOnOpening)
{
    m_options.insert(QByteArray(kMenuKey) + "\nActTreeSave", kCommand | MenuEntryFlag::kHiddenInMenu);
    TCustomizeCommandDialog dialog(nullptr, "Test", kMenuKey, MakeMenuTree(), ck_Menu | ck_Bar, false);
    TActionItemModel* model = dialog.model();
    dialog.treeView()->expandAll();
    ASSERT_TRUE(model->setData(FindIndex(*model, "Open Document", 1), Qt::Unchecked, Qt::CheckStateRole));
    ASSERT_TRUE(model->setData(FindIndex(*model, "Save Document", 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(hiddenInMenu("ActTreeOpen"));
    EXPECT_FALSE(hiddenInMenu("ActTreeSave"));

    dialog.reject();
    EXPECT_FALSE(hiddenInMenu("ActTreeOpen"));
    EXPECT_TRUE(hiddenInMenu("ActTreeSave"));
    model->applyChanges(nullptr, false);
    EXPECT_EQ(m_saves, 0);
}

TEST_F(CommandTree, AcceptKeepsVisibilitySavesAndRemembersTheSearch)
{
    TCustomizeCommandDialog dialog(nullptr, "Test", kMenuKey, MakeMenuTree(), ck_Menu | ck_KeyShortcut, false);
    auto* text = dialog.findChild<QLineEdit*>("m_searchedText");
    text->setText("save");
    TActionItemModel* model = dialog.model();
    ASSERT_TRUE(model->setData(FindIndex(*model, "Save Document", 1), Qt::Unchecked, Qt::CheckStateRole));
    dialog.accept();
    model->applyChanges(nullptr, true);
    EXPECT_TRUE(hiddenInMenu("ActTreeSave"));
    EXPECT_EQ(m_saves, 1);
    EXPECT_EQ(CommandSearchMemory().text, "save");

    // Cancel leaves the remembered search as it was.
    TCustomizeCommandDialog second(nullptr, "Test", kMenuKey, MakeMenuTree(), ck_Menu | ck_KeyShortcut, false);
    second.findChild<QLineEdit*>("m_searchedText")->setText("cut");
    second.reject();
    EXPECT_EQ(CommandSearchMemory().text, "save");
}

TEST_F(CommandTree, OffersTheControlsOfItsKinds)
{
    struct Case
    {
        const char* name;
        int kinds;
        QByteArray menuKey;
        QStringList modes;
        QStringList resetEntries;
        std::vector<int> shownColumns;
        bool searchShown;
    };
    const Case cases[] = {
        {"command bar alone", ck_Bar, kMenuKey, {"Search Name", "Search Name and Description", "Search Menu"},
         {"Command Bar Configuration"}, {0, 2}, false},
        {"menu, bar and keys", ck_Menu | ck_Bar | ck_KeyShortcut, kMenuKey,
         {"Search Name", "Search Name and Description", "Search Menu", "Search Keyboard Shortcut"},
         {"Menu Configuration", "Command Bar Configuration", "Keyboard Shortcuts", "", "All"}, {0, 1, 2, 3}, true},
        {"categories with keys, keywords and MIDI", ck_KeyShortcut | ck_Keyword | ck_MidiTrigger, {},
         {"Search Name", "Search Name and Description", "Search Keyboard Shortcut"}, {"Keyboard Shortcuts"},
         {0, 3}, true},
    };
    for (const Case& c : cases) {
        TCustomizeCommandDialog dialog(nullptr, "Test", c.menuKey, MakeMenuTree(), c.kinds, false);
        QStringList modes;
        auto* combo = dialog.findChild<QComboBox*>("m_searchModeComboBox");
        for (int i = 0; i < combo->count(); ++i)
            modes << combo->itemText(i);
        EXPECT_EQ(modes, c.modes) << c.name;
        QStringList entries;
        for (const QAction* action : dialog.findChild<QPushButton*>("m_reset")->menu()->actions())
            entries << action->text();
        EXPECT_EQ(entries, c.resetEntries) << c.name;
        std::vector<int> shown;
        for (int column = 0; column < 7; ++column) {
            if (!dialog.treeView()->header()->isSectionHidden(column))
                shown.push_back(column);
        }
        EXPECT_EQ(shown, c.shownColumns) << c.name;
        EXPECT_EQ(!dialog.findChild<QLineEdit*>("m_searchedText")->isHidden(), c.searchShown) << c.name;
    }
}

TEST_F(CommandTree, RememberedKeyShortcutModeWithoutTextShowsNoUnboundCommand)
{
    CommandSearchMemory().mode = csm_KeyShortcut;
    TCustomizeCommandDialog dialog(nullptr, {}, kMenuKey, MakeMenuTree(), ck_KeyShortcut, false);
    EXPECT_EQ(dialog.searchMode(), csm_KeyShortcut);
    EXPECT_TRUE(dialog.filteredTree()->children.isEmpty());

    // A mode the dialog does not offer falls back to names without the text.
    CommandSearchMemory() = {csm_Keyword, "cut", true};
    TCustomizeCommandDialog fallback(nullptr, {}, kMenuKey, MakeMenuTree(), ck_KeyShortcut, false);
    EXPECT_EQ(fallback.searchMode(), csm_Name);
    EXPECT_TRUE(fallback.findChild<QLineEdit*>("m_searchedText")->text().isEmpty());
    EXPECT_EQ(fallback.filteredTree()->children.size(), 2);
}

TEST_F(CommandTree, ResetAfterSearchResetsOnlyTheCommandsFound)
{
    for (const char* key : {"ActTreeOpen", "ActTreeCut"})
        m_options.insert(QByteArray(kMenuKey) + '\n' + key, kCommand | MenuEntryFlag::kHiddenInMenu);
    TCustomizeCommandDialog dialog(nullptr, {}, kMenuKey, MakeMenuTree(), ck_Menu | ck_Bar, false);
    dialog.findChild<QLineEdit*>("m_searchedText")->setText("open");

    TModalAnswerer answerer([](QWidget* box) {
        auto* question = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(question, nullptr);
        question->button(QMessageBox::Ok)->click();
    });
    dialog._ActResetShowInMenu();
    EXPECT_TRUE(answerer.shown);
    EXPECT_FALSE(hiddenInMenu("ActTreeOpen"));
    EXPECT_TRUE(hiddenInMenu("ActTreeCut"));
    EXPECT_TRUE(dialog.model()->menuChanged());
}

TEST_F(CommandTree, DoubleClickEditsACommandAndFoldsAMenu)
{
    CustomizeCapabilities().keywords = true;
    TCustomizeCommandDialog dialog(nullptr, {}, {}, MakeMenuTree(), ck_KeyShortcut | ck_Keyword, false);
    TActionItemModel* model = dialog.model();
    dialog.treeView()->expandAll();

    EXPECT_TRUE(model->setData(FindIndex(*model, "Cut", TActionItemModel::kColumnKeyword), {}, Qt::UserRole));
    ASSERT_EQ(m_edits.size(), 1u);
    EXPECT_EQ(m_edits[0].key, "ActTreeCut");
    EXPECT_EQ(m_edits[0].focus, 2);
    EXPECT_EQ(m_edits[0].sections, 1 | 2);

    const QModelIndex edit = FindIndex(*model, "Edit", TActionItemModel::kColumnKeyword);
    ASSERT_TRUE(dialog.treeView()->isExpanded(edit.siblingAtColumn(0)));
    EXPECT_FALSE(model->setData(edit, {}, Qt::UserRole));
    EXPECT_FALSE(dialog.treeView()->isExpanded(edit.siblingAtColumn(0)));
    EXPECT_EQ(m_edits.size(), 1u);
}

TEST_F(CommandTree, EmbeddedDialogAppliesThroughItsAdapter)
{
    auto registries = std::make_shared<QList<TActionRegistry*>>();
    std::unique_ptr<TCustomizeDialogAdapter> adapter(
        CreateEmbeddedCustomizeDialog(nullptr, "Shortcuts", MakeMenuTree(), registries, ck_KeyShortcut));
    auto* dialog = qobject_cast<TCustomizeCommandDialog*>(adapter->dialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Customize Commands - Shortcuts");
    EXPECT_TRUE(dialog->findChild<QDialogButtonBox*>("m_buttonBox")->isHidden());
    dialog->findChild<QLineEdit*>("m_searchedText")->setText("cut");
    adapter->accept();
    EXPECT_EQ(CommandSearchMemory().text, "cut");
    delete dialog;
}

} // namespace
