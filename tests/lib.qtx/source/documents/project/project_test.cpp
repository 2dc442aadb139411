// The project: documents become file items of file groups; groups and items
// are added, activated, moved and closed; the default project saves itself
// once per burst of changes; the project file keeps the groups.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "foundation/settings/settings_folder.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "tests/support/pump_until.h"
#include "tests/support/test_files.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QWidget>

namespace {

class ProjectTest : public DocumentsTest
{
protected:
    TRetainPtr<TDocument> document(const QString& name)
    {
        return TRetainPtr<TDocument>(new TTestDocument(type.get(), makeFile(name)));
    }
    TFileItemId insert(const TRetainPtr<TDocument>& doc, EVisibility visibility = EVisibility::Temporary,
                       const TDocViewPlacement& placement = TDocViewPlacement::makeDefault())
    {
        return project->insertDoc(doc, visibility, placement, EExecution::Asynchronous);
    }
    TFileGroup* newGroup() { return project->createFileGroup(2, TFileGroupId(), false); }
};

// Counts the writes of the project file.
class TCountingProject : public TProject
{
public:
    using TProject::TProject;
    void beforeSaving() override { ++saves; }
    int saves = 0;
};

TEST_F(ProjectTest, InsertingTheSameDocumentTwiceGivesOneItem)
{
    const TRetainPtr<TDocument> doc = document(QStringLiteral("same.tst"));
    const int rows = activeGroup()->modelItem()->rowCount();
    const TFileItemId first = insert(doc);
    EXPECT_TRUE(first.isValid());
    EXPECT_EQ(insert(doc), first);
    EXPECT_EQ(activeGroup()->items().size(), 1);
    EXPECT_EQ(activeGroup()->modelItem()->rowCount(), rows + 1);
}

TEST_F(ProjectTest, FileGroupsAndNullAreNoItems)
{
    EXPECT_FALSE(insert(TRetainPtr<TDocument>()).isValid());
    EXPECT_FALSE(insert(TRetainPtr<TDocument>(activeGroup())).isValid());
}

TEST_F(ProjectTest, ClosedPersistentItemIsReusedByTheNextDocumentOfItsFile)
{
    TRetainPtr<TDocument> doc = document(QStringLiteral("keep.tst"));
    const QString path = doc->filePath(0);
    const TFileItemId id = insert(doc, EVisibility::Persistent);
    ASSERT_TRUE(project->closeFileItem(id, false, 0));
    const TFileItem* item = project->findFileItem(id, TFileGroupId());
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isOpen);
    doc.reset();
    EXPECT_FALSE(item->documentId.isValid());

    const TRetainPtr<TDocument> again(new TTestDocument(type.get(), path));
    EXPECT_EQ(insert(again), id);
    EXPECT_EQ(item->documentId, again->sessionId());
    EXPECT_EQ(activeGroup()->items().size(), 1);
}

TEST_F(ProjectTest, InsertingIntoAnotherGroupMovesTheDocument)
{
    struct TCase
    {
        EVisibility first;
        bool oldItemStays;
        bool newItemPersistent;
    } cases[] = {
        {EVisibility::Temporary, false, false},
        {EVisibility::Persistent, true, true},
    };
    for (const TCase& c : cases) {
        TFileGroup* from = newGroup();
        TFileGroup* to = newGroup();
        const TRetainPtr<TDocument> doc =
            document(QStringLiteral("moved%1.tst").arg(int(c.first)));
        insert(doc, c.first, TDocViewPlacement::forFileGroup(from->groupId()));
        const TFileItemId moved = insert(doc, EVisibility::Temporary, TDocViewPlacement::forFileGroup(to->groupId()));
        ASSERT_NE(to->item(moved), nullptr);
        EXPECT_EQ(to->item(moved)->documentId, doc->sessionId());
        EXPECT_EQ(!to->item(moved)->isTemporary, c.newItemPersistent);
        EXPECT_EQ(from->items().size(), c.oldItemStays ? 1 : 0);
        EXPECT_FALSE(from->containsDocument(doc.get()));
        EXPECT_EQ(project->fileItemOfDocument(doc.get()), moved);
    }
}

