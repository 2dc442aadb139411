#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"

#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/docking/dock_site_layout.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/dock_space_hooks.h"
#include "lib.qtx/source/docking/tab_bar.h"
#include "lib.qtx/source/docking/tab_group_hooks.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_mime_data.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "lib.qtx/source/mainwindow/doc_workspace.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area_hooks.h"
#include "tests/lib.qtx/source/mainwindow/doc_view_test_documents.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtGui/QDragEnterEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <climits>
#include <memory>
#include <vector>

namespace {

// The test type with views: it counts the views it makes.
class TFileTabTestType : public TDvTestType
{
public:
    TFileTabTestType() { m_recentListName = QByteArrayLiteral("Recent Test Files"); }

    IDocView* createView(QObject*, TDocument* document) override
    {
        ++viewsMade;
        return new TDvTestView(nullptr, document);
    }

    int viewsMade = 0;
};

// A document workspace that records what the file tab area hands it.
class TFileTabTestWorkspace : public TDocWorkspace
{
public:
    TFileTabTestWorkspace()
        : TDocWorkspace(QStringLiteral("FileTabs"), QByteArrayLiteral("FileTabTestRegistry"), QByteArray(), 0)
    {
    }

    bool wk_acceptDragEnter(QDropEvent* event, QWidget* target) override
    {
        enterTargets.append(target);
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return true;
    }
    void wk_drop(QDropEvent* event, const TDocViewPlacement& placement) override
    {
        drops.push_back(placement);
        event->accept();
    }

    QList<QWidget*> enterTargets;
    std::vector<TDocViewPlacement> drops;
};

struct TFileTabMenuEntry
{
    QString text;
    bool enabled = true;
    bool separator = false;
    bool subMenu = false;

    bool operator==(const TFileTabMenuEntry& other) const
    {
        return text == other.text && enabled == other.enabled && separator == other.separator
               && subMenu == other.subMenu;
    }
};

void PrintTo(const TFileTabMenuEntry& entry, std::ostream* out)
{
    *out << '"' << entry.text.toStdString() << '"' << (entry.enabled ? "" : " disabled")
         << (entry.separator ? " separator" : "") << (entry.subMenu ? " submenu" : "");
}

std::vector<TFileTabMenuEntry> FileTabMenuEntries(const QMenu* menu)
{
    std::vector<TFileTabMenuEntry> entries;
    for (const QAction* action : menu->actions())
        entries.push_back({action->text(), action->isEnabled(), action->isSeparator(), action->menu() != nullptr});
    return entries;
}

TFileTabMenuEntry FileTabItem(const QString& text, bool enabled = true)
{
    return {text, enabled, false, false};
}

TFileTabMenuEntry FileTabSeparator()
{
    return {QString(), true, true, false};
}

TFileTabMenuEntry FileTabSubMenu(const QString& text, bool enabled = true)
{
    return {text, enabled, false, true};
}

class FileItemTabbedAreaTest : public DocViewTestBase
{
protected:
    void SetUp() override
    {
        DocViewTestBase::SetUp();
        type.reset();
        fileTabType = new TFileTabTestType;
        type.reset(fileTabType);
        group = project->fileGroup(project->activeFileGroupId());
        ASSERT_NE(group, nullptr);
        InstallFileItemTabbedAreaDockHooks();
        host = std::make_unique<QWidget>();
        host->resize(600, 400);
    }

    void TearDown() override
    {
        host.reset();
        for (const QPointer<TFileTabTestWorkspace>& workspace : std::as_const(workspaces))
            delete workspace.data();
        SetMainWindow(nullptr);
        DockSpaceHooks() = TDockSpaceHooks();
        TabGroupHooks() = TTabGroupHooks();
        FileItemTabbedAreaHooks() = TFileItemTabbedAreaHooks();
        TabOfSoloDocumentVisible() = true;
        DocViewTestBase::TearDown();
    }

    // A file item of the test type in the active group, not open.
    TFileItem* addItem(const QString& name)
    {
        auto* item = new TFileItem(fileTabType);
        item->paths = TFilePathUnion(makeFile(name));
        group->addItem(item);
        return item;
    }

