// The recent and favourite files: what is recorded and where, the limits
// per list name, views, the questions of the clean-up operations, and the
// two cache files with their round trip, older form and damaged input.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/settings_folder.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/history/file_path_history.h"
#include "tests/support/pump_until.h"
#include "tests/support/test_files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QSignalSpy>

#include <thread>

namespace {

using EContext = TFilePathHistory::EContext;

// A type whose files never enter the recent files.
class TCueMetaDocument : public TTestMetaDocument
{
public:
    TCueMetaDocument()
        : TTestMetaDocument("CdCueSheet", 0x1000, "170", QStringLiteral("cue"))
    {
        m_flags |= EFlag::NotDirectlyOpenable;
    }
};

class FilePathHistoryTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        ASSERT_TRUE(cache.isValid());
        SetCacheFolder(TPath(cache.path()));
        savedSettings = FileHistorySettings();
    }
    void TearDown() override
    {
        FileHistorySettings() = savedSettings;
        SetCacheFolder(TPath());
        DocumentsTest::TearDown();
    }

    TFilePathHistory& history() { return manager->history(); }
    void close(TFilePathHistory& target, const QString& path, const QByteArray& key = "TestDoc")
    {
        target.addRecentFile(path, key, QDateTime::currentDateTime(), QDateTime(), EContext::ClosingFile);
    }
    void close(const QString& path, const QByteArray& key = "TestDoc") { close(history(), path, key); }
    QStringList recentPaths(const TFilePathHistory& target) const
    {
        QStringList paths;
        for (const TRecentFileEntry& entry : target.recentFiles())
            paths.append(entry.path);
        return paths;
    }
    QStringList recentPaths() { return recentPaths(history()); }

    QTemporaryDir cache;
    TFileHistorySettings savedSettings;
};

TEST_F(FilePathHistoryTest, ClosedFilesGoToTheFrontOnce)
{
    const QString a = makeFile(QStringLiteral("a.tst"));
    const QString b = makeFile(QStringLiteral("b.tst"));
    QSignalSpy updates(&history(), &TFilePathHistory::signalUpdatedFileHistory);
    close(a);
    close(b);
    close(a);
    EXPECT_EQ(recentPaths(), (QStringList{a, b}));
    EXPECT_EQ(updates.size(), 3);
    EXPECT_TRUE(history().isModified());
    const TRecentFileEntry& entry = history().recentFiles().first();
    EXPECT_EQ(entry.typeKey, QByteArray("TestDoc"));
    EXPECT_EQ(entry.menuOrder, -1); // the test type has no recent list name
}

TEST_F(FilePathHistoryTest, PathsDifferingInCaseAreDifferentFiles)
{
    const QString lower = makeFile(QStringLiteral("take.tst"));
    const QString upper = makeFile(QStringLiteral("TAKE.tst"));
    close(lower);
    close(upper);
    EXPECT_EQ(recentPaths(), (QStringList{upper, lower}));
}

TEST_F(FilePathHistoryTest, WhatIsNotRecorded)
{
    TCueMetaDocument cue;
    const QString present = makeFile(QStringLiteral("left.tst"));
    const QString sheet = makeFile(QStringLiteral("disc.cue"));
    const QString missing = TPath(folder.path(), QStringLiteral("right.tst")).text();
    struct TCase
    {
        const char* name;
        QString path;
        QByteArray key;
        int updates;
    } cases[] = {
        {"a multi-file path with a missing part", present + u'|' + missing, "TestDoc", 0},
        {"a part missing after a tab", present + u'\t' + missing, "TestDoc", 0},
        {"a type not directly openable", sheet, "CdCueSheet", 1},
        {"a key of no type", present, "NoSuchType", 1},
    };
    for (const TCase& c : cases) {
        QSignalSpy updates(&history(), &TFilePathHistory::signalUpdatedFileHistory);
        close(c.path, c.key);
        EXPECT_TRUE(history().recentFiles().isEmpty()) << c.name;
        EXPECT_EQ(updates.size(), c.updates) << c.name;
    }
}

