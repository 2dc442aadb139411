#include "source/metadata/metadata_hooks.h"

#include "source/metadata/chunks/cart_chunk.h"
#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/info_list.h"
#include "source/audio_files/audio_file_hooks.h"
#include "source/audio_files/formats/file_runtime_format.h"
#include "source/audio_files/formats/track_number.h"
#include "tests/source/metadata/id3_bytes.h"
#include "tests/source/metadata/metadata_chunks.h"

#include <gtest/gtest.h>

#include <cstring>

// Named: its using-directives stay inside, out of the other sources of a unity batch.
namespace track_number_hook_test {

using namespace Id3Bytes;
using namespace MetadataChunks;

QByteArray Cart(const char* cutId, qsizetype keptBytes = sizeof(TCartHeader))
{
    TCartHeader header;
    std::memset(&header, 0, sizeof header);
    std::memcpy(header.version, "0101", 4);
    std::strncpy(header.cutId, cutId, sizeof header.cutId);
    const QByteArray bytes(reinterpret_cast<const char*>(&header), sizeof header);
    return MakeChunk(bytes.left(keptBytes), "cart");
}

QByteArray Id3Chunk(const char* trackText)
{
    return MakeChunk(TextTag({{"TRCK", trackText}}), "id3 ");
}

// The metadata layer's reader installed into the file layer.
class TrackNumberHookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TAudioFileHooks& hooks = AudioFileHooks();
        m_reader = hooks.readWaveInfo;
        m_finisher = hooks.finishWaveHeader;
        m_trackNumber = hooks.readTrackNumber;
        InstallMetaDataFileHooks();
    }
    void TearDown() override
    {
        TAudioFileHooks& hooks = AudioFileHooks();
        hooks.readWaveInfo = m_reader;
        hooks.finishWaveHeader = m_finisher;
        hooks.readTrackNumber = m_trackNumber;
    }

    static std::optional<int64_t> TrackOf(int32_t fileType, const QByteArray& list)
    {
        TFileFormatSpec spec(fileType, 0);
        spec.properties.attributeBytes = list;
        return TrackNumberOf(spec);
    }

    decltype(TAudioFileHooks::readWaveInfo) m_reader = nullptr;
    decltype(TAudioFileHooks::finishWaveHeader) m_finisher = nullptr;
    decltype(TAudioFileHooks::readTrackNumber) m_trackNumber = nullptr;
};

TEST_F(TrackNumberHookTest, SourcesAreTriedInOrder)
{
    const struct
    {
        const char* name;
        QByteArray list;
        std::optional<int64_t> track;
    } cases[] = {
        {"ITRK before TRCK", Info({{"ITRK", "07"}, {"TRCK", "9"}}), 7},
        {"TRCK when ITRK has no digit", Info({{"ITRK", "none"}, {"TRCK", "4"}}), 4},
        {"IPRT last of INFO", Info({{"IPRT", "Part 3"}}), 3},
        {"INFO before ID3", Info({{"TRCK", "2"}}) + Id3Chunk("5"), 2},
        {"ID3 digits joined", Info({{"INAM", "Song"}}) + Id3Chunk("3/12"), 312},
        {"ID3 before cart", Id3Chunk("8") + Cart("Cut 15"), 8},
        {"cart CutID", Cart("Cut 15"), 15},
        {"short cart", Cart("Cut 15", 2000), std::nullopt},
        {"digits joined across text", Info({{"ITRK", "A-05"}}), 5},
        {"no digits anywhere", Info({{"INAM", "Song"}}) + Cart("Intro"), std::nullopt},
        {"empty list", QByteArray(), std::nullopt},
        {"number past 64 bits", Info({{"ITRK", "123456789012345678901234"}}), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrackOf(3, c.list), c.track) << c.name;
        EXPECT_EQ(AudioFileHooks().readTrackNumber(c.list), c.track) << c.name;
    }
}

TEST_F(TrackNumberHookTest, OnlyChunkCarryingTypesHaveOne)
{
    const QByteArray list = Info({{"ITRK", "11"}});
    for (const int32_t fileType : {3, 8, 27})
        EXPECT_EQ(TrackOf(fileType, list), 11) << fileType;
    for (const int32_t fileType : {4, 5, 7, 22})
        EXPECT_EQ(TrackOf(fileType, list), std::nullopt) << fileType;
}

TEST_F(TrackNumberHookTest, DamagedListsGiveNone)
{
    // A chunk whose size runs past the end, and bytes that are no list.
    QByteArray lying = Cart("Cut 15");
    lying.chop(100);
    for (const QByteArray& list : {lying, QByteArray("LIST\xff\xff\xff\x7fINFO", 12), QByteArray(7, 'x')})
        EXPECT_EQ(TrackOf(3, list), std::nullopt);
}

} // namespace track_number_hook_test