    static TContent contentOf(const TFileItem* item)
    {
        return TContent(QByteArrayLiteral("File"), QByteArray::number(qint64(item->id.value())));
    }

    // An area alone in the host widget, filling it.
    TFileItemTabbedArea* makeArea(const QByteArray& key = QByteArrayLiteral("files"),
                                  const QByteArray& options = QByteArray())
    {
        auto* area = new TFileItemTabbedArea(host.get(), key, options);
        area->setFileGroupId(group->groupId());
        area->resize(host->size());
        return area;
    }

    // Each list is a file tab group of a dock space, its items as pending tabs.
    TDockSpace* makeSpace(const QList<QList<TFileItem*>>& groups)
    {
        DockSpaceHooks().createTabGroup = [](const QByteArray& key, const QByteArray& custom, QWidget* parent) {
            return static_cast<ATabGroup*>(new TFileItemTabbedArea(parent, key, custom));
        };
        DockSpaceHooks().createPanel = [](const TContent&, bool& pending) -> APanel* {
            pending = true;
            return nullptr;
        };
        auto* layout = new QVBoxLayout(host.get());
        auto* space = new TDockSpace(host.get(), "FileTabs");
        layout->addWidget(space);
        TDockLayoutNode root;
        root.type = 1;
        for (int i = 0; i < groups.size(); ++i) {
            TDockLayoutNode leaf;
            leaf.key = QByteArray("area") + QByteArray::number(i);
            leaf.customData = TFileItemTabbedArea::writeOptions(-1);
            for (const TFileItem* item : groups[i])
                leaf.contents.append(contentOf(item));
            root.children.append(leaf);
        }
        space->restoreLayout(root, true, true);
        return space;
    }

    static TFileItemTabbedArea* areaOf(TDockSpace* space, int index)
    {
        return dynamic_cast<TFileItemTabbedArea*>(space->tabGroups().value(index));
    }

    // Records the entries of every menu the file tabs run (and of its
    // submenus) and triggers the entry named chooseInMenu.
    void captureMenus()
    {
        TabGroupHooks().runMenu = [this](QMenu* menu, const QPoint&) {
            menus.push_back(FileTabMenuEntries(menu));
            for (QAction* action : menu->actions()) {
                if (action->menu() != nullptr)
                    subMenus.push_back(FileTabMenuEntries(action->menu()));
            }
            if (chooseInMenu.isEmpty())
                return;
            for (QAction* action : menu->actions()) {
                if (action->text() == chooseInMenu)
                    action->trigger();
            }
        };
    }

