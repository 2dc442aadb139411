// The manager's operations on many documents: closing everything with its
// questions, the close questions of a group, the document filter,
// reverting, deleting files and telling documents about renamed files.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "tests/support/modal_script.h"
#include "tests/support/pump_until.h"
#include "tests/support/test_files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <memory>

namespace {

class DocManagerClosingTest : public DocumentsTest
{
protected:
    TSavingDocument* make(const QString& name)
    {
        auto* document = new TSavingDocument(type.get(), name.isEmpty() ? QString() : makeFile(name));
        m_held.append(TRetainPtr<TDocument>(document));
        return document;
    }
    // A document shown in a view that goes when it closes; the fixture
    // holds no reference, so the document goes with its last view.
    QPointer<TDocument> shown(const QString& name, bool modified)
    {
        auto* document = new TSavingDocument(type.get(), makeFile(name));
        document->setDataChanged(modified);
        TFakeView::Show(document);
        return document;
    }
    static QStringList names(const QList<TRetainPtr<TDocument>>& documents)
    {
        QStringList result;
        for (const TRetainPtr<TDocument>& document : documents)
            result.append(document->doc_displayName(0));
        return result;
    }

    QList<TRetainPtr<TDocument>> m_held;
};

TEST_F(DocManagerClosingTest, ClosingNothingLogsBothLines)
{
    QLoggingCategory::setFilterRules(QStringLiteral("Log.Quitting.info=true"));
    TLogCapture capture;
    EXPECT_TRUE(manager->closeAll());
    QStringList lines;
    for (const TCapturedMessage& message : capture.take()) {
        if (message.category == "Log.Quitting")
            lines.append(message.text);
    }
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(lines, (QStringList{QStringLiteral("TDocManager::closeAll"), QStringLiteral("TDocManager::closeAll -> true")}));
}

TEST_F(DocManagerClosingTest, CancelOnAMiddleDocumentClosesNone)
{
    const QPointer<TDocument> first = shown(QStringLiteral("1.tst"), true);
    const QPointer<TDocument> second = shown(QStringLiteral("2.tst"), true);
    const QPointer<TDocument> third = shown(QStringLiteral("3.tst"), true);
    {
        const TScopedRegularRun regular;
        TModalScript script({TModalScript::button(QMessageBox::Yes), TModalScript::button(QMessageBox::Cancel)});
        EXPECT_FALSE(manager->closeAll());
        EXPECT_EQ(script.shown(), 2); // the third is not asked
    }
    for (const QPointer<TDocument>& document : {first, second, third}) {
        ASSERT_FALSE(document.isNull());
        EXPECT_TRUE(document->hasViews());
    }
    EXPECT_EQ(static_cast<TSavingDocument*>(first.data())->writes.size(), 1); // saved when answered
    EXPECT_FALSE(first->doc_isModified());
    EXPECT_TRUE(second->doc_isModified());
    // Asked again, everything closes: the saved one asks nothing.
    {
        const TScopedRegularRun regular;
        TModalScript script({TModalScript::button(QMessageBox::No), TModalScript::button(QMessageBox::No)});
        EXPECT_TRUE(manager->closeAll());
        EXPECT_EQ(script.shown(), 2);
    }
    EXPECT_TRUE(first.isNull() && second.isNull() && third.isNull());
}

TEST_F(DocManagerClosingTest, QuittingClosesEveryViewWithoutAQuestion)
{
    const QPointer<TDocument> modified = shown(QStringLiteral("m.tst"), true);
    TSavingDocument* held = make(QStringLiteral("held.tst"));
    TFakeView::Show(held);
    TFakeView::Show(held);
    DocumentUiHooks().quittingIrreversibly = [] { return true; };
    const TScopedRegularRun regular;
    TModalScript script;
    EXPECT_TRUE(manager->closeAll());
    EXPECT_EQ(script.shown(), 0);
    EXPECT_TRUE(modified.isNull());
    EXPECT_FALSE(held->hasViews());
}

TEST_F(DocManagerClosingTest, FilterChoosesTheDocuments)
{
    TTestMetaDocument other("OtherDoc", kOtherTypeId, "160", QStringLiteral("oth"));
    TSavingDocument* viewed = make(QStringLiteral("b-viewed.tst"));
    const TFakeView view(viewed);
    TSavingDocument* modified = make(QStringLiteral("C-modified.tst"));
    modified->setDataChanged(true);
    TSavingDocument* background = make(QStringLiteral("d-background.tst"));
    background->savingInBackground = true;
    TSavingDocument* used = make(QStringLiteral("a-used.tst"));
    auto* user = new TSavingDocument(&other, makeFile(QStringLiteral("e-user.oth")));
    m_held.append(TRetainPtr<TDocument>(user));
    user->refersTo = used;
    TFileGroup* group = activeGroup();
    project->insertDoc(TRetainPtr<TDocument>(modified), EVisibility::Temporary, TDocViewPlacement::makeDefault(),
                       EExecution::Asynchronous);

    struct TCase
    {
        const char* name;
        TMetaDocument* type;
        TFileGroup* group;
        bool sorted, views, modifiedOnly, background, viewOrUser, skipGroups, exclude;
        QStringList expected;
    } cases[] = {
        {"every document, sorted", nullptr, nullptr, true, false, false, true, false, true, false,
         {"a-used", "b-viewed", "C-modified", "d-background", "e-user"}},
        {"list order", nullptr, nullptr, false, false, false, true, false, true, false,
         {"b-viewed", "C-modified", "d-background", "a-used", "e-user"}},
        {"views required", nullptr, nullptr, false, true, false, true, false, true, false, {"b-viewed"}},
        {"modified only", nullptr, nullptr, false, false, true, true, false, true, false, {"C-modified"}},
        {"background saving left out", nullptr, nullptr, true, false, false, false, false, true, false,
         {"a-used", "b-viewed", "C-modified", "e-user"}},
        {"a view or a user", nullptr, nullptr, true, false, false, true, true, true, false, {"a-used", "b-viewed"}},
        {"of one type", &other, nullptr, false, false, false, true, false, true, false, {"e-user"}},
        {"all but one type", &other, nullptr, true, false, false, true, false, true, true,
         {"a-used", "b-viewed", "C-modified", "d-background"}},
        {"held by the group", nullptr, group, false, false, false, true, false, true, false, {"C-modified"}},
    };
    for (const TCase& c : cases) {
        const QList<TRetainPtr<TDocument>> found =
            manager->collectDocuments(c.type, c.group, c.sorted, c.views, c.modifiedOnly, c.background, c.viewOrUser,
                                      c.skipGroups, c.exclude);
        EXPECT_EQ(names(found), c.expected) << c.name;
    }
    // File groups are documents too; they are skipped when asked.
    const QList<TRetainPtr<TDocument>> withGroups =
        manager->collectDocuments(nullptr, nullptr, false, false, false, true, false, false, false);
    EXPECT_GT(withGroups.size(), 5);
}

TEST_F(DocManagerClosingTest, GroupAsksOnlyItsClosableDocuments)
{
    const QPointer<TDocument> inGroup = shown(QStringLiteral("in.tst"), true);
    project->insertDoc(TRetainPtr<TDocument>(inGroup.data()), EVisibility::Temporary, TDocViewPlacement::makeDefault(),
                       EExecution::Asynchronous);
    TFileGroup* group = activeGroup();
    const QPointer<TDocument> outside = shown(QStringLiteral("out.tst"), true);
    const TScopedRegularRun regular;
    {
        TModalScript script({TModalScript::button(QMessageBox::Cancel)});
        EXPECT_FALSE(manager->queryCloseDocuments(group));
        ASSERT_EQ(script.shown(), 1);
        EXPECT_TRUE(script.texts.first().contains(QStringLiteral("in.tst")));
    }
    {
        TModalScript script({TModalScript::button(QMessageBox::No)});
        EXPECT_TRUE(manager->queryCloseDocuments(group));
        EXPECT_EQ(script.shown(), 1);
    }
    EXPECT_FALSE(inGroup.isNull()); // nothing is closed here
    manager->closeAllViews();
    EXPECT_TRUE(inGroup.isNull());
    EXPECT_TRUE(outside.isNull());
}

TEST_F(DocManagerClosingTest, ViewStatesAndPreparationReachTheDocuments)
{
    TSavingDocument* document = make(QStringLiteral("state.tst"));
    TFakeView first(document);
    TFakeView second(document);
    manager->storeViewStates();
    EXPECT_EQ(first.storedStates, 1);
    EXPECT_EQ(second.storedStates, 0);
}

TEST_F(DocManagerClosingTest, RevertingReopensTheDocumentWhereItsViewWas)
{
    const QString path = makeFile(QStringLiteral("revert.tst"));
    TFileGroup* target = project->createFileGroup(2, TFileGroupId(), false);
    const TRetainPtr<TDocument> original = manager->openFile(nullptr, type.get(), path, TDocManager::kNoInsertion, true,
                                                             false, TDocManager::kOpenPlain, TOpenContext(),
                                                             TDocViewPlacement::makeDefault());
    ASSERT_TRUE(original);
    TFakeView::Show(original.get());
    QPointer<TDocument> old(original.get());
    project->insertDoc(original, EVisibility::Temporary, TDocViewPlacement::forFileGroup(target->groupId()),
                       EExecution::Asynchronous);
    original->setDataChanged(true);
    TDocument* raw = original.get();
    const_cast<TRetainPtr<TDocument>&>(original).reset();

    // Without force a question; any answer but yes keeps the document.
    {
        const TScopedRegularRun regular;
        TModalScript script({TModalScript::button(QMessageBox::No)});
        manager->revertDocument(raw, false);
        EXPECT_EQ(script.shown(), 1);
    }
    ASSERT_FALSE(old.isNull());
    type->opened.clear();
    // The main window gives the reinserted document its view.
    QObject::connect(project.get(), &TProject::signalInsertedFileItem, project.get(),
                     [this](TFileItemId id) {
                         if (TFileItem* item = project->findFileItem(id, TFileGroupId()); item && item->document())
                             TFakeView::Show(item->document());
                     });
    manager->revertDocument(raw, false); // the test run answers yes
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(type->opened, QStringList{path});
    TDocument* reopened = manager->findDocumentOfFile(type.get(), path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(target->containsDocument(reopened));
    EXPECT_TRUE(reopened->hasViews());
}

TEST_F(DocManagerClosingTest, RevertingWithoutAViewReopensOutsideTheProject)
{
    const QString path = makeFile(QStringLiteral("plain.tst"));
    auto* document = new TSavingDocument(type.get(), path);
    QPointer<TDocument> old(document);
    TRetainPtr<TDocument> hold(document);
    // Unmodified and not forced: nothing happens.
    manager->revertDocument(document, false);
    EXPECT_FALSE(old.isNull());
    manager->revertDocument(document, true);
    EXPECT_TRUE(document->isBeingReverted());
    hold.reset();
    EXPECT_TRUE(old.isNull());
    TDocument* reopened = manager->findDocumentOfFile(type.get(), path);
    // Nothing holds the reopened document outside the project: it is gone
    // again unless the project took it, which it must not.
    EXPECT_EQ(reopened, nullptr);
    EXPECT_EQ(type->opened, QStringList{path});
    EXPECT_TRUE(activeGroup()->items().isEmpty());
}

TEST_F(DocManagerClosingTest, RevertingADocumentWhoseFileIsGoneOnlyClosesIt)
{
    const QString path = makeFile(QStringLiteral("vanished.tst"));
    auto* document = new TSavingDocument(type.get(), path);
    QPointer<TDocument> old(document);
    TFakeView::Show(document);
    QFile::remove(TPath(path).toSystemPath());
    manager->revertDocument(document, true);
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(type->opened.isEmpty());
}

TEST_F(DocManagerClosingTest, DeletingStopsAtTheFirstFileThatStays)
{
    const QString first = makeFile(QStringLiteral("first.tst"));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("locked")));
    const QString second = makeFile(QStringLiteral("locked/second.tst"));
    const QString third = makeFile(QStringLiteral("third.tst"));
    const QString missing = TPath(folder.path(), QStringLiteral("missing.tst")).text();
    const QString lockedFolder = TPath(folder.path(), QStringLiteral("locked")).toSystemPath();
    QFile::setPermissions(lockedFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFile::remove(TPath(second).toSystemPath()))
        GTEST_SKIP() << "permissions do not bind this user";
    TSavingDocument* watcher = make(QStringLiteral("watcher.tst"));
    TLogCapture capture;
    manager->deleteFiles({missing, first, second, third}, false);
    QFile::setPermissions(lockedFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(QFileInfo::exists(TPath(first).toSystemPath()));
    EXPECT_TRUE(QFileInfo::exists(TPath(second).toSystemPath()));
    EXPECT_TRUE(QFileInfo::exists(TPath(third).toSystemPath()));
    const QStringList texts = MessageBoxTexts(capture.take());
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("The following file could not be deleted.")));
    EXPECT_TRUE(texts.first().endsWith(QStringLiteral("\"") + TPath::nativeText(second) + u'"'));
    EXPECT_EQ(watcher->deletedPaths, QStringList{first});
}

