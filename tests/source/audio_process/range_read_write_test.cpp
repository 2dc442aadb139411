#include "source/audio_process/range_read_write.h"

#include "source/wave/wave.h"
#include "source/wave/wave_version_manager.h"
#include "tests/source/audio_process/process_test_documents.h"

#include <QtCore/QByteArray>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ProcessTestDocuments;

namespace {

std::vector<double> RangeReadChannel(const TSampleBuffer<double>& buffer, int32_t channel)
{
    return std::vector<double>(buffer.channel(channel), buffer.channel(channel) + buffer.length());
}

TSampleBuffer<float> RangeWriteBuffer(int32_t channels, int32_t frames, float base)
{
    TSampleBuffer<float> buffer(channels, frames);
    for (int32_t c = 0; c < channels; ++c) {
        for (int32_t f = 0; f < frames; ++f)
            buffer.channel(c)[f] = base - float(f) / 512.0f - float(c) / 4.0f;
    }
    return buffer;
}

} // namespace

TEST(RangeRead, RangesAndMasksFillTheBuffer)
{
    const TRetainPtr<TWave> wave = MakeWave(3, 100, RampSample);
    const TRetainPtr<TWaveModel> version = wave->currentModel();
    const struct
    {
        const char* name;
        TAudioRange range;
        std::vector<int32_t> channels; // the file channels in buffer order
    } cases[] = {
        {"all masked channels", TAudioRange({10, 19}, 0b111), {0, 1, 2}},
        {"mask 0 reads every channel", TAudioRange({0, 99}, uint64_t(0)), {0, 1, 2}},
        {"a gap in the mask", TAudioRange({50, 59}, 0b101), {0, 2}},
        {"bits beyond the file count for nothing", TAudioRange({5, 9}, 0b1010), {1}},
        {"partly before the start", TAudioRange({-5, 4}, 0b1), {0}},
        {"partly after the end", TAudioRange({95, 104}, 0b10), {1}},
        {"wholly after the end", TAudioRange({200, 209}, 0b1), {0}},
        {"empty range", TAudioRange({10, 9}, 0b1), {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSampleBuffer<double> buffer;
        EXPECT_EQ(ReadVersionRange(version, c.range, &buffer, kStereoLeftRight), 1);
        ASSERT_EQ(buffer.channelCount(), int32_t(c.channels.size()));
        ASSERT_EQ(buffer.length(), c.range.length());
        for (size_t i = 0; i < c.channels.size(); ++i) {
            std::vector<double> expected;
            for (int64_t f = c.range.first; f <= c.range.last; ++f)
                expected.push_back(f < 0 || f >= 100 ? 0.0 : RampSample(f, c.channels[i]));
            EXPECT_EQ(RangeReadChannel(buffer, int32_t(i)), expected) << "buffer channel " << i;
        }
    }
}

TEST(RangeRead, MidSideGivesTwoChannelsOfHalfSumAndDifference)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 40, RampSample);
    for (const uint64_t mask : {uint64_t(0b11), uint64_t(0b01), uint64_t(0b10)}) {
        TSampleBuffer<double> buffer;
        ReadVersionRange(wave->currentModel(), TAudioRange({10, 29}, mask), &buffer, kStereoMidSide);
        ASSERT_EQ(buffer.channelCount(), 2) << mask;
        ASSERT_EQ(buffer.length(), 20);
        for (int32_t i = 0; i < 20; ++i) {
            const double left = RampSample(10 + i, 0);
            const double right = RampSample(10 + i, 1);
            EXPECT_EQ(buffer.channel(0)[i], (left + right) / 2) << mask << " frame " << i;
            EXPECT_EQ(buffer.channel(1)[i], (left - right) / 2) << mask << " frame " << i;
        }
    }
    // A mono file has nothing to convert: its channel and a silent second one.
    const TRetainPtr<TWave> mono = MakeWave(1, 10, RampSample);
    TSampleBuffer<double> buffer;
    ReadVersionRange(mono->currentModel(), TAudioRange({0, 9}, 1), &buffer, kStereoMidSide);
    ASSERT_EQ(buffer.channelCount(), 2);
    EXPECT_EQ(buffer.channel(0)[9], RampSample(9, 0));
    EXPECT_EQ(buffer.channel(1)[9], 0.0);
}

