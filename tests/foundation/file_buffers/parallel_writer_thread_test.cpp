// The parallel writer: bounded hand-over, per-file completion, failures.

#include "foundation/file_buffers/parallel_writer_thread.h"

#include "foundation/settings/auto_setting.h"
#include "foundation/system/exception.h"
#include "foundation/files/file.h"
#include "foundation/file_buffers/file_buffer_pool.h"
#include "tests/support/log_capture.h"
#include "tests/foundation/files/file_test_support.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using file_test::RaisedBy;
using file_test::ReadBytes;
using file_test::WriteBytes;

TRetainPtr<TSharedBuffer> FilledBuffer(const QByteArray& bytes)
{
    TRetainPtr<TSharedBuffer> buffer;
    GlobalFileBufferPool().reserveBuffer(buffer, int32_t(bytes.size()), true);
    std::memcpy(buffer->data, bytes.constData(), size_t(bytes.size()));
    return buffer;
}

TFileWriteBuffer* Piece(TFile& file, char fill, int size = 1000)
{
    return new TFileWriteBuffer(&file, FilledBuffer(QByteArray(size, fill)), size);
}

class ParallelWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_EQ(ParallelWriter(), nullptr);
    }
    void TearDown() override { StopParallelWriter(); }

    QString at(const char* name) const { return m_folder.path() + u'/' + QString::fromUtf8(name); }
    // Opened before the writer exists, so that its thread is not started yet.
    std::unique_ptr<TFile> openFile(const char* name, TFileOpenMode extra = {})
    {
        return std::make_unique<TFile>(at(name), TFileOpenMode(TFile::Create | TFile::ParallelWrite) | extra);
    }

    QTemporaryDir m_folder;
};

