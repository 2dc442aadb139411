#include "foundation/folders/directory_scanner.h"

#include "foundation/paths/path.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <functional>

namespace {

// A real folder tree:
//   a.wav  b.aif  c.mp3  d.ogg  .hidden.wav  UPPER.WAV  take1.wav  take10.wav  noext
//   sub1/ s1.wav  s1.txt  deeper/ e.aif
//   sub2/ s2.wav
class DirectoryScannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* name : {"a.wav", "b.aif", "c.mp3", "d.ogg", ".hidden.wav", "UPPER.WAV", "take1.wav",
                                 "take10.wav", "noext", "sub1/s1.wav", "sub1/s1.txt", "sub1/deeper/e.aif",
                                 "sub2/s2.wav"})
            makeFile(QString::fromLatin1(name), 10);
    }

    void makeFile(const QString& relative, int size)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
    }

    // The TPath text of a file below the root.
    QString path(const QString& relative) const { return TPath(m_dir.filePath(relative)).text(); }
    QString root() const { return TPath(m_dir.path()).text(); }

    QSet<QString> paths(std::initializer_list<const char*> relatives) const
    {
        QSet<QString> result;
        for (const char* relative : relatives)
            result.insert(path(QString::fromLatin1(relative)));
        return result;
    }

    static QSet<QString> asSet(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }

    QTemporaryDir m_dir;
};

// Records every callback; optional limits stop the scan.
class TRecordingScanner : public TDirectoryScanner
{
public:
    using TDirectoryScanner::TDirectoryScanner;

    bool isCancelled() override { return cancelAfter >= 0 && ++cancelChecks > cancelAfter; }
    bool onFileFound(const QString& path, const QFileInfo&, int32_t index) override
    {
        found.append(path);
        indices.append(index);
        collectedWhenCalled.append(foundFiles.count());
        return refuseAfter < 0 || found.size() < refuseAfter;
    }
    void enteringFolder(QString& folder) override
    {
        entered.append(folder);
        if (redirect)
            redirect(folder);
    }
    bool acceptFile(const QString& path, const QFileInfo& info) override
    {
        return !refuse || !refuse(path, info);
    }

    int cancelAfter = -1;
    int cancelChecks = 0;
    qsizetype refuseAfter = -1;
    std::function<void(QString&)> redirect;
    std::function<bool(const QString&, const QFileInfo&)> refuse;
    QStringList found;
    QList<int32_t> indices;
    QList<int32_t> collectedWhenCalled;
    QStringList entered;
};

TEST_F(DirectoryScannerTest, FindFilesMatchesTheFolderAloneOrTheWholeTree)
{
    // Blanks and empty parts in the wildcard text are dropped; hidden files count.
    EXPECT_EQ(asSet(FindFiles(m_dir.path(), false, QStringLiteral("*.wav; *.aif,,"))),
              paths({"a.wav", "b.aif", ".hidden.wav", "UPPER.WAV", "take1.wav", "take10.wav"}));
    EXPECT_EQ(asSet(FindFiles(m_dir.path(), true, QStringLiteral("*.wav; *.aif,,"))),
              paths({"a.wav", "b.aif", ".hidden.wav", "UPPER.WAV", "take1.wav", "take10.wav", "sub1/s1.wav",
                     "sub1/deeper/e.aif", "sub2/s2.wav"}));
}

TEST_F(DirectoryScannerTest, RecursiveOrderIsFolderByFolderDepthFirst)
{
    const QStringList found = FindFiles(m_dir.path(), true, QStringLiteral("*.*"));
    ASSERT_EQ(found.size(), 13);
    // Each folder's files are contiguous, come before anything below it, and
    // a subtree once left is never entered again.
    QStringList folderOrder;
    for (const QString& file : found) {
        const QString folder = TPath::parentPath(file).text();
        if (folderOrder.isEmpty() || folderOrder.last() != folder) {
            EXPECT_FALSE(folderOrder.contains(folder)) << qPrintable(folder);
            folderOrder.append(folder);
        }
    }
    ASSERT_EQ(folderOrder.size(), 4);
    EXPECT_EQ(folderOrder[0], root());
    const qsizetype sub1 = folderOrder.indexOf(path(QStringLiteral("sub1")));
    ASSERT_GT(sub1, 0);
    EXPECT_EQ(folderOrder[sub1 + 1], path(QStringLiteral("sub1/deeper")));
}