TEST_F(DocManagerClosingTest, FilesKnownInUseAreNotDeleted)
{
    const QString path = makeFile(QStringLiteral("busy.tst"));
    TSavingDocument* watcher = make(QStringLiteral("watcher.tst"));
    TLogCapture capture;
    manager->deleteFiles({path}, true);
    EXPECT_TRUE(QFileInfo::exists(TPath(path).toSystemPath()));
    EXPECT_EQ(MessageBoxTexts(capture.take()).size(), 1);
    EXPECT_TRUE(watcher->deletedPaths.isEmpty());
}

TEST_F(DocManagerClosingTest, RenamedFilesArePairedOverTheShorterList)
{
    TSavingDocument* renamed = make(QStringLiteral("renamed.tst"));
    TSavingDocument* watcher = make(QStringLiteral("watcher.tst"));
    TSavingDocument* busy = make(QStringLiteral("busy.tst"));
    busy->savingInBackground = true;
    struct TClient : TClientOfDocumentsProxy
    {
        void documentNotification(TDocument* document) override { notified.append(document); }
        QList<TDocument*> notified;
    } client;
    renamed->addClient(&client);
    manager->notifyFileRenamed({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                               {QStringLiteral("A"), QStringLiteral("B")}, renamed);
    EXPECT_EQ(watcher->renamedPairs, (QStringList{QStringLiteral("a > A"), QStringLiteral("b > B")}));
    EXPECT_TRUE(busy->renamedPairs.isEmpty());
    EXPECT_EQ(client.notified, QList<TDocument*>{renamed});
    renamed->removeClient(&client, false);
}

TEST(PleaseSaveFirstTest, TextQuotesTheName)
{
    struct TCase
    {
        QString name;
        QString expected;
    } cases[] = {
        {QString(), QStringLiteral("Please save the file first.")},
        {QStringLiteral("take.wav"), QStringLiteral("Please save the file first.\n\n\"take.wav\"")},
        {QStringLiteral("\"quoted.wav\""), QStringLiteral("Please save the file first.\n\n\"quoted.wav\"")},
        {QStringLiteral("\"half.wav"), QStringLiteral("Please save the file first.\n\n\"half.wav\"")},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PleaseSaveFirstText(c.name), c.expected) << c.name.toStdString();
}

} // namespace