TEST(RangeWriteBack, WritesTheMaskedChannelsAsOneUndoStep)
{
    const struct
    {
        const char* name;
        uint64_t mask;
    } cases[] = {{"left", 0b01}, {"right", 0b10}, {"both", 0b11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(2, 200, RampSample);
        const auto before = Samples(*wave);
        const int32_t channels = std::popcount(c.mask);
        TSampleBuffer<float> buffer = RangeWriteBuffer(channels, 50, 0.75f);
        ASSERT_TRUE(WriteBufferIntoWaveRange(wave.get(), kStereoLeftRight, &buffer, 100, 149, {}, c.mask, {}));

        EXPECT_EQ(wave->length(), 200);
        const auto after = Samples(*wave);
        int32_t bufferChannel = 0;
        for (int32_t channel = 0; channel < 2; ++channel) {
            const bool written = (c.mask >> channel) & 1;
            for (int64_t f = 0; f < 200; ++f) {
                const double expected = written && f >= 100 && f < 150
                                            ? double(buffer.channel(bufferChannel)[f - 100])
                                            : before[size_t(channel)][size_t(f)];
                ASSERT_EQ(after[size_t(channel)][size_t(f)], expected) << "channel " << channel << " frame " << f;
            }
            bufferChannel += written ? 1 : 0;
        }
        EXPECT_EQ(UndoTexts(*wave), (std::vector<QString>{QStringLiteral("Initial Version"),
                                                          QStringLiteral("Audio Processed")}));
        ASSERT_TRUE(wave->versionManager().undo());
        EXPECT_EQ(Samples(*wave), before) << "undone exactly";
        ASSERT_TRUE(wave->versionManager().redo());
        EXPECT_EQ(Samples(*wave), after);
    }
}

TEST(RangeWriteBack, ReadModifyWriteRoundTrip)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 300, RampSample);
    TSampleBuffer<double> read;
    ReadVersionRange(wave->currentModel(), TAudioRange({20, 219}, 0b11), &read, kStereoLeftRight);
    TSampleBuffer<float> inverted(2, read.length());
    for (int32_t c = 0; c < 2; ++c) {
        for (int32_t f = 0; f < read.length(); ++f)
            inverted.channel(c)[f] = float(-read.channel(c)[f]);
    }
    ASSERT_TRUE(WriteBufferIntoWaveRange(wave.get(), kStereoLeftRight, &inverted, 20, 219, {}, 0b11, {}));
    const auto samples = Samples(*wave);
    for (int32_t c = 0; c < 2; ++c) {
        EXPECT_EQ(samples[size_t(c)][19], RampSample(19, c));
        EXPECT_EQ(samples[size_t(c)][20], -RampSample(20, c));
        EXPECT_EQ(samples[size_t(c)][219], -RampSample(219, c));
        EXPECT_EQ(samples[size_t(c)][220], RampSample(220, c));
    }
}

TEST(RangeWriteBack, MidSideBufferGoesBackToLeftRight)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 64, RampSample);
    TSampleBuffer<float> buffer(2, 16);
    for (int32_t f = 0; f < 16; ++f) {
        buffer.channel(0)[f] = 0.5f; // mid
        buffer.channel(1)[f] = float(f) / 64.0f; // side
    }
    ASSERT_TRUE(WriteBufferIntoWaveRange(wave.get(), kStereoMidSide, &buffer, 8, 23, {}, 0b11, {}));
    const auto samples = Samples(*wave);
    for (int32_t f = 0; f < 16; ++f) {
        EXPECT_EQ(samples[0][size_t(8 + f)], 0.5 + f / 64.0) << f;
        EXPECT_EQ(samples[1][size_t(8 + f)], 0.5 - f / 64.0) << f;
    }
    // One channel in mid/side mode is written as it is.
    TSampleBuffer<float> single(1, 4);
    std::fill_n(single.channel(0), 4, 0.25f);
    ASSERT_TRUE(WriteBufferIntoWaveRange(wave.get(), kStereoMidSide, &single, 0, 3, {}, 0b10, {}));
    EXPECT_EQ(Samples(*wave)[1][2], 0.25);
}

