// The recent-file menus: the per-type submenus and the single-type form,
// the limits and their list actions, rebuilding without duplicates, the
// menu texts, the binding to the open command, the right-click menu through
// the menus' own handler and the ribbon's pop-up.

#include "tests/lib.qtx/source/document_ui/document_ui_fixture.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/document_ui/recent_file_menus.h"
#include "lib.qtx/source/documents/history/file_path_history.h"

#include <QtCore/QDateTime>
#include <QtTest/QTest>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

namespace {

constexpr ESelectionCap kSingle = ESelectionCap::Single;

// A type with a recent list and an open command.
class TRecentMetaDocument : public TUiMetaDocument
{
public:
    TRecentMetaDocument(const char* key, int32_t id, const QString& suffix, const char* listName,
                        const char* openKey, int32_t order, bool multiple)
        : TUiMetaDocument(key, id, suffix)
    {
        m_recentListName = listName;
        m_openActionKey = openKey;
        m_order = order;
        m_flags.setFlag(EFlag::MultipleSelection, multiple);
    }
};

// The handler of the open commands: records the path of the action that ran.
class TOpenTarget : public QObject
{
    Q_OBJECT

public:
    QStringList opened;
    TActionRegistry* registry = nullptr;

public slots:
    void _ActOpenAud() { record(); }
    void _ActOpenPrj() { record(); }

private:
    void record()
    {
        if (!TActionRegistry::reportActionState(registry, true))
            return;
        if (auto* action = qobject_cast<QAction*>(sender()))
            opened.append(action->data().toString());
    }
};

class RecentFileMenusTest : public DocumentUiTest
{
protected:
    void SetUp() override
    {
        DocumentUiTest::SetUp();
        savedSettings = FileHistorySettings();
        FileHistorySettings().lruMax = 10;
        FileHistorySettings().lruMaxEx = 100;
        audio = std::make_unique<TRecentMetaDocument>("AudTest", 0x1, QStringLiteral("aud"), "Recent Audio Files",
                                                      "ActOpenAud", 10, true);
        projects = std::make_unique<TRecentMetaDocument>("Project", 0x80000000, QStringLiteral("prj"),
                                                         "Recent Projects", "ActOpenPrj", 90, false);
        video = std::make_unique<TRecentMetaDocument>("Video", 0x80, QStringLiteral("vid"), "Recent Videos", "", 50,
                                                      false);
        registry = new TActionRegistry(&target, "TestRegistry", 0, QIcon());
        target.registry = registry;
    }
    void TearDown() override
    {
        delete registry;
        video.reset();
        projects.reset();
        audio.reset();
        FileHistorySettings() = savedSettings;
        DocumentUiTest::TearDown();
    }

    TFilePathHistory& history() { return manager->history(); }
    // Closed files of a type, the last one most recent; their paths.
    QStringList closeFiles(const QString& prefix, const char* suffix, const QByteArray& key, int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            paths.append(makeFile(QStringLiteral("%1%2.%3").arg(prefix).arg(i).arg(QLatin1String(suffix))));
            history().addRecentFile(paths.back(), key, QDateTime::currentDateTime(), QDateTime(),
                                    TFilePathHistory::EContext::ClosingFile);
        }
        return paths;
    }
    static QStringList textsOf(const QMenu* menu)
    {
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts.append(action->isSeparator() ? QStringLiteral("--") : action->text().section(u'\t', 0, 0));
        return texts;
    }
    static QList<QMenu*> submenusOf(const QMenu* menu)
    {
        QList<QMenu*> menus;
        for (const QAction* action : menu->actions()) {
            if (action->menu())
                menus.append(action->menu());
        }
        return menus;
    }
    static int fileActionsOf(const QMenu* menu)
    {
        int count = 0;
        for (const QAction* action : menu->actions())
            count += action->property("_cm_ActionRepresentsPath").toBool() ? 1 : 0;
        return count;
    }

