// The program's MPEG audio Layer II encoder and Layer I/II decoder: frame
// sizes and headers, buffering and flushing, the bit writer, the peaks, the
// CRC, and round trips through its own decoder and through FFmpeg's, both
// ways, and streams of the twolame program through its decoder.

#include "codec_test_files.h"

#include "source/codecs/mp2/mp2_codec_entries.h"
#include "source/codecs/mp2/mp2_decoder.h"
#include "source/codecs/mp2/mp2_encoder_state.h"
#include "source/codecs/mp2/mp2_tables.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <memory>

// Named: its generic helpers (TEncoder, Settings, Frames...) stay out of the other sources of a unity batch.
namespace mp2_codec_test {

struct TEncoderDeleter
{
    void operator()(TMp2EncoderState* state) const { Mp2Enc_Free(state); }
};
using TEncoder = std::unique_ptr<TMp2EncoderState, TEncoderDeleter>;

struct TDecoderDeleter
{
    void operator()(TMp2DecoderState* state) const { Mp2Dec_Free(state); }
};
using TDecoder = std::unique_ptr<TMp2DecoderState, TDecoderDeleter>;

TMp2EncoderSettings Settings(int32_t bitRate, int32_t stereoMode = 0, bool peaks = false, int32_t model = 1)
{
    TMp2EncoderSettings settings;
    settings.bitRate = bitRate;
    settings.stereoMode = stereoMode;
    settings.writePeaks = peaks ? 1 : 0;
    settings.psychoModel = model;
    return settings;
}

// Encodes interleaved samples in blocks of blockFrames, then flushes.
QByteArray Encode(TMp2EncoderState* encoder, const std::vector<float>& samples, int32_t channels,
                  int32_t blockFrames, std::vector<int32_t>* results = nullptr)
{
    QByteArray stream;
    std::vector<uint8_t> output(18432);
    const int32_t totalBytes = int32_t(samples.size() * sizeof(float));
    int32_t position = 0;
    while (position < totalBytes) {
        const int32_t block = std::min(blockFrames * channels * 4, totalBytes - position);
        int32_t offset = 0;
        while (offset < block) {
            int32_t consumed = 0;
            const int32_t produced = Mp2Enc_Encode(encoder, samples.data() + (position + offset) / 4, block - offset,
                                                   &consumed, output.data(), int32_t(output.size()));
            EXPECT_GE(produced, 0);
            if (results)
                results->push_back(produced);
            stream.append(reinterpret_cast<const char*>(output.data()), produced);
            if (consumed == 0 && produced == 0)
                break;
            offset += consumed;
        }
        position += block;
    }
    for (;;) {
        int32_t consumed = 0;
        const int32_t produced = Mp2Enc_Encode(encoder, nullptr, 0, &consumed, output.data(), int32_t(output.size()));
        EXPECT_GE(produced, 0);
        if (produced <= 0)
            break;
        stream.append(reinterpret_cast<const char*>(output.data()), produced);
    }
    return stream;
}

// The frames of a stream: offset and length of each, by walking the headers.
std::vector<std::pair<int32_t, int32_t>> Frames(const QByteArray& stream)
{
    std::vector<std::pair<int32_t, int32_t>> frames;
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.constData());
    for (int32_t position = 0; position + 4 <= stream.size();) {
        if (bytes[position] != 0xFF || (bytes[position + 1] & 0xF0) != 0xF0)
            break;
        const int32_t version = (bytes[position + 1] >> 3) & 1;
        const int32_t bitRate = Mp2BitRate(version, bytes[position + 2] >> 4);
        const int32_t rate = Mp2SamplingFrequency(version, (bytes[position + 2] >> 2) & 3);
        const int32_t length = 144000 * bitRate / rate + ((bytes[position + 2] >> 1) & 1);
        frames.emplace_back(position, length);
        position += length;
    }
    return frames;
}

