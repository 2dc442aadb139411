#include "platform/files/block_file_stream.h"
#include "platform/files/local_filesystem.h"
#include "platform/files/stdio_file_stream.h"

#include "tests/platform/files/local_filesystem_support.h"
#include "temp_tree.h"

#include <numeric>

using namespace Halvorn::FS;

namespace {

std::string pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

std::shared_ptr<BlockFileStream> blockStream(const std::string& path, int mode, uint64_t blockSize = 4096)
{
    auto inner = std::make_shared<StdioFileStream>(path, mode);
    EXPECT_TRUE(inner->isGood()) << path;
    return std::make_shared<BlockFileStream>(inner, blockSize);
}

} // namespace

TEST(FileStreams, OnlySevenModeCombinationsOpen)
{
    const std::pair<int, const char*> table[] = {
        {8, "rb"}, {24, "r+b"}, {56, "w+b"}, {25, "a+b"}, {16, "wb"}, {48, "wb"}, {17, "ab"},
        {2, ""},   {4, ""},     {9, ""},     {0, ""},     {40, ""},
    };
    for (const auto& [mode, text] : table)
        EXPECT_STREQ(StdioFileStream::modeText(mode), text) << mode;

    TempTree tree;
    tree.write("x", "data");
    for (const int mode : {2, 0, 40}) {
        const Expected<FileStreamPtr> opened = local().openFile(Path(tree.path("x")), mode, 0);
        ASSERT_FALSE(opened) << mode;
        EXPECT_EQ(opened.error().code, std::error_code(1, std::generic_category()));
        EXPECT_EQ(opened.error().message, "unable to open file");
    }
    const Expected<FileStreamPtr> missing = local().openFile(Path(tree.path("missing")), Read, 1);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "unable to open file");
}

TEST(FileStreams, TruncateAndAppendModes)
{
    TempTree tree;
    tree.write("t", "old contents");
    {
        const auto stream = *local().openFile(Path(tree.path("t")), Write | Truncate, 0);
        EXPECT_EQ(stream->openMode(), 48);
    }
    EXPECT_EQ(tree.read("t"), "");

    for (const int buffered : {0, 1}) {
        tree.write("a", "0123");
        {
            const auto stream = *local().openFile(Path(tree.path("a")), Write | Append, buffered);
            ASSERT_TRUE(stream->seekTo(1));
            EXPECT_EQ(stream->write("xy", 2), 2u);
        }
        EXPECT_EQ(tree.read("a"), "0123xy") << buffered;
    }
}

TEST(FileStreams, ByteFFIsDataNotTheEnd)
{
    TempTree tree;
    tree.write("ff", std::string("\x01\xFF\x02", 3));
    for (const int buffered : {0, 1}) {
        const auto stream = *local().openFile(Path(tree.path("ff")), Read, buffered);
        EXPECT_EQ(stream->getChar(), 1);
        EXPECT_EQ(stream->getChar(), 255);
        EXPECT_EQ(stream->getChar(), 2);
        EXPECT_EQ(stream->getChar(), -1);
        EXPECT_TRUE(stream->atEnd());
    }
}

TEST(FileStreams, StdioStreamReadsWritesAndSeeks)
{
    TempTree tree;
    const auto stream = *local().openFile(Path(tree.path("s")), Read | Write | Truncate, 0);
    EXPECT_TRUE(stream->isOpen());
    EXPECT_EQ(stream->write("hello world", 11), 11u);
    EXPECT_TRUE(stream->putChar('!'));
    EXPECT_EQ(stream->tell(), 12);
    ASSERT_TRUE(stream->seek(-6, 2));
    char buffer[6] = {};
    EXPECT_EQ(stream->read(buffer, 6), 6u);
    EXPECT_EQ(std::string(buffer, 6), "world!");
    ASSERT_TRUE(stream->seek(-12, 1));
    EXPECT_EQ(stream->getChar(), 'h');
    EXPECT_TRUE(stream->ungetChar('H'));
    EXPECT_EQ(stream->getChar(), 'H');
    EXPECT_EQ(stream->flush(), 0);
    stream->close();
    EXPECT_FALSE(stream->isOpen());
    EXPECT_FALSE(stream->isGood());
    EXPECT_EQ(stream->tell(), -1);
    EXPECT_EQ(tree.read("s"), "hello world!");
}

