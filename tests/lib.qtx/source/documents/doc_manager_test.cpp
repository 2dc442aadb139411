// The document manager: types by key, id and suffix, and the open requests
// that find an open document before they make a new one.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/application/document_closing.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/install_document_hooks.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/task_scopes.h"
#include "tests/support/test_files.h"

#include <QtTest/QSignalSpy>

namespace {

class DocManagerTest : public DocumentsTest
{
protected:
    QList<TRetainPtr<TDocument>> openAll(const QStringList& paths)
    {
        return manager->openFiles(nullptr, paths, TDocViewPlacement::makeDefault());
    }
    static QStringList fileNames(const QList<TRetainPtr<TDocument>>& documents)
    {
        QStringList names;
        for (const TRetainPtr<TDocument>& document : documents)
            names.append(TPath::fileName(document->filePath(0)));
        return names;
    }
    void writeMemento(const QString& path, const QByteArray& root, int32_t value)
    {
        TArchiveSerializer writer(0, root);
        {
            const TArchiveWriteSection section(writer, "sta");
            writer.writeInt(value, "val");
        }
        ASSERT_TRUE(writer.saveAs(path + QStringLiteral(".mem")));
    }
};

TEST_F(DocManagerTest, OpeningAnOpenFileReturnsItsDocument)
{
    const QString path = makeFile(QStringLiteral("one.tst"));
    const TRetainPtr<TDocument> first = open(path);
    ASSERT_TRUE(first);
    TFakeView view(first.get());
    const TRetainPtr<TDocument> again = open(path);
    EXPECT_EQ(again, first);
    EXPECT_EQ(type->opened.size(), 1);
    EXPECT_EQ(view.activations, 1); // insert mode 2 brings its view forward
    EXPECT_EQ(manager->documents().size(), 1 + qsizetype(project->fileGroups().size()));
}

TEST_F(DocManagerTest, BusyDocumentIsReturnedUnchanged)
{
    const QString path = makeFile(QStringLiteral("busy.tst"));
    const TRetainPtr<TDocument> first = open(path);
    const TDocumentLocker locker(first.get());
    EXPECT_EQ(open(path), first);
    EXPECT_TRUE(first->isLocked());
}

TEST_F(DocManagerTest, FoundDocumentWithoutViewJoinsTheProject)
{
    const QString path = makeFile(QStringLiteral("later.tst"));
    const TRetainPtr<TDocument> document = open(path, TDocManager::kNoInsertion);
    EXPECT_FALSE(project->isDocumentInProject(document.get()));
    EXPECT_EQ(open(path, TDocManager::kInsert), document);
    EXPECT_TRUE(project->isDocumentInProject(document.get()));
}

TEST_F(DocManagerTest, MissingFilesAndUnknownPlaceholdersOpenNothing)
{
    EXPECT_FALSE(open(folder.filePath(QStringLiteral("missing.tst"))));
    EXPECT_FALSE(open(QStringLiteral("<123456>.tst")));
    EXPECT_TRUE(type->opened.isEmpty());

    const TRetainPtr<TDocument> fresh(new TTestDocument(type.get()));
    EXPECT_EQ(open(fresh->untitledKey()), fresh);
}

TEST_F(DocManagerTest, SameFileRuleIsCaseSensitive)
{
    const TRetainPtr<TDocument> upper = open(makeFile(QStringLiteral("A.tst")));
    const TRetainPtr<TDocument> lower = open(makeFile(QStringLiteral("a.tst")));
    ASSERT_TRUE(upper && lower);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(manager->findDocumentOfFile(type.get(), upper->filePath(0)), upper.get());
    EXPECT_EQ(manager->findDocumentOfFile(nullptr, lower->filePath(0)), lower.get());
}

TEST_F(DocManagerTest, SeveralFilesOfOneTypeOpenSortedOnceEach)
{
    const QString b = makeFile(QStringLiteral("b.tst"));
    const QString a = makeFile(QStringLiteral("A.tst"));
    const QString c = makeFile(QStringLiteral("c.tst"));
    QSignalSpy multiple(manager.get(), &TDocManager::signalAboutToOpenMultipleFiles);
    const QList<TRetainPtr<TDocument>> documents = openAll({c, b, a, b});
    EXPECT_EQ(fileNames(documents), (QStringList{QStringLiteral("A.tst"), QStringLiteral("b.tst"), QStringLiteral("c.tst")}));
    EXPECT_EQ(multiple.size(), 1);
    // The second "b.tst" is found open: three documents were made.
    EXPECT_EQ(type->lastOfBatch, (QList<bool>{false, false, true}));
    EXPECT_EQ(type->beginBatchCalls, 1);
    EXPECT_EQ(type->endBatchCalls, 1);
    // The grouped insertion gave each its item.
    for (const TRetainPtr<TDocument>& document : documents)
        EXPECT_TRUE(project->findItemByPathUnion(document->filePathUnion()));
}

TEST_F(DocManagerTest, LastOfBatchMarksOnlyTheLastOpen)
{
    openAll({makeFile(QStringLiteral("1.tst")), makeFile(QStringLiteral("2.tst")), makeFile(QStringLiteral("3.tst"))});
    EXPECT_EQ(type->lastOfBatch, (QList<bool>{false, false, true}));
}

TEST_F(DocManagerTest, OneFileOpensWithoutTheMultipleSignal)
{
    QSignalSpy multiple(manager.get(), &TDocManager::signalAboutToOpenMultipleFiles);
    EXPECT_EQ(openAll({makeFile(QStringLiteral("single.tst"))}).size(), 1);
    EXPECT_EQ(multiple.size(), 0);
}

TEST_F(DocManagerTest, FilesOfDifferentTypesOpenOneByOne)
{
    TTestMetaDocument other("OtherDoc", kOtherTypeId, "160", QStringLiteral("oth"));
    QSignalSpy multiple(manager.get(), &TDocManager::signalAboutToOpenMultipleFiles);
    const QList<TRetainPtr<TDocument>> documents =
        openAll({makeFile(QStringLiteral("x.oth")), makeFile(QStringLiteral("y.tst"))});
    ASSERT_EQ(documents.size(), 2);
    EXPECT_EQ(documents[0]->type(), &other);
    EXPECT_EQ(documents[1]->type(), type.get());
    EXPECT_EQ(multiple.size(), 0);
}

TEST_F(DocManagerTest, CancelledMultipleOpenReturnsNothing)
{
    const QString a = makeFile(QStringLiteral("a.tst"));
    const QString b = makeFile(QStringLiteral("b.tst"));
    const QString c = makeFile(QStringLiteral("c.tst"));
    type->cancelAt = b;
    EXPECT_TRUE(openAll({a, b, c}).isEmpty());
    // The first was opened; nothing after the cancel.
    EXPECT_EQ(type->opened, (QStringList{a, b}));
}

TEST_F(DocManagerTest, FailedOpenInABatchIsSkipped)
{
    const QString a = makeFile(QStringLiteral("a.tst"));
    const QString b = makeFile(QStringLiteral("b.tst"));
    type->failing = {a};
    EXPECT_EQ(fileNames(openAll({a, b})), QStringList{QStringLiteral("b.tst")});
}

TEST_F(DocManagerTest, FileOfNoTypeIsOfferedToEveryClassifier)
{
    const QString path = makeFile(QStringLiteral("thing.bin"));
    EXPECT_FALSE(manager->openPath(nullptr, path, TDocViewPlacement::makeDefault()));
    type->classified.insert(path, 3);
    const TRetainPtr<TDocument> document = manager->openPath(nullptr, path, TDocViewPlacement::makeDefault());
    ASSERT_TRUE(document);
    EXPECT_EQ(type->openedByKind, QStringList{path});
}

TEST_F(DocManagerTest, TextAfterABarIsIgnored)
{
    const QString path = makeFile(QStringLiteral("bar.tst"));
    const TRetainPtr<TDocument> document =
        manager->openPath(nullptr, u'"' + path + QStringLiteral("\"|other text"), TDocViewPlacement::makeDefault());
    ASSERT_TRUE(document);
    EXPECT_EQ(document->filePath(0), path);
}

TEST_F(DocManagerTest, TypeNotDirectlyOpenableIsLeftAlone)
{
    type->setFlag(TMetaDocument::EFlag::NotDirectlyOpenable);
    EXPECT_FALSE(manager->openPath(nullptr, makeFile(QStringLiteral("n.tst")), TDocViewPlacement::makeDefault()));
    EXPECT_EQ(manager->commonTypeOfPaths({QStringLiteral("n.tst")}), nullptr);
}

TEST_F(DocManagerTest, TypeLookups)
{
    TTestMetaDocument other("OtherDoc", kOtherTypeId, "160", QStringLiteral("oth"));
    EXPECT_EQ(manager->commonTypeOfPaths({QStringLiteral("a.tst"), QStringLiteral("b.tst")}), type.get());
    EXPECT_EQ(manager->commonTypeOfPaths({QStringLiteral("a.tst"), QStringLiteral("b.oth")}), nullptr);
    EXPECT_EQ(manager->commonTypeOfPaths({QStringLiteral("a.xyz")}), nullptr);
    EXPECT_EQ(manager->typeAccepting(QStringLiteral("b.oth"), false), &other);
    EXPECT_EQ(manager->categoryOfPath(QStringLiteral("a.tst")), std::make_pair(QStringLiteral("tests"), kTestTypeId));
    EXPECT_EQ(manager->categoryOfPath(QStringLiteral("a.xyz")), std::make_pair(QStringLiteral("other"), 0));
    EXPECT_EQ(manager->fileTypeMask(), uint32_t(kTestTypeId | kOtherTypeId));
    EXPECT_TRUE(manager->fileTypes(true).contains(manager->findMetaDocument("FileGroup")));
    EXPECT_FALSE(manager->fileTypes(false).contains(manager->findMetaDocument("FileGroup")));
}

// A type that comes after the lists were first asked for is in them, and
// one that goes is out of them, its id with it.
TEST_F(DocManagerTest, TypesComingAndGoingLateChangeTheFileTypes)
{
    EXPECT_EQ(manager->fileTypeMask(), uint32_t(kTestTypeId));
    {
        TTestMetaDocument late("LateDoc", kOtherTypeId, "160", QStringLiteral("oth"));
        EXPECT_TRUE(manager->fileTypes(false).contains(&late));
        EXPECT_EQ(manager->fileTypeMask(), uint32_t(kTestTypeId | kOtherTypeId));
        EXPECT_EQ(manager->typeAccepting(QStringLiteral("b.oth"), false), &late);
    }
    EXPECT_EQ(manager->fileTypes(false), QList<TMetaDocument*>{type.get()});
    EXPECT_EQ(manager->fileTypeMask(), uint32_t(kTestTypeId));
}

TEST_F(DocManagerTest, MementoBesideTheFileIsGivenToTheType)
{
    struct TCase
    {
        const char* name;
        QByteArray root;
        int32_t value;
        bool damaged;
        bool restored;
    } cases[] = {
        {"kept.tst", "MementoTestDoc", 7, false, true},
        {"foreign.tst", "SomethingElse", 7, false, false},
        {"refused.tst", "MementoTestDoc", -1, false, false},
        {"damaged.tst", "MementoTestDoc", 7, true, false},
    };
    for (const TCase& c : cases) {
        const QString path = makeFile(QString::fromLatin1(c.name));
        writeMemento(path, c.root, c.value);
        if (c.damaged)
            Put(TPath(path + QStringLiteral(".mem")).toSystemPath(), ReadAll(TPath(path + QStringLiteral(".mem")).toSystemPath()).left(20));
        const TRetainPtr<TDocument> document = open(path);
        ASSERT_TRUE(document) << c.name; // the document opens in every case
        const auto* opened = static_cast<TTestDocument*>(document.get());
        EXPECT_EQ(bool(opened->memento), c.restored) << c.name;
        if (c.restored) {
            EXPECT_EQ(static_cast<TTestMemento*>(opened->memento.get())->value, c.value);
        }
    }
}

TEST_F(DocManagerTest, RecentFileWhoseFileIsMissingOpensNothing)
{
    const QString path = makeFile(QStringLiteral("recent.tst"));
    const QString missing = TPath(folder.path(), QStringLiteral("missing.tst")).text();
    manager->openRecentFile(path + u'|' + missing, kTestTypeId);
    EXPECT_TRUE(type->opened.isEmpty());
    manager->openRecentFile(path, 0x7777); // unknown type
    EXPECT_TRUE(type->opened.isEmpty());
    manager->openRecentFile(path, kTestTypeId);
    EXPECT_EQ(type->opened, QStringList{path});
}

TEST_F(DocManagerTest, PendingPlacementIsUsedByOneRecentFile)
{
    const TFileGroupId target = project->createFileGroup(2, TFileGroupId(), false)->groupId();
    manager->setPendingPlacement(std::make_unique<TDocViewPlacement>(TDocViewPlacement::forFileGroup(target)));
    const QString path = makeFile(QStringLiteral("placed.tst"));
    manager->openRecentFile(path, kTestTypeId);
    EXPECT_EQ(manager->pendingPlacement(), nullptr);
    // Nothing holds the document any more, but its item stays in the group.
    EXPECT_EQ(type->opened, QStringList{path});
    EXPECT_NE(project->fileGroup(target)->findItemByFilePaths(TFilePathUnion(path)), nullptr);
}

TEST_F(DocManagerTest, OneByOneNeedsTheBatchForSeveralFiles)
{
    const QString a = makeFile(QStringLiteral("a.tst"));
    const QString b = makeFile(QStringLiteral("b.tst"));
    type->refuseBatch = true;
    EXPECT_FALSE(manager->openFilesOneByOne(nullptr, type.get(), {a, b}, 2, {}, TDocViewPlacement::makeDefault()));
    EXPECT_TRUE(type->opened.isEmpty());
    type->refuseBatch = false;
    type->failing = {b};
    const TRetainPtr<TDocument> last =
        manager->openFilesOneByOne(nullptr, type.get(), {a, b}, 2, {}, TDocViewPlacement::makeDefault());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->filePath(0), a);
    EXPECT_TRUE(project->isDocumentInProject(last.get()));
}

