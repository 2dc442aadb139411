// The disk file itself: opening with its messages and share modes, closing
// with its events, seeking, sizes, times, committing and replacing.

#include "foundation/files/file.h"

#include "foundation/paths/cache_file_naming.h"
#include "foundation/system/exception.h"
#include "foundation/file_buffers/file_read_cache.h"
#include "foundation/folders/file_stamp.h"
#include "foundation/paths/path.h"
#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"
#include "tests/foundation/files/disk_file_support.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QRecursiveMutex>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using disk_file_test::DiskFileTest;
using disk_file_test::RaisedBy;
using disk_file_test::ReadBytes;
using disk_file_test::TFileEventRecorder;
using disk_file_test::TScopedInfoLogging;

int OpenDescriptorCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

class FileOpenTest : public DiskFileTest
{
};

struct TOpenFailureCase
{
    const char* name;
    QString (*path)(FileOpenTest& test); // made before the attempt
    uint32_t flags;
    const char* explanation; // after the first line; empty for none
    int64_t code;
};

TEST_F(FileOpenTest, FailuresNameTheFileAndTellWhy)
{
    const TOpenFailureCase cases[] = {
        {"create in a missing folder", [](FileOpenTest& t) { return t.at("missing/take.wav"); }, uint32_t(TFile::Create),
         "An error occurred. This file could not be created.\nThe folder of this file does not exist.", 3},
        {"open in a missing folder", [](FileOpenTest& t) { return t.at("missing/take.wav"); }, 0,
         "An error occurred. This file could not be opened.\nThe folder of this file does not exist.", 3},
        {"open a missing file", [](FileOpenTest& t) { return t.at("take.wav"); }, uint32_t(TFile::Read),
         "An error occurred. This file could not be opened.\nThis file does not exist.", 2},
        {"create over a folder",
         [](FileOpenTest& t) {
             QDir().mkpath(t.at("taken"));
             return t.at("taken");
         },
         uint32_t(TFile::Create), "An error occurred. This file could not be created.\nThis file name is already in use. Use another file name.",
         5},
        {"open a folder",
         [](FileOpenTest& t) {
             QDir().mkpath(t.at("folder"));
             return t.at("folder");
         },
         uint32_t(TFile::Read), "An error occurred. This file could not be opened.", 5},
        {"create a name with a character the stored names refuse",
         [](FileOpenTest& t) { return t.folder() + u'/' + QString(300, u'x') + QStringLiteral("<1.wav"); },
         uint32_t(TFile::Create), "An error occurred. This file could not be created.\nThe file name contains invalid characters.",
         206},
        // The path rules count a blank at the start of a name among the
        // invalid characters already.
        {"create a name that starts with a blank",
         [](FileOpenTest& t) { return t.folder() + u'/' + u' ' + QString(300, u'x'); }, uint32_t(TFile::Create),
         "An error occurred. This file could not be created.\nThe file name contains invalid characters.", 206},
    };
    for (const TOpenFailureCase& c : cases) {
        const QString path = c.path(*this);
        const TException raised = RaisedBy([&] { TFile file(path, c.flags); });
        EXPECT_EQ(raised.message, TPath(path).toSystemPath() + u'\n' + QString::fromUtf8(c.explanation)) << c.name;
        EXPECT_EQ(raised.code, c.code) << c.name;
    }
}

// A closed file has no length: -1, never the 0 of an empty file.
TEST_F(FileOpenTest, SizeTellsAClosedFileFromAnEmptyOne)
{
    TFile file(makeFile("empty.bin", QByteArray()), TFile::Read);
    EXPECT_EQ(file.size(), 0);
    file.close();
    EXPECT_EQ(file.size(), -1);
    EXPECT_TRUE(file.open(makeFile("three.bin", QByteArrayLiteral("abc")), TFile::Read));
    EXPECT_EQ(file.size(), 3);
}