    TFileTabTestType* fileTabType = nullptr;
    TFileGroup* group = nullptr;
    std::unique_ptr<QWidget> host;
    QList<QPointer<TFileTabTestWorkspace>> workspaces;
    std::vector<std::vector<TFileTabMenuEntry>> menus;
    std::vector<std::vector<TFileTabMenuEntry>> subMenus;
    QString chooseInMenu;
};

// ------------------------------------------------------------ lazy tabs

TEST_F(FileItemTabbedAreaTest, AFileTabOpensItsViewTheFirstTimeItShows)
{
    TFileItem* first = addItem(QStringLiteral("first.dvt"));
    TFileItem* second = addItem(QStringLiteral("second.dvt"));
    TFileItemTabbedArea* area = makeArea();
    host->show();

    EXPECT_EQ(area->tg_insertTabContent(kPlaceEnd, contentOf(first), false), 0);
    EXPECT_EQ(area->tg_insertTabContent(kPlaceUnset, contentOf(second), false), 1);
    ASSERT_EQ(area->count(), 2);
    // Inserting, even into the empty area, opens nothing.
    EXPECT_EQ(fileTabType->viewsMade, 0);
    EXPECT_TRUE(area->tg_isTabPending(0));
    EXPECT_TRUE(area->tg_isTabPending(1));
    EXPECT_EQ(first->document(), nullptr);
    EXPECT_TRUE(first->isOpen);
    EXPECT_TRUE(second->isOpen);
    EXPECT_EQ(area->tabBar()->tabText(0), first->listName());
    EXPECT_EQ(area->fileItemIdAt(1), second->id);

    area->setCurrentIndex(1);
    EXPECT_EQ(fileTabType->viewsMade, 1);
    EXPECT_FALSE(area->tg_isTabPending(1));
    EXPECT_TRUE(area->tg_isTabPending(0));
    ASSERT_NE(area->docViewAt(1), nullptr);
    EXPECT_EQ(area->docViewAt(1)->viewDocument(), second->document());
    EXPECT_EQ(area->currentDocView(), area->docViewAt(1));
    EXPECT_EQ(area->indexOfDocView(area->docViewAt(1)), 1);
    EXPECT_EQ(area->currentFileItemId(), second->id);

    // Showing it again makes no second view.
    area->setCurrentIndex(0);
    area->setCurrentIndex(1);
    EXPECT_EQ(fileTabType->viewsMade, 2);
    EXPECT_EQ(area->tg_contentAt(0).id, TContentId(QByteArrayLiteral("File"), contentOf(first).id.key));
}

TEST_F(FileItemTabbedAreaTest, AnItemMissingFromTheGroupGetsNoTab)
{
    TFileItem* item = addItem(QStringLiteral("one.dvt"));
    TFileItemTabbedArea* area = makeArea();
    area->tg_insertTabContent(kPlaceEnd, contentOf(item), false);

    EXPECT_EQ(area->tg_insertTabContent(kPlaceEnd, TContent(QByteArrayLiteral("File"), "12345"), false), 1);
    EXPECT_EQ(area->tg_insertTabContent(0, TContent(QByteArrayLiteral("File"), "not a number"), false), 0);
    EXPECT_EQ(area->count(), 1);
}

TEST_F(FileItemTabbedAreaTest, OpeningSuspendedLeavesTheTabPending)
{
    TFileItem* item = addItem(QStringLiteral("one.dvt"));
    TFileItemTabbedArea* area = makeArea();
    host->show();
    area->tg_insertTabContent(kPlaceEnd, contentOf(item), false);
    bool suspended = true;
    FileItemTabbedAreaHooks().fileOpeningSuspended = [&] { return suspended; };

    EXPECT_FALSE(area->showTabQuietly(0));
    EXPECT_TRUE(area->tg_isTabPending(0));
    suspended = false;
    EXPECT_TRUE(area->showTabQuietly(0));
    EXPECT_EQ(fileTabType->viewsMade, 1);
}

// ------------------------------------------------------------ tab order

TEST_F(FileItemTabbedAreaTest, MovedTabsRenumberTheItemsAreaAfterAreaOnRelease)
{
    TFileItem* a1 = addItem(QStringLiteral("a1.dvt"));
    TFileItem* a2 = addItem(QStringLiteral("a2.dvt"));
    TFileItem* b1 = addItem(QStringLiteral("b1.dvt"));
    TFileItem* b2 = addItem(QStringLiteral("b2.dvt"));
    TDockSpace* space = makeSpace({{a1, a2}, {b1, b2}});
    ASSERT_EQ(space->tabGroups().size(), 2);
    TFileItemTabbedArea* second = areaOf(space, 1);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->count(), 2);
    for (TFileItem* item : {a1, a2, b1, b2})
        item->serial = 99;

    // A release without a move since the last one renumbers nothing.
    emit second->tabBar()->signalMouseReleaseEvent();
    EXPECT_EQ(a1->serial, 99);

    second->tabBar()->moveTab(0, 1);
    EXPECT_EQ(second->fileItemIdAt(0), b2->id);
    emit second->tabBar()->signalMouseReleaseEvent();
    EXPECT_EQ(a1->serial, 0);
    EXPECT_EQ(a2->serial, 1);
    EXPECT_EQ(b2->serial, 2);
    EXPECT_EQ(b1->serial, 3);

    b1->serial = 99;
    emit second->tabBar()->signalMouseReleaseEvent();
    EXPECT_EQ(b1->serial, 99);
}