TEST_F(ParallelWriterTest, AFifthBufferWaitsUntilTheWriterTakesOne)
{
    std::unique_ptr<TFile> file = openFile("queue.bin");
    StartParallelWriter();
    TParallelWriterThread* writer = ParallelWriter();
    ASSERT_FALSE(writer->isRunning());
    for (char fill : {'a', 'b', 'c', 'd'})
        ASSERT_TRUE(writer->queue(Piece(*file, fill)));
    EXPECT_EQ(file->pendingWrites().load(), 4);
    EXPECT_FALSE(file->writesDone().isSet());

    std::atomic<bool> queued{false};
    std::thread producer([&] {
        writer->queue(Piece(*file, 'e'));
        queued.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(queued.load());
    EnsureParallelWriterRunning();
    producer.join();
    EXPECT_TRUE(queued.load());
    WaitForFileWrites(*file);
    EXPECT_EQ(file->pendingWrites().load(), 0);
    file->close();
    EXPECT_EQ(ReadBytes(TPath(at("queue.bin"))),
              QByteArray(1000, 'a') + QByteArray(1000, 'b') + QByteArray(1000, 'c') + QByteArray(1000, 'd')
                  + QByteArray(1000, 'e'));
}

TEST_F(ParallelWriterTest, EachFileIsDoneWhenItsOwnBuffersAreWritten)
{
    std::unique_ptr<TFile> first = openFile("first.bin");
    std::unique_ptr<TFile> second = openFile("second.bin");
    StartParallelWriter();
    TParallelWriterThread* writer = ParallelWriter();
    ASSERT_TRUE(writer->queue(Piece(*first, '1')));
    ASSERT_TRUE(writer->queue(Piece(*second, '2')));
    ASSERT_TRUE(writer->queue(Piece(*first, '3')));
    EXPECT_EQ(first->pendingWrites().load(), 2);
    EXPECT_EQ(second->pendingWrites().load(), 1);
    EXPECT_FALSE(second->writesDone().isSet());
    EnsureParallelWriterRunning();
    WaitForFileWrites(*second);
    WaitForFileWrites(*first);
    EXPECT_TRUE(first->writesDone().isSet());
    EXPECT_EQ(first->pendingWrites().load(), 0);
    EXPECT_EQ(first->size(), 2000);
    EXPECT_EQ(second->size(), 1000);
}

TEST_F(ParallelWriterTest, HandingOverOpensTheWayForAFileOpenedForIt)
{
    StartParallelWriter();
    std::unique_ptr<TFile> file = openFile("handed.bin");
    EXPECT_TRUE(ParallelWriter()->isRunning()); // the opening started it
    for (char fill : {'x', 'y', 'z', 'x', 'y', 'z'})
        WriteFileBuffer(*file, FilledBuffer(QByteArray(4096, fill)), 4096);
    file->close(); // waits for the writer
    EXPECT_EQ(QFileInfo(at("handed.bin")).size(), 6 * 4096);
    EXPECT_EQ(ReadBytes(TPath(at("handed.bin"))).mid(4096, 4096), QByteArray(4096, 'y'));
}

// A file opened before the writer existed never started its thread; its
// hand-overs start it, so that no buffer waits in a queue nobody serves.
TEST_F(ParallelWriterTest, AFileOpenedBeforeTheWriterExistedStillGetsWritten)
{
    std::unique_ptr<TFile> file = openFile("early.bin");
    StartParallelWriter();
    ASSERT_FALSE(ParallelWriter()->isRunning());
    auto producer = std::async(std::launch::async, [&] {
        for (char fill : {'k', 'l', 'm', 'n', 'o', 'p'})
            WriteFileBuffer(*file, FilledBuffer(QByteArray(4096, fill)), 4096);
        file->close(); // waits for the writer
    });
    if (producer.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "the buffers waited for a writer that never ran";
        EnsureParallelWriterRunning(); // lets the producer finish
    }
    producer.get();
    EXPECT_TRUE(ParallelWriter()->isRunning());
    EXPECT_EQ(QFileInfo(at("early.bin")).size(), 6 * 4096);
    EXPECT_EQ(ReadBytes(TPath(at("early.bin"))).mid(5 * 4096, 4096), QByteArray(4096, 'p'));
}

TEST_F(ParallelWriterTest, WithoutTheFlagOrWithoutAWriterTheProducerWritesItself)
{
    {
        TFile plain(at("plain.bin"), TFile::Create);
        WriteFileBuffer(plain, FilledBuffer("plain"), 5);
        EXPECT_EQ(plain.pendingWrites().load(), 0);
    }
    EXPECT_EQ(ReadBytes(TPath(at("plain.bin"))), "plain");
    {
        std::unique_ptr<TFile> file = openFile("nowriter.bin");
        WriteFileBuffer(*file, FilledBuffer("alone"), 5);
        EXPECT_EQ(file->size(), 5);
    }
}

struct TFailureCase
{
    const char* name;
    const char* path; // null: a file in the test folder, opened for reading only
    const char* message; // the start of the message raised
};

class ParallelWriterFailureTest : public ParallelWriterTest, public ::testing::WithParamInterface<TFailureCase>
{
};

TEST_P(ParallelWriterFailureTest, AFailedWriteFailsTheFileWithItsOwnCause)
{
    const TFailureCase& c = GetParam();
    std::unique_ptr<TFile> file;
    if (c.path) {
        if (!QFileInfo(QString::fromUtf8(c.path)).isWritable())
            GTEST_SKIP() << c.path << " is not writable here";
        file = std::make_unique<TFile>(QString::fromUtf8(c.path), TFile::Write | TFile::ParallelWrite);
    } else {
        ASSERT_TRUE(WriteBytes(TPath(at("readonly.bin")), "kept"));
        file = std::make_unique<TFile>(at("readonly.bin"), TFile::Read | TFile::ParallelWrite);
    }
    std::unique_ptr<TFile> other = openFile("other.bin");
    StartParallelWriter();
    TParallelWriterThread* writer = ParallelWriter();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(writer->queue(Piece(*file, 'f')));
    ASSERT_TRUE(writer->queue(Piece(*other, 'o')));
    EnsureParallelWriterRunning();

    const TException waited = RaisedBy([&] { WaitForFileWrites(*file); });
    EXPECT_TRUE(waited.message.startsWith(QString::fromUtf8(c.message))) << waited.message.toStdString();
    EXPECT_EQ(file->pendingWrites().load(), -1);
    EXPECT_TRUE(file->writesDone().isSet());
    // The other queued buffers of the file were dropped; other files go on.
    WaitForFileWrites(*other);
    EXPECT_EQ(other->size(), 1000);
    EXPECT_EQ(writer->queuedCount(), 0);

    // Later hand-overs are refused with the same first failure.
    EXPECT_FALSE(QueueFileWriteBuffer(Piece(*file, 'g')));
    TLogCapture capture;
    const TException handed = RaisedBy([&] { WriteFileBuffer(*file, FilledBuffer("late"), 4); });
    EXPECT_EQ(handed.message, waited.message);
    EXPECT_EQ(handed.code, waited.code);
    const std::vector<QString> lines = capture.texts();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.front().startsWith(QLatin1String("writeInCache failure"))) << lines.front().toStdString();
    EXPECT_TRUE(lines.front().endsWith(QLatin1String(" 1"))) << lines.front().toStdString();
    if (!c.path) {
        EXPECT_EQ(ReadBytes(TPath(at("readonly.bin"))), "kept");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ParallelWriterFailureTest,
    ::testing::Values(TFailureCase{"DiskFull", "/dev/full", "There is not enough disk space on partition"},
                      TFailureCase{"NotWritable", nullptr, "The program was unable to write properly"}),
    [](const ::testing::TestParamInfo<TFailureCase>& info) { return std::string(info.param.name); });

TEST_F(ParallelWriterTest, StoppingWritesWhatIsQueuedAndASecondStopDoesNothing)
{
    std::unique_ptr<TFile> file = openFile("stop.bin");
    StartParallelWriter();
    for (char fill : {'p', 'q', 'r'})
        ASSERT_TRUE(ParallelWriter()->queue(Piece(*file, fill)));
    StopParallelWriter();
    EXPECT_EQ(ParallelWriter(), nullptr);
    EXPECT_EQ(file->pendingWrites().load(), 0);
    EXPECT_EQ(file->size(), 3000);
    StopParallelWriter();
    EXPECT_EQ(ParallelWriter(), nullptr);
}

TEST_F(ParallelWriterTest, WritingTheSettingsStopsTheWriter)
{
    StartParallelWriter();
    TFlexList<TAutoSetting>* groups = AutoSettingList();
    ASSERT_NE(groups, nullptr);
    TAutoSetting* group = nullptr;
    for (TAutoSetting* g = groups->head(); g; g = TFlexList<TAutoSetting>::next(g)) {
        if (g->name == "ParallelWriterThread")
            group = g;
    }
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->kind, 4);
    EXPECT_EQ(group->sortKey, 100);
    group->save(false, nullptr);
    EXPECT_EQ(ParallelWriter(), nullptr);
}

} // namespace
