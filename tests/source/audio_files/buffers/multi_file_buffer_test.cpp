#include "source/audio_files/buffers/multi_file_buffer.h"

#include "foundation/files/file.h"
#include "foundation/files/memory_file.h"
#include "foundation/memory/checked_allocation.h"
#include "foundation/system/exception.h"
#include "tests/support/log_capture.h"

#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>

namespace {

constexpr int64_t kPage = 4096;
constexpr int64_t kMiB = 1024 * 1024;

QByteArray Pattern(int64_t size)
{
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    for (int64_t i = 0; i < size; ++i)
        bytes[qsizetype(i)] = char((i * 31 + i / 251) & 0xFF);
    return bytes;
}

class MultiFileBufferTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(int64_t(MemoryPageSize()), kPage) << "the cases assume 4 KiB pages"; }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    std::unique_ptr<TFile> openForReading(const QString& path)
    {
        return std::make_unique<TFile>(path, TFileOpenMode(EOpenFlag::Read | EOpenFlag::ThreadSafe
                                                           | EOpenFlag::ReadAhead));
    }

    QTemporaryDir m_folder;
};

TEST_F(MultiFileBufferTest, BufferCountsOfTheTwoConfigurations)
{
    const struct
    {
        int32_t channels;
        int32_t purpose;
        int32_t count;
        int32_t total;
    } cases[] = {{2, 37, 0, 4}, {2, 39, 0, 6}, {2, 37, 5, 5}, {1, 2, 0, 3}, {6, 37, 1, 12}};
    for (const auto& c : cases) {
        TAudioFileReadBuffer read(c.channels, TFileReadSpec(c.purpose, kSequentialReadOptions), c.count, true);
        EXPECT_EQ(read.total(), c.total) << c.channels << " " << c.purpose << " " << c.count;
        EXPECT_EQ(read.buffersPerFileLimit(), c.total);
        EXPECT_FALSE(read.writeMode());
    }
    TAudioFileWriteBuffer write(2);
    EXPECT_EQ(write.total(), 2);
    EXPECT_EQ(write.buffersPerFileLimit(), 1);
    EXPECT_TRUE(write.writeMode());
    EXPECT_EQ(write.readOptions, kSequentialReadOptions);
}

TEST_F(MultiFileBufferTest, ReadSpecificationsDeriveTheirBufferSize)
{
    const struct
    {
        int32_t purpose;
        int32_t size;
    } cases[] = {{9, 0x40000}, {21, 0x8000}, {69, 0x100000}, {37, 0x10000}, {0, 0x10000}};
    for (const auto& c : cases)
        EXPECT_EQ(TFileReadSpec(c.purpose, 0).bufferSize, c.size) << c.purpose;
    const TFileReadSpec standard;
    EXPECT_EQ(standard.purpose, 37);
    EXPECT_EQ(standard.readOptions, 0x3E800000001u);
}

TEST_F(MultiFileBufferTest, BufferAndBlockSizesOfStandardFiles)
{
    const QString path = write("sizes.raw", Pattern(100000));
    auto file = openForReading(path);
    const struct
    {
        bool write;
        int64_t start;
        int64_t length;
        int64_t bufferSize;
        int64_t expectedBuffer;
        int64_t expectedBlock;
        int64_t expectedLength;
    } cases[] = {
        {true, 0, 0, 0x10000, 0x10000, 0xF000, 0},
        {true, 0, 0, 100, 0x4000, 0x4000, 0},
        // Reading with no length: the file's size after the start; a larger
        // buffer is cut to it, then rounded to pages and to 4 pages at least.
        {false, 100, 0, 0x10000, 0x10000, 0xF000, 99900},
        {false, 0, 0, 0x40000, 25 * kPage, 0x3F000, 100000},
        {false, 0, 50000, 0x10000, 13 * kPage, 0xF000, 50000},
    };
    for (const auto& c : cases) {
        TStandardBufferedFile buffered(*file, c.start, c.length, 2, 2, c.bufferSize, c.write);
        EXPECT_EQ(buffered.bufferSize, c.expectedBuffer) << c.bufferSize;
        EXPECT_EQ(buffered.blockSize, std::min(c.expectedBlock, buffered.bufferSize)) << c.bufferSize;
        if (!c.write) {
            EXPECT_EQ(buffered.dataLength, c.expectedLength) << c.bufferSize;
        }
    }
}