    TFileHistorySettings savedSettings;
    std::unique_ptr<TRecentMetaDocument> audio;
    std::unique_ptr<TRecentMetaDocument> projects;
    std::unique_ptr<TRecentMetaDocument> video;
    TOpenTarget target;
    TActionRegistry* registry = nullptr;
};

TEST_F(RecentFileMenusTest, OneTypeBitBuildsTheFilesDirectlyAfterASeparator)
{
    closeFiles(QStringLiteral("a"), "aud", "AudTest", 2);
    TMenu menu(TMenu::PopupMenu, nullptr);
    menu.addAction(QStringLiteral("Open"));
    EXPECT_EQ(updateFileMenu(history(), registry, &menu, 0x1, kSingle, false), 2);
    EXPECT_TRUE(submenusOf(&menu).isEmpty());
    EXPECT_EQ(textsOf(&menu), (QStringList{QStringLiteral("Open"), QStringLiteral("--"), QStringLiteral("a1"),
                                            QStringLiteral("a0"), QStringLiteral("--"),
                                            QStringLiteral("Select Multiple..."), QStringLiteral("--"),
                                            QStringLiteral("Remove Non-Existing Files From the List"),
                                            QStringLiteral("Clear File List")}));
}

TEST_F(RecentFileMenusTest, SubmenusHoldTheLimitAndTheirListAction)
{
    const struct
    {
        const char* name;
        int audioFiles;
        int projectFiles;
        int shownAudio;
        int shownProjects;
        const char* audioList;   // the list action of the audio submenu, or ""
        const char* projectList; // the same for projects
    } cases[] = {
        {"15 audio, 12 projects", 15, 12, 10, 10, "Select Multiple...", "More Recent Files..."},
        {"exactly the limit", 3, 10, 3, 10, "Select Multiple...", ""},
        {"a single file", 1, 1, 1, 1, "", ""},
    };
    for (const auto& c : cases) {
        const QList<TRecentFileEntry> old = history().recentFiles();
        for (const TRecentFileEntry& entry : old)
            history().removePath(entry.path);
        closeFiles(QStringLiteral("a"), "aud", "AudTest", c.audioFiles);
        closeFiles(QStringLiteral("p"), "prj", "Project", c.projectFiles);
        TMenu menu(TMenu::PopupMenu, nullptr);
        EXPECT_EQ(updateFileMenu(history(), registry, &menu, 0xFFFFFFFFu, kSingle, false),
                  c.shownAudio + c.shownProjects)
            << c.name;
        const QList<QMenu*> subs = submenusOf(&menu);
        ASSERT_EQ(subs.size(), 2) << c.name;
        // Ordered by the types' order: audio (10) before projects (90).
        EXPECT_EQ(subs[0]->objectName(), QStringLiteral("SubMenuOpenAudTest")) << c.name;
        EXPECT_EQ(subs[0]->title(), QStringLiteral("Recent Audio Files")) << c.name;
        EXPECT_EQ(subs[1]->objectName(), QStringLiteral("SubMenuOpenProject")) << c.name;
        EXPECT_TRUE(subs[0]->property("_cm_ContingentMenu").toBool()) << c.name;
        EXPECT_EQ(fileActionsOf(subs[0]), c.shownAudio) << c.name;
        EXPECT_EQ(fileActionsOf(subs[1]), c.shownProjects) << c.name;
        for (int i = 0; i < 2; ++i) {
            const QStringList texts = textsOf(subs[i]);
            const QString list = QString::fromLatin1(i == 0 ? c.audioList : c.projectList);
            EXPECT_EQ(texts.contains(QStringLiteral("Select Multiple...")) ||
                          texts.contains(QStringLiteral("More Recent Files...")),
                      !list.isEmpty())
                << c.name;
            if (!list.isEmpty()) {
                EXPECT_TRUE(texts.contains(list)) << c.name;
            }
            EXPECT_EQ(texts.mid(texts.size() - 2),
                      (QStringList{QStringLiteral("Remove Non-Existing Files From the List"),
                                   QStringLiteral("Clear File List")}))
                << c.name;
        }
    }
}

