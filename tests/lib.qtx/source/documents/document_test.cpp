// The document base: untitled names, paths and texts, the lock counter, the
// reference count with its deletion on the main thread, clients and users.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "foundation/threads/thread_context.h"
#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/pump_until.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>

#include <string>
#include <thread>

namespace {

class TTestClient : public TClientOfDocumentsProxy
{
public:
    void documentNotification(TDocument* document) override { notified.append(document); }
    QList<TDocument*> notified;
};

class DocumentBaseTest : public DocumentsTest
{
protected:
    // An untitled document of the test type, held by the caller.
    TRetainPtr<TDocument> untitled(const QString& name = {})
    {
        return TRetainPtr<TDocument>(new TTestDocument(type.get(), QString(), UntitledNameSpec{name, false}));
    }
};

TEST_F(DocumentBaseTest, UntitledDocumentsShownInViewsAreNumberedInOrder)
{
    const TRetainPtr<TDocument> first = untitled();
    const TFakeView firstView(first.get());
    const TRetainPtr<TDocument> second = untitled();
    const TFakeView secondView(second.get());
    const TRetainPtr<TDocument> third = untitled();

    EXPECT_EQ(first->doc_displayName(0), QStringLiteral("Untitled"));
    EXPECT_EQ(second->doc_displayName(0), QStringLiteral("Untitled 2"));
    // The third has no view yet, but the others hold 1 and 2.
    EXPECT_EQ(third->doc_displayName(0), QStringLiteral("Untitled 3"));
    EXPECT_EQ(third->doc_displayName(TDocument::kNameBase), QStringLiteral("Untitled"));
}

TEST_F(DocumentBaseTest, DocumentWithoutViewDoesNotBlockANumber)
{
    const TRetainPtr<TDocument> first = untitled();
    const TRetainPtr<TDocument> second = untitled();
    EXPECT_EQ(second->doc_displayName(0), QStringLiteral("Untitled"));
    EXPECT_EQ(first->untitledNumber(), 1);
}

TEST_F(DocumentBaseTest, AGivenNameIsNumberedOnlyAgainstTheSameName)
{
    const TRetainPtr<TDocument> take = untitled(QStringLiteral("Take"));
    const TFakeView view(take.get());
    const TRetainPtr<TDocument> other = untitled();
    const TRetainPtr<TDocument> take2 = untitled(QStringLiteral("Take"));
    EXPECT_EQ(other->doc_displayName(0), QStringLiteral("Untitled"));
    EXPECT_EQ(take2->doc_displayName(0), QStringLiteral("Take 2"));
}

TEST_F(DocumentBaseTest, PathsAndKeys)
{
    const QString path = makeFile(QStringLiteral("one.tst"));
    const TRetainPtr<TDocument> document(new TTestDocument(type.get(), path));
    EXPECT_EQ(document->filePath(0), path);
    EXPECT_TRUE(document->filePath(5).isEmpty());
    EXPECT_TRUE(document->filePath(-1).isEmpty());
    EXPECT_EQ(document->documentKey(), path);
    EXPECT_TRUE(document->doc_isFile(path));
    EXPECT_FALSE(document->doc_isFile(path + QStringLiteral("x")));

    const TRetainPtr<TDocument> fresh = untitled();
    const QString key = QStringLiteral("<%1>.tst").arg(fresh->sessionId().value());
    EXPECT_EQ(fresh->documentKey(), key);
    EXPECT_TRUE(fresh->doc_isFile(key));
    EXPECT_FALSE(document->doc_isFile(key));
    EXPECT_FALSE(fresh->doc_isFile(QStringLiteral("<%1>.tst").arg(document->sessionId().value())));
}

TEST_F(DocumentBaseTest, DisplayNameFlags)
{
    const QString path = makeFile(QStringLiteral("take.tst"));
    auto* document = new TTestDocument(type.get(), path);
    const TRetainPtr<TDocument> hold(document);

    struct TCase
    {
        unsigned flags;
        bool modified;
        bool background;
        const char* expected;
    } cases[] = {
        {0, false, false, "take"},
        {TDocument::kNameWithExtension, false, false, "take.tst"},
        {TDocument::kNameModifiedMark, true, false, "take *"},
        {TDocument::kNameModifiedMark | TDocument::kNameWithExtension, true, false, "take.tst *"},
        {TDocument::kNameModifiedMark, true, true, "take"}, // no mark while saving in the background
        {TDocument::kNameModifiedMark, false, false, "take"},
    };
    for (const TCase& c : cases) {
        document->setDataChanged(c.modified);
        document->savingInBackground = c.background;
        EXPECT_EQ(document->doc_displayName(c.flags), QString::fromLatin1(c.expected)) << c.flags;
    }
}

TEST_F(DocumentBaseTest, FileNamesText)
{
    const QString a = makeFile(QStringLiteral("left.tst"));
    const QString b = makeFile(QStringLiteral("right.tst"));
    const TRetainPtr<TDocument> document(new TTestDocument(type.get(), a));
    document->appendFilePath(b);
    const QString folderText = TPath::parentPath(a).toNativeText();

    struct TCase
    {
        unsigned flags;
        QString expected;
    } cases[] = {
        {0, QStringLiteral("left : right")},
        {TDocument::kNamesWithExtension, QStringLiteral("left.tst : right.tst")},
        {TDocument::kNamesWithFolder, QStringLiteral("left : right (") + folderText + u')'},
        {TDocument::kNamesWithExtension | TDocument::kNamesFullPath,
         TPath(TPath::parentPath(a).text(), QStringLiteral("left.tst : right.tst")).toNativeText()},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(document->doc_fileNamesText(c.flags), c.expected) << c.flags;

    QString folderOut;
    document->doc_fileNamesText(0, &folderOut);
    EXPECT_EQ(folderOut, folderText);
    EXPECT_EQ(document->fileNameText(3), QStringLiteral("left.tst | right.tst"));
    EXPECT_EQ(document->fileNameText(5), QStringLiteral("tst | tst"));
}

TEST_F(DocumentBaseTest, LockEmitsOnlyOnItsEdges)
{
    const TRetainPtr<TDocument> document = untitled();
    QSignalSpy spy(document.get(), &TDocument::signalLockedDocument);
    document->lock();
    document->lock();
    document->unlock();
    ASSERT_EQ(spy.size(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_TRUE(document->isLocked());
    document->unlock();
    ASSERT_EQ(spy.size(), 2);
    EXPECT_FALSE(spy.at(1).at(0).toBool());
    EXPECT_FALSE(document->isLocked());
}

TEST_F(DocumentBaseTest, LockerHoldsTheDocumentLockedAndMovesToAnother)
{
    QPointer<TDocument> first;
    QPointer<TDocument> second;
    {
        TDocumentLocker locker(untitled().get());
        first = locker.document();
        // The locker's reference keeps the document.
        ASSERT_FALSE(first.isNull());
        EXPECT_TRUE(first->isLocked());
        EXPECT_TRUE(first->doc_isBusy(false, 2));
        const TRetainPtr<TDocument> next = untitled();
        second = next.get();
        locker.reset(next.get());
        EXPECT_TRUE(first.isNull()); // unlocked and released
        EXPECT_TRUE(second->isLocked());
    }
    EXPECT_TRUE(second.isNull());
}

TEST_F(DocumentBaseTest, BusyDocumentLogsWhichOperationItRefuses)
{
    QLoggingCategory::setFilterRules(QStringLiteral("Log.Flow.info=true"));
    const QString path = makeFile(QStringLiteral("busy.tst"));
    const TRetainPtr<TDocument> document(new TTestDocument(type.get(), path));
    EXPECT_FALSE(document->doc_isBusy(false, 2));
    document->lock();
    TLogCapture capture;
    EXPECT_TRUE(document->doc_isBusy(false, 2));
    EXPECT_TRUE(document->doc_isBusy(false, 1));
    const std::vector<QString> texts = capture.texts();
    QLoggingCategory::setFilterRules(QString());
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], QStringLiteral("busy.tst is being processed. It cannot be closed now."));
    EXPECT_EQ(texts[1], QStringLiteral("busy.tst is being processed. It cannot be modified now."));
    // A locked document refuses to close.
    EXPECT_FALSE(document->doc_queryClose(nullptr, 0, true));
    document->unlock();
}

TEST_F(DocumentBaseTest, LastReleaseOnAWorkerThreadDeletesOnTheMainThread)
{
    QPointer<TDocument> document = untitled().detach();
    TRetainPtr<TDocument> held = TRetainPtr<TDocument>::adopt(document.data());
    bool deletedOnMain = false;
    document->setDestructionCallback([&deletedOnMain](TDocument*) { deletedOnMain = IsMainThread(); });

    std::thread worker([held = std::move(held)]() mutable { held.reset(); });
    worker.join();
    EXPECT_FALSE(document.isNull()); // not yet: the main thread has not turned
    ASSERT_TRUE(PumpUntil([&document] { return document.isNull(); }));
    EXPECT_TRUE(deletedOnMain);
}

TEST_F(DocumentBaseTest, QueuedReleaseOfADocumentDeletedMeanwhileDoesNothing)
{
    QPointer<TDocument> document = untitled().detach();
    TRetainPtr<TDocument> held = TRetainPtr<TDocument>::adopt(document.data());
    std::thread worker([held = std::move(held)]() mutable { held.reset(); });
    worker.join();
    // Someone deletes the document before the queued release runs.
    document->doc_destroy();
    EXPECT_TRUE(document.isNull());
    PumpFor(std::chrono::milliseconds(50));
}

TEST_F(DocumentBaseTest, ClientKeepsAReleasedDocumentUntilItLeaves)
{
    QPointer<TDocument> document = untitled().detach();
    TRetainPtr<TDocument> held = TRetainPtr<TDocument>::adopt(document.data());
    auto client = std::make_unique<TTestClient>();
    document->addClient(client.get());
    document->addClient(client.get());
    held.reset();
    EXPECT_FALSE(document.isNull());

    document->notifyClients();
    ASSERT_EQ(client->notified.size(), 1);
    // One use of two leaves: the document stays.
    document->removeClient(client.get(), true);
    EXPECT_FALSE(document.isNull());
    client.reset();
    EXPECT_TRUE(document.isNull());
}

TEST_F(DocumentBaseTest, HeldDocumentOutlivesItsLastClient)
{
    const TRetainPtr<TDocument> document = untitled();
    TTestClient client;
    document->addClient(&client);
    document->removeClient(&client, false);
    EXPECT_EQ(document->referenceCount(), 1);
    EXPECT_TRUE(manager->isLiveDocument(document.get()));
}

TEST_F(DocumentBaseTest, UsersSetTellsViewsOnlyWhenItTurnsEmptyOrNot)
{
    class TUserView : public TFakeView
    {
    public:
        using TFakeView::TFakeView;
        void documentUsersChanged(bool release, int) override { changes.append(release); }
        QList<bool> changes;
    };
    const TRetainPtr<TDocument> document = untitled();
    TUserView view(document.get());
    int a = 0;
    int b = 0;
    document->doc_setUser(false, 1, &a);
    document->doc_setUser(false, 1, &b);
    document->doc_setUser(false, 1, &a); // already a user
    document->doc_setUser(true, 1, &a);
    document->doc_setUser(true, 1, &b);
    EXPECT_EQ(view.changes, (QList<bool>{false, true}));
}

TEST_F(DocumentBaseTest, ChangeStatusFollowsTheDataOfProjectTrackedTypes)
{
    const QString path = makeFile(QStringLiteral("changed.tst"));
    const TRetainPtr<TDocument> document(new TTestDocument(type.get(), path));
    QSignalSpy status(document.get(), &TDocument::signalUpdatedChangeStatus);
    QSignalSpy managerStatus(manager.get(), &TDocManager::signalDocumentUpdatedChangeStatus);
    int modified = 0;
    QObject::connect(manager.get(), &TDocManager::signalModifiedDocument, manager.get(), [&modified] { ++modified; });

    document->setDataChanged(true);
    EXPECT_TRUE(document->shownChangeStatus());
    EXPECT_EQ(status.size(), 1);
    ASSERT_EQ(managerStatus.size(), 1);
    EXPECT_EQ(managerStatus.at(0).at(0).value<TDocSessionId>(), document->sessionId());
    EXPECT_EQ(modified, 1);

    document->setDataChanged(true); // no change, no signal
    EXPECT_EQ(status.size(), 1);
    document->resetChangeStatus();
    EXPECT_FALSE(document->shownChangeStatus());
    EXPECT_EQ(status.size(), 2);
}

TEST_F(DocumentBaseTest, DestroyingAModifiedDocumentTellsTheManagerWithIdZero)
{
    const QString path = makeFile(QStringLiteral("gone.tst"));
    TRetainPtr<TDocument> document(new TTestDocument(type.get(), path));
    document->setDataChanged(true);
    QSignalSpy managerStatus(manager.get(), &TDocManager::signalDocumentUpdatedChangeStatus);
    int aboutToDestroy = 0;
    QObject::connect(manager.get(), &TDocManager::signalAboutToDestroyDocument, manager.get(),
                     [&aboutToDestroy] { ++aboutToDestroy; });
    document.reset();
    ASSERT_EQ(managerStatus.size(), 1);
    EXPECT_FALSE(managerStatus.at(0).at(0).value<TDocSessionId>().isValid());
    EXPECT_EQ(aboutToDestroy, 1);
}

TEST_F(DocumentBaseTest, UnimplementedWriteWarnsOnceAndReportsSuccess)
{
    ExpectInFreshProcess([this]() -> std::string {
        const TRetainPtr<TDocument> document = untitled();
        TLogCapture capture;
        const bool first = document->doc_writeToFile(nullptr, {}, QString(), {}, nullptr, {}, true);
        const bool second = document->doc_writeToFile(nullptr, {}, QString(), {}, nullptr, {}, true);
        int warnings = 0;
        for (const QString& text : capture.texts())
            warnings += text == QStringLiteral("doc_writeToFile (501)") ? 1 : 0;
        if (!first || !second)
            return "a failure was reported";
        return warnings == 1 ? std::string() : "warnings: " + std::to_string(warnings);
    });
}

TEST_F(DocumentBaseTest, CombinedStateIsDerivedFromTheFlagsUnlessAViewAnswersOtherwise)
{
    const TRetainPtr<TDocument> document = untitled();
    struct TCase
    {
        unsigned flags;
        int expected;
    } cases[] = {{0, 0}, {0x20, 2}, {0x1 | (1u << 17), 1}, {0x1, 3}};
    for (const TCase& c : cases)
        EXPECT_EQ(document->doc_combinedState(0, c.flags), c.expected) << c.flags;

    class TStateView : public TFakeView
    {
    public:
        using TFakeView::TFakeView;
        int combinedState(int, unsigned, int) const override { return 7; }
    };
    const TStateView view(document.get());
    EXPECT_EQ(document->doc_combinedState(0, 0x20), 7);
}

TEST_F(DocumentBaseTest, SourceGivesAnUntitledDocumentItsName)
{
    const QString path = makeFile(QStringLiteral("origin.tst"));
    const TRetainPtr<TDocument> source(new TTestDocument(type.get(), path));
    const TRetainPtr<TDocument> derived = untitled();
    derived->setSource(source->sessionId());
    EXPECT_EQ(derived->sourcePath(), path);
    EXPECT_EQ(derived->untitledBaseName(), QStringLiteral("origin.tst"));
    EXPECT_EQ(derived->sourceId(), source->sessionId());
}

TEST_F(DocumentBaseTest, InfoTextNamesTheFileItsFolderSizeAndDate)
{
    const QString path = makeFile(QStringLiteral("info.tst"));
    const TRetainPtr<TDocument> document(new TTestDocument(type.get(), path));
    const QStringList lines = document->doc_infoText().split(u'\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Name : info.tst"));
    EXPECT_EQ(lines[1], QStringLiteral("Folder : ") + TPath::nativeText(document->folder()) + u'/');
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Size : 0")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Date : ")));
    EXPECT_EQ(untitled()->doc_infoText(), QStringLiteral("Name : Untitled"));
}

TEST_F(DocumentBaseTest, BracketHelpers)
{
    EXPECT_EQ(TDocument::BracketedText(QStringLiteral("L")), QStringLiteral("[L]"));
    EXPECT_TRUE(TDocument::BracketedText(QString()).isEmpty());
    EXPECT_EQ(TDocument::StripBrackets(QStringLiteral("[[L]]")), QStringLiteral("L"));
    EXPECT_EQ(TDocument::StripBrackets(QStringLiteral("L")), QStringLiteral("L"));
}

} // namespace