TEST_F(ProjectTest, ClosingItemsKeepsOnlyPersistentFiles)
{
    const TRetainPtr<TDocument> persistent = document(QStringLiteral("p.tst"));
    const TRetainPtr<TDocument> temporary = document(QStringLiteral("t.tst"));
    const TRetainPtr<TDocument> untitled(new TTestDocument(type.get()));
    const TFileItemId p = insert(persistent, EVisibility::Persistent);
    const TFileItemId t = insert(temporary);
    const TFileItemId u = insert(untitled, EVisibility::Persistent);
    QSignalSpy closed(project.get(), &TProject::signalClosedFileGroupItem);
    for (const TFileItemId id : {p, t, u})
        EXPECT_TRUE(project->closeFileItem(id, true, 0));
    EXPECT_EQ(closed.size(), 3);
    ASSERT_NE(project->findFileItem(p, TFileGroupId()), nullptr);
    EXPECT_FALSE(project->findFileItem(p, TFileGroupId())->isOpen);
    EXPECT_EQ(project->findFileItem(t, TFileGroupId()), nullptr);
    EXPECT_EQ(project->findFileItem(u, TFileGroupId()), nullptr);
    EXPECT_EQ(activeGroup()->modelItem()->rowCount(), 1);
}

TEST_F(ProjectTest, ViewVetoAndRefusedCloseKeepTheItem)
{
    const TRetainPtr<TDocument> shown = document(QStringLiteral("shown.tst"));
    TFakeView view(shown.get());
    const TFileItemId id = insert(shown);
    view.vetoClose = true;
    EXPECT_FALSE(project->closeFileItem(id, true, 0));
    EXPECT_NE(project->findFileItem(id, TFileGroupId()), nullptr);

    const TRetainPtr<TDocument> busy = document(QStringLiteral("busy.tst"));
    const TFileItemId busyId = insert(busy);
    busy->lock();
    EXPECT_FALSE(project->closeFileItem(busyId, true, 0));
    busy->unlock();
    EXPECT_TRUE(project->closeFileItem(busyId, true, 0));
    EXPECT_FALSE(project->closeFileItem(busyId, true, 0)); // gone
}

TEST_F(ProjectTest, OpenLockCloseAndReopen)
{
    const QString path = makeFile(QStringLiteral("cycle.tst"));
    QPointer<TDocument> first;
    {
        const TRetainPtr<TDocument> doc = open(path);
        ASSERT_TRUE(doc);
        first = doc.get();
        const TFileItemId id = project->fileItemOfDocument(doc.get());
        ASSERT_TRUE(id.isValid());
        EXPECT_TRUE(project->findFileItem(id, TFileGroupId())->isOpen);

        doc->lock();
        EXPECT_FALSE(doc->close(nullptr, false));
        EXPECT_TRUE(project->isDocumentInProject(doc.get()));
        doc->unlock();
        EXPECT_TRUE(doc->close(nullptr, false));
        EXPECT_FALSE(project->isDocumentInProject(doc.get()));
        EXPECT_EQ(project->findFileItem(id, TFileGroupId()), nullptr);
    }
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(manager->findDocumentOfFile(type.get(), path));

    const TRetainPtr<TDocument> reopened = open(path);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(project->isDocumentInProject(reopened.get()));
    EXPECT_EQ(type->opened, (QStringList{path, path}));
}

TEST_F(ProjectTest, ClosingTheActiveGroupActivatesTheNewestExistingOfTheHistory)
{
    TFileGroup* first = activeGroup();
    TFileGroup* second = newGroup();
    TFileGroup* third = newGroup();
    project->setActiveFileGroup(second->groupId(), false);
    project->setActiveFileGroup(first->groupId(), false);
    project->setActiveFileGroup(third->groupId(), false);
    const TFileGroupId secondId = second->groupId();
    const TFileGroupId thirdId = third->groupId();
    project->closeFileGroup(first->groupId(), TProject::kCloseSilently); // stale history entry
    project->closeFileGroup(thirdId, TProject::kCloseByUser);
    EXPECT_EQ(project->activeFileGroupId(), secondId);
    EXPECT_EQ(project->fileGroups().size(), 1);
}