TEST_F(RecentFileMenusTest, RebuildingLeavesOneCopyAndExitStaysLast)
{
    closeFiles(QStringLiteral("a"), "aud", "AudTest", 3);
    closeFiles(QStringLiteral("p"), "prj", "Project", 2);
    TMenu menu(TMenu::PopupMenu, nullptr);
    menu.addAction(QStringLiteral("Open"));
    auto* exit = new TAction(QStringLiteral("Exit"), &menu);
    exit->setKey("ActExitApp");
    menu.addAction(exit);

    QStringList first;
    for (int round = 0; round < 3; ++round) {
        updateFileMenu(history(), registry, &menu, 0xFFFFFFFFu, kSingle, false);
        EXPECT_EQ(menu.actions().back(), exit) << round;
        EXPECT_EQ(submenusOf(&menu).size(), 2) << round;
        if (round == 0)
            first = textsOf(&menu);
        else
            EXPECT_EQ(textsOf(&menu), first) << round;
        for (qsizetype i = 1; i < menu.actions().size(); ++i)
            EXPECT_FALSE(menu.actions()[i]->isSeparator() && menu.actions()[i - 1]->isSeparator()) << round;
    }

    // The single-type form, rebuilt, keeps no double separators either.
    TMenu single(TMenu::PopupMenu, nullptr);
    single.addAction(QStringLiteral("New"));
    auto* singleExit = new TAction(QStringLiteral("Exit"), &single);
    singleExit->setKey("ActExitApp");
    single.addAction(singleExit);
    QStringList singleFirst;
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(updateFileMenuForSingleDocType(history(), registry, &single, "AudTest", kSingle, false), 3);
        EXPECT_EQ(single.actions().back(), singleExit);
        if (round == 0)
            singleFirst = textsOf(&single);
        else
            EXPECT_EQ(textsOf(&single), singleFirst) << round;
        for (qsizetype i = 1; i < single.actions().size(); ++i)
            EXPECT_FALSE(single.actions()[i]->isSeparator() && single.actions()[i - 1]->isSeparator()) << round;
    }
}

TEST_F(RecentFileMenusTest, WhatIsLeftOutOfTheMenus)
{
    const QStringList shown = closeFiles(QStringLiteral("a"), "aud", "AudTest", 2);
    const QString viewed = makeFile(QStringLiteral("viewed.aud"));
    history().addRecentFile(viewed, "AudTest", QDateTime::currentDateTime(), QDateTime(),
                            TFilePathHistory::EContext::ViewingFile);
    closeFiles(QStringLiteral("v"), "vid", "Video", 2); // no open command
    TMenu menu(TMenu::PopupMenu, nullptr);
    EXPECT_EQ(updateFileMenu(history(), registry, &menu, 0xFFFFFFFFu, kSingle, false), 2);
    const QList<QMenu*> subs = submenusOf(&menu);
    ASSERT_EQ(subs.size(), 1);
    for (const QAction* action : subs[0]->actions())
        EXPECT_NE(action->data().toString(), viewed);

    // A mask without the type lists nothing.
    TMenu none(TMenu::PopupMenu, nullptr);
    EXPECT_EQ(updateFileMenu(history(), registry, &none, 0x80000000u | 0x80u, kSingle, false), 0);
    EXPECT_TRUE(submenusOf(&none).isEmpty());
    EXPECT_EQ(updateFileMenu(history(), registry, nullptr, 0xFFFFFFFFu, kSingle, false), 0);
}

