#include "source/audio_files/peaks/peak_code.h"
#include "source/audio_files/peaks/waveform_image_format.h"
#include "tests/source/audio_files/peaks/peak_reference.h"
#include "tests/support/test_files.h"

#include <QtCore/QDateTime>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

TEST(WaveformImageFormatTest, KindsAndExtensions)
{
    const struct
    {
        int32_t kind;
        const char* extension;
        bool rainbow;
    } cases[] = {{0, "gpk", false}, {1, "mpk", false}, {2, "grb", true}, {3, "mrb", true},
                 {-1, "gpk", false}, {7, "gpk", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetImageFileExtension(c.kind), QString::fromLatin1(c.extension)) << c.kind;
        EXPECT_EQ(IsRainbowImageKind(c.kind), c.rainbow) << c.kind;
    }
    EXPECT_EQ(GetImageFileExtensions(), QStringList({"gpk", "mpk", "grb", "mrb"}));
    EXPECT_TRUE(IsImageFileExtension(QStringLiteral("GPK")));
    EXPECT_TRUE(IsImageFileExtension(QStringLiteral("Mrb")));
    EXPECT_FALSE(IsImageFileExtension(QStringLiteral("wav")));
    EXPECT_FALSE(IsImageFileExtension(QStringLiteral("gpkx")));
}

TEST(WaveformImageFormatTest, LevelCountsFollowTheFrameCount)
{
    const struct
    {
        uint64_t frames;
        std::vector<uint64_t> counts;
    } cases[] = {
        {0, {}},
        {1, {1}},
        {256, {1}},
        {257, {2}},
        {1000, {4}},
        {2047, {8}},
        {2048, {8, 1}},
        {2049, {9, 2}},
        {16384, {64, 8, 1}},
        {2147483648ull, {8388608, 1048576, 131072, 16384, 2048, 256, 32, 4, 1}},
    };
    for (const auto& c : cases) {
        const std::array<uint64_t, kWaveformLevels> counts = WaveformLevelCounts(c.frames);
        std::vector<uint64_t> expected = c.counts;
        expected.resize(kWaveformLevels, 0);
        EXPECT_EQ(std::vector<uint64_t>(counts.begin(), counts.end()), expected) << c.frames;
    }
    EXPECT_EQ(WaveformSamplesPerPoint(8), int32_t(0x80000000));
}

TEST(WaveformImageFormatTest, HeadersStartClearedWithTheirFamilysMarks)
{
    const struct
    {
        int32_t family;
        uint32_t version;
        const char* tag;
    } cases[] = {{0, 208, "WAVEPEAK"}, {1, 102, "WAVEFREQ"}, {2, 0, "\0\0\0\0\0\0\0\0"}};
    for (const auto& c : cases) {
        TWaveformImageHeader header;
        std::memset(static_cast<void*>(&header), 0xAB, sizeof(header));
        InitWaveformImageHeader(header, c.family);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&header);
        EXPECT_EQ(std::memcmp(bytes, "WAVE_IMG", 8), 0);
        EXPECT_EQ(header.version, c.version);
        EXPECT_EQ(std::memcmp(bytes + 208, c.tag, 8), 0);
        for (int i = 8; i < 200; ++i)
            ASSERT_EQ(bytes[i], 0) << "byte " << i << " of family " << c.family;
    }
}

TEST(PeakCodeTest, HalfPrecisionCodesOfScaledValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float value;
        uint16_t code;
    } cases[] = {
        {2048.0f, 0x6800},
        {-2048.0f, 0xE800},
        {40.0f * 2048.0f, 0x7BFF}, // beyond +65504: saturated, never infinity
        {-40.0f * 2048.0f, 0xFBFF},
        {inf, 0x7BFF},
        {-inf, 0xFBFF},
        {65504.0f, 0x7BFF},
        {65519.0f, 0x7BFF},
        {65520.0f, 0x7BFF},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {0.0f, 0},
        {-0.0f, 0},
        {0.5f, 0x3800},
        {2049.0f, 0x6801}, // a tie rounds away from zero
        {-2049.0f, 0xE801},
        {2048.5f, 0x6800},
        {std::ldexp(1.0f, -14), 0x0400}, // smallest normal
        {std::ldexp(1.0f, -24), 0x0001}, // smallest subnormal
        {std::ldexp(1.0f, -25), 0x0001}, // half of it rounds up
        {std::nextafter(std::ldexp(1.0f, -25), 0.0f), 0}, // below 2^-25
        {std::ldexp(3.0f, -25), 0x0002}, // 1.5 units: a tie, away from zero
        {-std::ldexp(1.0f, -24), 0x8001},
        {std::ldexp(1023.5f, -24), 0x0400}, // a subnormal that rounds into the normal range
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToPeakCode(c.value), c.code) << c.value;
}

