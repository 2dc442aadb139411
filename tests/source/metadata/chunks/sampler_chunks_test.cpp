#include "source/metadata/chunks/sampler_chunks.h"

#include "source/metadata/chunks/chunk_list.h"
#include "tests/source/metadata/riff_bytes.h"

#include <QtCore/QtEndian>

#include <gtest/gtest.h>

namespace {

using RiffBytes::U32At;

TEST(SamplerChunksTest, NegativeFineTuneIsWrittenBelowTheNoteAndReadBack)
{
    TSamplerMetaData sampler;
    sampler.unityNote = 60;
    sampler.fineTuneCents = -10;
    sampler.loops[0].start = 1000;
    sampler.loops[0].end = 2000;
    sampler.loops[0].playCount = 3;
    sampler.gain = -6;
    sampler.lowNote = 10;
    sampler.highNote = 100;
    sampler.lowVelocity = 5;
    sampler.highVelocity = 120;
    const TSamplerChunks chunks = MakeSamplerChunks(sampler, 48000);

    const QByteArray smpl = FindChunk(chunks.smpl, "smpl");
    ASSERT_EQ(smpl.size(), 36 + 24);
    EXPECT_EQ(U32At(smpl, 8), 1000000000u / 48000);
    EXPECT_EQ(U32At(smpl, 12), 59u);
    EXPECT_EQ(U32At(smpl, 16), 90u * 42949672u);
    EXPECT_EQ(U32At(smpl, 28), 1u);
    EXPECT_EQ(U32At(smpl, 36 + 8), 1000u);
    EXPECT_EQ(U32At(smpl, 36 + 12), 1999u); // inclusive in the file
    EXPECT_EQ(U32At(smpl, 36 + 20), 4u); // PlayCount is the stored count plus 1
    EXPECT_EQ(FindChunk(chunks.inst, "inst"), QByteArray("\x3B\x5A\xFA\x0A\x64\x05\x78", 7));
    EXPECT_EQ(chunks.inst.size(), 16); // 7 bytes and the pad byte

    auto read = ReadSmplChunk(nullptr, smpl);
    read = ReadInstChunk(read, FindChunk(chunks.inst, "inst"));
    EXPECT_EQ(read->unityNote, 60);
    EXPECT_EQ(read->fineTuneCents, -10);
    EXPECT_EQ(read->loops[0].start, 1000);
    EXPECT_EQ(read->loops[0].end, 2000);
    EXPECT_EQ(read->loops[0].playCount, 3); // PlayCount - 1 on reading: the count comes back
    EXPECT_EQ(read->loops[1].start, -1);
    EXPECT_EQ(read->gain, -6);
    EXPECT_EQ(read->lowNote, 10);
    EXPECT_EQ(read->highNote, 100);
    EXPECT_EQ(read->lowVelocity, 5);
    EXPECT_EQ(read->highVelocity, 120);
}

TEST(SamplerChunksTest, PlayCountsSurviveARoundTrip)
{
    for (const int32_t count : {-1, 0, 1, 7}) {
        TSamplerMetaData sampler;
        sampler.loops[0].start = 0;
        sampler.loops[0].end = 10;
        sampler.loops[0].playCount = count;
        const QByteArray smpl = FindChunk(MakeSamplerChunks(sampler, 0).smpl, "smpl");
        EXPECT_EQ(U32At(smpl, 36 + 20), uint32_t(count < 0 ? 0 : count + 1)) << count; // 0: endless
        EXPECT_EQ(ReadSmplChunk(nullptr, smpl)->loops[0].playCount, count) << count;
    }
}

TEST(SamplerChunksTest, EveryPlayCountOfAFileComesBack)
{
    // PlayCount is unsigned: the largest values must pass the stored count
    // (PlayCount - 1) without overflow, both ways.
    for (const uint32_t playCount : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFFu}) {
        QByteArray payload(36 + 24, '\0');
        qToLittleEndian<quint32>(1, payload.data() + 28);
        qToLittleEndian<quint32>(10, payload.data() + 36 + 12);
        qToLittleEndian<quint32>(playCount, payload.data() + 36 + 20);
        const auto sampler = ReadSmplChunk(nullptr, payload);
        EXPECT_EQ(sampler->loops[0].playCount, int32_t(playCount - 1u)) << playCount;
        const QByteArray smpl = FindChunk(MakeSamplerChunks(*sampler, 0).smpl, "smpl");
        EXPECT_EQ(U32At(smpl, 36 + 20), playCount > 0x80000000u ? 0u : playCount) << playCount; // negative as 0
    }
}

TEST(SamplerChunksTest, OnlyPresentLoopsAreWritten)
{
    TSamplerMetaData sampler;
    sampler.loops[1].start = 10;
    sampler.loops[1].end = 20;
    const QByteArray smpl = FindChunk(MakeSamplerChunks(sampler, 0).smpl, "smpl");
    EXPECT_EQ(U32At(smpl, 8), 1000000000u / 44100);
    ASSERT_EQ(U32At(smpl, 28), 1u);
    EXPECT_EQ(U32At(smpl, 36 + 8), 10u);
}

TEST(SamplerChunksTest, DamagedPayloadsReadOnlyWhatTheyHold)
{
    QByteArray lying(36 + 24, '\0');
    qToLittleEndian<quint32>(60, lying.data() + 12);
    qToLittleEndian<quint32>(0xFFFFFFFF, lying.data() + 28); // loop count far beyond the payload
    qToLittleEndian<quint32>(5, lying.data() + 36 + 8);
    qToLittleEndian<quint32>(9, lying.data() + 36 + 12);
    const struct
    {
        const char* name;
        QByteArray payload;
        int unityNote;
        int64_t firstLoopStart;
    } cases[] = {
        {"empty", {}, 72, -1},
        {"cut inside the fine tune", QByteArray(18, '\0'), 0, -1},
        {"huge loop count", lying, 60, 5},
        {"huge loop count, the loop cut off", lying.left(50), 60, -1},
    };
    for (const auto& c : cases) {
        const auto sampler = ReadSmplChunk(nullptr, c.payload);
        EXPECT_EQ(sampler->unityNote, c.unityNote) << c.name;
        EXPECT_EQ(sampler->loops[0].start, c.firstLoopStart) << c.name;
        EXPECT_EQ(sampler->loops[1].start, -1) << c.name;
    }
    EXPECT_EQ(ReadInstChunk(nullptr, "abc")->highNote, 127); // too short: defaults stay
}

} // namespace