TEST_F(FilePathHistoryTest, TrimmingKeepsTheNewestPerListNameAndSkipsViewedFiles)
{
    FileHistorySettings().lruMaxEx = 2;
    type->setRecentListName("Recent Tests");
    const QString viewed = makeFile(QStringLiteral("viewed.tst"));
    history().addRecentFile(viewed, "TestDoc", QDateTime::currentDateTime(), QDateTime(), EContext::ViewingFile);
    const QString one = makeFile(QStringLiteral("one.tst"));
    const QString two = makeFile(QStringLiteral("two.tst"));
    const QString three = makeFile(QStringLiteral("three.tst"));
    close(one);
    close(two);
    close(three);
    EXPECT_EQ(recentPaths(), (QStringList{three, two, viewed}));
    // Another list name counts on its own.
    TTestMetaDocument named("Named", kOtherTypeId, "160", QStringLiteral("nam"));
    named.setRecentListName("Recent Named");
    const QString other = makeFile(QStringLiteral("other.nam"));
    close(other, "Named");
    EXPECT_EQ(recentPaths().size(), 4);
}

TEST_F(FilePathHistoryTest, ViewedFileStaysOutOfTheItemsUntilItIsClosed)
{
    const QString path = makeFile(QStringLiteral("shown.tst"));
    history().notifyViewedFile(path, "TestDoc");
    ASSERT_EQ(recentPaths(), QStringList{path});
    EXPECT_EQ(history().recentFiles().first().inView, 1);
    EXPECT_TRUE(history().recentItems(TFilePathHistory::kRecent, 0).isEmpty());
    close(path);
    EXPECT_EQ(history().recentFiles().first().inView, 0);
    EXPECT_EQ(history().recentItems(TFilePathHistory::kRecent, 0).size(), 1);
}

TEST_F(FilePathHistoryTest, ViewingAListedFileMovesItOnlyOnceStarted)
{
    TFilePathHistory history(manager.get(), true);
    history.loadHistory();
    const QString first = makeFile(QStringLiteral("first.tst"));
    const QString second = makeFile(QStringLiteral("second.tst"));
    close(history, first);
    close(history, second);
    history.saveHistory(true); // clears the modified flag (and writes nothing in a test run)
    bool started = false;
    DocumentUiHooks().applicationStarted = [&started] { return started; };
    QSignalSpy updates(&history, &TFilePathHistory::signalUpdatedFileHistory);

    history.notifyViewedFile(first, "TestDoc");
    EXPECT_EQ(recentPaths(history), (QStringList{second, first}));
    EXPECT_EQ(history.recentFiles().last().inView, 1);
    EXPECT_TRUE(updates.isEmpty());
    EXPECT_FALSE(history.isModified());

    started = true;
    history.notifyViewedFile(first, "TestDoc");
    EXPECT_EQ(recentPaths(history), (QStringList{first, second}));
    EXPECT_EQ(updates.size(), 1);
    EXPECT_TRUE(history.isModified());
}

TEST_F(FilePathHistoryTest, ItemsTellWhetherTheProgramWroteTheFileLast)
{
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-60);
    const QDateTime later = earlier.addSecs(30);
    struct TCase
    {
        const char* name;
        QDateTime closing;
        QDateTime saved;
        bool closingLatest;
    } cases[] = {
        {"closed only", earlier, QDateTime(), true},
        {"saved only", QDateTime(), earlier, false},
        {"neither", QDateTime(), QDateTime(), true},
        {"closed after saving", later, earlier, true},
        {"saved after closing", earlier, later, false},
        {"at the same moment", earlier, earlier, true},
    };
    for (const TCase& c : cases) {
        TRecentFileEntry entry;
        entry.closingTime = c.closing;
        entry.savedTime = c.saved;
        EXPECT_EQ(TFilePathHistory::closingIsLatest(entry), c.closingLatest) << c.name;
    }

    const QString path = makeFile(QStringLiteral("written.tst"));
    history().addRecentFile(path, "TestDoc", QDateTime(), later, EContext::ClosingFile);
    const QList<TLruItem> items = history().recentItems(TFilePathHistory::kRecent, kTestTypeId);
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items.first().written);
    EXPECT_EQ(items.first().usageDate, later);
    EXPECT_EQ(items.first().fileInfo().fileName(), QStringLiteral("written.tst"));
    EXPECT_TRUE(history().recentItems(TFilePathHistory::kRecent, kOtherTypeId).size() == 1); // no such type: no filter
}