TEST_F(FileOpenTest, NoFlagsOpenAnExistingFileForReadingAndWriting)
{
    EXPECT_THROW(TFile(at("none.bin"), 0u), TException);
    const QString path = makeFile("take.bin", QByteArrayLiteral("abc"));
    TFile file(path, 0u);
    ASSERT_TRUE(file.isOpen());
    char bytes[3] = {};
    EXPECT_TRUE(file.readExact(bytes, 3, true));
    file.writeByteArray(QByteArrayLiteral("def"));
    EXPECT_EQ(file.size(), 6);
    // Shared for reading only: a reader may come, a writer may not.
    TFile reader(path, TFile::Read | TFile::ShareReadWrite | TFile::NoThrow);
    EXPECT_TRUE(reader.isOpen());
    TFile writer(path, TFile::Write | TFile::ShareReadWrite | TFile::NoThrow | TFile::Quiet);
    EXPECT_FALSE(writer.isOpen());
}

TEST_F(FileOpenTest, NoThrowReturnsFalseAndLogsUnlessQuiet)
{
    const QString path = at("none.bin");
    const QString native = TPath(path).toSystemPath();
    const QString message = native + QStringLiteral("\nAn error occurred. This file could not be opened.\nThis file does not exist.");
    TScopedInfoLogging info(QStringLiteral("Log.Paths.info=true"));
    TLogCapture capture;
    TFile file;
    EXPECT_FALSE(file.open(path, TFile::Read | TFile::NoThrow));
    EXPECT_EQ(capture.texts(), (std::vector<QString>{QStringLiteral("File could not open: ") + native, message}));
    EXPECT_FALSE(file.open(path, TFile::Read | TFile::NoThrow | TFile::Quiet));
    EXPECT_EQ(capture.texts(), (std::vector<QString>{QStringLiteral("File could not open: ") + native}));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.id(), 0);
}

struct TSharingCase
{
    uint32_t first;
    uint32_t second;
    bool conflicts;
};

TEST_F(FileOpenTest, ShareModesDecideWhetherASecondOpeningIsRefused)
{
    using F = EOpenFlag;
    const TSharingCase cases[] = {
        {F::Read | F::ShareRead, F::Read | F::ShareRead, false},
        {F::Read | F::ShareRead, F::Write | F::ShareReadWrite, true}, // the first refuses writers
        {0, F::Read | F::ShareRead, true}, // the second refuses the first's writing
        {0, F::Read | F::ShareReadWrite, false},
        {F::Read | F::Exclusive, F::Read | F::ShareReadWrite, true},
        {F::Write | F::ShareReadWrite, F::Read | F::ShareWrite, false},
        {F::Write | F::ShareReadWrite, F::Write | F::ShareWrite, false},
        {F::Read | F::ShareWrite, F::Read | F::ShareReadWrite, true}, // the first refuses readers
        {F::Write | F::ShareWrite, F::Read | F::ShareReadWrite, true},
    };
    const QString path = makeFile("shared.bin", QByteArrayLiteral("data"));
    for (const TSharingCase& c : cases) {
        TFile first(path, c.first);
        TFile second(path, TFileOpenMode(c.second).set(F::NoThrow).set(F::Quiet));
        EXPECT_EQ(second.isOpen(), !c.conflicts) << std::hex << c.first << " then " << c.second;
    }
    // Marks go with their handles: after the close nothing is refused.
    {
        TFile first(path, F::Read | F::Exclusive);
    }
    TFile again(path, F::Read | F::Exclusive);
    EXPECT_TRUE(again.isOpen());
}

TEST_F(FileOpenTest, SharingViolationTriesTwiceAHundredMillisecondsApart)
{
    const QString path = makeFile("busy.bin", QByteArrayLiteral("data"));
    TFile holder(path, TFile::Read | TFile::Exclusive);
    QElapsedTimer timer;
    timer.start();
    const TException raised = RaisedBy([&] { TFile file(path, TFile::Read | TFile::ShareReadWrite); });
    EXPECT_GE(timer.elapsed(), 200);
    EXPECT_EQ(raised.message, TPath(path).toSystemPath()
                                  + QStringLiteral("\nThis file could not be accessed. It is already in use by this "
                                                   "application or another."));
    EXPECT_EQ(raised.code, 32);
}

