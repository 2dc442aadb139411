#include "source/audio_files/formats/file_runtime_format.h"

#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/formats/metadata_chunks.h"
#include "source/audio_files/formats/wave_format_header.h"
#include "audio_types/sample_pattern.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(FileFormatSpecTest, ByteOrderFlagFollowsTheEncodingWithoutAnEntry)
{
    const struct
    {
        int32_t type;
        bool bigEndian;
        QByteArray key;
    } cases[] = {
        {kFileTypeWave, false, "wav"}, {kFileTypeAiff, true, "aiff"}, {kFileTypeRawBigEndian, true, "raw"},
        {kFileTypeAu, true, "au"},     {kFileTypeSoundDesigner2, true, ""}, {kFileTypeRawLittleEndian, false, "raw"},
        {kFileTypeMuLaw, false, "ulaw"}, {kFileTypeAvi, false, "avi"}, {kFileTypeFlac, false, ""},
    };
    for (const auto& c : cases) {
        const TFileFormatSpec spec(c.type, c.type);
        EXPECT_EQ(spec.entry, nullptr) << c.type;
        EXPECT_EQ(bool(spec.properties.flags & kFioBigEndian), c.bigEndian) << c.type;
        EXPECT_EQ(spec.key, c.key) << c.type;
    }
}

TEST(FileFormatSpecTest, OnlyTheFifthMetadataOptionIsSetByDefault)
{
    const TFileFormatSpec spec(kFileTypeWave, kFileTypeWave);
    for (int i = 0; i < TMetadataOptions::kCount; ++i)
        EXPECT_EQ(spec.metadataOptions.flags[size_t(i)], i == 4) << i;
}

TEST(FileFormatSpecTest, PropertiesFromPattern)
{
    const struct
    {
        int32_t encoding;
        int32_t word;
        int32_t bits;
        bool unsigned8;
    } cases[] = {
        {kFileTypeWave, kFormatUInt8, 8, true},
        {kFileTypeMuLaw, kFormatInt16, 8, false}, // 8 bits whatever the pattern says
        {kFileTypeALaw, kFormatFloat32, 8, false},
        {kFileTypeWave, kFormatFloat32, -32, false},
        {kFileTypeAiff, kFormatInt8, 8, false},
        {kFileTypeWave, kFormatInt24, 24, false},
    };
    for (const auto& c : cases) {
        TFileFormatSpec spec(c.encoding, c.encoding);
        spec.setPropertiesFromPattern(TSamplePattern(c.word, 1, 22050), c.encoding == kFileTypeAiff);
        EXPECT_EQ(spec.properties.channels, 1);
        EXPECT_EQ(spec.properties.sampleRate, 22050);
        EXPECT_EQ(spec.properties.bitsPerSample, c.bits) << c.encoding << " " << c.word;
        EXPECT_EQ(bool(spec.properties.flags & kFioUnsigned8), c.unsigned8) << c.encoding << " " << c.word;
        EXPECT_EQ(bool(spec.properties.flags & kFioBigEndian), c.encoding == kFileTypeAiff);
    }
}

TEST(FileFormatSpecTest, EqualityIgnoresEncoderSettingsAndPropertyNumbers)
{
    TFileFormatSpec a(kFileTypeWave, kFileTypeWave);
    TFileFormatSpec b(kFileTypeWave, kFileTypeWave);
    a.properties.encoderSettings = "fast";
    b.properties.encoderSettings = "slow";
    b.properties.sampleRate = 96000;
    EXPECT_TRUE(a == b);
    b.properties.attributeBytes = MakeMetadataChunk("LIST", "x");
    EXPECT_FALSE(a == b);
    b = a;
    b.metadataOptions.flags[0] = true;
    EXPECT_FALSE(a == b);
    b = a;
    b.encodingType = kFileTypeMuLaw;
    EXPECT_FALSE(a == b);
}

TEST(FileFormatSpecTest, IXmlChunkOnlyForWaveAndWave64)
{
    const QByteArray xml = "<BWFXML><PendrakProjectPath>x</PendrakProjectPath></BWFXML>";
    for (const int32_t type : {kFileTypeWave, kFileTypeWave64, kFileTypeAiff}) {
        TFileFormatSpec spec(type, type);
        spec.properties.attributeBytes = MakeMetadataChunk("bext", "abc") + MakeMetadataChunk("iXML", xml);
        EXPECT_EQ(spec.iXmlChunk(), type == kFileTypeAiff ? QByteArray() : xml) << type;
    }
}

TEST(FileFormatSpecTest, ChunkSearchStopsAtALengthPastTheEnd)
{
    QByteArray chunks = MakeMetadataChunk("abcd", "odd"); // padded to even
    chunks += MakeMetadataChunk("iXML", "<a/>");
    EXPECT_EQ(FindMetadataChunk(chunks, "iXML"), QByteArray("<a/>"));
    QByteArray damaged = chunks;
    damaged[4] = char(0xFF); // the first chunk now claims more bytes than there are
    EXPECT_TRUE(FindMetadataChunk(damaged, "iXML").isEmpty());
    EXPECT_TRUE(FindMetadataChunk(chunks.left(6), "abcd").isEmpty());
}