TEST_F(RecentFileMenusTest, MenuTexts)
{
    const QString folder61 = QStringLiteral("\\") + QString(60, u'f');
    const struct
    {
        const char* name;
        QString path;
        QString text;
    } cases[] = {
        {"plain", QStringLiteral("\\music\\take.aud"), QStringLiteral("take\t\\music")},
        {"ampersand", QStringLiteral("\\a&b\\rock & roll.aud"), QStringLiteral("rock && roll\t\\a&&b")},
        {"long folder", folder61 + QStringLiteral("\\x.aud"),
         QStringLiteral("x\t") + folder61.left(30) + QStringLiteral("...") + folder61.right(30)},
        {"two files", QStringLiteral("\\d\\left.aud|right.aud"), QStringLiteral("left | right\t\\d")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recentMenuText(c.path, audio.get()), c.text) << c.name;

    audio->setFlagsForTest(audio->flags() | TMetaDocument::EFlag::ShowExtensions);
    EXPECT_EQ(recentMenuText(QStringLiteral("\\music\\take.aud"), audio.get()), QStringLiteral("take.aud\t\\music"));
}

TEST_F(RecentFileMenusTest, AFileActionRunsTheOpenCommandWithItsPath)
{
    const QStringList paths = closeFiles(QStringLiteral("p"), "prj", "Project", 2);
    TMenu menu(TMenu::PopupMenu, nullptr);
    ASSERT_EQ(updateFileMenu(history(), registry, &menu, 0x80000000u, kSingle, false), 2);
    QAction* file = nullptr;
    for (QAction* action : menu.actions()) {
        if (action->property("_cm_ActionRepresentsPath").toBool()) {
            file = action;
            break;
        }
    }
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(target.opened.isEmpty()); // binding only updates the action
    file->trigger();
    EXPECT_EQ(target.opened, QStringList{paths.back()});
}

TEST_F(RecentFileMenusTest, RightClickOffersRevealAndRemove)
{
    const QStringList paths = closeFiles(QStringLiteral("a"), "aud", "AudTest", 1);
    QStringList revealed;
    const auto savedReveal = GuiHooks().revealInFileManager;
    GuiHooks().revealInFileManager = [&revealed](const QString& path) { revealed.append(path); };

    TMenu menu(TMenu::PopupMenu, nullptr);
    QAction* plain = menu.addAction(QStringLiteral("Open"));
    ASSERT_EQ(updateFileMenuForSingleDocType(history(), registry, &menu, "AudTest", kSingle, false), 1);
    EXPECT_EQ(onMenuRightClick(history(), &menu, QPoint(), plain), EEventProcessing::NotHandled);

    QAction* file = nullptr;
    for (QAction* action : menu.actions()) {
        if (action->property("_cm_ActionRepresentsPath").toBool())
            file = action;
    }
    ASSERT_NE(file, nullptr);
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));

    // A right press over the file action reaches the handler: a pop-up opens.
    QTest::mousePress(&menu, Qt::RightButton, {}, menu.actionGeometry(file).center());
    QMenu* popup = nullptr;
    for (QMenu* child : menu.findChildren<QMenu*>()) {
        if (child->isVisible())
            popup = child;
    }
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->actions().size(), 2);
    // The menu may have given the entry an accelerator.
    EXPECT_EQ(popup->actions()[0]->text().remove(u'&'), QStringLiteral("Reveal in $Explorer$"));
    EXPECT_TRUE(popup->actions()[0]->property("_cm_IgnoreMenuModality").toBool());
    popup->actions()[0]->trigger();
    EXPECT_EQ(revealed, QStringList{paths.front()});

    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    ASSERT_EQ(onMenuRightClick(history(), &menu, menu.actionGeometry(file).center(), file),
              EEventProcessing::Handled);
    popup = nullptr;
    for (QMenu* child : menu.findChildren<QMenu*>()) {
        if (child->isVisible())
            popup = child;
    }
    ASSERT_NE(popup, nullptr);
    const QPointer<QAction> guard(file);
    popup->actions()[1]->trigger(); // "Remove from List" on the only file
    EXPECT_TRUE(history().recentFiles().isEmpty());
    EXPECT_FALSE(menu.isVisible()); // the whole chain closed
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    GuiHooks().revealInFileManager = savedReveal;
}