TEST(PeakCodeTest, TheDecodeTableNeverYieldsInfinities)
{
    const struct
    {
        uint16_t code;
        float value;
    } cases[] = {{0x6800, 2048.0f}, {0xE800, -2048.0f}, {0x7BFF, 65504.0f}, {0xFBFF, -65504.0f},
                 {0x7C00, 65504.0f}, {0xFC00, -65504.0f}, {0x7C01, 0.0f}, {0xFE00, 0.0f},
                 {0x0001, std::ldexp(1.0f, -24)}, {0x0000, 0.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(PeakCodeValue(c.code), c.value) << std::hex << c.code;
    // Every finite code decodes to the value it encodes: it comes back unchanged.
    for (uint32_t code = 0; code < 65536; ++code) {
        if (((code >> 10) & 0x1F) == 0x1F || code == 0x8000)
            continue;
        ASSERT_EQ(FloatToPeakCode(PeakCodeValue(uint16_t(code))), code) << std::hex << code;
    }
}

TEST(PeakCodeTest, CrestBytes)
{
    const struct
    {
        float maximum;
        float minimum;
        float rms;
        uint8_t crest;
    } cases[] = {
        {1.0f, -1.0f, 1.0f, 0}, // a full-scale sine: ratio 1
        {1.0f, 1.0f, 1.4142135f, 0}, // DC: the peak lies below the RMS value
        {0.5f, -1.0f, 0.5f, 60}, // ratio 2: 6.02 dB
        {0.75f, -0.1f, 0.5f, 30}, // ratio 1.5: the linear log gives 3.01 dB
        {1.0f, -1.0f, 1e-6f, 254}, // limited to 25.4 dB
        {1.0f, -1.0f, 1e-39f, 0}, // no RMS to compare with
        {0.0f, 0.0f, 0.5f, 0}, // silence after sound
    };
    for (const auto& c : cases)
        EXPECT_EQ(CrestFactorByte(c.maximum, c.minimum, c.rms), c.crest) << c.maximum << " " << c.rms;
}

TEST(PeakCodeTest, MergingComparesValuesNotCodes)
{
    // As integers 0x8001 (a tiny negative) is above 0x3C00 (1.0).
    TPeak merged = kEmptyPeak;
    MergePeak(merged, TPeak{0x3C00, 0x8001, 0x3C00, 3, 0});
    MergePeak(merged, TPeak{0x8001, 0xBC00, 0x0001, 9, 0});
    EXPECT_EQ(merged.maximum, 0x3C00);
    EXPECT_EQ(merged.minimum, 0xBC00);
    EXPECT_EQ(merged.rms, 0x3C00);
    EXPECT_EQ(merged.crest, 9);
    uint64_t empty = 0;
    std::memcpy(&empty, &kEmptyPeak, 8);
    EXPECT_EQ(empty, 0x000000007BFFFBFFull);
}

// A valid peak header of a stereo file of 3000 frames and the file size
// that goes with it: levels 0 (12 points) and 1 (2 points).
class WaveformImageValidityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitWaveformImageHeader(m_header, kPeakFamily);
        m_header.audioDate = 1700000000;
        m_header.rmsMilliseconds = 500;
        m_header.channels = 2;
        m_header.frames = 3000;
        m_header.counts[0] = 12;
        m_header.counts[1] = 2;
        m_header.offsets[1] = 12 * 2 * 8;
        m_header.checksum = WaveformImageHeaderCrc(m_header);
        m_expected.kind = 0;
        m_expected.rmsMilliseconds = 500;
        m_expected.channels = 2;
        m_expected.frames = 3000;
        m_expected.audioDate = 1700000000;
        m_expected.fileSize = (12 + 2) * 2 * 8 + kWaveformHeaderSize;
    }

    TWaveformImageHeader m_header;
    TWaveformImageExpectation m_expected;
};

TEST_F(WaveformImageValidityTest, FieldsThatCountAndFieldsThatDoNot)
{
    using TChange = std::function<void(TWaveformImageHeader&, TWaveformImageExpectation&)>;
    const struct
    {
        const char* what;
        TChange change;
        bool valid;
    } cases[] = {
        {"unchanged", [](auto&, auto&) {}, true},
        {"kind", [](auto& h, auto&) { h.kind = 3; }, true},
        {"reserved", [](auto& h, auto&) { h.reserved2[5] = 7; h.reserved1[0] = 1; }, true},
        {"rainbow filter of a peak file", [](auto& h, auto&) { h.rainbowFilter = 4; }, true},
        {"RMS time", [](auto& h, auto&) { h.rmsMilliseconds = 300; }, false},
        {"channels", [](auto& h, auto&) { h.channels = 1; }, false},
        {"frames", [](auto& h, auto&) { h.frames = 2999; }, false},
        {"audio date", [](auto& h, auto&) { h.audioDate = 1700000001; }, false},
        {"upper half of the date", [](auto& h, auto&) { h.audioDate |= 1ull << 32; }, false},
        {"tag", [](auto& h, auto&) { h.tag[4] = 'F'; }, false},
        {"version", [](auto& h, auto&) { h.version = 207; }, false},
        {"a lying count", [](auto& h, auto&) { h.counts[0] = 13; }, false},
        {"a count beyond any file", [](auto& h, auto&) { h.counts[1] = 1ull << 62; }, false},
        {"an extra level", [](auto& h, auto&) { h.counts[2] = 1; h.offsets[2] = 224; }, false},
        {"a gap", [](auto& h, auto&) { h.offsets[1] = 200; }, false},
        {"data into the header", [](auto&, auto& e) { e.fileSize -= 8; }, false},
        {"a file shorter than a header", [](auto&, auto& e) { e.fileSize = 100; }, false},
        {"the peak kind of a rainbow file", [](auto&, auto& e) { e.kind = 2; }, false},
    };
    for (const auto& c : cases) {
        TWaveformImageHeader header = m_header;
        TWaveformImageExpectation expected = m_expected;
        c.change(header, expected);
        header.checksum = WaveformImageHeaderCrc(header); // a matching new checksum
        EXPECT_EQ(IsValidWaveformImage(header, expected), c.valid) << c.what;
    }
}