TEST(FileTypeIdsTest, SuffixesNamesAndKeys)
{
    const struct
    {
        const char16_t* suffix;
        int32_t type;
    } suffixes[] = {{u"AIF", 4}, {u"aac", 29}, {u"xyz", 0}, {u"$$$", 1}, {u"W64", 22}, {u"mkv", 37}, {u"", 0}};
    for (const auto& c : suffixes)
        EXPECT_EQ(TypeForSuffix(QStringView(c.suffix)), c.type) << QString::fromUtf16(c.suffix).toStdString();
    for (const char16_t* raw : {u"$$$", u"RAW", u"pcm", u"bin"})
        EXPECT_TRUE(IsRawSuffix(QStringView(raw)));
    EXPECT_FALSE(IsRawSuffix(u"wav"));
    EXPECT_EQ(TypeName(9, nullptr, nullptr), QStringLiteral("Unknown"));
    EXPECT_EQ(TypeName(kFileTypeAiff, nullptr, nullptr), QStringLiteral("Apple AIFF"));
    EXPECT_EQ(TypeName(kFileTypeMontage, nullptr, nullptr), QStringLiteral("Audio Montage"));
    EXPECT_EQ(KeyForType(kFileTypeALaw), QByteArray("alaw"));
    EXPECT_TRUE(IsCompressedType(kFileTypeOggVorbis));
    EXPECT_FALSE(IsCompressedType(kFileTypeFlac));
    EXPECT_TRUE(IsPrintableFourCC("LIST"));
    EXPECT_FALSE(IsPrintableFourCC("LI\x01T"));
    EXPECT_FALSE(IsPrintableFourCC("LI\x7FT"));
}

QByteArray HeaderBytes(uint16_t tag, uint16_t extraSize, uint16_t layer)
{
    TWaveFormatHeader header;
    header.formatTag = tag;
    header.channels = 2;
    header.samplesPerSecond = 44100;
    header.blockAlign = 4;
    header.bitsPerSample = 16;
    header.extraSize = extraSize;
    QByteArray bytes(reinterpret_cast<const char*>(&header), sizeof(header));
    if (extraSize >= 2)
        bytes += QByteArray(reinterpret_cast<const char*>(&layer), 2) + QByteArray(extraSize - 2, '\0');
    return bytes;
}

TEST(FileTypeIdsTest, WaveHeaderEntryNeedsAnMpegHeader)
{
    // No codec registered its entries in this test program: only the
    // headers that name no entry at all can be told apart here.
    const struct
    {
        uint16_t tag;
        uint16_t extra;
        uint16_t layer;
    } cases[] = {{kWaveFormatPcm, 0, 0}, {kWaveFormatMpeg, 22, 3}, {kWaveFormatMsAdpcm, 32, 0}};
    for (const auto& c : cases) {
        const QByteArray bytes = HeaderBytes(c.tag, c.extra, c.layer);
        const TWaveFormatHeaderPtr header = CopyWaveFormatHeader(bytes.constData(), size_t(bytes.size()));
        ASSERT_TRUE(header);
        EXPECT_EQ(EntryForWaveHeader(header.get()), nullptr) << c.tag;
    }
    EXPECT_EQ(EntryForWaveHeader(nullptr), nullptr);
}

TEST(WaveFormatHeaderTest, CopiesAreCutToTheBytesPresent)
{
    const QByteArray full = HeaderBytes(kWaveFormatMpeg, 22, 2);
    const TWaveFormatHeaderPtr copy = CopyWaveFormatHeader(full.constData(), size_t(full.size()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->extraSize, 22);
    EXPECT_EQ(WaveHeaderLayerField(*copy), 2);
    // A record that claims more extra bytes than it has keeps only those present.
    const TWaveFormatHeaderPtr cut = CopyWaveFormatHeader(full.constData(), 20);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->extraSize, 2);
    // A 16-byte record (no extra size field) and a too-short one.
    const TWaveFormatHeaderPtr plain = CopyWaveFormatHeader(full.constData(), 16);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->extraSize, 0);
    EXPECT_EQ(WaveHeaderLayerField(*plain), 0);
    EXPECT_FALSE(CopyWaveFormatHeader(full.constData(), 15));
}

TEST(WaveFormatHeaderTest, FormatWordsOfNativeHeaders)
{
    const struct
    {
        uint16_t tag;
        uint16_t channels;
        uint16_t blockAlign;
        uint16_t bits;
        int32_t word;
    } cases[] = {
        {kWaveFormatPcm, 2, 4, 16, kFormatInt16},   {kWaveFormatPcm, 1, 1, 8, kFormatUInt8},
        {kWaveFormatPcm, 2, 6, 24, kFormatInt24},   {kWaveFormatPcm, 2, 6, 20, kFormatInt20},
        {kWaveFormatPcm, 1, 4, 32, kFormatInt32},   {kWaveFormatFloat, 2, 8, 32, kFormatFloat32},
        {kWaveFormatFloat, 1, 8, 64, kFormatFloat64}, {kWaveFormatALaw, 1, 1, 8, kFormatALaw},
        {kWaveFormatMuLaw, 1, 1, 8, kFormatMuLaw},  {kWaveFormatPcm, 2, 5, 16, 0}, // block not a multiple
        {kWaveFormatPcm, 0, 4, 16, 0},              {kWaveFormatPcm, 1, 5, 40, 0},
        {kWaveFormatFloat, 1, 2, 16, 0},            {kWaveFormatMsAdpcm, 2, 4, 4, 0},
    };
    for (const auto& c : cases) {
        TWaveFormatHeader header;
        header.formatTag = c.tag;
        header.channels = c.channels;
        header.blockAlign = c.blockAlign;
        header.bitsPerSample = c.bits;
        EXPECT_EQ(SampleFormatOfWaveHeader(header), c.word) << c.tag << " " << c.blockAlign << " " << c.bits;
    }
}

} // namespace