TEST_F(FileItemTabbedAreaTest, ClosingATabActivatesTheNeighbourThePreferenceNames)
{
    const struct
    {
        const char* name;
        int preference;
        int activated;
    } cases[] = {
        {"the tab at its left", 1, 0},
        {"the tab at its right", 2, 2},
        {"the previously active tab", 0, 2},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QList<TFileItem*> items;
        for (const char* name : {"left.dvt", "middle.dvt", "right.dvt"})
            items.append(addItem(QString::fromLatin1(test.name) + QLatin1String(name)));
        TabGroupHooks().afterClosingTab = [&] { return test.preference; };
        std::unique_ptr<TFileItemTabbedArea> area(makeArea());
        host->show();
        for (TFileItem* item : items)
            area->tg_insertTabContent(kPlaceEnd, contentOf(item), false);
        // Shown in this order, the right tab was active before the middle one.
        area->setCurrentIndex(2);
        area->setCurrentIndex(1);
        QList<TFileItemId> activated;
        const QMetaObject::Connection watch = QObject::connect(
            project.get(), &TProject::signalActivatedFileItem, project.get(),
            [&](TFileItemId id, BTakeFocus) { activated.append(id); });

        emit area->tabCloseRequested(1);
        QObject::disconnect(watch);
        ASSERT_FALSE(activated.isEmpty());
        EXPECT_EQ(activated.last(), items[test.activated]->id);
    }
}

// ------------------------------------------------------------ options

TEST_F(FileItemTabbedAreaTest, TheOptionsRecordRoundTrips)
{
    for (const int options : {-1, 0, 1, 4, 6, 0x20000000, INT_MIN}) {
        SCOPED_TRACE(options);
        const QByteArray record = TFileItemTabbedArea::writeOptions(options);
        EXPECT_TRUE(TFileItemTabbedArea::isOptionsRecord(record));
        EXPECT_EQ(TFileItemTabbedArea::readOptions(record), options);
        TFileItemTabbedArea* area = makeArea("files", record);
        EXPECT_EQ(area->options(), options);
        EXPECT_EQ(TFileItemTabbedArea::readOptions(area->tg_customData()), options);
        delete area;
    }
}

TEST_F(FileItemTabbedAreaTest, DamagedOrForeignOptionRecordsLeaveAllTypes)
{
    const QByteArray good = TFileItemTabbedArea::writeOptions(4);
    const auto foreign = [] {
        TArchiveSerializer writer(0, QByteArrayLiteral("OtherOptions"));
        {
            const TArchiveWriteSection section(writer, "sta");
            writer.writeInt(4, "flg");
        }
        return writer.data();
    };
    const auto withoutFlags = [] {
        TArchiveSerializer writer(0, QByteArrayLiteral("FileTabGroupOptions"));
        {
            const TArchiveWriteSection section(writer, "sta");
            writer.writeInt(4, "xyz");
        }
        return writer.data();
    };
    const struct
    {
        const char* name;
        QByteArray state;
        int options;
    } cases[] = {
        {"empty", QByteArray(), -1},
        {"text", QByteArrayLiteral("FileTabGroupOptions flg=4"), -1},
        {"cut short", good.left(good.size() / 2), -1},
        {"one byte", good.left(1), -1},
        {"another archive", foreign(), -1},
        {"a section without flags", withoutFlags(), 0},
        {"garbage", QByteArray(64, '\xff'), -1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(TFileItemTabbedArea::readOptions(test.state), test.options);
        TFileItemTabbedArea* area = makeArea("files", test.state);
        EXPECT_EQ(area->options(), test.options);
        delete area;
    }
}

TEST_F(FileItemTabbedAreaTest, OnlyASingleTypeIsDedicated)
{
    const struct
    {
        int options;
        int dedicated;
    } cases[] = {{4, 4}, {6, 0}, {-1, 0}, {0, 0}, {1, 1}, {0x20000000, 0x20000000}};
    TFileItemTabbedArea* area = makeArea();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.options);
        area->setOptions(test.options);
        EXPECT_EQ(area->dedicatedDocumentType(), test.dedicated);
    }
}