TEST_F(FilePathHistoryTest, ConfirmingFiles)
{
    const QString kept = makeFile(QStringLiteral("kept.tst"));
    const QString lost = makeFile(QStringLiteral("lost.tst"));
    close(kept);
    close(lost);
    history().addFavourite(lost, "TestDoc", QDateTime::currentDateTime(), true);
    EXPECT_TRUE(history().confirmFilesExist(kept));
    ASSERT_TRUE(QFile::remove(TPath(lost).toSystemPath()));
    history().saveHistory(true);
    // The question answers OK in a test run: the entry goes, the answer stays false.
    EXPECT_FALSE(history().confirmFilesExist(lost));
    EXPECT_EQ(recentPaths(), QStringList{kept});
    EXPECT_TRUE(history().favourites().isEmpty());
    EXPECT_TRUE(history().isModified());
}

TEST_F(FilePathHistoryTest, CleaningUpByType)
{
    TTestMetaDocument other("OtherDoc", kOtherTypeId, "160", QStringLiteral("oth"));
    const QString mine = makeFile(QStringLiteral("mine.tst"));
    const QString gone = makeFile(QStringLiteral("gone.tst"));
    const QString theirs = makeFile(QStringLiteral("theirs.oth"));
    close(mine);
    close(gone);
    close(theirs, "OtherDoc");
    ASSERT_TRUE(QFile::remove(TPath(gone).toSystemPath()));

    history().removeMissingFiles("OtherDoc");
    EXPECT_EQ(recentPaths().size(), 3);
    history().removeMissingFiles("TestDoc");
    EXPECT_EQ(recentPaths(), (QStringList{theirs, mine}));

    history().keepOnlyItems(TFilePathHistory::kRecent, {}, kTestTypeId);
    EXPECT_EQ(recentPaths(), QStringList{theirs});
    close(mine);
    TLruItem shown;
    shown.path = mine;
    history().keepOnlyItems(TFilePathHistory::kRecent, {shown}, kTestTypeId);
    EXPECT_EQ(recentPaths(), (QStringList{mine, theirs}));

    history().removePath(theirs);
    EXPECT_EQ(recentPaths(), QStringList{mine});
    history().eraseEntries(QByteArray()); // the question answers OK in a test run
    EXPECT_TRUE(recentPaths().isEmpty());
}

TEST_F(FilePathHistoryTest, FavouritesReplaceTheSamePath)
{
    const QString path = makeFile(QStringLiteral("fav.tst"));
    QSignalSpy updates(&history(), &TFilePathHistory::signalUpdatedFavouriteList);
    history().addFavourite(path, "TestDoc", QDateTime(), true);
    EXPECT_TRUE(updates.isEmpty());
    EXPECT_FALSE(history().isModified());
    history().addFavourite(path, "TestDoc", QDateTime(), false);
    EXPECT_EQ(history().favourites().size(), 1);
    EXPECT_TRUE(history().favourites().first().listName.isEmpty());
    EXPECT_EQ(updates.size(), 1);
    history().addFavourite(QString(), "TestDoc", QDateTime(), false);
    EXPECT_EQ(history().favourites().size(), 1);
}