TEST_F(FileOpenTest, SecondTryOpensOnceTheHolderClosed)
{
    const QString path = makeFile("busy.bin", QByteArrayLiteral("data"));
    TFile holder(path, TFile::Read | TFile::Exclusive);
    std::thread closer([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        holder.close();
    });
    TFile file(path, TFile::Read | TFile::ShareRead);
    closer.join();
    EXPECT_TRUE(file.isOpen());
}

TEST_F(FileOpenTest, AnotherProcessHoldingTheFileIsASharingViolation)
{
    const QString path = makeFile("busy.bin", QByteArrayLiteral("data"));
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        TFile holder(path, TFile::Write | TFile::Exclusive | TFile::NoThrow);
        const char state = holder.isOpen() ? '1' : '0';
        (void)!::write(ready[1], &state, 1);
        char ignored;
        (void)!::read(done[0], &ignored, 1);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    EXPECT_EQ(state, '1');
    TFile file(path, TFile::Read | TFile::ShareReadWrite | TFile::NoThrow | TFile::Quiet);
    EXPECT_FALSE(file.isOpen());
    (void)!::write(done[1], "x", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(file.open(path, TFile::Read | TFile::ShareReadWrite));
    for (const int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
}

TEST_F(FileOpenTest, CreateOfAFileInUseLeavesItsContents)
{
    const QString path = makeFile("kept.bin", QByteArrayLiteral("precious"));
    TFile holder(path, TFile::Read | TFile::ShareRead);
    TFile creator(path, TFile::Create | TFile::NoThrow | TFile::Quiet);
    EXPECT_FALSE(creator.isOpen());
    EXPECT_EQ(ReadBytes(path), "precious");
    holder.close();
    TFile replacing(path, TFile::Create);
    EXPECT_EQ(replacing.size(), 0);
}

TEST_F(FileOpenTest, EachOpeningGetsANewIdAndAnOpeningWithoutCloseLeaksNothing)
{
    const QString path = makeFile("take.bin", QByteArrayLiteral("data"));
    TFile file(path, TFile::Read);
    const int64_t first = file.id();
    const int descriptors = OpenDescriptorCount();
    file.open(path, TFile::Read);
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    EXPECT_NE(file.id(), first);
    EXPECT_NE(file.id(), 0);
    EXPECT_EQ(file.identity(), (TFileIdentity{&file, file.id()}));
    file.close();
    EXPECT_EQ(file.id(), 0);
}

class FileCloseTest : public DiskFileTest
{
};

// Counts the global notifier's close events with their file object.
class TCloseObserver : public TEventObserver
{
public:
    TCloseObserver()
        : TEventObserver("test")
    {
        TFile::TGlobalFileNotifier::instance().subscribe(nullptr, 0, this);
    }
    ~TCloseObserver() override { TFile::TGlobalFileNotifier::instance().unsubscribe(0, this); }
    void onObservedEvent(int32_t, int64_t value, double, int64_t, const QVariant&, TEventPublisher*, int32_t) override
    {
        files.push_back(value);
    }
    std::vector<int64_t> files;
};

TEST_F(FileCloseTest, OpeningAndClosingTellTheHookAndTheNotifier)
{
    const QString path = makeFile("take.bin", QByteArrayLiteral("data"));
    TFileEventRecorder recorder;
    TCloseObserver observer;
    TFile file(path, TFile::Read | TFile::ShareRead | TFile::Hidden);
    file.close();
    file.close(); // closed already: nothing more
    const std::vector<disk_file_test::TFileEventRecord> events = recorder.take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, kFileOpened);
    EXPECT_EQ(events[0].path, path);
    EXPECT_EQ(events[0].flags, TFileOpenMode(TFile::Read | TFile::ShareRead | TFile::Hidden).bytes());
    EXPECT_EQ(events[1].event, kFileClosed);
    EXPECT_EQ(observer.files, (std::vector<int64_t>{int64_t(reinterpret_cast<intptr_t>(&file))}));
}

TEST_F(FileCloseTest, DeleteOnCloseEmptiesTheFileBeforeTheHandleGoes)
{
    const QString path = at("scratch.tmp");
    TFile file(path, TFile::Create | TFile::DeleteOnClose);
    file.writeByteArray(QByteArray(5000, 'x'));
    EXPECT_TRUE(file.isTemporary());
    // A second descriptor sees the same file after the first is gone.
    const int watcher = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(watcher, 0);
    file.close();
    struct stat status;
    ASSERT_EQ(::fstat(watcher, &status), 0);
    EXPECT_EQ(status.st_size, 0);
    EXPECT_EQ(status.st_nlink, 0u); // deleted
    ::close(watcher);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(FileCloseTest, DeleteAfterCloseDeletesThroughTheFileOperations)
{
    const QString path = at("scratch.tmp");
    TFileEventRecorder recorder;
    TFile file(path, TFile::Create);
    file.writeByteArray(QByteArrayLiteral("data"));
    EXPECT_FALSE(file.isTemporary());
    file.setDeleteAfterClose();
    EXPECT_TRUE(file.isTemporary());
    file.close();
    EXPECT_FALSE(QFileInfo::exists(path));
    std::vector<int> events;
    for (const disk_file_test::TFileEventRecord& record : recorder.take())
        events.push_back(record.event);
    EXPECT_EQ(events, (std::vector<int>{kFileOpened, kFileClosed, kFileDeleted}));

    TFile kept(path, TFile::Create | TFile::DeleteAfterClose);
    EXPECT_TRUE(kept.takeDeleteAfterClose());
    EXPECT_FALSE(kept.takeDeleteAfterClose());
    kept.close();
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(FileCloseTest, TheMutexOutlivesACloseThatKeepsIt)
{
    const QString path = makeFile("take.bin", QByteArrayLiteral("data"));
    TFile file(path, TFile::Read | TFile::ReadAhead);
    ASSERT_NE(file.mutex(), nullptr);
    EXPECT_NE(file.readCache(), nullptr);
    QRecursiveMutex* const mutex = file.mutex();
    file.close(true);
    EXPECT_EQ(file.mutex(), mutex);
    EXPECT_EQ(file.readCache(), nullptr);
    file.open(path, TFile::Read | TFile::ThreadSafe);
    EXPECT_EQ(file.mutex(), mutex);
    file.close();
    EXPECT_EQ(file.mutex(), nullptr);
    // A failed opening removes only the mutex it made.
    EXPECT_FALSE(file.open(at("none"), TFile::Read | TFile::ThreadSafe | TFile::NoThrow | TFile::Quiet));
    EXPECT_EQ(file.mutex(), nullptr);
}

TEST_F(FileCloseTest, AccessLinesNameTheOpeningAndTheClose)
{
    const QString path = makeFile("take.bin", QByteArrayLiteral("data"));
    TScopedInfoLogging info(QStringLiteral("Log.FileSystem.info=true"));
    TLogCapture capture;
    TFile file(path, TFile::Read | TFile::LogAccess);
    const QByteArray id = QByteArray::number(qlonglong(file.id()));
    file.close();
    EXPECT_EQ(capture.texts(), (std::vector<QString>{QStringLiteral("id:") + id + QStringLiteral(" opened ") + path,
                                                     QStringLiteral("id:") + id + QStringLiteral(" close")}));
}

class FilePositionTest : public DiskFileTest
{
};

struct TSeekCase
{
    int64_t start;
    int64_t distance;
    int origin;
    int64_t expected; // -1: refused, the position stays
};

TEST_F(FilePositionTest, SeekFromTheStartTheCurrentPositionOrTheEnd)
{
    const TSeekCase cases[] = {
        {0, 100, 0, 100}, {50, 10, 1, 60},  {50, -50, 1, 0},  {0, -216, 2, 1000 - 216},
        {0, 0, 2, 1000},  {0, 10, 7, 1010}, {0, -1, 0, -1},   {10, -11, 1, -1},
        {0, -1001, 2, -1}, {0, 5000, 0, 5000}, // beyond the end is allowed
    };
    const QString path = makeFile("take.bin", QByteArray(1000, 'x'));
    TFile file(path, TFile::Read);
    for (const TSeekCase& c : cases) {
        file.seek(c.start, 0, true);
        EXPECT_EQ(file.seek(c.distance, c.origin, false), c.expected) << c.start << " " << c.distance;
        EXPECT_EQ(file.position(), c.expected >= 0 ? c.expected : c.start);
    }
    const TException raised = RaisedBy([&] { file.seek(-1, 0, true); });
    EXPECT_EQ(raised.message, QStringLiteral("The program was unable to seek properly in the file. If this problem "
                                             "persists, please check the integrity of the disk, it might be damaged."));
    EXPECT_NE(raised.code, 0);
}

TEST_F(FilePositionTest, OnlyTheFirstFailedSeekWarns)
{
    const QString path = makeFile("take.bin", QByteArray(10, 'x'));
    ExpectInFreshProcess([path]() -> std::string {
        TFile file(path, TFile::Read);
        TLogCapture capture;
        file.seek(-1, 0, false);
        file.seek(-1, 0, false);
        const std::vector<QString> texts = capture.texts();
        if (texts != std::vector<QString>{QStringLiteral("seek (1230)")})
            return "warnings: " + std::to_string(texts.size());
        return {};
    });
}

TEST_F(FilePositionTest, ResizeSetsTheLengthAndThePosition)
{
    const QString path = makeFile("take.bin", QByteArray(100, 'x'));
    TFile file(path, 0u);
    for (const int64_t size : {int64_t(5000), int64_t(10), int64_t(0), int64_t(70000)}) {
        file.resize(size);
        EXPECT_EQ(file.size(), size);
        EXPECT_EQ(file.position(), size);
    }
    EXPECT_EQ(ReadBytes(path), QByteArray(70000, '\0'));
    const TException raised = RaisedBy([&] { file.resize(-1); });
    EXPECT_EQ(raised.message, QStringLiteral("An error occurred. The file could not be resized."));
    TFile reader(makeFile("other.bin", QByteArray(10, 'x')), TFile::Read);
    EXPECT_THROW(reader.resize(100), TException);
    EXPECT_EQ(reader.size(), 10);
}

TEST_F(FilePositionTest, CommitSizeClosesAndReopensWithoutCreate)
{
    const QString path = at("render.wav");
    TFile file(path, TFile::Create | TFile::DeleteAfterClose);
    file.writeByteArray(QByteArray(100, 'x'));
    TFileCommit commit;
    commit.close = true;
    commit.reopen = true;
    commit.useFlags = true;
    commit.flags = TFileOpenMode(TFile::Create | TFile::Read | TFile::ShareRead);
    file.commitSize(60, commit);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.size(), 60); // not emptied by the reopening
    EXPECT_FALSE(file.flags().has(TFile::Create));
    EXPECT_FALSE(file.isTemporary());
    file.close();
    EXPECT_TRUE(QFileInfo::exists(path)); // the deletion after close was dropped

    TFile kept(path, TFile::ReadWrite);
    TFileCommit closeOnly;
    closeOnly.close = true;
    kept.commitSize(20, closeOnly);
    EXPECT_FALSE(kept.isOpen());
    EXPECT_EQ(QFileInfo(path).size(), 20);
}

class FileReplaceTest : public DiskFileTest
{
};

TEST_F(FileReplaceTest, TheOtherFileTakesThePlaceAndTheFileReopens)
{
    const QString path = makeFile("take.wav", QByteArrayLiteral("old"));
    const QString other = makeFile("take.new", QByteArrayLiteral("brand new"));
    TFile file(path, TFile::Create | TFile::ThreadSafe); // Create must not empty the new contents
    file.writeByteArray(QByteArrayLiteral("written"));
    const int64_t firstId = file.id();
    EXPECT_TRUE(file.replaceWith(other));
    ASSERT_TRUE(file.isOpen());
    EXPECT_NE(file.id(), firstId);
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_EQ(file.size(), 9);
    QByteArray bytes(9, '\0');
    EXPECT_TRUE(file.readAt(0, bytes.data(), 9, true));
    EXPECT_EQ(bytes, "brand new");
}

TEST_F(FileReplaceTest, AFailedReplacementLeavesTheFileOpenAsItWas)
{
    const QString path = makeFile("take.wav", QByteArrayLiteral("old"));
    TFile file(path, 0u);
    const int64_t id = file.id();
    EXPECT_FALSE(file.replaceWith(at("missing.new")));
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.id(), id);
    EXPECT_EQ(ReadBytes(path), "old");
}

TEST_F(FileReplaceTest, AFileOnAnotherFileSystemIsCopiedIn)
{
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/kz-replace-XXXXXX"));
    struct stat here;
    struct stat there;
    if (!elsewhere.isValid() || ::stat(QFile::encodeName(folder()).constData(), &here) != 0
        || ::stat(QFile::encodeName(elsewhere.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    const QString path = makeFile("take.wav", QByteArrayLiteral("old"));
    const QString other = elsewhere.path() + QStringLiteral("/take.new");
    ASSERT_TRUE(disk_file_test::WriteBytes(other, QByteArrayLiteral("from elsewhere")));
    TFile file(path, 0u);
    EXPECT_TRUE(file.replaceWith(other));
    EXPECT_EQ(file.size(), 14);
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_EQ(ReadBytes(path), "from elsewhere");
}

TEST_F(DiskFileTest, FileTimesRoundTripToTheMillisecond)
{
    const QString path = makeFile("take.bin", QByteArrayLiteral("data"));
    TFile file(path, 0u);
    const QDateTime access = QDateTime::fromMSecsSinceEpoch(1500000000123);
    const QDateTime write = QDateTime::fromMSecsSinceEpoch(1600000000456);
    EXPECT_TRUE(file.setFileTimes(nullptr, &access, &write));
    QDateTime lastWrite;
    QDateTime creation;
    EXPECT_TRUE(file.fileTimes(&creation, &lastWrite));
    EXPECT_EQ(lastWrite, write);
    EXPECT_EQ(QFileInfo(path).lastRead(), access);
    // Null leaves a time alone.
    const QDateTime later = QDateTime::fromMSecsSinceEpoch(1700000000789);
    EXPECT_TRUE(file.setFileTimes(nullptr, nullptr, &later));
    EXPECT_EQ(QFileInfo(path).lastRead(), access);
    EXPECT_TRUE(file.fileTimes(nullptr, nullptr));
    file.close();
    EXPECT_FALSE(file.fileTimes(&creation, &lastWrite));
    EXPECT_FALSE(file.setFileTimes(nullptr, nullptr, &later));
}

TEST_F(DiskFileTest, CacheFileConstructorOpensTheNamedCacheFileWithoutDeletion)
{
    const QString source = makeFile("take.mp3", QByteArrayLiteral("source"));
    QDir().mkpath(at("cache"));
    const TCacheFileNaming naming(at("cache"));
    const TFileStamp stamp(source, true);
    {
        TFile cache(stamp, naming, TFile::Create | TFile::DeleteOnClose | TFile::DeleteAfterClose);
        ASSERT_TRUE(cache.isOpen());
        EXPECT_EQ(cache.path(), naming.cachePath(stamp, false));
        EXPECT_FALSE(cache.isTemporary());
    }
    EXPECT_TRUE(QFileInfo::exists(TPath(naming.cachePath(stamp, false)).toSystemPath()));
}

TEST(FileName, OfNoFileSaysSo)
{
    EXPECT_EQ(FileNameOf(nullptr), QStringLiteral("No File"));
    TFile closed;
    EXPECT_EQ(closed.size(), -1);
    EXPECT_EQ(closed.blockSize(), 65536);
    closed.useSmallReadBlocks();
    EXPECT_EQ(closed.blockSize(), 32768);
}

} // namespace