TEST_F(ProjectTest, WithoutHistoryTheNeighbourBecomesActive)
{
    struct TCase
    {
        int closed;   // position of the active group that closes
        int expected; // position (after closing) of the new active group
    } cases[] = {{0, 0}, {1, 1}, {2, 1}};
    for (const TCase& c : cases) {
        // Groups of a project that has not started are not activated, so
        // the history holds only the group that closes.
        TProject fresh(nullptr, false);
        QList<TFileGroupId> ids;
        for (int i = 0; i < 3; ++i)
            ids.append(fresh.createFileGroup(2, TFileGroupId(), false)->groupId());
        fresh.setActiveFileGroup(ids[c.closed], true);
        fresh.closeFileGroup(ids[c.closed], TProject::kCloseByUser);
        ids.removeAt(c.closed);
        EXPECT_EQ(fresh.activeFileGroupId(), ids[c.expected]) << c.closed;
    }
}

TEST_F(ProjectTest, ActiveGroupHistoryHoldsAtMostTwenty)
{
    QList<TFileGroupId> ids;
    for (int i = 0; i < 25; ++i)
        ids.append(newGroup()->groupId());
    for (const TFileGroupId id : ids)
        project->setActiveFileGroup(id, true);
    EXPECT_EQ(project->activeGroupHistory().size(), TProject::kActiveGroupHistoryCapacity);
    EXPECT_EQ(project->activeGroupHistory().first(), ids.last());
}

TEST_F(ProjectTest, KnownPathsAreACountedCaseSensitiveSet)
{
    const QString path = makeFile(QStringLiteral("Shared.tst"));
    TFileGroup* a = newGroup();
    TFileGroup* b = newGroup();
    auto* inA = new TFileItem(type.get());
    inA->paths = TFilePathUnion(path);
    a->addItem(inA);
    auto* inB = new TFileItem(type.get());
    inB->paths = TFilePathUnion(path);
    b->addItem(inB);
    EXPECT_TRUE(project->isPathKnown(path));
    EXPECT_FALSE(project->isPathKnown(path.toLower()));
    a->deleteItem(inA);
    EXPECT_TRUE(project->isPathKnown(path)); // b still holds it
    b->deleteItem(inB);
    EXPECT_FALSE(project->isPathKnown(path));
}

TEST_F(ProjectTest, DeletingTheOnlyGroupKeepsAnEmptyUntitledOne)
{
    TFileGroup* only = activeGroup();
    only->setUntitledName({QStringLiteral("Mix"), false});
    insert(document(QStringLiteral("in.tst")));
    const TFileGroupId oldId = only->groupId();
    project->deleteFileGroup(only);
    ASSERT_EQ(project->fileGroups().size(), 1);
    EXPECT_EQ(project->fileGroups().first(), only);
    EXPECT_TRUE(only->items().isEmpty());
    EXPECT_NE(only->groupId(), oldId);
    EXPECT_EQ(project->activeFileGroupId(), only->groupId());
    EXPECT_EQ(TFileGroup::displayTitleOf(only), only->type()->defaultUntitledName());

    // An empty untitled only group stays as it is.
    project->deleteFileGroup(only);
    EXPECT_EQ(project->fileGroups().size(), 1);
}

TEST_F(ProjectTest, ActivationIsRefusedWhileItemsClose)
{
    const TFileItemId a = insert(document(QStringLiteral("a.tst")));
    const TFileItemId b = insert(document(QStringLiteral("b.tst")));
    bool refused = false;
    QObject::connect(project.get(), &TProject::signalBeforeClosingFileItems, project.get(),
                     [&] { refused = !project->activateFileItem(b, true, BTakeFocus(false)); });
    project->closeFileItem(a, false, 0);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(project->activateFileItem(b, true, BTakeFocus(false)));
    EXPECT_EQ(project->activeFileItemId(), b);
}

TEST_F(ProjectTest, DeferredStepActivatesTheInsertedItem)
{
    QSignalSpy insertion(project.get(), &TProject::signalFileGroupInsertion);
    QSignalSpy activated(project.get(), &TProject::signalActivatedFileItem);
    const TRetainPtr<TDocument> doc = document(QStringLiteral("late.tst"));
    const TFileItemId id = insert(doc);
    EXPECT_EQ(insertion.size(), 0);
    ASSERT_TRUE(PumpUntil([&] { return insertion.size() == 1; }));
    EXPECT_EQ(insertion.at(0).at(1).value<TFileItemId>(), id);
    EXPECT_EQ(project->activeFileItemId(), id);
    EXPECT_GE(activated.size(), 1);
}