TEST(FileStreams, BufferedOpenUsesBlocksOfEightSectors)
{
    TempTree tree;
    tree.write("b", "x");
    const auto stream = std::dynamic_pointer_cast<BlockFileStream>(*local().openFile(Path(tree.path("b")), Read, 1));
    ASSERT_TRUE(stream);
    EXPECT_GE(stream->blockSize(), 4096u);
    EXPECT_LE(stream->blockSize(), 16384u);
    EXPECT_EQ(stream->blockSize() % 8, 0u);
}

TEST(BlockFileStream, ReadingByteByByteStopsAtTheEnd)
{
    TempTree tree;
    const std::string data = pattern(10000);
    tree.write("r", data);
    const auto stream = blockStream(tree.path("r"), Read);
    std::string got;
    for (int32_t c = stream->getChar(); c != -1; c = stream->getChar())
        got += static_cast<char>(c);
    EXPECT_EQ(got, data);
    EXPECT_EQ(stream->getChar(), -1);
    EXPECT_EQ(stream->tell(), 10000);
    EXPECT_TRUE(stream->atEnd());
}

TEST(BlockFileStream, ReadsAcrossBlocksFromAnyPosition)
{
    TempTree tree;
    const std::string data = pattern(10000);
    tree.write("r", data);
    const auto stream = blockStream(tree.path("r"), Read);
    const std::pair<uint64_t, uint64_t> reads[] = {{0, 10000}, {4090, 20}, {8191, 1}, {9990, 100}, {10000, 5}};
    for (const auto& [at, count] : reads) {
        ASSERT_TRUE(stream->seekTo(at));
        std::string buffer(count, '\0');
        const uint64_t got = stream->read(buffer.data(), count);
        const uint64_t expected = std::min<uint64_t>(count, data.size() - at);
        ASSERT_EQ(got, expected) << at;
        EXPECT_EQ(buffer.substr(0, got), data.substr(at, got)) << at;
        EXPECT_EQ(stream->tell(), int64_t(at + got));
    }
    EXPECT_FALSE(stream->seek(-1, 0));
}

TEST(BlockFileStream, WritingFillsBlocksAndTheRestOnClose)
{
    TempTree tree;
    const std::string data = pattern(5000);
    auto stream = blockStream(tree.path("w"), Write);
    EXPECT_EQ(stream->write(data.data(), 4095), 4095u);
    EXPECT_EQ(std::filesystem::file_size(tree.path("w")), 0u);
    EXPECT_EQ(stream->write(data.data() + 4095, 1), 1u); // the 4096th byte completes the first block
    stream->flush();
    EXPECT_EQ(tree.read("w"), data.substr(0, 4096));
    EXPECT_EQ(stream->write(data.data() + 4096, 904), 904u);
    stream.reset();
    EXPECT_EQ(tree.read("w"), data);
}

TEST(BlockFileStream, OverwritingTheMiddleChangesOnlyThoseBytes)
{
    TempTree tree;
    const std::string data = pattern(10000);
    tree.write("m", data);
    {
        const auto stream = *local().openFile(Path(tree.path("m")), Read | Write, 1);
        ASSERT_TRUE(stream->seekTo(4090)); // across a block boundary
        EXPECT_EQ(stream->write("ABCDEFGHIJ", 10), 10u);
        stream->close();
    }
    std::string expected = data;
    expected.replace(4090, 10, "ABCDEFGHIJ");
    EXPECT_EQ(tree.read("m"), expected);
}

TEST(BlockFileStream, PatchingAWriteOnlyFileLeavesTheBytesAroundIt)
{
    // A writer that fills a header in at the end: the stream cannot read the
    // block back, so only the written bytes may reach the file.
    TempTree tree;
    const std::string data = pattern(5000);
    {
        auto stream = blockStream(tree.path("h"), Write | Truncate);
        stream->write(data.data(), data.size());
        ASSERT_TRUE(stream->seekTo(4));
        stream->write("SIZE", 4);
    }
    std::string expected = data;
    expected.replace(4, 4, "SIZE");
    EXPECT_EQ(tree.read("h"), expected);
}

