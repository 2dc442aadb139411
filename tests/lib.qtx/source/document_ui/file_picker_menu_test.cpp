// The file picker menu: the files each group shows with its group-level
// actions, the recent files, the browse entries, building once, and the
// delivery that always comes after the menu's slot returned.

#include "tests/lib.qtx/source/document_ui/document_ui_fixture.h"

#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/document_ui/file_picker_menu.h"
#include "lib.qtx/source/document_ui/menu_search_field.h"
#include "lib.qtx/source/documents/history/file_path_history.h"
#include "lib.qtx/source/documents/history/recent_folders.h"

#include <QtCore/QDateTime>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace {

class FilePickerMenuTest : public DocumentUiTest
{
protected:
    void SetUp() override
    {
        DocumentUiTest::SetUp();
        savedFolders = recentFolders();
        recentFolders().clear();
        savedSettings = FileHistorySettings();
        FileHistorySettings().lruMaxEx = 100;
    }
    void TearDown() override
    {
        recentFolders() = savedFolders;
        FileHistorySettings() = savedSettings;
        DocumentUiTest::TearDown();
    }
    // A group of opened ('o') and closed ('c') items in that order.
    TFileGroup* groupOf(const QString& pattern, const QString& prefix)
    {
        TFileGroup* group = project->createFileGroup(0, TFileGroupId(), true);
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            auto* item = new TFileItem(type.get());
            item->paths = TFilePathUnion(makeFile(QStringLiteral("%1%2.uid").arg(prefix).arg(i, 2, 10, QChar(u'0'))));
            item->isOpen = pattern[i] == u'o';
            group->addItem(item);
        }
        return group;
    }
    TFilePickerMenu* menu(int32_t mode, int32_t purpose = 0)
    {
        auto* made = new TFilePickerMenu(nullptr, "UiDoc", mode, purpose,
                                         [this](const TPickedStuff& stuff) { delivered.append(stuff); });
        menus.emplace_back(made);
        return made;
    }
    static QStringList textsOf(const QMenu* target)
    {
        QStringList texts;
        for (const QAction* action : target->actions()) {
            if (action->isSeparator() && action->text().isEmpty())
                texts.append(QStringLiteral("--"));
            else
                texts.append(action->isSeparator() ? QStringLiteral("[%1]").arg(action->text()) : action->text());
        }
        return texts;
    }
    static QMenu* subMenu(const QMenu* target, const QString& title)
    {
        for (const QAction* action : target->actions()) {
            if (action->menu() && action->text() == title)
                return action->menu();
        }
        return nullptr;
    }
    static QAction* actionOf(const QMenu* target, const QString& text, int nth = 0)
    {
        for (QAction* action : target->actions()) {
            if (action->text() == text && nth-- == 0)
                return action;
        }
        return nullptr;
    }
    static int countOf(const QStringList& texts, const QString& text) { return int(texts.count(text)); }
    static int fileEntries(const QStringList& texts, const QString& prefix)
    {
        int count = 0;
        for (const QString& text : texts)
            count += text.startsWith(prefix) ? 1 : 0;
        return count;
    }

    QList<TPickedStuff> delivered;
    std::vector<std::unique_ptr<TFilePickerMenu>> menus;
    QStringList savedFolders;
    TFileHistorySettings savedSettings;
};

TEST_F(FilePickerMenuTest, AGroupShowsAtMost25FilesAndTwoClosedOnes)
{
    // 22 opened, 3 closed, 8 opened, 7 closed: 30 opened, 10 closed.
    TFileGroup* group = groupOf(QString(22, u'o') + QString(3, u'c') + QString(8, u'o') + QString(7, u'c'),
                                QStringLiteral("g"));
    TFilePickerMenu* picker = menu(0);
    ASSERT_TRUE(picker->addFileGroupFiles(group, false, false));
    const QStringList texts = textsOf(picker);
    EXPECT_EQ(fileEntries(texts, QStringLiteral("g")), 27);
    EXPECT_EQ(countOf(texts, QStringLiteral("More Opened Files...")), 1);
    EXPECT_EQ(countOf(texts, QStringLiteral("More Closed Files...")), 1);
    const qsizetype closedSection = texts.indexOf(QStringLiteral("[Closed Files]"));
    ASSERT_GE(closedSection, 0);
    EXPECT_TRUE(texts[closedSection + 1].startsWith(QStringLiteral("g22")));
    EXPECT_TRUE(texts[closedSection + 2].startsWith(QStringLiteral("g23")));

    // First 25 items all opened: no closed section at all.
    TFileGroup* opened = groupOf(QString(25, u'o') + QString(3, u'c'), QStringLiteral("h"));
    TFilePickerMenu* second = menu(0);
    ASSERT_TRUE(second->addFileGroupFiles(opened, false, false));
    EXPECT_FALSE(textsOf(second).contains(QStringLiteral("[Closed Files]")));
}