TEST_F(DocManagerTest, NewDocumentOfAnOpenFile)
{
    const QString path = makeFile(QStringLiteral("twice.tst"));
    const TRetainPtr<TDocument> first = open(path);
    int modeDuringOpen = -1;
    QObject::connect(manager.get(), &TDocManager::signalAddedDocument, manager.get(),
                     [&] { modeDuringOpen = project->templateMode(); });
    const TRetainPtr<TDocument> second =
        manager->openAsNewDocument(nullptr, type.get(), 0, path, true, 2, TDocViewPlacement::makeDefault());
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(modeDuringOpen, 1);
    EXPECT_EQ(project->templateMode(), 0);
    EXPECT_FALSE(manager->openAsNewDocument(nullptr, type.get(), 0, folder.filePath(QStringLiteral("no.tst")), true,
                                            2, TDocViewPlacement::makeDefault()));
}

TEST_F(DocManagerTest, ReopenReplacesClosesTheOpenDocumentOfTheType)
{
    type->setFlag(TMetaDocument::EFlag::ReopenReplaces);
    type->setFlag(TMetaDocument::EFlag::ReopenReplacesConfirmed);
    const TRetainPtr<TDocument> held = open(makeFile(QStringLiteral("held.tst")));
    ASSERT_TRUE(project->isDocumentInProject(held.get()));
    const TRetainPtr<TDocument> next = open(makeFile(QStringLiteral("next.tst")));
    ASSERT_TRUE(next);
    EXPECT_FALSE(project->isDocumentInProject(held.get()));
    // A document that refuses to close keeps the new one out.
    held->lock();
    EXPECT_FALSE(open(makeFile(QStringLiteral("third.tst"))));
    held->unlock();
}

