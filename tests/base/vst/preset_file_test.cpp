#include "base/vst/preset_file.h"

#include "tests/support/memory_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Halvorn;
using namespace Halvorn::Vst;

namespace {

const FUID kClass {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00};

std::string le32(int32 value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = char(uint32(value) >> (8 * i));
    return bytes;
}

std::string le64(int64 value)
{
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i)
        bytes[size_t(i)] = char(uint64(value) >> (8 * i));
    return bytes;
}

struct RawEntry
{
    std::string id;
    int64 offset;
    int64 size;
};

// A preset file put together byte by byte: header, `data` from offset 48,
// then the list with `entries` (its count may differ from the entries given).
constexpr int32 kCountOfEntries = std::numeric_limits<int32>::min();

std::string presetBytes(const std::string& data, const std::vector<RawEntry>& entries,
                        int32 count = kCountOfEntries, int64 listOffset = -1)
{
    char8 text[33] = {};
    kClass.toPlainString(text);
    std::string bytes = "VST3" + le32(1) + std::string(text, 32);
    bytes += le64(listOffset >= 0 ? listOffset : int64(48 + data.size()));
    bytes += data;
    bytes += "List" + le32(count != kCountOfEntries ? count : int32(entries.size()));
    for (const RawEntry& e : entries)
        bytes += e.id + le64(e.offset) + le64(e.size);
    return bytes;
}

// Reads `bytes` as a preset file; returns the accepted entries.
struct ReadResult
{
    bool ok;
    std::vector<RawEntry> entries;
};

ReadResult readBack(const std::string& bytes)
{
    auto* stream = new MemoryStream(bytes);
    ReadResult result;
    {
        PresetFile file(stream);
        result.ok = file.readChunkList();
        for (int32 i = 0; i < file.getEntryCount(); ++i) {
            const PresetFile::Entry& e = file.at(i);
            result.entries.push_back({std::string(e.id, 4), e.offset, e.size});
        }
    }
    stream->release();
    return result;
}

std::string writeTwoChunks(MemoryStream* stream)
{
    PresetFile file(stream);
    file.setClassID(kClass);
    EXPECT_TRUE(file.writeHeader());
    EXPECT_TRUE(file.writeChunk("0123456789", 10, kComponentState));
    EXPECT_TRUE(file.writeChunk(nullptr, 0, kControllerState));
    EXPECT_TRUE(file.writeChunkList());
    return stream->bytes;
}

} // namespace

TEST(PresetFileTest, WritesTheDocumentedLayout)
{
    auto* stream = new MemoryStream;
    const std::string bytes = writeTwoChunks(stream);
    EXPECT_EQ(bytes, presetBytes("0123456789", {{"Comp", 48, 10}, {"Cont", 58, 0}}));
    EXPECT_EQ(bytes.size(), 106u);
    EXPECT_EQ(bytes.substr(40, 8), le64(58));
    EXPECT_EQ(bytes.substr(8, 32), "112233445566778899AABBCCDDEEFF00");
    EXPECT_EQ(stream->release(), 0u);
}

TEST(PresetFileTest, RoundTripIsByteIdentical)
{
    auto* first = new MemoryStream;
    const std::string original = writeTwoChunks(first);
    first->release();

    auto* source = new MemoryStream(original);
    auto* copy = new MemoryStream;
    {
        PresetFile reader(source);
        ASSERT_TRUE(reader.readChunkList());
        EXPECT_EQ(reader.getClassID(), kClass);
        const PresetFile::Entry* component = reader.getEntry(kComponentState);
        const PresetFile::Entry* controller = reader.getEntry(kControllerState);
        ASSERT_NE(component, nullptr);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(component->offset, 48);
        EXPECT_EQ(component->size, 10);
        EXPECT_EQ(controller->offset, 58);
        EXPECT_EQ(controller->size, 0);
        EXPECT_EQ(reader.getEntry(kMetaInfo), nullptr);
        EXPECT_EQ(reader.getEntry(ChunkType(9)), nullptr);

        ASSERT_TRUE(reader.seekTo(component->offset));
        char state[10];
        int32 read = 0;
        source->read(state, 10, &read);

        PresetFile writer(copy);
        writer.setClassID(reader.getClassID());
        ASSERT_TRUE(writer.writeHeader());
        ASSERT_TRUE(writer.writeChunk(state, read, kComponentState));
        ASSERT_TRUE(writer.writeChunk(nullptr, 0, kControllerState));
        ASSERT_TRUE(writer.writeChunkList());
    }
    EXPECT_EQ(copy->bytes, original);
    EXPECT_EQ(source->release(), 0u) << "the file gave its reference back";
    copy->release();
}