TEST_F(ProjectTest, GroupedInsertionShowsTheFirstOfSeveralFiles)
{
    QList<TRetainPtr<TDocument>> docs;
    QList<TDocument*> raw;
    for (const char* name : {"g1.tst", "g2.tst", "g3.tst"}) {
        docs.append(document(QString::fromLatin1(name)));
        raw.append(docs.last().get());
    }
    QSignalSpy insertion(project.get(), &TProject::signalFileGroupInsertion);
    project->insertDocuments(raw, TDocViewPlacement::makeDefault());
    EXPECT_EQ(activeGroup()->items().size(), 3);
    ASSERT_TRUE(PumpUntil([&] { return insertion.size() == 1; }));
    PumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(insertion.size(), 1);
    const TFileItem* shown = project->findFileItem(insertion.at(0).at(1).value<TFileItemId>(), TFileGroupId());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->paths, docs.first()->filePathUnion());
}

TEST_F(ProjectTest, CollectItemsByQuery)
{
    TTestMetaDocument other("OtherDoc", kOtherTypeId, "160", QStringLiteral("oth"));
    const TRetainPtr<TDocument> a = document(QStringLiteral("a.tst"));
    const TRetainPtr<TDocument> b(new TTestDocument(&other, makeFile(QStringLiteral("b.oth"))));
    insert(a);
    insert(b);
    b->setDataChanged(true);

    TFileItemQuery all;
    EXPECT_EQ(project->collectItems(all, nullptr).first().items.size(), 2);
    TFileItemQuery onlyTests;
    onlyTests.typeKeys = {"TestDoc"};
    EXPECT_EQ(project->collectItems(onlyTests, nullptr).first().items.size(), 1);
    TFileItemQuery modified;
    modified.onlyModified = true;
    const TFileItemSelection selection = project->collectItems(modified, nullptr);
    ASSERT_EQ(selection.size(), 1);
    ASSERT_EQ(selection.first().items.size(), 1);
    EXPECT_FALSE(selection.first().items.first().second);
    bool found = false;
    EXPECT_TRUE(project->collectItems(modified, &found).isEmpty());
    EXPECT_TRUE(found);
    TFileItemQuery closedOnly;
    closedOnly.includeOpened = false;
    EXPECT_TRUE(project->collectItems(closedOnly, nullptr).isEmpty());
}

TEST_F(ProjectTest, ManyChangesInOneTurnGiveOneDeferredSave)
{
    QTemporaryDir cache;
    SetCacheFolder(TPath(cache.path()));
    project.reset();
    auto counting = std::make_unique<TCountingProject>(nullptr, true);
    // Started as a loading project does: no save is pending afterwards.
    counting->setLoading(true);
    counting->start();
    counting->setLoading(false);
    for (int i = 0; i < 100; ++i)
        counting->markModified();
    ASSERT_TRUE(PumpUntil([&] { return counting->saves > 0; }));
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(counting->saves, 1);
    EXPECT_FALSE(counting->isModified());
    EXPECT_TRUE(QFile::exists(TPath(TProject::defaultProjectPath()).toSystemPath()));
    counting.reset();
    SetCacheFolder(TPath());
}

TEST_F(ProjectTest, ProjectFileRoundTrip)
{
    TFileGroup* first = activeGroup();
    first->setUntitledName({QStringLiteral("Drums"), false});
    const TRetainPtr<TDocument> doc = document(QStringLiteral("kick.tst"));
    insert(doc, EVisibility::Persistent);
    TFileGroup* second = newGroup();
    second->setUntitledName({QStringLiteral("Vocals"), false});
    project->setActiveFileGroup(second->groupId(), false);
    project->setDisplayMode(1);
    const QString path = folder.filePath(QStringLiteral("Song.zpj"));
    ASSERT_TRUE(project->writeProjectFile(path));

    TProject loaded(nullptr, false);
    ASSERT_TRUE(loaded.loadProjectFile(path));
    ASSERT_EQ(loaded.fileGroups().size(), 2);
    EXPECT_EQ(TFileGroup::displayTitleOf(loaded.fileGroups()[0]), QStringLiteral("Drums"));
    EXPECT_EQ(TFileGroup::displayTitleOf(loaded.fileGroups()[1]), QStringLiteral("Vocals"));
    EXPECT_EQ(loaded.activeFileGroupId(), second->groupId());
    EXPECT_EQ(loaded.displayMode(), 1);
    ASSERT_EQ(loaded.fileGroups()[0]->items().size(), 1);
    EXPECT_EQ(loaded.fileGroups()[0]->items().first()->paths, doc->filePathUnion());
    EXPECT_TRUE(loaded.isPathKnown(doc->filePath(0)));
    EXPECT_EQ(loaded.rowCount(), 2);
}