// Decodes a whole stream with the program's decoder into interleaved floats.
std::vector<float> DecodeOwn(const QByteArray& stream, int32_t* firstResult = nullptr)
{
    TDecoder decoder(Mp2Dec_Create());
    std::vector<float> samples;
    std::vector<uint8_t> output(4608);
    int32_t position = 0;
    bool ended = false;
    for (int guard = 0; guard < 1000000; ++guard) {
        if (position < stream.size())
            position += Mp2Dec_Feed(decoder.get(), reinterpret_cast<const uint8_t*>(stream.constData()) + position,
                                    int32_t(stream.size()) - position);
        else if (!ended) {
            Mp2Dec_SetEndOfInput(decoder.get());
            ended = true;
        }
        int32_t written = 0;
        const int32_t result = Mp2Dec_Decode(decoder.get(), output.data(), 4608, &written);
        if (firstResult && samples.empty())
            *firstResult = result;
        if (result < 0)
            break;
        for (int32_t i = 0; i < written / 2; ++i)
            samples.push_back(float(int16_t(output[2 * i] | (output[2 * i + 1] << 8))) / 32768.0f);
    }
    return samples;
}

// Signal to noise of decoded against input, after the delay, in dB.
double SnrDb(const std::vector<float>& input, const std::vector<float>& decoded, int32_t channels, int32_t delay)
{
    double signal = 0.0, noise = 0.0;
    const size_t frames = input.size() / size_t(channels);
    for (size_t i = 1200; i + 1200 < frames && (i + size_t(delay)) * channels < decoded.size(); ++i) {
        for (int32_t c = 0; c < channels; ++c) {
            const double x = input[i * channels + c];
            const double y = decoded[(i + size_t(delay)) * channels + c];
            signal += x * x;
            noise += (x - y) * (x - y);
        }
    }
    return 10.0 * std::log10(signal / std::max(noise, 1e-30));
}

// The delay of the decoded signal: the lag of the best match.
int32_t FindDelay(const std::vector<float>& input, const std::vector<float>& decoded, int32_t channels)
{
    int32_t best = 0;
    double bestError = 1e300;
    for (int32_t lag = 0; lag < 2000; ++lag) {
        double error = 0.0;
        for (size_t i = 2000; i < 6000 && (i + size_t(lag)) * channels < decoded.size(); ++i) {
            const double d = input[i * channels] - decoded[(i + size_t(lag)) * channels];
            error += d * d;
        }
        if (error < bestError) {
            bestError = error;
            best = lag;
        }
    }
    return best;
}

// A mix of tones in different subbands, different per channel.
std::vector<float> Tones(int32_t channels, int32_t frames, double rate)
{
    std::vector<float> samples = Sine(channels, frames, rate, 440.0, 0.3);
    const std::vector<float> second = Sine(channels, frames, rate, 3100.0, 0.15);
    const std::vector<float> third = Sine(channels, frames, rate, 9000.0, 0.05);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] += second[i] + third[i];
    return samples;
}