TEST_F(FilePickerMenuTest, GroupLevelActionsFollowModeAndCounts)
{
    const struct
    {
        const char* name;
        const char* pattern;
        int mode;
        QStringList expectedTail; // the entries after the files, in order (sections in brackets)
    } cases[] = {
        {"three opened, several", "ooo", 1, {QStringLiteral("Select All"), QStringLiteral("Select Multiple...")}},
        {"three opened, one", "ooo", 0, {}},
        {"single file", "o", 1, {}},
    };
    for (const auto& c : cases) {
        TFileGroup* group = groupOf(QString::fromLatin1(c.pattern), QStringLiteral("f"));
        TFilePickerMenu* picker = menu(c.mode);
        ASSERT_TRUE(picker->addFileGroupFiles(group, false, false)) << c.name;
        QStringList texts = textsOf(picker);
        EXPECT_FALSE(texts.contains(QStringLiteral("[Closed Files]"))) << c.name;
        texts.removeIf([](const QString& text) { return text.startsWith(u'f') || text.startsWith(u'['); });
        EXPECT_EQ(texts, c.expectedTail) << c.name;
        for (TFileItem* item : group->items())
            group->deleteItem(item);
    }

    // Two opened and two closed, several files: three sections with actions.
    TFileGroup* both = groupOf(QStringLiteral("oocc"), QStringLiteral("b"));
    TFilePickerMenu* picker = menu(1);
    ASSERT_TRUE(picker->addFileGroupFiles(both, false, false));
    QStringList texts = textsOf(picker);
    texts.removeIf([](const QString& text) { return text.startsWith(u'b'); });
    EXPECT_EQ(texts, (QStringList{QStringLiteral("[Opened Files]"), QStringLiteral("Select All"),
                                  QStringLiteral("Select Multiple..."), QStringLiteral("[Closed Files]"),
                                  QStringLiteral("Select All"), QStringLiteral("Select Multiple..."),
                                  QStringLiteral("[Opened and Closed Files]"), QStringLiteral("Select All"),
                                  QStringLiteral("Select Multiple...")}));
    EXPECT_EQ(picker->groupActionData().size(), 6);

    // The closed files' "Select All" delivers the two closed items, later.
    QAction* closedAll = actionOf(picker, QStringLiteral("Select All"), 1);
    ASSERT_NE(closedAll, nullptr);
    closedAll->trigger();
    EXPECT_TRUE(delivered.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].items, both->closedItems(type.get()));
}

TEST_F(FilePickerMenuTest, TheDeliveryComesAfterTheMenuSlotReturned)
{
    TFileGroup* group = groupOf(QStringLiteral("o"), QStringLiteral("d"));
    TFilePickerMenu* picker = menu(0);
    ASSERT_TRUE(picker->addFileGroupFiles(group, false, false));
    QAction* file = nullptr;
    for (QAction* action : picker->actions()) {
        if (action->text().startsWith(u'd'))
            file = action;
    }
    ASSERT_NE(file, nullptr);
    file->trigger();
    EXPECT_TRUE(delivered.isEmpty()); // not from within the slot
    QCoreApplication::processEvents();
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].items, group->items());
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered.size(), 1); // once

    // An item gone since the build delivers nothing.
    group->deleteItem(group->items().first());
    file->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered.size(), 1);
}