TEST(PresetFileTest, ChunkTypeIsWrittenOnce)
{
    auto* stream = new MemoryStream;
    PresetFile file(stream);
    file.writeHeader();
    EXPECT_TRUE(file.writeChunk("abc", 3, kComponentState));
    const size_t size = stream->bytes.size();
    EXPECT_FALSE(file.writeChunk("def", 3, kComponentState));
    EXPECT_EQ(stream->bytes.size(), size);
    EXPECT_EQ(file.getEntryCount(), 1);
    EXPECT_FALSE(file.writeChunk("x", -1, kProgramData));
    EXPECT_FALSE(file.writeChunk("x", 1, ChunkType(-1)));
    stream->release();
}

TEST(PresetFileTest, AtMost128Chunks)
{
    auto* stream = new MemoryStream;
    PresetFile file(stream);
    file.writeHeader();
    for (int32 i = 0; i < PresetFile::kMaxEntries; ++i) {
        PresetFile::Entry entry {};
        ASSERT_TRUE(file.beginChunk(entry, kMetaInfo));
        ASSERT_TRUE(file.endChunk(entry));
    }
    PresetFile::Entry entry {};
    EXPECT_FALSE(file.beginChunk(entry, kMetaInfo));
    EXPECT_FALSE(file.endChunk(entry));
    EXPECT_EQ(file.getEntryCount(), PresetFile::kMaxEntries);
    stream->release();
}

TEST(PresetFileTest, WriteThatTheStreamDoesNotOfferCountsAsDone)
{
    auto* stream = new MemoryStream;
    PresetFile file(stream);
    ASSERT_TRUE(file.writeHeader());
    stream->writeResult = E_NOTIMPL;
    EXPECT_TRUE(file.writeChunk("abc", 3, kComponentState));
    ASSERT_NE(file.getEntry(kComponentState), nullptr);
    EXPECT_EQ(file.getEntry(kComponentState)->size, 0);
    stream->release();
}

TEST(PresetFileTest, ShortWritesFail)
{
    struct Case
    {
        int32 limit;
        const char* what;
    };
    for (const Case& c : {Case {2, "id"}, Case {0, "nothing"}}) {
        auto* stream = new MemoryStream;
        stream->writeLimit = c.limit;
        PresetFile file(stream);
        EXPECT_FALSE(file.writeHeader()) << c.what;
        stream->release();
    }
    auto* stream = new MemoryStream;
    PresetFile file(stream);
    ASSERT_TRUE(file.writeHeader());
    stream->writeLimit = 5;
    EXPECT_FALSE(file.writeChunk("0123456789", 10, kComponentState));
    EXPECT_EQ(file.getEntry(kComponentState), nullptr);
    stream->release();
    PresetFile none(nullptr);
    EXPECT_FALSE(none.writeHeader());
    EXPECT_FALSE(none.readChunkList());
}

TEST(PresetFileTest, DamagedFilesAreRefused)
{
    const std::string good = presetBytes("0123456789", {{"Comp", 48, 10}, {"Cont", 58, 0}});
    std::string wrongTag = good;
    wrongTag[0] = 'X';
    std::string noListTag = good;
    noListTag.replace(58, 4, "Lisx");
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"other magic", wrongTag},
        {"list offset 0", presetBytes("0123456789", {{"Comp", 48, 10}}, kCountOfEntries, 0)},
        {"list offset inside the header", presetBytes("0123456789", {{"Comp", 48, 10}}, kCountOfEntries, 20)},
        {"list offset past the end", presetBytes("0123456789", {{"Comp", 48, 10}}, kCountOfEntries, 5000)},
        {"no list tag", noListTag},
        {"empty stream", ""},
        {"header cut short", good.substr(0, 30)},
        {"list cut before the count", good.substr(0, 62)},
        {"no entries", presetBytes("", {})},
        {"garbage", std::string(200, '\xA5')},
    };
    for (const Case& c : cases) {
        const ReadResult result = readBack(c.bytes);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_TRUE(result.entries.empty()) << c.what;
    }
}