TEST(Mp2Tables, AllocationTablesAndQuantiserConstants)
{
    struct TCase
    {
        int32_t number, limit, bits0, bitsLast, stepsFirst, stepsLast;
    };
    const TCase cases[] = {
        {0, 27, 4, 2, 3, 65535}, {1, 30, 4, 2, 3, 65535}, {2, 8, 4, 3, 3, 127},
        {3, 12, 4, 3, 3, 127},   {4, 30, 4, 2, 3, 9},
    };
    for (const TCase& c : cases) {
        const TMp2AllocationTable& table = Mp2AllocationTable(c.number);
        EXPECT_EQ(table.subbandLimit, c.limit);
        EXPECT_EQ(table.allocationBits[0], c.bits0);
        EXPECT_EQ(table.allocationBits[size_t(c.limit - 1)], c.bitsLast);
        EXPECT_EQ(table.steps[0][1].steps, c.stepsFirst);
        const int32_t last = (1 << c.bitsLast) - 1;
        EXPECT_EQ(table.steps[size_t(c.limit - 1)][size_t(last)].steps, c.stepsLast) << c.number;
    }
    EXPECT_EQ(Mp2AllocationTable(0).steps[0][1].grouping, 1);
    EXPECT_EQ(Mp2AllocationTable(0).steps[0][1].bits, 5);
    EXPECT_EQ(Mp2AllocationTable(0).steps[3][4].bits, 10); // 9 steps, grouped
    EXPECT_EQ(Mp2AllocationTable(0).steps[0][15].bits, 16);
    EXPECT_DOUBLE_EQ(Mp2QuantiserA(0), 0.75);
    EXPECT_DOUBLE_EQ(Mp2QuantiserB(3), -0.4375);
    EXPECT_DOUBLE_EQ(Mp2RequantiserD(2), 0.25);
    EXPECT_NEAR(Mp2RequantiserC(1), 1.6, 1e-12);
    EXPECT_DOUBLE_EQ(Mp2Scalefactor(0), 2.0);
    EXPECT_NEAR(Mp2Scalefactor(3), 1.0, 1e-12);
    // Tables chosen by rate per channel and sampling frequency.
    EXPECT_EQ(Mp2ChooseAllocationTable(1, 96, 44), 1);
    EXPECT_EQ(Mp2ChooseAllocationTable(1, 64, 44), 0);
    EXPECT_EQ(Mp2ChooseAllocationTable(1, 56, 48), 0);
    EXPECT_EQ(Mp2ChooseAllocationTable(1, 32, 48), 2);
    EXPECT_EQ(Mp2ChooseAllocationTable(1, 32, 32), 3);
    EXPECT_EQ(Mp2ChooseAllocationTable(0, 32, 22), 4);
    EXPECT_NEAR(Mp2AnalysisWindow()[256], 0.035780907, 1e-12);
}

TEST(Mp2Model1, AddsDecibelsThroughItsTable)
{
    EXPECT_NEAR(Mp2AddDb(40.0, 40.0), 40.0 + 10 * std::log10(2.0), 1e-3);
    EXPECT_DOUBLE_EQ(Mp2AddDb(60.0, 0.0), 60.0);
    EXPECT_DOUBLE_EQ(Mp2AddDb(0.0, 60.0), 60.0);
    EXPECT_NEAR(Mp2AddDb(-200.0, 30.0), 30.0, 1e-9);
}

TEST(Mp2Encoder, FrameSizesFollowTheBitRateAndPadding)
{
    struct TCase
    {
        int32_t rate, bitRate, channels, expectedVersion, frameLow, frameHigh;
    };
    const TCase cases[] = {
        {44100, 192, 2, 1, 626, 627}, {48000, 192, 2, 1, 576, 576}, {32000, 64, 1, 1, 288, 288},
        {22050, 64, 2, 0, 417, 418},  {44100, 0, 2, 1, 1253, 1254}, {22050, 0, 1, 0, 1044, 1045},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.rate * 1000 + c.bitRate);
        TEncoder encoder(Mp2Enc_Create(c.channels, c.rate, Settings(c.bitRate)));
        ASSERT_TRUE(encoder);
        const QByteArray stream = Encode(encoder.get(), Tones(c.channels, 1152 * 49, c.rate), c.channels, 5000);
        const auto frames = Frames(stream);
        ASSERT_EQ(frames.size(), 49u);
        int32_t padded = 0;
        for (const auto& [offset, length] : frames) {
            EXPECT_GE(length, c.frameLow);
            EXPECT_LE(length, c.frameHigh);
            padded += length == c.frameHigh && c.frameHigh != c.frameLow;
            EXPECT_EQ((uint8_t(stream[offset + 1]) >> 3) & 1, c.expectedVersion);
        }
        EXPECT_EQ(frames.back().first + frames.back().second, stream.size());
        if (c.rate == 44100 && c.bitRate == 192) {
            EXPECT_EQ(padded, 46);
            EXPECT_EQ(frames[0].second, 627);
        }
    }
}