TEST_F(DocManagerTest, ExplicitOpenHookRunsOnceForAUserRequest)
{
    int calls = 0;
    bool cancel = false;
    DocumentUiHooks().explicitOpen = [&](QWidget*, QStringList& paths) {
        ++calls;
        if (cancel)
            paths.clear();
    };
    const QString a = makeFile(QStringLiteral("a.tst"));
    const QString b = makeFile(QStringLiteral("b.tst"));
    {
        const TValueTaskScope userOpen(TaskTagId<kUserExplitlyOpensDoc>());
        EXPECT_EQ(manager->openFilesOfType(nullptr, {a, b}, type.get(), false, true, 1, {},
                                           TDocViewPlacement::makeDefault())
                      .size(),
                  2);
        EXPECT_EQ(calls, 1);
        cancel = true;
        EXPECT_FALSE(open(makeFile(QStringLiteral("c.tst"))));
        EXPECT_EQ(calls, 2);
    }
    // Without a user's request the hook stays out.
    EXPECT_TRUE(open(makeFile(QStringLiteral("d.tst"))));
    EXPECT_EQ(calls, 2);
}

TEST_F(DocManagerTest, DocumentListsAndQueries)
{
    const TRetainPtr<TDocument> a = open(makeFile(QStringLiteral("a.tst")));
    const TRetainPtr<TDocument> b = open(makeFile(QStringLiteral("b.tst")));
    const TFakeView view(b.get());
    EXPECT_EQ(manager->documentsWithViews(type.get()), QList<TDocument*>{b.get()});
    EXPECT_EQ(manager->documentsOfType(type.get()), (QList<TDocument*>{a.get(), b.get()}));
    EXPECT_TRUE(manager->isLiveDocument(a.get()));
    EXPECT_FALSE(manager->isLiveDocument(nullptr));
    EXPECT_TRUE(manager->sessionIds().contains(b->sessionId()));
    EXPECT_TRUE(manager->isViewOfAnyDocument(const_cast<TFakeView*>(&view)));
    EXPECT_EQ(manager->sourceInfoOfSession(a->sessionId()).firstPath, a->filePath(0));
    EXPECT_TRUE(manager->sourceInfoOfSession(TDocSessionId(1)).firstPath.isEmpty());

    EXPECT_FALSE(manager->isAnyDocumentBusy(nullptr, false));
    a->lock();
    EXPECT_TRUE(manager->isAnyDocumentBusy(nullptr, false));
    EXPECT_TRUE(manager->isAnyDocumentBusy(activeGroup(), false));
    a->unlock();
    EXPECT_FALSE(manager->isAnyDocumentModified());
    b->setDataChanged(true);
    EXPECT_TRUE(manager->isAnyDocumentModified());
}