TEST_F(FilePathHistoryTest, PathUnionsAreAtMostTwentyOne)
{
    for (int i = 0; i < 25; ++i)
        close(makeFile(QStringLiteral("file%1.tst").arg(i)));
    const QList<TFilePathUnion> unions = history().recentPathUnions(TFilePathHistory::kRecent, "TestDoc");
    ASSERT_EQ(unions.size(), 21);
    EXPECT_EQ(unions.first().names, QStringList{QStringLiteral("file24.tst")});
    EXPECT_EQ(unions.first().folder, TPath(folder.path()).text());
}

TEST_F(FilePathHistoryTest, CallsFromOtherThreadsArriveOnTheMainThread)
{
    TFilePathHistory persistent(manager.get(), true);
    TFilePathHistory plain(manager.get(), false);
    const QString path = makeFile(QStringLiteral("worker.tst"));
    std::thread worker([&] {
        close(persistent, path);
        close(plain, path);
    });
    worker.join();
    EXPECT_TRUE(persistent.recentFiles().isEmpty());
    EXPECT_TRUE(PumpUntil([&] { return !persistent.recentFiles().isEmpty(); }));
    EXPECT_TRUE(plain.recentFiles().isEmpty()); // no connection: the call is lost
}

// --- the cache files ---

using FilePathHistoryCacheTest = FilePathHistoryTest;

TEST_F(FilePathHistoryCacheTest, ListsSurviveARestart)
{
    const QString a = makeFile(QStringLiteral("a.tst"));
    const QString b = makeFile(QStringLiteral("b.tst"));
    const QDateTime saved = QDateTime::currentDateTime().addSecs(-100);
    {
        TFilePathHistory before(manager.get(), true);
        before.loadHistory();
        before.addRecentFile(a, "TestDoc", QDateTime(), saved, EContext::ClosingFile);
        close(before, b);
        before.addFavourite(a, "TestDoc", saved, false);
        const TScopedRegularRun regular;
        before.saveHistory(false);
    }
    TFilePathHistory after(manager.get(), true);
    after.loadHistory();
    ASSERT_EQ(recentPaths(after), (QStringList{b, a}));
    EXPECT_EQ(after.recentFiles().last().savedTime, saved);
    EXPECT_FALSE(after.recentFiles().last().closingTime.isValid());
    ASSERT_EQ(after.favourites().size(), 1);
    EXPECT_EQ(after.favourites().first().closingTime, saved);
    EXPECT_FALSE(after.isModified());
}

TEST_F(FilePathHistoryCacheTest, ATestRunWritesNoCache)
{
    TFilePathHistory history(manager.get(), true);
    history.loadHistory();
    close(history, makeFile(QStringLiteral("test.tst")));
    ASSERT_TRUE(history.isModified());
    history.saveHistoryIfModified();
    EXPECT_FALSE(history.isModified());
    EXPECT_TRUE(Entries(cache.path()).isEmpty());
    // Nor does a history that never loaded or that is not persistent.
    const TScopedRegularRun regular;
    TFilePathHistory unloaded(manager.get(), true);
    unloaded.saveHistory(false);
    TFilePathHistory plain(manager.get(), false);
    plain.loadHistory();
    plain.saveHistory(false);
    EXPECT_TRUE(Entries(cache.path()).isEmpty());
}

TEST_F(FilePathHistoryCacheTest, LoadingDropsDuplicatesAndMissingFiles)
{
    const QString a = makeFile(QStringLiteral("a.tst"));
    const QString b = makeFile(QStringLiteral("b.tst"));
    const QString deleted = TPath(folder.path(), QStringLiteral("deleted.tst")).text();
    ASSERT_TRUE(TFilePathHistory::writeCacheFile(TFilePathHistory::recentFilesCachePath(),
                                                 {{a, "TestDoc", {}, {}},
                                                  {deleted, "TestDoc", {}, {}},
                                                  {b, "TestDoc", {}, {}},
                                                  {a, "TestDoc", {}, {}},
                                                  {b, "NoSuchType", {}, {}}}));
    TFilePathHistory history(manager.get(), true);
    history.loadHistory();
    // The later record of a survives at its place; b of no type is dropped.
    EXPECT_EQ(recentPaths(history), (QStringList{b, a}));
}