TEST(Mp2Encoder, RefusesUnsupportedRatesAndBitRates)
{
    EXPECT_EQ(Mp2Enc_Create(2, 96000, Settings(192)), nullptr);
    EXPECT_EQ(Mp2Enc_Create(2, 44100, Settings(144)), nullptr); // a lower-frequency rate
    EXPECT_EQ(Mp2Enc_Create(2, 22050, Settings(192)), nullptr);
    EXPECT_EQ(Mp2Enc_Create(3, 44100, Settings(192)), nullptr);
    EXPECT_EQ(Mp2Enc_Create(2, 22050, Settings(64, 0, false, 2)), nullptr);
    TEncoder model2(Mp2Enc_Create(2, 48000, Settings(192, 0, false, 2)));
    EXPECT_TRUE(model2);
}

TEST(Mp2Encoder, BuffersWholeFramesAndFlushesTheRest)
{
    struct TCase
    {
        int32_t frames;
        size_t expectedFrames;
        int32_t block;
    };
    const TCase cases[] = {{1152 * 3, 3, 1152}, {1152 * 3, 3, 77}, {1152 * 3 + 1, 4, 500}, {1, 1, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.frames);
        TEncoder encoder(Mp2Enc_Create(2, 44100, Settings(192)));
        std::vector<int32_t> results;
        const QByteArray stream = Encode(encoder.get(), Tones(2, c.frames, 44100), 2, c.block, &results);
        EXPECT_EQ(Frames(stream).size(), c.expectedFrames);
        // Too little for the bit writer to hand anything over before the flush.
        for (int32_t result : results)
            EXPECT_EQ(result, 0);
        uint8_t output[8192];
        int32_t consumed = 0;
        EXPECT_EQ(Mp2Enc_Encode(encoder.get(), nullptr, 0, &consumed, output, 8192), 0);
    }
    // A long stream hands over 4092 bytes at a time.
    TEncoder encoder(Mp2Enc_Create(2, 44100, Settings(192)));
    std::vector<int32_t> results;
    Encode(encoder.get(), Tones(2, 1152 * 20, 44100), 2, 1152, &results);
    for (int32_t result : results)
        EXPECT_TRUE(result == 0 || result == 4092) << result;
}

TEST(Mp2Encoder, HeaderFlagsCrcAndPeaks)
{
    TMp2EncoderSettings settings = Settings(192, 0, true);
    settings.errorProtection = 1;
    settings.copyright = 1;
    settings.original = 1;
    settings.privateBit = 1;
    TEncoder encoder(Mp2Enc_Create(2, 48000, settings));
    std::vector<float> samples(size_t(1152) * 2 * 3, 0.0f);
    for (int32_t i = 0; i < 1152; ++i) {
        samples[size_t(1152 * 2 + 2 * i)] = 0.25f; // channel 0 of the second frame
        samples[size_t(1152 * 2 + 2 * i + 1)] = i == 7 ? -1.0f : 0.0f;
    }
    const QByteArray stream = Encode(encoder.get(), samples, 2, 1152);
    const auto frames = Frames(stream);
    ASSERT_EQ(frames.size(), 3u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.constData());
    EXPECT_EQ(bytes[1] & 1, 0); // protected
    EXPECT_EQ(bytes[2] & 1, 1); // private
    EXPECT_EQ((bytes[3] >> 2) & 3, 3); // copyright, original
    // The CRC over the header's last 16 bits, the allocation and the selection.
    // Silence allocates nothing, so the first frame's CRC covers the header alone.
    uint16_t crc = 0xFFFF;
    for (int32_t i = 15; i >= 0; --i) {
        const bool bit = (((bytes[2] << 8) | bytes[3]) >> i) & 1;
        const bool top = crc & 0x8000;
        crc = uint16_t(crc << 1);
        if (top != bit)
            crc ^= 0x8005;
    }
    const auto& [silentOffset, silentLength] = frames[0];
    bool silentAllocation = true;
    for (int32_t i = 6; i < 6 + 10; ++i)
        silentAllocation = silentAllocation && bytes[silentOffset + i] == 0;
    if (silentAllocation) {
        // 27 subbands × 2 channels of zero allocation enter the CRC too.
        const int32_t widths[27] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2};
        for (int32_t width : widths) {
            for (int32_t c = 0; c < 2; ++c) {
                for (int32_t i = 0; i < width; ++i) {
                    const bool top = crc & 0x8000;
                    crc = uint16_t(crc << 1);
                    if (top)
                        crc ^= 0x8005;
                }
            }
        }
        EXPECT_EQ((bytes[4] << 8) | bytes[5], crc);
    }
    // Peaks: channel 1 high, low, zero, channel 0 high, low.
    const QByteArray silentEnd = stream.mid(silentOffset + silentLength - 5, 5);
    EXPECT_EQ(silentEnd, QByteArray(5, '\0'));
    const auto& [offset, length] = frames[1];
    const QByteArray end = stream.mid(offset + length - 5, 5);
    EXPECT_EQ(end, QByteArray("\x7F\xFF\x00\x1F\xFF", 5));
}