TEST_F(DirectoryScannerTest, WildcardsMatchWithoutRegardToCase)
{
    const struct
    {
        const char* wildcards;
        std::initializer_list<const char*> expected;
    } cases[] = {
        {"*.WAV", {"a.wav", ".hidden.wav", "UPPER.WAV", "take1.wav", "take10.wav"}},
        {"upper.wav", {"UPPER.WAV"}},
        {"take?.wav", {"take1.wav"}},
        {"take*.wav", {"take1.wav", "take10.wav"}},
        {"*", {"a.wav", "b.aif", "c.mp3", "d.ogg", ".hidden.wav", "UPPER.WAV", "take1.wav", "take10.wav", "noext"}},
        {"*.*", {"a.wav", "b.aif", "c.mp3", "d.ogg", ".hidden.wav", "UPPER.WAV", "take1.wav", "take10.wav", "noext"}},
        {"*.flac", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(asSet(FindFiles(m_dir.path(), false, QString::fromLatin1(c.wildcards))), paths(c.expected))
            << c.wildcards;
}

TEST_F(DirectoryScannerTest, NamesDifferingOnlyInCaseAreBothFound)
{
    makeFile(QStringLiteral("Take.wav"), 1);
    makeFile(QStringLiteral("take.wav"), 1);
    EXPECT_EQ(asSet(FindFiles(m_dir.path(), false, QStringLiteral("take.wav"))), paths({"Take.wav", "take.wav"}));
}

TEST_F(DirectoryScannerTest, WildcardTextWithoutAnyPatternFindsNothing)
{
    // Such a root would otherwise be read as "parent folder + pattern".
    for (const char* text : {"", ",;|", " , "})
        EXPECT_TRUE(FindFiles(m_dir.path(), true, QString::fromLatin1(text)).isEmpty()) << text;
}

TEST_F(DirectoryScannerTest, RootTextsCarryTheirOwnPatterns)
{
    makeFile(QStringLiteral("take1.wav.bak"), 1);
    TChunkedList<QString> sink;
    TDirectoryScanner scanner(QStringList{root() + QStringLiteral("\\*.mp3|*.ogg"), path(QStringLiteral("take1.wav")),
                                          QString(), QStringLiteral(" | ")},
                              false, false);
    scanner.resultSink = &sink;
    scanner.scan();
    QSet<QString> found;
    sink.forEach([&found](const QString& p) { found.insert(p); });
    // A root naming one file matches that name only, not take10.wav or take1.wav.bak.
    EXPECT_EQ(found, paths({"c.mp3", "d.ogg", "take1.wav"}));
    EXPECT_TRUE(scanner.wildcards.isEmpty()); // emptied again after each root
}

TEST_F(DirectoryScannerTest, DotEntriesAreNeverReportedOrEntered)
{
    TRecordingScanner scanner(m_dir.path(), QStringLiteral("*"), false, true);
    scanner.scan();
    for (const QString& folder : scanner.entered) {
        const QString name = TPath::fileName(TPath(folder).trimTrailingSeparators().text());
        EXPECT_NE(name, QStringLiteral(".")) << qPrintable(folder);
        EXPECT_NE(name, QStringLiteral("..")) << qPrintable(folder);
    }
    EXPECT_EQ(scanner.entered.size(), 4); // the root, sub1, sub1/deeper, sub2
    EXPECT_EQ(scanner.found.size(), 13);
}

TEST_F(DirectoryScannerTest, CountsSizesAndDepths)
{
    makeFile(QStringLiteral("sub1/deeper/big.aif"), 1000);
    TChunkedList<QString> sink;
    TDirectoryScanner scanner(m_dir.path(), QStringLiteral("*.aif"), false, true);
    scanner.resultSink = &sink;
    scanner.recordDepth = true;
    scanner.scan();
    EXPECT_EQ(scanner.matchedCount, 3);
    EXPECT_EQ(scanner.totalBytes, 1020u);
    EXPECT_EQ(scanner.depthByPath.value(path(QStringLiteral("b.aif"))), 1);
    EXPECT_EQ(scanner.depthByPath.value(path(QStringLiteral("sub1/deeper/e.aif"))), 3);
    EXPECT_EQ(scanner.depth, 0);
    // A second run adds to the counters.
    scanner.scan();
    EXPECT_EQ(scanner.matchedCount, 6);
    EXPECT_EQ(sink.size(), 6);
}

TEST_F(DirectoryScannerTest, RefusedFilesAreNeitherCountedNorReported)
{
    TRecordingScanner scanner(m_dir.path(), QStringLiteral("*.wav"), false, false);
    scanner.recordDepth = true;
    scanner.refuse = [](const QString& path, const QFileInfo&) { return path.contains(QStringLiteral("take")); };
    scanner.scan();
    EXPECT_EQ(asSet(scanner.found), paths({"a.wav", ".hidden.wav", "UPPER.WAV"}));
    EXPECT_EQ(scanner.matchedCount, 3);
    // The depth is noted before the file is offered.
    EXPECT_TRUE(scanner.depthByPath.contains(path(QStringLiteral("take1.wav"))));
}

TEST_F(DirectoryScannerTest, CollectedFilesAreReportedAfterTheWholeScanInOrder)
{
    TRecordingScanner scanner(m_dir.path(), QStringLiteral("*.wav"), true, true);
    scanner.scan();
    ASSERT_EQ(scanner.found.size(), 7);
    EXPECT_EQ(scanner.indices, (QList<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    for (int32_t collected : scanner.collectedWhenCalled)
        EXPECT_EQ(collected, 7);
    QStringList listed;
    for (TFoundFile* f = scanner.foundFiles.head(); f; f = scanner.foundFiles.next(f))
        listed.append(f->path);
    EXPECT_EQ(listed, scanner.found);
}

TEST_F(DirectoryScannerTest, RefusalInOnFileFoundStopsOnlyTheCurrentRoot)
{
    TRecordingScanner scanner(QStringList{root() + QStringLiteral("\\*.wav"), path(QStringLiteral("sub2")) +
                                                                                  QStringLiteral("\\*.wav")},
                              false, true);
    scanner.refuseAfter = 1;
    scanner.scan();
    ASSERT_EQ(scanner.found.size(), 2);
    EXPECT_EQ(TPath::parentPath(scanner.found[0]).text(), root());
    EXPECT_EQ(scanner.found[1], path(QStringLiteral("sub2/s2.wav")));
    EXPECT_EQ(scanner.indices, (QList<int32_t>{0, 1}));
}

TEST_F(DirectoryScannerTest, CancellationStopsTheScan)
{
    const struct
    {
        int cancelAfter;
        qsizetype maxFound;
    } cases[] = {{0, 1}, {3, 4}, {100, 13}};
    for (const auto& c : cases) {
        TRecordingScanner scanner(m_dir.path(), QStringLiteral("*"), false, true);
        scanner.cancelAfter = c.cancelAfter;
        scanner.scan();
        EXPECT_LE(scanner.found.size(), c.maxFound) << c.cancelAfter;
        if (c.cancelAfter < 9) {
            EXPECT_EQ(scanner.entered.size(), 1) << "no subfolder after cancelling in the root";
        }
    }
}

TEST_F(DirectoryScannerTest, EnteringFolderMayRedirectTheFolder)
{
    TRecordingScanner scanner(m_dir.filePath(QStringLiteral("missing")), QStringLiteral("*.wav"), false, false);
    scanner.redirect = [this](QString& folder) { folder = path(QStringLiteral("sub2")); };
    scanner.scan();
    EXPECT_EQ(scanner.found, QStringList{path(QStringLiteral("sub2/s2.wav"))});
}

TEST_F(DirectoryScannerTest, MissingOrEmptyRootsGiveNothingAndTheNextRootIsRead)
{
    TRecordingScanner scanner(QStringList{m_dir.filePath(QStringLiteral("missing\\*.wav")), QString(QChar(0)) + "x\\*",
                                          path(QStringLiteral("sub2\\*.wav"))},
                              false, false);
    scanner.scan();
    EXPECT_EQ(scanner.found, QStringList{path(QStringLiteral("sub2/s2.wav"))});
}

TEST_F(DirectoryScannerTest, UnreadableFolderGivesAnEmptyListing)
{
    const QString locked = m_dir.filePath(QStringLiteral("sub1"));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    const bool stillReadable = ::access(QFile::encodeName(locked).constData(), R_OK) == 0;
    const QSet<QString> found = asSet(FindFiles(m_dir.path(), true, QStringLiteral("*.wav")));
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    if (stillReadable)
        GTEST_SKIP() << "this user reads every folder";
    EXPECT_EQ(found, paths({"a.wav", ".hidden.wav", "UPPER.WAV", "take1.wav", "take10.wav", "sub2/s2.wav"}));
}

TEST_F(DirectoryScannerTest, LinksAreFollowedButCyclesEnd)
{
    ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("a.wav")), m_dir.filePath(QStringLiteral("sub2/link.wav"))));
    ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("sub1")), m_dir.filePath(QStringLiteral("sub2/linked"))));
    ASSERT_TRUE(QFile::link(m_dir.path(), m_dir.filePath(QStringLiteral("sub1/deeper/loop"))));
    ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("gone.wav")), m_dir.filePath(QStringLiteral("dangling.wav"))));
    const QStringList found = FindFiles(m_dir.path(), true, QStringLiteral("*.wav"));
    // sub1 is read twice, once through the link, but the loop back to the
    // root is never entered; the dangling link is no file.
    EXPECT_EQ(asSet(found), paths({"a.wav", ".hidden.wav", "UPPER.WAV", "take1.wav", "take10.wav", "sub1/s1.wav",
                                   "sub2/s2.wav", "sub2/link.wav", "sub2/linked/s1.wav"}));
    EXPECT_EQ(found.size(), 9);
}