TEST_F(FileItemTabbedAreaTest, TheLayoutSearchPrefersExactThenOverlappingOptions)
{
    const auto leaf = [](const char* key, const QByteArray& custom) {
        TDockLayoutNode node;
        node.key = key;
        node.customData = custom;
        return node;
    };
    TDockLayoutNode inner;
    inner.type = 2;
    inner.children = {leaf("tools", QByteArray()), leaf("waves", TFileItemTabbedArea::writeOptions(1))};
    TDockLayoutNode root;
    root.type = 1;
    root.children = {leaf("all", TFileItemTabbedArea::writeOptions(-1)),
                     leaf("mixed", TFileItemTabbedArea::writeOptions(3)), inner};

    const struct
    {
        int mask;
        bool allowAny;
        QByteArray key;
        EFileItemTabbedAreaAffinity affinity;
    } cases[] = {
        {1, false, "waves", EFileItemTabbedAreaAffinity::kExactMatch},
        {2, false, "mixed", EFileItemTabbedAreaAffinity::kSharedTypeMatch},
        {4, false, QByteArray(), EFileItemTabbedAreaAffinity::kNoMatch},
        {4, true, "all", EFileItemTabbedAreaAffinity::kAnyTypeMatch},
        {3, false, "mixed", EFileItemTabbedAreaAffinity::kExactMatch},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.mask);
        const auto [key, affinity] = TFileItemTabbedArea::findAreaForDocumentType(root, test.mask, test.allowAny);
        EXPECT_EQ(key, test.key);
        EXPECT_EQ(affinity, test.affinity);
    }
    // A tree without file tab groups finds nothing, even with any allowed.
    EXPECT_EQ(TFileItemTabbedArea::findAreaForDocumentType(leaf("tools", "x"), 1, true).second,
              EFileItemTabbedAreaAffinity::kNoMatch);
}

// ------------------------------------------------------------ the placeholder

TEST_F(FileItemTabbedAreaTest, ThePlaceholderShowsOnlyWhileTheAreaIsEmpty)
{
    TFileItem* item = addItem(QStringLiteral("one.dvt"));
    TFileItemTabbedArea* area = makeArea();
    host->show();
    const TFileItemTabbedAreaPlaceholder& form = area->placeholder();
    ASSERT_NE(form.form, nullptr);
    EXPECT_EQ(form.form->objectName(), QStringLiteral("FileItemTabbedSpace"));
    EXPECT_EQ(area->placeholderCenterButton(), form.centerButton);
    EXPECT_EQ(form.centerButton->objectName(), QStringLiteral("m_centerButton"));
    const auto shown = [&](QWidget* widget) { return widget->isVisibleTo(area); };

    EXPECT_TRUE(shown(form.form));
    for (QToolButton* button : {form.closeButton, form.maximize, form.splitHorizontally, form.splitVertically,
                                form.centerButton})
        EXPECT_TRUE(shown(button)) << button->objectName().toStdString();
    // No document workspace offers new and open files here.
    EXPECT_FALSE(shown(form.newButton));
    EXPECT_FALSE(shown(form.openButton));

    area->tg_insertTabContent(kPlaceEnd, contentOf(item), false);
    EXPECT_FALSE(shown(form.form));
    for (QToolButton* button : {form.closeButton, form.maximize, form.splitHorizontally, form.splitVertically,
                                form.centerButton})
        EXPECT_FALSE(shown(button)) << button->objectName().toStdString();

    area->tg_removeTabAt(0);
    EXPECT_EQ(area->count(), 0);
    EXPECT_TRUE(shown(form.form));
    EXPECT_TRUE(shown(form.centerButton));
}