TEST(Mp2Encoder, JointStereoChoosesStereoWhenBitsSuffice)
{
    struct TCase
    {
        int32_t bitRate;
        int32_t expectedMode;
    };
    const TCase cases[] = {{384, 0}, {112, 1}};
    for (const TCase& c : cases) {
        TEncoder encoder(Mp2Enc_Create(2, 44100, Settings(c.bitRate, 1)));
        // Noise over the whole band needs more bits than a low rate has.
        std::vector<float> samples(1152 * 4);
        uint32_t seed = 1;
        for (float& v : samples) {
            seed = seed * 1664525u + 1013904223u;
            v = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 24);
        }
        std::vector<float> stereo;
        for (float v : samples) {
            stereo.push_back(v);
            stereo.push_back(v);
        }
        const QByteArray stream = Encode(encoder.get(), stereo, 2, 1152);
        const auto frames = Frames(stream);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(uint8_t(stream[frames[2].first + 3]) >> 6, c.expectedMode) << c.bitRate;
    }
    TEncoder mono(Mp2Enc_Create(1, 44100, Settings(192, 1)));
    const QByteArray stream = Encode(mono.get(), Tones(1, 1152, 44100), 1, 1152);
    EXPECT_EQ(uint8_t(stream[3]) >> 6, 3);
}

TEST(Mp2Decoder, FeedingAndHeaderRefusals)
{
    TDecoder decoder(Mp2Dec_Create());
    std::vector<uint8_t> bytes(10000, 0x55);
    EXPECT_EQ(Mp2Dec_Feed(decoder.get(), bytes.data(), 10000), 4096);
    uint8_t output[4608];
    int32_t written = -1;
    EXPECT_EQ(Mp2Dec_Decode(decoder.get(), output, 4608, &written), -1); // garbage and full
    EXPECT_EQ(written, 0);

    struct TCase
    {
        const char* name;
        uint8_t header[4];
    };
    const TCase cases[] = {
        {"bit-rate index 15", {0xFF, 0xFD, 0xF0, 0x00}},
        {"sampling index 3", {0xFF, 0xFD, 0xAC, 0x00}},
        {"layer bits 00", {0xFF, 0xF9, 0xA0, 0x00}},
        {"free format", {0xFF, 0xFD, 0x00, 0x00}},
    };
    for (const TCase& c : cases) {
        TDecoder fresh(Mp2Dec_Create());
        std::vector<uint8_t> frame(700, 0);
        std::memcpy(frame.data(), c.header, 4);
        Mp2Dec_Feed(fresh.get(), frame.data(), 700);
        EXPECT_EQ(Mp2Dec_Decode(fresh.get(), output, 4608, &written), 0) << c.name;
        Mp2Dec_SetEndOfInput(fresh.get());
        EXPECT_EQ(Mp2Dec_Decode(fresh.get(), output, 4608, &written), -1) << c.name;
    }
    // Layer III at the front: -1 on every call.
    TDecoder layer3(Mp2Dec_Create());
    std::vector<uint8_t> frame(700, 0);
    const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x00};
    std::memcpy(frame.data(), header, 4);
    Mp2Dec_Feed(layer3.get(), frame.data(), 700);
    EXPECT_EQ(Mp2Dec_Decode(layer3.get(), output, 4608, &written), -1);
    EXPECT_EQ(Mp2Dec_Decode(layer3.get(), output, 4608, &written), -1);
}