TEST(BlockFileStream, APushedBackByteNeverReachesTheFile)
{
    TempTree tree;
    const std::string data = pattern(100);
    tree.write("u", data);
    {
        auto stream = blockStream(tree.path("u"), Read | Write);
        EXPECT_FALSE(stream->ungetChar('Z')); // right after opening: nothing read yet
        ASSERT_TRUE(stream->seekTo(10));
        const int32_t original = stream->getChar();
        ASSERT_TRUE(stream->ungetChar('Z'));
        EXPECT_EQ(stream->getChar(), 'Z');
        EXPECT_NE(original, 'Z');
        ASSERT_TRUE(stream->seekTo(50));
        stream->write("w", 1);
    }
    std::string expected = data;
    expected[50] = 'w';
    EXPECT_EQ(tree.read("u"), expected);
}

TEST(BlockFileStream, UngetAfterSeekingToABlockStartFails)
{
    TempTree tree;
    tree.write("g", pattern(9000));
    const auto stream = blockStream(tree.path("g"), Read);
    ASSERT_TRUE(stream->seekTo(4096));
    EXPECT_FALSE(stream->ungetChar('x'));
    const int32_t first = stream->getChar();
    EXPECT_TRUE(stream->ungetChar('x'));
    EXPECT_EQ(stream->getChar(), 'x');
    EXPECT_NE(first, -1);
    EXPECT_EQ(stream->tell(), 4097);
}

TEST(BlockFileStream, WritingPastTheEndLeavesAZeroGap)
{
    TempTree tree;
    tree.write("gap", "abc");
    {
        auto stream = blockStream(tree.path("gap"), Read | Write);
        ASSERT_TRUE(stream->seek(0, 2));
        EXPECT_EQ(stream->tell(), 3);
        stream->write(pattern(5000).data(), 5000); // fills blocks 0 and 1
        ASSERT_TRUE(stream->seekTo(9000));
        stream->write("end", 3);
        ASSERT_TRUE(stream->seekTo(8500));
        EXPECT_EQ(stream->getChar(), 0);
    }
    const std::string file = tree.read("gap");
    ASSERT_EQ(file.size(), 9003u);
    EXPECT_EQ(file.substr(3, 5000), pattern(5000));
    EXPECT_EQ(file.substr(5003, 3997), std::string(3997, '\0'));
    EXPECT_EQ(file.substr(9000), "end");
}

TEST(BlockFileStream, ReadingAndWritingTakeTurnsOnOneStream)
{
    TempTree tree;
    const std::string data = pattern(5000);
    tree.write("rw", data);
    {
        auto stream = blockStream(tree.path("rw"), Read | Write);
        std::string all(5000, '\0');
        ASSERT_EQ(stream->read(all.data(), all.size()), 5000u);
        EXPECT_EQ(all, data);
        EXPECT_EQ(stream->write("tail", 4), 4u); // right where reading stopped
        ASSERT_TRUE(stream->seekTo(4094));
        EXPECT_EQ(stream->write("XYZ", 3), 3u); // across the first block's end
        ASSERT_TRUE(stream->seekTo(4090));
        std::string back(12, '\0');
        ASSERT_EQ(stream->read(back.data(), back.size()), 12u);
        EXPECT_EQ(back, data.substr(4090, 4) + "XYZ" + data.substr(4097, 5));
    }
    std::string expected = data + "tail";
    expected.replace(4094, 3, "XYZ");
    EXPECT_EQ(tree.read("rw"), expected);
}

TEST(BlockFileStream, SeekFromTheEndAndSizeGrowth)
{
    TempTree tree;
    tree.write("e", pattern(6000));
    auto stream = blockStream(tree.path("e"), Read | Write);
    ASSERT_TRUE(stream->seek(-10, 2));
    EXPECT_EQ(stream->tell(), 5990);
    stream->write(pattern(20).data(), 20);
    EXPECT_EQ(stream->tell(), 6010);
    ASSERT_TRUE(stream->seek(0, 2));
    EXPECT_EQ(stream->tell(), 6010);
    ASSERT_TRUE(stream->seek(-5, 1));
    EXPECT_EQ(stream->tell(), 6005);
}