TEST_F(MultiFileBufferTest, WriteBlocksAlignToFramesOfPages)
{
    const QString path = write("blocks.raw", QByteArray());
    TFile file(path, TFileOpenMode(EOpenFlag::ReadWrite));
    for (const auto& [channels, bytes, expected] :
         {std::tuple{2, 2, 0x10000}, std::tuple{2, 3, 0x12000}, std::tuple{1, 2, 0x10000}}) {
        TAudioFileWriteBuffer buffers(1);
        buffers.setFile(0, file, 0, 0, channels, bytes, 0x10000, true);
        EXPECT_EQ(buffers.slotFile(0)->blockSize, expected) << channels * bytes;
    }
    TAudioFileReadBuffer reader(1, TFileReadSpec(), 0, true);
    reader.setFile(0, file, 0, 1 << 20, 2, 3, 0x10000, false);
    EXPECT_EQ(reader.slotFile(0)->blockSize % 6, 0); // whole frames in read mode
}

TEST_F(MultiFileBufferTest, AFrameOfNoBytesIsRefused)
{
    const QString path = write("zero.raw", Pattern(1000));
    auto file = openForReading(path);
    TAudioFileReadBuffer buffers(1, TFileReadSpec(), 0, true);
    EXPECT_THROW(buffers.setFile(0, *file, 0, 0, 0, 2, 0x10000, false), TException);
    EXPECT_THROW(buffers.setFile(0, *file, 0, 0, 2, 0, 0x10000, false), TException);
    EXPECT_EQ(buffers.getBuffer(0, 0, true), nullptr);
}

// Reading the whole data forward through the buffers gives the file's bytes.
TEST_F(MultiFileBufferTest, SequentialReadsGiveTheBytesOfTheFile)
{
    const QByteArray bytes = Pattern(300000);
    const QString path = write("bytes.raw", bytes);
    const struct
    {
        int64_t start;
        int32_t channels;
        int32_t sampleBytes;
        int32_t bufferSize;
        uint64_t options;
    } cases[] = {
        {0, 2, 2, 0x10000, kSequentialReadOptions}, {44, 2, 3, 0x10000, kSequentialReadOptions},
        {46, 6, 4, 0x8000, kPassiveReadOptions},    {4096, 1, 8, 100, kSequentialReadOptions},
        {7, 5, 3, 0x40000, kPassiveReadOptions},
    };
    for (const auto& c : cases) {
        auto file = openForReading(path);
        TMultiFileBuffer buffers(0, 1, 0, c.options);
        buffers.setFile(0, *file, c.start, 0, c.channels, c.sampleBytes, c.bufferSize, false);
        const int64_t frame = int64_t(c.channels) * c.sampleBytes;
        const int64_t end = c.start + (int64_t(bytes.size()) - c.start) / frame * frame;
        int64_t position = c.start;
        while (position < end) {
            const uint8_t* data = buffers.getBuffer(position, 0, true);
            ASSERT_NE(data, nullptr) << c.start << " at " << position;
            const TFileBufferView& view = buffers.view(0);
            const int64_t n = std::min<int64_t>(view.dataEnd - data, end - position);
            ASSERT_GT(n, 0);
            ASSERT_EQ((view.start - c.start) % frame, 0) << "exposed data starts a frame";
            ASSERT_EQ(std::memcmp(data, bytes.constData() + position, size_t(n)), 0) << c.start << " at " << position;
            position += n;
        }
        // Beyond the data there is nothing.
        EXPECT_EQ(buffers.getBuffer(end + frame, 0, true), nullptr);
    }
}

TEST_F(MultiFileBufferTest, BackwardReadsServeTheSampleBeforeThePosition)
{
    const QByteArray bytes = Pattern(200000);
    const QString path = write("back.raw", bytes);
    auto file = openForReading(path);
    TAudioFileReadBuffer buffers(1, TFileReadSpec(), 0, true);
    buffers.setFile(0, *file, 44, 0, 2, 2, 0x10000, false);
    for (const int64_t position : {int64_t(200000 - 4 * 100), int64_t(44 + 4 * 5000), int64_t(44 + 4)}) {
        const uint8_t* data = buffers.getBuffer(position, 0, false);
        ASSERT_NE(data, nullptr) << position;
        const TFileBufferView& view = buffers.view(0);
        EXPECT_LE(view.start, position - 4) << position;
        EXPECT_EQ(std::memcmp(data - 4, bytes.constData() + position - 4, 4), 0) << position;
    }
    // At the very start, never below the data.
    ASSERT_NE(buffers.getBuffer(44, 0, false), nullptr);
    EXPECT_EQ(buffers.view(0).start, 44);
}

