// Reading and writing the disk file: direct, exact and buffered reads at
// every alignment, the read cache's look-ups, writes with their messages,
// positioned writes and copies.

#include "foundation/files/file.h"

#include "foundation/streams/buffer_cursor.h"
#include "foundation/system/exception.h"
#include "foundation/file_buffers/file_buffer_pool.h"
#include "foundation/file_buffers/file_read_cache.h"
#include "foundation/paths/path.h"
#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"
#include "tests/foundation/files/disk_file_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <vector>

namespace {

using disk_file_test::DiskFileTest;
using disk_file_test::RaisedBy;
using disk_file_test::PatternBytes;
using disk_file_test::ReadBytes;
using disk_file_test::TScopedInfoLogging;

QString ReadMessage(const QString& path)
{
    return QStringLiteral("The program was unable to read %1 properly. If this problem persists, please check the "
                          "integrity of the disk; it might be damaged.")
        .arg(TPath(path).toSystemPath());
}

QString WriteMessage(const QString& path, int requested, int written)
{
    return QStringLiteral("The program was unable to write properly to this drive/partition. If this problem "
                          "persists, please check the integrity of the disk, it might be damaged.\n\n(%1) [%2/%3]")
        .arg(TPath(path).toSystemPath())
        .arg(requested)
        .arg(written);
}

// Overwrites bytes on the disk behind the file object's back, so that a
// read served from the cache shows the old bytes.
void Scribble(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class FileReadTest : public DiskFileTest
{
};

TEST_F(FileReadTest, SizeZeroReadsNothingAndANegativeSizeFailsQuietlyUnlessAsked)
{
    const QString path = makeFile("take.bin", PatternBytes(100));
    TFile file(path, TFile::Read);
    char byte = 0;
    TBufferCursor view(reinterpret_cast<uint8_t*>(&byte), 1);
    TLogCapture capture;
    EXPECT_EQ(file.readBuffer(view, 0, true, false, 0, false, {}), 0);
    EXPECT_EQ(file.readBuffer(view, -1, false, false, 0, false, {}), -1);
    EXPECT_TRUE(capture.texts().empty());
    EXPECT_EQ(file.position(), 0);
    EXPECT_EQ(RaisedBy([&] { file.readBuffer(view, -1, true, false, 0, false, {}); }).message, ReadMessage(path));
    // A view with room for fewer bytes than asked is never read past.
    EXPECT_EQ(file.readBuffer(view, 2, false, false, 0, false, {}), -1);
}

TEST_F(FileReadTest, ReadingPastTheEndGivesWhatExistsButAnExactReadFails)
{
    const QByteArray bytes = PatternBytes(100);
    const QString path = makeFile("take.bin", bytes);
    TFile file(path, TFile::Read);
    char buffer[20] = {};
    ASSERT_EQ(file.seek(90, 0, true), 90);
    EXPECT_EQ(file.read(buffer, 20, true), 10);
    EXPECT_EQ(QByteArray(buffer, 10), bytes.mid(90));
    EXPECT_EQ(file.position(), 100);
    EXPECT_EQ(file.read(buffer, 20, true), 0);

    EXPECT_FALSE(file.readAt(90, buffer, 20, false));
    const TException raised = RaisedBy([&] { file.readAt(90, buffer, 20, true); });
    EXPECT_EQ(raised.message, ReadMessage(path));
    EXPECT_TRUE(file.readAt(80, buffer, 20, true));
    EXPECT_EQ(QByteArray(buffer, 20), bytes.mid(80));
    EXPECT_FALSE(file.readAt(-1, buffer, 1, false));
}

TEST_F(FileReadTest, TailIsTheLast216Bytes)
{
    const QByteArray bytes = PatternBytes(1000);
    TFile file(makeFile("peaks.gpk", bytes), TFile::Read);
    char tail[216] = {};
    EXPECT_TRUE(file.readTail(tail, true));
    EXPECT_EQ(QByteArray(tail, 216), bytes.right(216));
    TFile shortFile(makeFile("short.gpk", PatternBytes(100)), TFile::Read);
    EXPECT_FALSE(shortFile.readTail(tail, false));
}

TEST_F(FileReadTest, AFileOpenedForWritingOnlyCannotBeRead)
{
    const QString path = makeFile("take.bin", PatternBytes(100));
    TFile file(path, TFile::Write | TFile::ShareRead);
    char buffer[10];
    EXPECT_EQ(file.read(buffer, 10, false), -1);
    const TException raised = RaisedBy([&] { file.read(buffer, 10, true); });
    EXPECT_EQ(raised.message, ReadMessage(path));
    EXPECT_EQ(raised.code, 5);
}

// Every start position near the page and block boundaries, with sizes that
// stay inside a block, cross one or cross several.
TEST_F(FileReadTest, BufferedAndDirectReadsAtEveryAlignmentGiveTheFileBytes)
{
    const int length = 3 * 65536 + 1234; // the last block is partial
    const QByteArray bytes = PatternBytes(length);
    const QString path = makeFile("take.bin", bytes);
    std::vector<int64_t> positions;
    for (const int64_t boundary : {int64_t(0), int64_t(4096), int64_t(32768), int64_t(65536), int64_t(2 * 65536),
                                   int64_t(length - 100)}) {
        for (int64_t p = boundary - 70; p <= boundary + 70; ++p) {
            if (p >= 0)
                positions.push_back(p);
        }
    }
    const int sizes[] = {1, 7, 31, 32, 33, 64, 4095, 4096, 4097, 65535, 65536, 65537, 140000};
    for (const bool small : {false, true}) {
        TFile buffered(path, TFile::Read | TFile::BufferedRead);
        TFile direct(path, TFile::Read);
        if (small)
            buffered.useSmallReadBlocks();
        QByteArray got(140000, '\0');
        for (const int64_t position : positions) {
            for (const int size : sizes) {
                const int expected = int(std::max<int64_t>(0, std::min<int64_t>(size, length - position)));
                int count = -1;
                ASSERT_TRUE(buffered.readBuffered(position, got.data(), size, true, &count, {}))
                    << position << " " << size;
                ASSERT_EQ(count, expected) << position << " " << size;
                ASSERT_EQ(std::memcmp(got.constData(), bytes.constData() + position, size_t(expected)), 0)
                    << "buffered " << position << " " << size;
                if (expected == size) {
                    ASSERT_TRUE(direct.readAt(position, got.data(), size, true));
                    ASSERT_EQ(std::memcmp(got.constData(), bytes.constData() + position, size_t(size)), 0)
                        << "direct " << position << " " << size;
                }
            }
        }
    }
}

TEST_F(FileReadTest, BufferedReadOverTheLastPartialBlockDeliversFewerBytes)
{
    const QByteArray bytes = PatternBytes(70000);
    TFile file(makeFile("take.bin", bytes), TFile::Read | TFile::BufferedRead);
    QByteArray got(10000, '\0');
    int count = -1;
    EXPECT_TRUE(file.readBuffered(65000, got.data(), 10000, true, &count, {}));
    EXPECT_EQ(count, 5000);
    EXPECT_EQ(got.left(5000), bytes.mid(65000));
    EXPECT_TRUE(file.readBuffered(80000, got.data(), 10, true, &count, {}));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(file.readBuffered(0, got.data(), 0, true, &count, {}));
    EXPECT_EQ(count, 0);

    TFile plain(makeFile("plain.bin", bytes), TFile::Read);
    EXPECT_FALSE(plain.readBuffered(0, got.data(), 10, false, &count, {}));
}

TEST_F(FileReadTest, AlignedReadAsksTheProviderOnceForTheDiskRead)
{
    const QByteArray bytes = PatternBytes(5000);
    for (const uint32_t flags : {uint32_t(TFile::Read), TFile::Read | TFile::ThreadSafe}) {
        TFile file(makeFile("take.bin", bytes), flags);
        QByteArray target(1000, '\0');
        TBufferCursor view(reinterpret_cast<uint8_t*>(target.data()), 1000);
        int calls = 0;
        const auto provider = [&](int32_t size) -> TBufferCursor& {
            ++calls;
            EXPECT_EQ(size, 1000);
            return view;
        };
        EXPECT_EQ(file.readAligned(3000, provider, 1000, true, false, 0, false, {}), 1000);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(target, bytes.mid(3000, 1000));
    }
}

// A pool buffer as the provider's view, the way the buffered file classes read.
class TPoolProvider
{
public:
    TBufferCursor& operator()(int32_t size)
    {
        ++calls;
        if (size > 0) {
            TRetainPtr<TSharedBuffer> buffer;
            GlobalFileBufferPool().reserveBuffer(buffer, size, true);
            view = TBufferCursor(buffer);
        }
        return view;
    }
    QByteArray bytes(int size) const
    {
        return QByteArray(reinterpret_cast<const char*>(view.data() + view.position()), size);
    }
    TBufferCursor view;
    int calls = 0;
};

TEST_F(FileReadTest, SequentialReadsAreServedFromTheCacheAndQueueTheNextRange)
{
    const QByteArray bytes = PatternBytes(200000);
    const QString path = makeFile("take.bin", bytes);
    TFile file(path, TFile::Read | TFile::ReadAhead | TFile::LogAccess);
    const TFileReadContext sequential{TFileReadContext::Sequential, 0};
    TPoolProvider disk;
    ASSERT_EQ(file.readAligned(0, std::ref(disk), 65536, true, false, 0, false, sequential), 65536);
    ASSERT_EQ(file.readCache()->sequential().entryCount(), 1);
    TSharedBuffer* const cached = disk.view.buffer().get();

    Scribble(path, QByteArray(65536, 'z'));
    TScopedInfoLogging info(QStringLiteral("Log.FileSystem.info=true"));
    TLogCapture capture;
    TPoolProvider hit;
    EXPECT_EQ(file.readAligned(1000, std::ref(hit), 32768, true, false, 0, false, sequential), 32768);
    EXPECT_EQ(hit.calls, 1); // once, for the view to point at the cached bytes
    EXPECT_EQ(hit.view.buffer().get(), cached); // no copy
    EXPECT_EQ(hit.bytes(32768), bytes.mid(1000, 32768)); // the old bytes: not read from the disk
    const QByteArray id = QByteArray::number(qlonglong(file.id()));
    const std::vector<QString> lines = capture.texts();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        QStringLiteral("id:") + id + QStringLiteral(" enqueue next range request from: 33768 (size: 32768)")),
              lines.end());