TEST_F(DirectoryScannerTest, PipesAreNotReportedAsFiles)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("pipe.wav"))).constData(), 0600), 0);
    EXPECT_FALSE(FindFiles(m_dir.path(), false, QStringLiteral("*.wav")).contains(path(QStringLiteral("pipe.wav"))));
}

TEST_F(DirectoryScannerTest, FoundFilesSortByTheChosenKind)
{
    makeFile(QStringLiteral("sizes/Bb.wav"), 5);
    makeFile(QStringLiteral("sizes/aa.wav"), 30);
    makeFile(QStringLiteral("sizes/cc.wav"), 1);
    QDir().mkpath(m_dir.filePath(QStringLiteral("sizes/zz")));
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-1);
    const struct
    {
        const char* name;
        int minutes;
    } times[] = {{"Bb.wav", 1}, {"aa.wav", 2}, {"cc.wav", 3}};
    for (const auto& t : times) {
        QFile file(m_dir.filePath(QStringLiteral("sizes/") + QLatin1String(t.name)));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(base.addSecs(60 * t.minutes), QFileDevice::FileModificationTime));
    }

    TFlexList<TFoundFile> list(1);
    for (const char* name : {"Bb.wav", "zz", "aa.wav", "cc.wav"}) {
        const QString file = m_dir.filePath(QStringLiteral("sizes/") + QLatin1String(name));
        list.append(new TFoundFile(TPath(file).text(), QFileInfo(file)));
    }
    const struct
    {
        int64_t kind;
        QStringList order;
    } cases[] = {
        {1, {"zz", "aa.wav", "Bb.wav", "cc.wav"}},
        {2, {"zz", "cc.wav", "Bb.wav", "aa.wav"}},
        {3, {"zz", "Bb.wav", "aa.wav", "cc.wav"}},
        {0, {"zz", "aa.wav", "Bb.wav", "cc.wav"}},
    };
    for (const auto& c : cases) {
        list.setCompareArg(c.kind);
        list.sort();
        QStringList order;
        for (TFoundFile* f = list.head(); f; f = list.next(f))
            order.append(f->info.fileName());
        EXPECT_EQ(order, c.order) << "kind " << c.kind;
    }
}