TEST_F(MultiFileBufferTest, ALoadedBufferIsReusedAndBecomesTheMostRecent)
{
    const QByteArray bytes = Pattern(1 << 20);
    const QString path = write("reuse.raw", bytes);
    auto file = openForReading(path);
    TAudioFileReadBuffer buffers(1, TFileReadSpec(), 0, true);
    buffers.setFile(0, *file, 0, 0, 1, 2, 0x10000, false);
    const uint8_t* first = buffers.getBuffer(1000, 0, true);
    const int32_t firstIndex = buffers.view(0).bufferIndex;
    buffers.getBuffer(500000, 0, true);
    EXPECT_NE(buffers.view(0).bufferIndex, firstIndex);
    EXPECT_EQ(buffers.usedCount(), 2);
    const uint8_t* again = buffers.getBuffer(1002, 0, true);
    EXPECT_EQ(again, first + 2);
    EXPECT_EQ(buffers.view(0).bufferIndex, firstIndex);
    EXPECT_EQ(buffers.order().front(), firstIndex);
    EXPECT_EQ(buffers.usedCount(), 2);
}

TEST_F(MultiFileBufferTest, AForwardWindowEndsWhereTheNextBufferBegins)
{
    const QByteArray bytes = Pattern(64 * kPage);
    const QString path = write("next.raw", bytes);
    auto file = openForReading(path);
    TAudioFileReadBuffer buffers(1, TFileReadSpec(), 4, true);
    buffers.setFile(0, *file, 0, 0, 1, 4, 16 * kPage, false);
    ASSERT_NE(buffers.getBuffer(20 * kPage, 0, true), nullptr);
    const uint8_t* data = buffers.getBuffer(10 * kPage, 0, true);
    ASSERT_NE(data, nullptr);
    const TFileBufferView& view = buffers.view(0);
    EXPECT_EQ(view.start, 4 * kPage);
    EXPECT_EQ(view.start + (view.dataEnd - view.data), 20 * kPage);
    EXPECT_EQ(std::memcmp(data, bytes.constData() + 10 * kPage, 64), 0);
}

TEST_F(MultiFileBufferTest, MissingBytesOfACutShortFileReadAsSilence)
{
    const QString path = write("cut.raw", Pattern(10000));
    auto file = openForReading(path);
    TAudioFileReadBuffer buffers(1, TFileReadSpec(), 0, true);
    // The header promised 20000 bytes.
    buffers.setFile(0, *file, 0, 20000, 1, 2, 0x10000, false);
    const uint8_t* data = buffers.getBuffer(12000, 0, true);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(std::all_of(data, data + 100, [](uint8_t b) { return b == 0; }));
}

TEST_F(MultiFileBufferTest, MemoryFilesAreExposedWithoutCopying)
{
    TMemoryFile memory(4000);
    std::memcpy(memory.bytes.data(), Pattern(4000).constData(), 4000);
    TAudioFileReadBuffer buffers(1, TFileReadSpec(), 0, true);
    buffers.setMemoryFile(0, memory, 40, 3960, 2, 2, false);
    const uint8_t* data = buffers.getBuffer(1000, 0, true);
    EXPECT_EQ(data, reinterpret_cast<const uint8_t*>(memory.bytes.constData()) + 1000);
    EXPECT_EQ(buffers.view(0).start, 40);
    EXPECT_EQ(buffers.view(0).dataEnd - buffers.view(0).data, 3960);
}

TEST_F(MultiFileBufferTest, StoppingAFileEmptiesOnlyItsViews)
{
    const QString a = write("a.raw", Pattern(100000));
    const QString b = write("b.raw", Pattern(100000));
    auto fileA = openForReading(a);
    auto fileB = openForReading(b);
    TAudioFileReadBuffer buffers(2, TFileReadSpec(), 0, true);
    buffers.setFile(0, *fileA, 0, 0, 1, 2, 0x10000, false);
    buffers.setFile(1, *fileB, 0, 0, 1, 2, 0x10000, false);
    ASSERT_NE(buffers.getBuffer(100, 0, true), nullptr);
    ASSERT_NE(buffers.getBuffer(100, 1, true), nullptr);
    buffers.stopUsingFile(fileA->identity());
    EXPECT_EQ(buffers.view(0).bufferIndex, -1);
    EXPECT_EQ(buffers.view(0).data, nullptr);
    EXPECT_NE(buffers.view(1).bufferIndex, -1);
    EXPECT_NE(buffers.view(1).data, nullptr);
    // The slot still has its file and loads again.
    EXPECT_NE(buffers.getBuffer(100, 0, true), nullptr);
}