    TPoolProvider last;
    EXPECT_EQ(file.readAligned(2000, std::ref(last), 100, true, false, 0, true, sequential), 100);
    for (const QString& line : capture.texts())
        EXPECT_FALSE(line.contains(QStringLiteral("enqueue"))) << line.toStdString();
}

TEST_F(FileReadTest, PassiveReadsFillTheDistributedStore)
{
    const QByteArray bytes = PatternBytes(10000);
    const QString path = makeFile("take.bin", bytes);
    TFile file(path, TFile::Read | TFile::ReadAhead);
    const TFileReadContext passive{TFileReadContext::Passive, 5000};
    TPoolProvider first;
    ASSERT_EQ(file.readAligned(1000, std::ref(first), 500, true, false, 0, false, passive), 500);
    TPoolProvider second;
    ASSERT_EQ(file.readAligned(1500, std::ref(second), 500, true, false, 0, false, passive), 500);
    EXPECT_EQ(file.findCachedRange({1100, 1200}), (TRange{1000, 1499}));
    EXPECT_EQ(file.findCachedRange({1400, 1600}), (TRange{0, -1}));

    Scribble(path, QByteArray(3000, 'z'));
    TPoolProvider hit;
    EXPECT_EQ(file.readAligned(1200, std::ref(hit), 600, true, false, 0, false, passive), 600);
    EXPECT_EQ(hit.bytes(600), bytes.mid(1200, 600)); // pieced together from both blocks
    TPoolProvider miss;
    EXPECT_EQ(file.readAligned(1900, std::ref(miss), 200, true, false, 0, false, passive), 200);
    EXPECT_EQ(miss.bytes(200), QByteArray(200, 'z')); // from the disk
}