TEST(PresetFileTest, BadEntriesAreRefusedNeverFollowed)
{
    const std::string data = "0123456789";
    const int64 huge = std::numeric_limits<int64>::max() - 4;
    struct Case
    {
        const char* what;
        RawEntry bad;
    };
    const Case cases[] = {
        {"offset past the end", {"Cont", 5000, 4}},
        {"negative size", {"Cont", 50, -8}},
        {"negative offset", {"Cont", -40, 8}},
        {"inside the header", {"Cont", 8, 4}},
        {"reaching into the list", {"Cont", 55, 10}},
        {"size overflowing", {"Cont", 50, huge}},
        {"offset overflowing", {"Cont", huge, 8}},
        {"overlapping an earlier chunk", {"Cont", 52, 4}},
        {"covering an earlier chunk", {"Cont", 48, 10}},
    };
    for (const Case& c : cases) {
        const ReadResult result = readBack(presetBytes(data, {{"Comp", 48, 6}, c.bad, {"Info", 54, 4}}));
        EXPECT_TRUE(result.ok) << c.what;
        ASSERT_EQ(result.entries.size(), 2u) << c.what;
        EXPECT_EQ(result.entries[0].id, "Comp") << c.what;
        EXPECT_EQ(result.entries[1].id, "Info") << c.what;
    }
    const ReadResult onlyBad = readBack(presetBytes(data, {{"Comp", 5000, 10}}));
    EXPECT_FALSE(onlyBad.ok);
}

TEST(PresetFileTest, ListIsReadUpTo128AndStopsAtAnIncompleteEntry)
{
    std::vector<RawEntry> many(200, RawEntry {"Info", 48, 0});
    const ReadResult capped = readBack(presetBytes("", many));
    EXPECT_TRUE(capped.ok);
    EXPECT_EQ(capped.entries.size(), 128u);

    std::string cut = presetBytes("0123456789", {{"Comp", 48, 10}, {"Cont", 58, 0}});
    cut.resize(cut.size() - 3);
    const ReadResult partial = readBack(cut);
    EXPECT_TRUE(partial.ok);
    ASSERT_EQ(partial.entries.size(), 1u);
    EXPECT_EQ(partial.entries[0].id, "Comp");

    const ReadResult claimsMore = readBack(presetBytes("0123456789", {{"Comp", 48, 10}}, 50));
    EXPECT_TRUE(claimsMore.ok);
    EXPECT_EQ(claimsMore.entries.size(), 1u);
    EXPECT_FALSE(readBack(presetBytes("0123456789", {{"Comp", 48, 10}}, -5)).ok);
}

TEST(PresetFileTest, InvalidClassTextKeepsTheId)
{
    std::string bytes = presetBytes("0123456789", {{"Comp", 48, 10}});
    bytes.replace(8, 32, std::string(32, '\0'));
    auto* stream = new MemoryStream(bytes);
    PresetFile file(stream);
    const FUID before {1, 2, 3, 4};
    file.setClassID(before);
    EXPECT_TRUE(file.readChunkList());
    EXPECT_EQ(file.getClassID(), before);
    stream->release();
}

TEST(PresetFileTest, ChunkIds)
{
    const char* expected[] = {"VST3", "Comp", "Cont", "Prog", "Info", "List"};
    for (int32 type = 0; type < kNumPresetChunks; ++type)
        EXPECT_EQ(std::string(PresetFile::chunkId(ChunkType(type)), 4), expected[type]);
    EXPECT_EQ(PresetFile::chunkId(kNumPresetChunks), nullptr);
}