class WriteBufferTest : public MultiFileBufferTest
{
protected:
    // Writes the bytes through the buffer set as a writer does, buffer by
    // buffer; moveOn asks for the position after the end before finishing.
    void writeThrough(const QString& path, const QByteArray& bytes, int64_t finalSize, bool padToEven, bool moveOn,
                      int32_t* diskWrites)
    {
        TFile file(path, TFileOpenMode(EOpenFlag::Create | EOpenFlag::ReadWrite));
        TAudioFileWriteBuffer buffers(1);
        buffers.setFile(0, file, 0, 0, 1, 2, 0x10000, true);
        int64_t position = 0;
        while (position < bytes.size()) {
            uint8_t* data = buffers.getBuffer(position, 0, true);
            ASSERT_NE(data, nullptr);
            const TFileBufferView& view = buffers.view(0);
            const int64_t n = std::min<int64_t>(view.dataEnd - data, bytes.size() - position);
            std::memcpy(data, bytes.constData() + position, size_t(n));
            position += n;
        }
        if (moveOn) {
            ASSERT_NE(buffers.getBuffer(position, 0, true), nullptr);
        }
        buffers.finishFile(position, finalSize, TFileCommit{}, true, padToEven);
        *diskWrites = buffers.diskWriteCount;
    }
};

TEST_F(WriteBufferTest, WritesReachTheDiskInPiecesOfTheStagingBlock)
{
    const struct
    {
        int64_t size;
        bool moveOn;
        int32_t diskWrites;
    } cases[] = {
        {kMiB + kMiB / 2, false, 2}, // one when the staging block fills, one at the end
        {3 * 0x10000, true, 1}, // ends on a buffer boundary after the buffer moved on
        {1000, false, 1},
        {kMiB, false, 1},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = Pattern(c.size);
        const QString path = m_folder.filePath(QStringLiteral("written.raw"));
        int32_t diskWrites = 0;
        writeThrough(path, bytes, c.size, false, c.moveOn, &diskWrites);
        EXPECT_EQ(diskWrites, c.diskWrites) << c.size;
        QFile result(path);
        ASSERT_TRUE(result.open(QIODevice::ReadOnly));
        EXPECT_TRUE(result.readAll() == bytes) << c.size;
    }
}

TEST_F(WriteBufferTest, FinalSizesArePaddedToEvenOrLeftAlone)
{
    const QByteArray bytes = Pattern(1001);
    const QString path = m_folder.filePath(QStringLiteral("padded.raw"));
    int32_t diskWrites = 0;
    writeThrough(path, bytes, 1001, true, false, &diskWrites);
    EXPECT_EQ(QFile(path).size(), 1002);
    writeThrough(path, bytes, -1, true, false, &diskWrites);
    EXPECT_EQ(QFile(path).size(), 1001);
}

TEST_F(MultiFileBufferTest, LogLinesNameTheModes)
{
    const QString path = write("log.raw", Pattern(100000));
    auto file = openForReading(path);
    QLoggingCategory::setFilterRules(QStringLiteral("Log.MultiFileBuffer.info=true"));
    TLogCapture capture;
    {
        TAudioFileWriteBuffer writer(2);
        TAudioFileReadBuffer reader(1, TFileReadSpec(), 0, true);
        reader.setFile(0, *file, 0, 0, 1, 2, 0x10000, false);
        writer.setFile(0, *file, 0, 0, 2, 2, 0x10000, true);
    }
    QLoggingCategory::setFilterRules(QString());
    const std::vector<QString> texts = capture.texts();
    const auto has = [&](const QString& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    EXPECT_TRUE(has(QStringLiteral("TMultiFileBuffer::TMultiFileBuffer 2ch 2buf ")));
    EXPECT_TRUE(has(QStringLiteral("TMultiFileBuffer::TMultiFileBuffer 1ch 2buf READ")));
    EXPECT_TRUE(has(QStringLiteral("ABufferedFile::ABufferedFile 1ch 65536 61440 READ ") + file->name()));
    EXPECT_TRUE(has(QStringLiteral("ABufferedFile::ABufferedFile 2ch 65536 61440 WRITE ") + file->name()));
    EXPECT_TRUE(has(QStringLiteral("TMultiFileBuffer::~TMultiFileBuffer")));
}

} // namespace