TEST_F(FileItemTabbedAreaTest, GroupButtonsFollowTheNumberOfGroupsAndTheLimit)
{
    const struct
    {
        const char* name;
        int groups;
        int limit;
        bool closeAndMaximize;
        bool split;
    } cases[] = {
        {"alone", 1, 2, false, true},
        {"beside another, at the limit", 2, 2, true, false},
        {"beside another, below the limit", 2, 3, true, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        FileItemTabbedAreaHooks().maxFileTabGroups = [&] { return test.limit; };
        host = std::make_unique<QWidget>();
        host->resize(600, 400);
        TDockSpace* space = makeSpace(QList<QList<TFileItem*>>(test.groups));
        ASSERT_EQ(space->tabGroups().size(), test.groups);
        TFileItemTabbedArea* area = areaOf(space, 0);
        area->updateTabBar();
        const TFileItemTabbedAreaPlaceholder& form = area->placeholder();
        EXPECT_EQ(form.closeButton->isEnabled(), test.closeAndMaximize);
        EXPECT_EQ(form.maximize->isEnabled(), test.closeAndMaximize);
        EXPECT_EQ(form.splitHorizontally->isEnabled(), test.split);
        EXPECT_EQ(form.splitVertically->isEnabled(), test.split);
    }
}

TEST_F(FileItemTabbedAreaTest, TheGroupCountWidgetShowsWithTwoOrMoreGroups)
{
    TFileItemTabbedArea* area = makeArea();
    auto* counter = new QWidget(area);
    area->setGroupCountWidget(counter);
    area->_NewNumberOfTabGroups(2);
    EXPECT_TRUE(counter->isVisibleTo(area));
    area->_NewNumberOfTabGroups(1);
    EXPECT_FALSE(counter->isVisibleTo(area));
}

// ------------------------------------------------------------ drag and drop

TEST_F(FileItemTabbedAreaTest, AShownTabDragsItsViewWithWhereItCameFrom)
{
    TFileItem* first = addItem(QStringLiteral("first.dvt"));
    TFileItem* second = addItem(QStringLiteral("second.dvt"));
    TFileItemTabbedArea* area = makeArea("files");
    host->show();
    area->tg_insertTabContent(kPlaceEnd, contentOf(first), false);
    area->tg_insertTabContent(kPlaceEnd, contentOf(second), false);
    area->setCurrentIndex(1);

    EXPECT_EQ(area->createDragMimeData(0), nullptr); // pending: no view to drag
    std::unique_ptr<QMimeData> data(area->createDragMimeData(1));
    auto* payload = qobject_cast<TDocViewMimeData*>(data.get());
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->view(), static_cast<IDocView*>(area->docViewAt(1)));
    EXPECT_EQ(payload->document(), second->document());
    const TDocViewPlacement& origin = payload->sourcePlacement();
    EXPECT_EQ(origin.kind, TDocViewPlacement::kAtDockPlace);
    EXPECT_EQ(origin.fileGroupId, group->groupId());
    EXPECT_EQ(origin.place.area, QByteArray("files"));
    EXPECT_EQ(origin.place.code, 1);
}

TEST_F(FileItemTabbedAreaTest, ADropGoesToTheWorkspaceAtTheEndOfTheAreaOnTheNextTurn)
{
    auto* workspace = new TFileTabTestWorkspace;
    workspaces.append(workspace);
    workspace->resize(640, 480);
    auto* area = new TFileItemTabbedArea(workspace, "files", QByteArray());
    area->setFileGroupId(group->groupId());
    workspace->setCentralWidget(area);

    TMimeData data;
    data.setText(QStringLiteral("payload"));
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(workspace->enterTargets, QList<QWidget*>{area});

    QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &drop);
    // The drop finishes later, so that the source's drag loop ends first.
    EXPECT_TRUE(workspace->drops.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(workspace->drops.size(), 1u);
    const TDocViewPlacement& placement = workspace->drops.front();
    EXPECT_EQ(placement.kind, TDocViewPlacement::kAtDockPlace);
    EXPECT_EQ(placement.fileGroupId, group->groupId());
    EXPECT_EQ(placement.place.area, QByteArray("files"));
    EXPECT_EQ(placement.place.code, kPlaceEnd);
}