TEST_F(FilePathHistoryCacheTest, EmptyListIsOnlyTheRoot)
{
    const QString path = TFilePathHistory::recentFilesCachePath();
    ASSERT_TRUE(TFilePathHistory::writeCacheFile(path, {}));
    TArchiveDeserializer reader(0, path, true, false);
    EXPECT_EQ(reader.archiveName(), QByteArray("PathRegistry"));
    EXPECT_FALSE(reader.hasKey("sta"));
    EXPECT_TRUE(TFilePathHistory::readCacheFile(path).isEmpty());
}

TEST_F(FilePathHistoryCacheTest, OlderListFormIsRead)
{
    const QString path = TFilePathHistory::recentFilesCachePath();
    const QString file = makeFile(QStringLiteral("old.tst"));
    TArchiveSerializer writer(0, "PathRegistry");
    {
        const TArchiveWriteSection list(writer, "cfg");
        writer.writeInt(1, "Siz");
        const TArchiveWriteSection item(writer, TArchiveKey("E", 0));
        writer.writeString(file, "pat");
        writer.writeCString(QByteArray("TestDoc"), "typ");
    }
    ASSERT_TRUE(writer.saveAs(path));
    const QList<TRecentFileRecord> records = TFilePathHistory::readCacheFile(path);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().path, file);
    EXPECT_EQ(records.first().typeKey, QByteArray("TestDoc"));
    EXPECT_FALSE(records.first().closingTime.isValid());
}

TEST_F(FilePathHistoryCacheTest, DamagedOrForeignCachesStartClean)
{
    const QString file = makeFile(QStringLiteral("fine.tst"));
    const QString path = TFilePathHistory::recentFilesCachePath();
    ASSERT_TRUE(TFilePathHistory::writeCacheFile(path, {{file, "TestDoc", QDateTime::currentDateTime(), {}}}));
    const QByteArray good = ReadAll(path);
    TArchiveSerializer foreign(0, "WFileGroup");
    {
        const TArchiveWriteSection list(foreign, "sta");
        foreign.writeInt(1, "cnt");
    }
    TArchiveSerializer hugeCount(0, "PathRegistry");
    {
        const TArchiveWriteSection list(hugeCount, "sta");
        hugeCount.writeInt(2000000000, "cnt");
    }
    TArchiveSerializer badTime(0, "PathRegistry");
    {
        const TArchiveWriteSection list(badTime, "sta");
        badTime.writeInt(1, "cnt");
        const TArchiveWriteSection item(badTime, TArchiveKey("itm", 0));
        badTime.writeString(file, "pat");
        badTime.writeCString(QByteArray("TestDoc"), "typ");
        badTime.writeBytes(QByteArray("\x01\x02", 2), "clo");
    }
    struct TCase
    {
        const char* name;
        QByteArray bytes;
        int records;
    } cases[] = {
        {"truncated", good.left(good.size() / 2), 0},
        {"garbage", QByteArray(300, '\x5a'), 0},
        {"empty", QByteArray(), 0},
        {"foreign root", foreign.data(), 0},
        {"count without records", hugeCount.data(), 0},
        {"a damaged time", badTime.data(), 1},
    };
    for (const TCase& c : cases) {
        ASSERT_TRUE(Put(TPath(path).toSystemPath(), c.bytes));
        const QList<TRecentFileRecord> records = TFilePathHistory::readCacheFile(path);
        ASSERT_EQ(records.size(), c.records) << c.name;
        if (c.records > 0) {
            EXPECT_FALSE(records.first().closingTime.isValid()) << c.name;
        }
        TFilePathHistory history(manager.get(), true);
        history.loadHistory();
        EXPECT_EQ(history.recentFiles().size(), c.records) << c.name;
    }
}

} // namespace