TEST_F(WaveformImageValidityTest, AnyByteChangedWithoutItsChecksumIsStale)
{
    for (int offset = 0; offset < 204; ++offset) {
        TWaveformImageHeader header = m_header;
        reinterpret_cast<uint8_t*>(&header)[offset] ^= 0x10;
        ASSERT_FALSE(IsValidWaveformImage(header, m_expected)) << "byte " << offset;
    }
}

TEST_F(WaveformImageValidityTest, RainbowFilesCompareTheirFilterNotTheRmsTime)
{
    InitWaveformImageHeader(m_header, kRainbowFamily);
    m_header.audioDate = 1700000000;
    m_header.rmsMilliseconds = 123; // takes no part
    m_header.rainbowFilter = 3;
    m_header.channels = 2;
    m_header.frames = 3000;
    m_header.counts[0] = 12;
    m_header.counts[1] = 2;
    m_header.offsets[1] = 12 * 2 * 4;
    m_header.checksum = WaveformImageHeaderCrc(m_header);
    m_expected.kind = 3;
    m_expected.rainbowFilter = 3;
    m_expected.fileSize = (12 + 2) * 2 * 4 + kWaveformHeaderSize;
    EXPECT_TRUE(IsValidWaveformImage(m_header, m_expected));
    m_expected.rainbowFilter = 4;
    EXPECT_FALSE(IsValidWaveformImage(m_header, m_expected));
}

TEST(WaveformImageDateTest, TheDateOfAValidHeaderIsRewrittenInPlace)
{
    QTemporaryDir folder;
    TWaveformImageHeader header;
    InitWaveformImageHeader(header, kPeakFamily);
    header.frames = 256;
    header.channels = 1;
    header.counts[0] = 1;
    header.checksum = WaveformImageHeaderCrc(header);
    QByteArray file(8, '\x11'); // one point
    file.append(reinterpret_cast<const char*>(&header), kWaveformHeaderSize);
    const QString path = folder.filePath(QStringLiteral("a.wav.gpk"));
    ASSERT_TRUE(Put(path, file));

    const QDateTime date = QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC);
    EXPECT_TRUE(UpdateImageFileHeaderDate(path, kPeakFamily, date));
    const QByteArray written = PeakReference::ReadFileBytes(path);
    ASSERT_EQ(written.size(), file.size());
    EXPECT_EQ(written.left(8), file.left(8));
    const TWaveformImageHeader read = PeakReference::HeaderOf(written);
    EXPECT_EQ(read.audioDate, 1600000000u);
    EXPECT_EQ(read.checksum, WaveformImageHeaderCrc(read));

    // The wrong family, a damaged checksum, a short file: nothing is written.
    EXPECT_FALSE(UpdateImageFileHeaderDate(path, kRainbowFamily, date.addSecs(5)));
    QByteArray damaged = written;
    damaged[8 + 40] = 9;
    ASSERT_TRUE(Put(path, damaged));
    EXPECT_FALSE(UpdateImageFileHeaderDate(path, kPeakFamily, date.addSecs(5)));
    EXPECT_EQ(PeakReference::ReadFileBytes(path), damaged);
    ASSERT_TRUE(Put(path, QByteArray(100, 'x')));
    EXPECT_FALSE(UpdateImageFileHeaderDate(path, kPeakFamily, date));
    EXPECT_FALSE(UpdateImageFileHeaderDate(folder.filePath(QStringLiteral("missing.gpk")), kPeakFamily, date));
    // An invalid or too late date is stored as unknown.
    EXPECT_EQ(AudioDateOf(QDateTime()), 0xFFFFFFFFull);
    EXPECT_EQ(AudioDateOf(QDateTime::fromSecsSinceEpoch(0x100000000ll, Qt::UTC)), 0xFFFFFFFFull);
}

} // namespace