TEST_F(FileItemTabbedAreaTest, ADropOnAViewIsTheViewsAndWithoutWorkspaceNothingEnters)
{
    TFileItem* item = addItem(QStringLiteral("one.dvt"));
    auto* workspace = new TFileTabTestWorkspace;
    workspaces.append(workspace);
    workspace->resize(640, 480);
    auto* area = new TFileItemTabbedArea(workspace, "files", QByteArray());
    workspace->setCentralWidget(area);
    workspace->show();
    area->tg_insertTabContent(kPlaceEnd, contentOf(item), false);
    ASSERT_TRUE(area->showTabQuietly(0));
    QCoreApplication::processEvents();
    TDocView* view = area->docViewAt(0);
    ASSERT_NE(view, nullptr);
    const QPointF overView = QPointF(view->mapTo(area, view->rect().center()));

    // The drop reaches the widget whose drag enter was accepted.
    TMimeData data;
    QDragEnterEvent over(overView.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &over);
    ASSERT_TRUE(over.isAccepted());
    QDropEvent drop(overView, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(area, &drop);
    QCoreApplication::processEvents();
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(workspace->drops.empty());

    TFileItemTabbedArea* alone = makeArea();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(alone, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

// ------------------------------------------------------------ menus

TEST_F(FileItemTabbedAreaTest, TheFileTabMenuEntries)
{
    TFileItem* open = addItem(QStringLiteral("open.dvt"));
    TFileItem* closed = addItem(QStringLiteral("closed.dvt"));
    TFileItemTabbedArea* area = makeArea();
    host->show();
    area->tg_insertTabContent(kPlaceEnd, contentOf(open), false);
    ASSERT_TRUE(area->showTabQuietly(0));
    captureMenus();
    TFileItemTabbedAreaContextMenuHandler* handler = TFileItemTabbedAreaContextMenuHandler::instance();
    TDocument* document = open->document();
    ASSERT_NE(document, nullptr);

    const QString closeAllOfType = QStringLiteral("Close All DvTest");
    handler->showTabMenu(area, area->tabBar(), 0, QPoint(), nullptr);
    ASSERT_EQ(menus.size(), 1u);
    const std::vector<TFileTabMenuEntry> single = {
        FileTabSeparator(),
        FileTabItem(QStringLiteral("Close")),
        FileTabItem(QStringLiteral("Close All But This"), false),
        FileTabItem(closeAllOfType),
        FileTabSeparator(),
        FileTabItem(QStringLiteral("Info")),
        FileTabItem(QStringLiteral("Reveal in $Explorer$")),
        FileTabSubMenu(QStringLiteral("Copy to Clipboard")),
        FileTabSeparator(),
        FileTabSubMenu(QStringLiteral("Recent Test Files")),
    };
    EXPECT_EQ(menus[0], single);
    EXPECT_EQ(project->contextFileItem(), open);
    ASSERT_GE(subMenus.size(), 1u);
    const std::vector<TFileTabMenuEntry> copies = {
        FileTabItem(QStringLiteral("Full File Path\t") + document->fileNameText(0)),
        FileTabSeparator(),
        FileTabItem(QStringLiteral("Folder Path\t") + document->fileNameText(1)),
        FileTabItem(QStringLiteral("Folder Name\t") + document->fileNameText(2)),
        FileTabSeparator(),
        FileTabItem(QStringLiteral("File Name\t") + document->fileNameText(3)),
        FileTabItem(QStringLiteral("File Name Without Extension\t") + document->fileNameText(4)),
    };
    EXPECT_EQ(subMenus[0], copies);

    // A closed file: nothing to reveal or copy; two tabs allow closing the others.
    area->tg_insertTabContent(kPlaceEnd, contentOf(closed), false);
    menus.clear();
    subMenus.clear();
    handler->showTabMenu(area, area->tabBar(), 1, QPoint(), nullptr);
    ASSERT_EQ(menus.size(), 1u);
    const std::vector<TFileTabMenuEntry> pending = {
        FileTabSeparator(),
        FileTabItem(QStringLiteral("Close")),
        FileTabItem(QStringLiteral("Close All But This")),
        FileTabItem(closeAllOfType),
        FileTabSeparator(),
        FileTabItem(QStringLiteral("Info")),
        FileTabItem(QStringLiteral("Reveal in $Explorer$"), false),
        FileTabSubMenu(QStringLiteral("Copy to Clipboard"), false),
        FileTabSeparator(),
        FileTabSubMenu(QStringLiteral("Recent Test Files")),
    };
    EXPECT_EQ(menus[0], pending);
    ASSERT_GE(subMenus.size(), 1u);
    EXPECT_EQ(subMenus[0].front(), FileTabItem(QStringLiteral("Full File Path")));
}

TEST_F(FileItemTabbedAreaTest, FileTabMenusThatDoNotOpen)
{
    TFileItem* item = addItem(QStringLiteral("one.dvt"));
    TFileItemTabbedArea* area = makeArea();
    area->tg_insertTabContent(kPlaceEnd, contentOf(item), false);
    captureMenus();
    TFileItemTabbedAreaContextMenuHandler* handler = TFileItemTabbedAreaContextMenuHandler::instance();

    TabGroupHooks().isApplicationRestricted = [] { return true; };
    handler->showTabMenu(area, area->tabBar(), 0, QPoint(), nullptr);
    EXPECT_TRUE(menus.empty());
    TabGroupHooks().isApplicationRestricted = nullptr;

    // The item left the project: its tab has no menu.
    group->deleteItem(item);
    handler->showTabMenu(area, area->tabBar(), 0, QPoint(), nullptr);
    EXPECT_TRUE(menus.empty());
}

TEST_F(FileItemTabbedAreaTest, AHiddenBarTitlesTheMenuWithTheTabAndEmptyBarSpaceGetsTheAreaMenu)
{
    TFileItem* item = addItem(QStringLiteral("one.dvt"));
    TabOfSoloDocumentVisible() = false;
    TFileItemTabbedArea* area = makeArea();
    host->show();
    area->tg_insertTabContent(kPlaceEnd, contentOf(item), false);
    ASSERT_TRUE(area->tabBar()->isHidden());
    captureMenus();
    TFileItemTabbedAreaContextMenuHandler* handler = TFileItemTabbedAreaContextMenuHandler::instance();

    handler->showTabMenu(area, area->tabBar(), 0, QPoint(), nullptr);
    ASSERT_EQ(menus.size(), 1u);
    ASSERT_FALSE(menus[0].empty());
    EXPECT_EQ(menus[0][0].text, area->tabBar()->tabText(0));
    EXPECT_TRUE(menus[0][0].separator); // a section

    menus.clear();
    handler->showTabMenu(area, area->tabBar(), -1, QPoint(), nullptr);
    ASSERT_EQ(menus.size(), 1u);
    ASSERT_GE(menus[0].size(), 3u);
    EXPECT_EQ(menus[0][0], FileTabItem(QStringLiteral("New (Based on Active File)")));
    EXPECT_EQ(menus[0][1], FileTabItem(QStringLiteral("Open...")));
    EXPECT_TRUE(menus[0][2].separator);
}

TEST_F(FileItemTabbedAreaTest, CloseAllButThisClosesTheOtherTabsItems)
{
    TFileItem* kept = addItem(QStringLiteral("kept.dvt"));
    TFileItem* other = addItem(QStringLiteral("other.dvt"));
    TFileItem* third = addItem(QStringLiteral("third.dvt"));
    TFileItemTabbedArea* area = makeArea();
    for (TFileItem* item : {kept, other, third})
        area->tg_insertTabContent(kPlaceEnd, contentOf(item), false);
    QList<TFileItemId> closedIds;
    QObject::connect(project.get(), &TProject::signalClosedFileGroupItem, project.get(),
                     [&](const TFileItem* item, bool) { closedIds.append(item->id); });
    captureMenus();
    chooseInMenu = QStringLiteral("Close All But This");

    TFileItemTabbedAreaContextMenuHandler::instance()->showTabMenu(area, area->tabBar(), 0, QPoint(), nullptr);
    EXPECT_EQ(closedIds, (QList<TFileItemId>{other->id, third->id}));
}

} // namespace