TEST(RangeWriteBack, LargeBuffersBecomeAnEditNamedByTheTitle)
{
    // 16368 mono frames are 65472 bytes of float: the last size kept in memory.
    const struct
    {
        int64_t frames;
        const char* undoText;
    } cases[] = {{16368, "Audio Processed"}, {16369, "Gain"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        const TRetainPtr<TWave> wave = MakeWave(1, 20000, RampSample);
        TSampleBuffer<float> buffer = RangeWriteBuffer(1, int32_t(c.frames), 0.5f);
        ASSERT_TRUE(WriteBufferIntoWaveRange(wave.get(), kStereoLeftRight, &buffer, 10, 10 + c.frames - 1, {}, 1,
                                             QStringLiteral("Gain")));
        EXPECT_EQ(UndoTexts(*wave).back(), QString::fromLatin1(c.undoText));
        const auto samples = Samples(*wave);
        EXPECT_EQ(samples[0][9], RampSample(9, 0));
        EXPECT_EQ(samples[0][10], buffer.channel(0)[0]);
        EXPECT_EQ(samples[0][size_t(10 + c.frames - 1)], buffer.channel(0)[c.frames - 1]);
        EXPECT_EQ(samples[0][size_t(10 + c.frames)], RampSample(10 + c.frames, 0));
        EXPECT_EQ(wave->length(), 20000);
    }
}

TEST(RangeWriteBack, RefusalsLeaveTheDocumentAlone)
{
    const struct
    {
        const char* name;
        int32_t bufferChannels;
        int32_t bufferFrames;
        int64_t first;
        int64_t last;
        uint64_t mask;
    } cases[] = {
        {"empty range", 1, 10, 10, 9, 0b01},
        {"negative start", 1, 10, -1, 8, 0b01},
        {"start beyond the end", 1, 10, 101, 110, 0b01},
        {"no channel of the file", 1, 10, 0, 9, 0b100},
        {"mask 0", 1, 10, 0, 9, 0},
        {"buffer too short", 1, 9, 0, 9, 0b01},
        {"buffer lacks a channel", 1, 10, 0, 9, 0b11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(2, 100, RampSample);
        const auto before = Samples(*wave);
        TSampleBuffer<float> buffer = RangeWriteBuffer(c.bufferChannels, c.bufferFrames, 0.5f);
        EXPECT_FALSE(WriteBufferIntoWaveRange(wave.get(), kStereoLeftRight, &buffer, c.first, c.last, {}, c.mask, {}));
        EXPECT_EQ(Samples(*wave), before);
        EXPECT_EQ(wave->versionManager().history().size(), 1);
    }
    TSampleBuffer<float> buffer(1, 1);
    EXPECT_FALSE(WriteBufferIntoWaveRange(nullptr, kStereoLeftRight, &buffer, 0, 0, {}, 1, {}));
}

TEST(RangeWriteBack, WritingOverTheEndGrowsTheFile)
{
    const TRetainPtr<TWave> wave = MakeWave(1, 100, RampSample);
    TSampleBuffer<float> buffer = RangeWriteBuffer(1, 20, 0.5f);
    ASSERT_TRUE(WriteBufferIntoWaveRange(wave.get(), kStereoLeftRight, &buffer, 90, 109, {}, 1, {}));
    EXPECT_EQ(wave->length(), 110);
    EXPECT_EQ(Samples(*wave)[0][109], buffer.channel(0)[19]);
}

TEST(VersionData, CopySharesEveryPart)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 10, RampSample);
    const TRetainPtr<TWaveModel> source = wave->currentModel();
    TWaveModel copy;
    CopyWaveVersionData(copy, *source);
    ASSERT_EQ(copy.channelLists.size(), source->channelLists.size());
    EXPECT_EQ(copy.channelLists[0].get(), source->channelLists[0].get());
    EXPECT_EQ(copy.markers.get(), source->markers.get());
    EXPECT_EQ(copy.audioFormat.sampleFormat, source->audioFormat.sampleFormat);
    EXPECT_EQ(copy.audioFormat.channelLayout.channelCount, 2);
    EXPECT_EQ(copy.rootFiles, source->rootFiles);
    EXPECT_EQ(copy.length(), 10);
}

