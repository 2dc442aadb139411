#include "source/audio_files/formats/track_number.h"

#include "source/audio_files/audio_file_hooks.h"
#include "source/audio_files/formats/file_runtime_format.h"

#include <gtest/gtest.h>

namespace {

// The metadata layer's reader stands in as a fake that answers from the
// bytes it is handed, so the test sees which bytes reach it.
std::optional<int64_t> FakeReader(const QByteArray& attributeBytes)
{
    if (attributeBytes.isEmpty())
        return std::nullopt;
    return attributeBytes.toLongLong();
}

class TrackNumberOfTest : public ::testing::Test
{
protected:
    void SetUp() override { m_previous = AudioFileHooks().readTrackNumber; }
    void TearDown() override { AudioFileHooks().readTrackNumber = m_previous; }

    static TFileFormatSpec Spec(int32_t fileType, const QByteArray& attributeBytes)
    {
        TFileFormatSpec spec(fileType, 0);
        spec.properties.attributeBytes = attributeBytes;
        return spec;
    }

    decltype(TAudioFileHooks::readTrackNumber) m_previous = nullptr;
};

TEST_F(TrackNumberOfTest, OnlyChunkCarryingTypesAskTheMetadataLayer)
{
    AudioFileHooks().readTrackNumber = &FakeReader;
    const struct
    {
        int32_t fileType;
        bool asks;
    } cases[] = {
        {3, true},  {8, true},   {27, true},  // WAV, MPEG Layer 3, AAC
        {0, false}, {1, false},  {4, false},  {5, false},
        {7, false}, {22, false}, {26, false}, {28, false},
    };
    for (const auto& c : cases) {
        const std::optional<int64_t> number = TrackNumberOf(Spec(c.fileType, "12"));
        EXPECT_EQ(number.has_value(), c.asks) << c.fileType;
        if (c.asks && number) {
            EXPECT_EQ(*number, 12) << c.fileType;
        }
    }
    // The reader's "none" comes through as none.
    EXPECT_FALSE(TrackNumberOf(Spec(3, QByteArray())).has_value());
}

TEST_F(TrackNumberOfTest, WithoutTheMetadataLayerNoFileHasOne)
{
    AudioFileHooks().readTrackNumber = nullptr;
    for (const int32_t fileType : {3, 8, 27, 4})
        EXPECT_FALSE(TrackNumberOf(Spec(fileType, "12")).has_value()) << fileType;
}

} // namespace