TEST_F(ProjectTest, DamagedOrForeignProjectFileChangesNothing)
{
    const QString written = folder.filePath(QStringLiteral("Good.zpj"));
    ASSERT_TRUE(project->writeProjectFile(written));
    const QByteArray bytes = ReadAll(TPath(written).toSystemPath());
    struct TCase
    {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"cut.zpj", bytes.left(bytes.size() / 2)},
        {"noise.zpj", QByteArray(512, char(0x5A))},
        {"empty.zpj", QByteArray()},
    };
    for (const TCase& c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        Put(TPath(path).toSystemPath(), c.content);
        TProject loaded(nullptr, false);
        loaded.createFileGroup(2, TFileGroupId(), false);
        EXPECT_FALSE(loaded.loadProjectFile(path)) << c.name;
        EXPECT_EQ(loaded.fileGroups().size(), 1) << c.name;
    }
    TProject loaded(nullptr, false);
    EXPECT_FALSE(loaded.loadProjectFile(folder.filePath(QStringLiteral("missing.zpj"))));
}

TEST_F(ProjectTest, ProjectIsAnItemModelOfGroupsAndItems)
{
    const TRetainPtr<TDocument> doc = document(QStringLiteral("row.tst"));
    const TFileItemId id = insert(doc);
    const TFileItem* item = project->findFileItem(id, TFileGroupId());
    ASSERT_NE(item->modelItem, nullptr);
    EXPECT_EQ(item->modelItem->type(), 1004);
    EXPECT_EQ(item->modelItem->data(Qt::DisplayRole).toString(), QStringLiteral("row"));
    const QStandardItem* groupCell = activeGroup()->modelItem();
    EXPECT_EQ(groupCell->type(), 1002);
    EXPECT_EQ(project->columnCount(), 4);
    EXPECT_EQ(groupCell->child(0, 1)->data(Qt::CheckStateRole).toInt(), int(Qt::Checked)); // open
    EXPECT_EQ(groupCell->child(0, 2)->data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked)); // temporary

    project->setDisplayMode(1);
    project->rebuildModel();
    ASSERT_EQ(activeGroup()->modelItem()->rowCount(), 1);
    EXPECT_EQ(activeGroup()->modelItem()->child(0)->type(), 1003);
    EXPECT_EQ(activeGroup()->modelItem()->child(0)->rowCount(), 1);
    project->closeFileItem(id, true, 0);
    EXPECT_EQ(activeGroup()->modelItem()->rowCount(), 0); // the emptied folder goes too
}

TEST_F(ProjectTest, AccessPointsFollowTheProjectAndTheMainWindow)
{
    EXPECT_EQ(GetProject(), project.get());
    EXPECT_EQ(GetDocManager(), manager.get());
    EXPECT_EQ(GetActiveFileGroup(), activeGroup());
    {
        const TProject::TBusyScope busy(*project);
        EXPECT_EQ(GetActiveFileGroup(), nullptr);
        EXPECT_FALSE(project->fileGroups().isEmpty());
    }
    auto window = std::make_unique<QWidget>();
    SetMainWindow(window.get());
    EXPECT_TRUE(HasMainWindow());
    EXPECT_EQ(GetMainEditArea(), nullptr);
    window.reset();
    EXPECT_FALSE(HasMainWindow());
    EXPECT_EQ(GetMainWindow(), nullptr);
    EXPECT_EQ(GetMainEditArea(), nullptr);
}

} // namespace