TEST(Mp2Decoder, TruncatedLastFrameEndsTheStream)
{
    TEncoder encoder(Mp2Enc_Create(2, 44100, Settings(128)));
    const QByteArray stream = Encode(encoder.get(), Tones(2, 1152 * 3, 44100), 2, 1152);
    const std::vector<float> whole = DecodeOwn(stream);
    EXPECT_EQ(whole.size(), size_t(1152 * 3 * 2));
    const std::vector<float> cut = DecodeOwn(stream.left(stream.size() - 100));
    EXPECT_EQ(cut.size(), size_t(1152 * 2 * 2));
}

TEST(Mp2RoundTrip, OwnDecoderReconstructsOwnEncoder)
{
    struct TCase
    {
        int32_t rate, bitRate, channels, stereoMode, model;
        double minimumSnr;
    };
    const TCase cases[] = {
        {44100, 384, 2, 0, 1, 30.0}, {48000, 192, 2, 0, 1, 28.0}, {32000, 128, 1, 3, 1, 28.0},
        {44100, 128, 2, 1, 1, 15.0}, {22050, 96, 2, 0, 1, 25.0},  {48000, 256, 2, 2, 2, 30.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.rate * 1000 + c.bitRate * 10 + c.model);
        TEncoder encoder(Mp2Enc_Create(c.channels, c.rate, Settings(c.bitRate, c.stereoMode, true, c.model)));
        ASSERT_TRUE(encoder);
        const std::vector<float> input = Tones(c.channels, c.rate, c.rate);
        const QByteArray stream = Encode(encoder.get(), input, c.channels, 1000);
        const std::vector<float> decoded = DecodeOwn(stream);
        ASSERT_GE(decoded.size(), input.size());
        const int32_t delay = FindDelay(input, decoded, c.channels);
        EXPECT_EQ(delay, 481);
        EXPECT_GT(SnrDb(input, decoded, c.channels, delay), c.minimumSnr);
    }
}

using Mp2WithFFmpeg = TFFmpegFilesTest;

TEST_F(Mp2WithFFmpeg, FFmpegDecodesOurStreams)
{
    struct TCase
    {
        int32_t rate, bitRate, channels, stereoMode;
    };
    const TCase cases[] = {{44100, 192, 2, 0}, {48000, 128, 1, 3}, {44100, 96, 2, 1}, {24000, 96, 2, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.rate * 1000 + c.bitRate);
        TEncoder encoder(Mp2Enc_Create(c.channels, c.rate, Settings(c.bitRate, c.stereoMode, true)));
        const std::vector<float> input = Tones(c.channels, c.rate, c.rate);
        const QByteArray stream = Encode(encoder.get(), input, c.channels, 4096);
        ASSERT_TRUE(Put(path("ours.mp2"), stream));
        const std::vector<float> theirs = DecodeWithFFmpeg(path("ours.mp2"), c.channels);
        const std::vector<float> ours = DecodeOwn(stream);
        ASSERT_GE(theirs.size(), input.size() * 9 / 10);
        // FFmpeg's decoder may start later in the stream; each is aligned by its own delay.
        const int32_t delay = FindDelay(input, theirs, c.channels);
        // Within the codec's own error: FFmpeg's decoding is as close to the
        // input as ours, give or take a little.
        const double snrTheirs = SnrDb(input, theirs, c.channels, delay);
        const double snrOurs = SnrDb(input, ours, c.channels, FindDelay(input, ours, c.channels));
        EXPECT_GT(snrTheirs, snrOurs - 5.0);
        EXPECT_GT(snrTheirs, 12.0);
    }
}