TEST_F(FilePickerMenuTest, OnlyFifteenGroupsAndTheActiveOneCheckedAmongSeveral)
{
    for (TFileGroup* existing : project->fileGroups())
        ASSERT_TRUE(existing->items().isEmpty());
    QList<TFileGroup*> made;
    for (int i = 0; i < 16; ++i) {
        made.append(groupOf(QStringLiteral("o"), QStringLiteral("m%1_").arg(i)));
        made.back()->setUntitledName({QStringLiteral("Group %1").arg(i), false});
    }
    project->setActiveFileGroup(made[3]->groupId(), true);
    TFilePickerMenu* picker = menu(0);
    picker->buildMenu();
    int groupMenus = 0;
    for (const QAction* action : picker->actions()) {
        if (action->menu() && action->text().startsWith(QStringLiteral("Group ")))
            ++groupMenus;
    }
    const qsizetype before = project->fileGroups().size() - 16;
    EXPECT_EQ(groupMenus, std::max<qsizetype>(0, 15 - before));
    for (const QAction* action : picker->actions()) {
        if (action->menu() && action->text().startsWith(QStringLiteral("Group "))) {
            EXPECT_EQ(action->isChecked(), action->text() == QStringLiteral("Group 3"));
        }
    }
}

TEST_F(FilePickerMenuTest, RecentFilesShowTwentyAndAListAction)
{
    const struct
    {
        int files;
        int mode;
        int shown;
        const char* more; // "" for none
    } cases[] = {
        {25, 0, 20, "More Recent Files..."},
        {5, 1, 5, "Select Multiple..."},
        {1, 1, 1, ""},
        {0, 0, 0, ""},
    };
    int made = 0;
    for (const auto& c : cases) {
        const QList<TRecentFileEntry> old = manager->history().recentFiles();
        for (const TRecentFileEntry& entry : old)
            manager->history().removePath(entry.path);
        for (int i = 0; i < c.files; ++i) {
            manager->history().addRecentFile(makeFile(QStringLiteral("r%1.uid").arg(made++)), "UiDoc",
                                             QDateTime::currentDateTime(), QDateTime(),
                                             TFilePathHistory::EContext::ClosingFile);
        }
        TFilePickerMenu* picker = menu(c.mode);
        EXPECT_EQ(picker->addRecentFiles(true), c.files > 0) << c.files;
        QMenu* recent = subMenu(picker, QStringLiteral("Recent Files"));
        ASSERT_NE(recent, nullptr);
        EXPECT_EQ(recent->menuAction()->isEnabled(), c.files > 0);
        const QStringList texts = textsOf(recent);
        EXPECT_EQ(fileEntries(texts, QStringLiteral("r")), c.shown) << c.files;
        if (*c.more)
            EXPECT_EQ(texts.back(), QString::fromLatin1(c.more)) << c.files;
        else
            EXPECT_FALSE(texts.contains(QStringLiteral("--"))) << c.files;
    }
}

TEST_F(FilePickerMenuTest, BuiltOnceOnlyWithThatPurpose)
{
    for (const int purpose : {0, int(TFilePickerMenu::kBuildOnce)}) {
        TFilePickerMenu* picker = menu(0, purpose);
        emit picker->aboutToShow();
        EXPECT_TRUE(picker->isBuilt());
        const QStringList before = textsOf(picker);
        recentFolders().append(TPath(folder.path()).text()); // "Browse..." would become a sub-menu
        emit picker->aboutToShow();
        EXPECT_EQ(textsOf(picker) == before, purpose != 0) << purpose;
        recentFolders().clear();
    }
}

TEST_F(FilePickerMenuTest, BrowseEntriesAndTheirStartFolder)
{
    TFilePickerMenu* picker = menu(1, TFilePickerMenu::kInsert);
    EXPECT_EQ(picker->title(), QStringLiteral("Insert UiDocs"));
    picker->buildMenu();
    EXPECT_NE(actionOf(picker, QStringLiteral("Browse...")), nullptr);

    const QString existing = TPath(folder.path()).text();
    recentFolders() = QStringList{existing, existing + QStringLiteral("\\gone")};
    picker->clear();
    picker->buildMenu();
    EXPECT_EQ(actionOf(picker, QStringLiteral("Browse...")), nullptr);
    QMenu* browse = subMenu(picker, QStringLiteral("Browse"));
    ASSERT_NE(browse, nullptr);
    const QStringList texts = textsOf(browse);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Open File Selector..."), QStringLiteral("[From Recent Folder]"),
                                  TPath(existing).toNativeText(),
                                  TPath(existing + QStringLiteral("\\gone")).toNativeText()}));

    QStringList starts;
    DocumentUiHooks().runOpenSelector = [&starts, this](TOpenSelection& selection) {
        starts.append(selection.initialFolder);
        selection.chosenPaths = {makeFile(QStringLiteral("picked.uid"))};
        selection.chosenFolder = TPath(folder.path()).text();
        return true;
    };
    actionOf(browse, TPath(existing).toNativeText())->trigger();
    actionOf(browse, TPath(existing + QStringLiteral("\\gone")).toNativeText())->trigger();
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts[0], existing);
    EXPECT_EQ(starts[1], type->initialOpenFolder()); // not a folder: the type's own
    QCoreApplication::processEvents();
    ASSERT_EQ(delivered.size(), 2);
    EXPECT_EQ(delivered[0].filePaths.size(), 1);
}