TEST_F(RecentFileMenusTest, TheOwnersArgumentsDoNotChangeTheMenu)
{
    closeFiles(QStringLiteral("a"), "aud", "AudTest", 3);
    closeFiles(QStringLiteral("p"), "prj", "Project", 2);
    const struct
    {
        ESelectionCap selection;
        bool ownerFlag;
    } cases[] = {{ESelectionCap::Single, false}, {ESelectionCap::Multiple, true}, {ESelectionCap::Single, true}};
    QStringList plainTexts;
    QStringList singleTexts;
    for (const auto& c : cases) {
        TMenu menu(TMenu::PopupMenu, nullptr);
        EXPECT_EQ(updateFileMenu(history(), registry, &menu, 0xFFFFFFFFu, c.selection, c.ownerFlag), 5);
        QStringList texts = textsOf(&menu);
        for (const QMenu* sub : submenusOf(&menu))
            texts += textsOf(sub);
        TMenu single(TMenu::PopupMenu, nullptr);
        EXPECT_EQ(updateFileMenu(history(), registry, &single, 0x1, c.selection, c.ownerFlag), 3);
        if (plainTexts.isEmpty()) {
            plainTexts = texts;
            singleTexts = textsOf(&single);
        }
        EXPECT_EQ(texts, plainTexts);
        EXPECT_EQ(textsOf(&single), singleTexts);
    }
}

TEST_F(RecentFileMenusTest, RemovingTheLastFileOfASubmenuClosesTheWholeChain)
{
    const QStringList audioPaths = closeFiles(QStringLiteral("a"), "aud", "AudTest", 1);
    closeFiles(QStringLiteral("p"), "prj", "Project", 2);
    TMenu menu(TMenu::PopupMenu, nullptr);
    menu.addAction(QStringLiteral("Open"));
    ASSERT_EQ(updateFileMenu(history(), registry, &menu, 0xFFFFFFFFu, kSingle, false), 3);
    auto* audioMenu = qobject_cast<TMenu*>(submenusOf(&menu).value(0));
    ASSERT_NE(audioMenu, nullptr);
    ASSERT_EQ(audioMenu->objectName(), QStringLiteral("SubMenuOpenAudTest"));
    QAction* file = nullptr;
    for (QAction* action : audioMenu->actions()) {
        if (action->property("_cm_ActionRepresentsPath").toBool())
            file = action;
    }
    ASSERT_NE(file, nullptr);

    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    audioMenu->popup(QPoint(200, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(audioMenu));
    // The press goes through the submenu's own handler, which the builder installed.
    QTest::mousePress(audioMenu, Qt::RightButton, {}, audioMenu->actionGeometry(file).center());
    QMenu* popup = nullptr;
    for (QMenu* child : audioMenu->findChildren<QMenu*>()) {
        if (child->isVisible())
            popup = child;
    }
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->actions().size(), 2);
    popup->actions()[1]->trigger();
    EXPECT_FALSE(menu.isVisible());
    for (const TRecentFileEntry& entry : history().recentFiles())
        EXPECT_NE(entry.path, audioPaths.front());
}

TEST_F(RecentFileMenusTest, TheRibbonPopupListsEveryTypeAndGoesAway)
{
    closeFiles(QStringLiteral("a"), "aud", "AudTest", 2);
    closeFiles(QStringLiteral("p"), "prj", "Project", 1);
    QWidget owner;
    QStringList seen;
    bool wasTMenu = false;
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<TMenu*>(QApplication::activePopupWidget());
        wasTMenu = shown != nullptr;
        if (!shown)
            return;
        for (const QMenu* sub : submenusOf(shown))
            seen.append(sub->objectName());
        shown->close();
    });
    popupRecentFilesMenu(&owner, QPoint(20, 20));
    EXPECT_TRUE(wasTMenu);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("SubMenuOpenAudTest"), QStringLiteral("SubMenuOpenProject")}));
    EXPECT_TRUE(owner.findChildren<QMenu*>().isEmpty()); // destroyed afterwards
}

} // namespace

#include "recent_file_menus_test.moc"