TEST_F(FileReadTest, CallerMemoryNeverEntersTheCache)
{
    const QByteArray bytes = PatternBytes(10000);
    TFile file(makeFile("take.bin", bytes), TFile::Read | TFile::ReadAhead);
    for (const uint8_t mode : {uint8_t(TFileReadContext::Passive), uint8_t(TFileReadContext::Sequential), uint8_t(7)}) {
        QByteArray target(100, '\0');
        TBufferCursor view(reinterpret_cast<uint8_t*>(target.data()), 100);
        const auto provider = [&](int32_t) -> TBufferCursor& { return view; };
        EXPECT_EQ(file.readAligned(0, provider, 100, true, false, 0, true, {mode, 1000}), 100);
        EXPECT_EQ(target, bytes.left(100));
    }
    EXPECT_EQ(file.readCache()->sequential().entryCount(), 0);
    EXPECT_EQ(file.readCache()->distributed().entryCount(), 0);
}

class FileWriteTest : public DiskFileTest
{
};

TEST_F(FileWriteTest, WritesAdvanceThePositionAndZeroBytesDoNothing)
{
    const QString path = at("take.bin");
    TFile file(path, TFile::Create);
    file.write("abc", 0);
    EXPECT_EQ(file.position(), 0);
    EXPECT_EQ(file.size(), 0);
    file.write("abc", 3);
    file.writeByteArray(QByteArrayLiteral("defg"));
    file.flushWrites();
    EXPECT_EQ(file.position(), 7);
    EXPECT_EQ(ReadBytes(path), "abcdefg");
}