TEST_F(Mp2WithFFmpeg, WeDecodeFFmpegStreams)
{
    struct TCase
    {
        int32_t rate;
        int32_t channels;
        const char* bitRate;
    };
    const TCase cases[] = {{44100, 2, "192k"}, {48000, 1, "96k"}, {32000, 2, "128k"}, {22050, 2, "64k"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.rate);
        const QString file = path("theirs.mp2");
        ASSERT_TRUE(RunFFmpeg({"-f", "lavfi", "-i",
                               QStringLiteral("sine=frequency=1000:sample_rate=%1:duration=1").arg(c.rate), "-ac",
                               QString::number(c.channels), "-c:a", "mp2", "-b:a", c.bitRate, "-y", file}));
        const QByteArray stream = ReadAll(file);
        const std::vector<float> ours = DecodeOwn(stream);
        const std::vector<float> reference = DecodeWithFFmpeg(file, c.channels);
        ASSERT_EQ(ours.size(), reference.size());
        double signal = 0.0, noise = 0.0;
        for (size_t i = 0; i < ours.size(); ++i) {
            signal += double(reference[i]) * reference[i];
            noise += double(ours[i] - reference[i]) * (ours[i] - reference[i]);
        }
        // The two decoders agree far below the codec's own noise.
        EXPECT_GT(10.0 * std::log10(signal / std::max(noise, 1e-30)), 28.0);
    }
}

TEST(Mp2WithTwolame, WeDecodeTwolameStreamsWithinTheCodecsError)
{
    ASSERT_FALSE(ReferenceToolPath(QStringLiteral("twolame")).isEmpty())
        << "the program twolame is missing: install the Debian package twolame (tools/install-deps.sh does)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct TCase
    {
        int32_t rate, channels;
        QStringList options;
        double minimumSnr;
    };
    // Beside the plain stereo stream: mono with CRC, joint stereo, and a
    // lower sampling frequency (MPEG-2).
    const TCase cases[] = {
        {44100, 2, {"-b", "192", "-m", "s"}, 32.0},
        {48000, 1, {"-b", "96", "-m", "m", "-p"}, 30.0},
        {32000, 2, {"-b", "128", "-m", "j"}, 25.0},
        {22050, 2, {"-b", "64", "-m", "s"}, 26.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.rate * 10 + c.channels);
        const int32_t frames = c.rate + 500;
        const std::vector<float> input = Tones(c.channels, frames, c.rate);
        const QString wav = dir.filePath(QStringLiteral("in.wav"));
        const QString file = dir.filePath(QStringLiteral("twolame.mp2"));
        ASSERT_TRUE(Put(wav, WaveFileBytes({c.channels, c.rate, 16, SamplesOfDepth(input, 16)})));
        ASSERT_TRUE(RunReferenceTool("twolame", QStringList{"--quiet"} + c.options + QStringList{wav, file}));
        const QByteArray stream = ReadAll(file);
        const std::vector<float> decoded = DecodeOwn(stream);
        // Layer II codes the waveform in subbands, so once aligned by the
        // filter banks' delay (the same as with our own encoder) the decoded
        // signal follows the input sample for sample: the signal-to-noise
        // ratio catches a wrong level, a wrong subband or a lost frame alike,
        // where level or length alone would miss the last two.
        const int32_t delay = FindDelay(input, decoded, c.channels);
        EXPECT_EQ(delay, 481);
        // Every frame twolame wrote (it adds none for the delay, so the
        // input's last samples stay in the filter banks).
        const size_t decodedFrames = decoded.size() / size_t(c.channels);
        EXPECT_EQ(decodedFrames, Frames(stream).size() * 1152);
        ASSERT_GE(decodedFrames, size_t(frames));
        EXPECT_GT(SnrDb(input, decoded, c.channels, delay), c.minimumSnr);
        const size_t common = std::min(size_t(frames), decodedFrames - size_t(delay)) * size_t(c.channels);
        EXPECT_NEAR(20 * std::log10(Rms(decoded.data() + size_t(delay) * c.channels, common)),
                    20 * std::log10(Rms(input.data(), common)), 0.25);
    }
}

} // namespace mp2_codec_test