TEST_F(DirectoryScannerTest, FindFolderUpwardsClimbsToTheRoot)
{
    QDir().mkpath(m_dir.filePath(QStringLiteral("a/b/c")));
    QDir().mkpath(m_dir.filePath(QStringLiteral("a/x")));
    QDir().mkpath(m_dir.filePath(QStringLiteral("a/b/c/X")));
    makeFile(QStringLiteral("a/b/y"), 1); // a file is no folder
    const QString start = m_dir.filePath(QStringLiteral("a/b/c"));
    EXPECT_EQ(FindFolderUpwards(start, QStringLiteral("x")), path(QStringLiteral("a/x")));
    EXPECT_EQ(FindFolderUpwards(start, QStringLiteral("X")), path(QStringLiteral("a/b/c/X")));
    EXPECT_EQ(FindFolderUpwards(TPath(start).text(), QStringLiteral("sub1")), path(QStringLiteral("sub1")));
    EXPECT_EQ(FindFolderUpwards(start, QStringLiteral("y")), QString());
    EXPECT_EQ(FindFolderUpwards(start, QStringLiteral("no-such-folder-kz-7f3a")), QString());
    // The root itself is searched too.
    EXPECT_EQ(FindFolderUpwards(start, QStringLiteral("tmp")), TPath(QStringLiteral("/tmp")).text());
}