TEST_F(DocManagerTest, InstalledHooksAnswerTheApplicationsQuestions)
{
    const TGuiHooks savedHooks = GuiHooks();
    InstallDocumentHooks();
    const TRetainPtr<TDocument> document = open(makeFile(QStringLiteral("quit.tst")));
    EXPECT_FALSE(DocumentsRefuseClosing(false));
    EXPECT_FALSE(IsDocumentBeingProcessed(document.get()));
    document->lock();
    EXPECT_TRUE(DocumentsRefuseClosing(false));
    EXPECT_TRUE(IsDocumentBeingProcessed(document.get()));
    EXPECT_FALSE(IsDocumentBeingProcessed(manager.get()));
    document->unlock();

    ASSERT_TRUE(GuiHooks().createDocumentManager);
    const std::unique_ptr<QObject> created = GuiHooks().createDocumentManager(project.get(), true);
    EXPECT_NE(qobject_cast<TDocManager*>(created.get()), nullptr);
    GuiHooks().openFiles({makeFile(QStringLiteral("from_command_line.tst"))});
    EXPECT_TRUE(type->opened.contains(TPath(folder.filePath(QStringLiteral("from_command_line.tst"))).text()));

    SetDocumentClosingHooks({});
    GuiHooks() = savedHooks;
}

} // namespace