TEST(StoreSample, FormatsTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* name;
        int32_t word;
        double value;
        const char* hex; // the bytes stored; empty: nothing
    } cases[] = {
        {"16-bit", kFormatInt16, 0.5, "0040"},
        {"16-bit big-endian", kFormatInt16BigEndian, 0.5, "4000"},
        {"16-bit clamps the top", kFormatInt16, 1.0, "ff7f"},
        {"16-bit bottom", kFormatInt16, -1.0, "0080"},
        {"16-bit rounds halves away from zero", kFormatInt16, 1.5 / 32768, "0200"},
        {"16-bit rounds negative halves away from zero", kFormatInt16, -1.5 / 32768, "feff"},
        {"16-bit NaN", kFormatInt16, nan, "0000"},
        {"24 in 32", kFormatInt24In32, 0.5, "00004000"},
        {"24 in 32 truncates", kFormatInt24In32, -1.75 / 8388608, "ffffffff"},
        {"24 in 32 clamps full scale", kFormatInt24In32, 1.0, "ffff7f00"},
        {"24 in 32 high", kFormatInt24In32High, 0.5, "00000040"},
        {"24 in 32 high clamps before shifting", kFormatInt24In32High, 1.0, "00ffff7f"},
        {"24 in 32 high bottom", kFormatInt24In32High, -2.0, "00000080"},
        {"24-bit", kFormatInt24, 0.5, "000040"},
        {"24-bit big-endian", kFormatInt24BigEndian, 0.5, "400000"},
        {"24-bit bottom", kFormatInt24, -1.0, "000080"},
        {"20-bit high-aligned", kFormatInt20, double(0x123456) / 8388608, "503412"},
        {"20-bit big-endian", kFormatInt20BigEndian, double(0x123456) / 8388608, "123450"},
        {"20-bit packed", 0x10001, double(0x123456) / 8388608, "452301"},
        {"32-bit float", kFormatFloat32, 0.25, "0000803e"},
        {"32-bit float big-endian", kFormatFloat32BigEndian, 0.25, "3e800000"},
        {"64-bit float", kFormatFloat64, 0.5, "000000000000e03f"},
        {"64-bit float big-endian", kFormatFloat64BigEndian, 0.5, "3fe0000000000000"},
        {"32-bit integer", kFormatInt32, 0.5, "00000040"},
        {"32-bit integer clamps", kFormatInt32, 1.0, "ffffff7f"},
        {"32-bit integer big-endian", kFormatInt32BigEndian, 0.5, "40000000"},
        {"unsigned 8-bit zero", kFormatUInt8, 0.0, "80"},
        {"unsigned 8-bit top", kFormatUInt8, 1.0, "ff"},
        {"unsigned 8-bit bottom", kFormatUInt8, -1.0, "00"},
        {"signed 8-bit", kFormatInt8, 0.5, "40"},
        {"signed 8-bit bottom", kFormatInt8, -1.0, "80"},
        {"mu-law silence", kFormatMuLaw, 0.0, "ff"},
        {"A-law silence", kFormatALaw, 0.0, "d5"},
        {"unknown word", 0, 0.5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray expected = QByteArray::fromHex(c.hex);
        QByteArray bytes(64, char(0xAA));
        // Sample index 2 x 3 = 6.
        StoreSampleInFormat(bytes.data(), 2, 3, c.word, c.value);
        const int32_t size = StoredSampleBytes(c.word);
        ASSERT_EQ(size, expected.size());
        EXPECT_EQ(bytes.mid(6 * size, size).toHex(), expected.toHex());
        const QByteArray untouched = QByteArray(6 * size, char(0xAA)) + QByteArray(64 - 7 * size, char(0xAA));
        EXPECT_EQ(bytes.left(6 * size) + bytes.mid(7 * size), untouched) << "only the one sample";
    }
}