TEST_F(DirectoryScannerTest, ListFolderEntriesLeavesHiddenOnesOut)
{
    const QString folder = m_dir.filePath(QStringLiteral("sub1"));
    makeFile(QStringLiteral("sub1/.secret"), 1);
    const QStringList names = ListFolderEntries(folder, false);
    EXPECT_EQ(asSet(names), (QSet<QString>{"s1.wav", "s1.txt", "deeper"}));
    const QStringList full = ListFolderEntries(folder, true);
    EXPECT_EQ(asSet(full), paths({"sub1/s1.wav", "sub1/s1.txt", "sub1/deeper"}));
    EXPECT_TRUE(ListFolderEntries(m_dir.filePath(QStringLiteral("missing")), false).isEmpty());
}

TEST(ChunkedListTest, FillsChunksOfAThousandAndTwentyFourAndKeepsThemOnReset)
{
    TChunkedList<QString> list;
    EXPECT_EQ(list.currentChunk, -1);
    for (int i = 0; i < 2500; ++i)
        list.append(QString::number(i));
    EXPECT_EQ(list.size(), 2500);
    EXPECT_EQ(list.currentChunk, 2);
    EXPECT_EQ(list[0], QStringLiteral("0"));
    EXPECT_EQ(list[1023], QStringLiteral("1023"));
    EXPECT_EQ(list[1024], QStringLiteral("1024"));
    EXPECT_EQ(list[2499], QStringLiteral("2499"));

    list.reset();
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.currentChunk, -1);
    EXPECT_EQ(list.chunks.size(), 3u);
    for (int i = 0; i < 1025; ++i)
        list.append(QString::number(-i));
    EXPECT_EQ(list.currentChunk, 1);
    EXPECT_EQ(list.chunks.size(), 3u);
    EXPECT_EQ(list[1024], QStringLiteral("-1024"));
    int visited = 0;
    list.forEach([&visited](const QString&) { ++visited; });
    EXPECT_EQ(visited, 1025);
}

} // namespace