TEST_F(FilePickerMenuTest, ClipboardFilesOfTheTypeAreDeliveredEvenWhenNoneRemain)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    const auto savedAccepts = GuiHooks().documentTypeAccepts;
    GuiHooks().documentTypeAccepts = [this](const QByteArray& key, const QString& path) {
        return key == "UiDoc" && type->acceptsFile(path, 0);
    };
    const QString a = makeFile(QStringLiteral("clip_a.uid"));
    const QString b = makeFile(QStringLiteral("clip_b.uid"));
    const QString other = makeFile(QStringLiteral("clip.txt"));
    auto* data = new QMimeData();
    data->setUrls({QUrl::fromLocalFile(TPath(a).toSystemPath()), QUrl::fromLocalFile(TPath(other).toSystemPath()),
                   QUrl::fromLocalFile(TPath(b).toSystemPath())});
    clipboard->setMimeData(data);
    for (const int mode : {0, 1}) {
        TFilePickerMenu* picker = menu(mode);
        picker->buildMenu();
        QAction* paste = actionOf(picker, QStringLiteral("Files From Clipboard"));
        ASSERT_NE(paste, nullptr);
        EXPECT_TRUE(paste->isEnabled());
        paste->trigger();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(delivered.size(), 2);
    EXPECT_EQ(delivered[0].filePaths, QStringList{a});
    EXPECT_EQ(delivered[1].filePaths, (QStringList{a, b}));

    // Nothing of the type left: an empty stuff still arrives.
    auto* foreign = new QMimeData();
    foreign->setUrls({QUrl::fromLocalFile(TPath(other).toSystemPath())});
    clipboard->setMimeData(foreign);
    TFilePickerMenu* picker = menu(1);
    picker->buildMenu();
    actionOf(picker, QStringLiteral("Files From Clipboard"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(delivered.size(), 3);
    EXPECT_TRUE(delivered[2].isEmpty());
    clipboard->clear();
    GuiHooks().documentTypeAccepts = savedAccepts;
}

TEST_F(FilePickerMenuTest, TheApplicationEntryAndTheSwitchedEntriesTakeTheirPlaces)
{
    TFileGroup* group = groupOf(QStringLiteral("oo"), QStringLiteral("t"));
    QByteArray hookKey;
    int hookMode = -1;
    DocumentUiHooks().filePickerHook = [&](QMenu* menu, const QByteArray& key, int32_t mode,
                                           const TPickedStuffFunction& deliver) {
        hookKey = key;
        hookMode = mode;
        auto* own = new QMenu(QStringLiteral("Audio Files inside Audio Montages"), menu);
        QAction* pick = own->addAction(QStringLiteral("inside.uid"));
        QObject::connect(pick, &QAction::triggered, own, [deliver] {
            postPickedStuffDelivery(deliver, TPickedStuff::fromFilePaths({QStringLiteral("inside.uid")}));
        });
        return own;
    };
    QList<TFileItemId> checked;
    DocumentUiHooks().checkedTabFileItems = [&checked] { return checked; };
    bool tabs = false;
    bool names = false;
    DocumentUiHooks().tabCheckBoxesEnabled = [&tabs] { return tabs; };
    DocumentUiHooks().fileNameListEnabled = [&names] { return names; };

    const struct
    {
        const char* name;
        int32_t mode;
        bool tabs;
        bool typeTabs;
        bool names;
        bool tabEntry;
        bool namesEntry;
    } cases[] = {
        {"switches off", 1, false, true, false, false, false},
        {"switches on", 1, true, true, true, true, true},
        {"type without tab boxes", 1, true, false, true, false, true},
        {"one file", 0, true, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tabs = c.tabs;
        names = c.names;
        type->setTabCheckBoxes(c.typeTabs);
        TFilePickerMenu* picker = menu(c.mode);
        picker->buildMenu();
        const QStringList texts = textsOf(picker);
        EXPECT_EQ(hookKey, QByteArray("UiDoc"));
        EXPECT_EQ(hookMode, c.mode);
        // The application's sub-menu comes before the clipboard and the browse entries.
        const qsizetype own = texts.indexOf(QStringLiteral("Audio Files inside Audio Montages"));
        ASSERT_GE(own, 0);
        EXPECT_EQ(texts.value(own + 1), QStringLiteral("--"));
        EXPECT_LT(own, texts.indexOf(QStringLiteral("Files From Clipboard")));
        EXPECT_EQ(texts.contains(QStringLiteral("Tab Selection")), c.tabEntry);
        EXPECT_EQ(texts.contains(QStringLiteral("List of File Names...")), c.namesEntry);
    }

    // The checked tabs are delivered as items, after the slot returned.
    type->setTabCheckBoxes(true);
    tabs = true;
    TFilePickerMenu* picker = menu(1);
    picker->buildMenu();
    EXPECT_FALSE(actionOf(picker, QStringLiteral("Tab Selection"))->isEnabled());
    checked = {group->items().at(1)->id};
    picker->clear();
    picker->buildMenu();
    QAction* tabSelection = actionOf(picker, QStringLiteral("Tab Selection"));
    ASSERT_TRUE(tabSelection->isEnabled());
    delivered.clear();
    tabSelection->trigger();
    EXPECT_TRUE(delivered.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].items, QList<TFileItem*>{group->items().at(1)});

    // The application's entry delivers through the picker's function.
    subMenu(picker, QStringLiteral("Audio Files inside Audio Montages"))->actions().first()->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(delivered.size(), 2);
    EXPECT_EQ(delivered[1].filePaths, QStringList{QStringLiteral("inside.uid")});

    DocumentUiHooks().filePickerHook = {};
    DocumentUiHooks().checkedTabFileItems = {};
    DocumentUiHooks().tabCheckBoxesEnabled = {};
    DocumentUiHooks().fileNameListEnabled = {};
}

TEST_F(FilePickerMenuTest, TheSearchFieldFiltersFilesAndHidesGroupAndHiddenEntries)
{
    groupOf(QStringLiteral("oocc"), QStringLiteral("song"));
    TFilePickerMenu* picker = menu(1);
    picker->buildMenu();
    TMenuSearchField* field = MenuSearchField(picker);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(picker->actions().first(), field);
    ASSERT_FALSE(picker->groupActionData().isEmpty());

    const auto visibleTexts = [](const QMenu* target) {
        QStringList texts;
        for (const QAction* action : target->actions()) {
            if (action->isVisible() && !action->isSeparator() && !action->text().isEmpty())
                texts.append(action->text());
        }
        return texts;
    };
    QMenu* groupMenu = nullptr;
    for (const QAction* action : picker->actions()) {
        if (action->menu() && action->menu()->actions().size() > 4)
            groupMenu = action->menu();
    }
    ASSERT_NE(groupMenu, nullptr);
    const QStringList before = visibleTexts(groupMenu);
    ASSERT_TRUE(before.contains(QStringLiteral("Select All")));

    field->lineEdit()->setText(QStringLiteral("SONG01"));
    const QStringList matched = visibleTexts(groupMenu);
    ASSERT_EQ(matched.size(), 1);
    EXPECT_TRUE(matched.first().startsWith(QStringLiteral("song01")));
    EXPECT_TRUE(groupMenu->menuAction()->isVisible());
    // Entries without a match and the browse entries go.
    EXPECT_FALSE(actionOf(picker, QStringLiteral("Files From Clipboard"))->isVisible());

    field->lineEdit()->setText(QStringLiteral("nothing like it"));
    EXPECT_FALSE(groupMenu->menuAction()->isVisible());

    field->lineEdit()->clear();
    EXPECT_EQ(visibleTexts(groupMenu), before);
    EXPECT_TRUE(actionOf(picker, QStringLiteral("Files From Clipboard"))->isVisible());
}

} // namespace