TEST_F(FileWriteTest, AFileOpenedForReadingOnlyCannotBeWritten)
{
    const QString path = makeFile("take.bin", QByteArrayLiteral("data"));
    TFile file(path, TFile::Read);
    const TException raised = RaisedBy([&] { file.write("0123456789", 10); });
    EXPECT_EQ(raised.message, WriteMessage(path, 10, 0));
    EXPECT_EQ(raised.code, 5);
    EXPECT_EQ(ReadBytes(path), "data");
}

TEST_F(FileWriteTest, AWriteCutShortReportsTheBytesWritten)
{
    const QString path = at("take.bin");
    ExpectInFreshProcess([path]() -> std::string {
        // The system refuses to let files grow beyond 100 bytes.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return "cannot limit file sizes";
        TFile file(path, TFile::Create);
        try {
            file.write(QByteArray(150, 'x').constData(), 150);
        } catch (const TException& exception) {
            if (exception.message != WriteMessage(path, 150, 100))
                return exception.message.toStdString();
            return exception.code == 223 ? std::string() : "code " + std::to_string(exception.code);
        }
        return "nothing raised";
    });
}

TEST_F(FileWriteTest, PositionedWritesStayAtThePositionOfAParallelWriteFile)
{
    const QString path = at("take.bin");
    {
        TFile file(path, TFile::Create);
        file.writeAt(10, "xxabc", 2, 3, false);
        EXPECT_EQ(file.position(), 15);
        file.writeAt(0, "nothing", 0, 0, false);
        EXPECT_EQ(file.position(), 15);
    }
    EXPECT_EQ(ReadBytes(path), QByteArray(12, '\0') + "abc");
    {
        TFile file(path, TFile::Create | TFile::ParallelWrite);
        file.writeAt(100, "abc", 0, 3, false); // at the position, 0
        file.writeAt(100, "de", 0, 2, false);
        file.writeAt(10, "f", 0, 1, true);
    }
    EXPECT_EQ(ReadBytes(path), QByteArrayLiteral("abcde") + QByteArray(5, '\0') + "f");
}

TEST_F(FileWriteTest, CopyFromTakesARangeOfAnotherFile)
{
    const QByteArray bytes = PatternBytes(3 * 1048576 + 17);
    TFile source(makeFile("source.bin", bytes), TFile::Read);
    const QString path = at("copy.bin");
    {
        TFile target(path, TFile::Create);
        target.writeByteArray(QByteArrayLiteral("head"));
        target.copyFrom(source, 5, 2 * 1048576 + 100);
    }
    EXPECT_EQ(ReadBytes(path), QByteArrayLiteral("head") + bytes.mid(5, 2 * 1048576 + 100));
    TFile target(path, TFile::Create);
    EXPECT_THROW(target.copyFrom(source, bytes.size() - 10, 20), TException);
}

} // namespace
