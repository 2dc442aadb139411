// The ALAC entry: the atom walks and the decoder configuration, reading
// FFmpeg's ALAC files in both atom orders bit for bit, and MP4 files that
// are damaged, lie about their tables or hold no ALAC track first.

#include "codec_test_files.h"

#include "source/codecs/mp4/alac_entry.h"
#include "source/codecs/mp4/mp4_atoms.h"
#include "source/codecs/properties_fields.h"
#include "tests/support/test_files.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

namespace {

QByteArray Atom(const char* type, const QByteArray& content)
{
    QByteArray atom(8, '\0');
    qToBigEndian<quint32>(quint32(content.size() + 8), atom.data());
    std::memcpy(atom.data() + 4, type, 4);
    return atom + content;
}

TEST(Mp4Atoms, HeaderReaderRefusesWhatItCannotTrust)
{
    QByteArray large(16, '\0');
    qToBigEndian<quint32>(1, large.data());
    std::memcpy(large.data() + 4, "mdat", 4);
    qToBigEndian<quint64>(24, large.data() + 8);
    large += QByteArray(8, 'x');
    QByteArray copyright = Atom("xnam", "abc");
    copyright[4] = char(0xA9);
    QByteArray highByte = Atom("xnam", "abc");
    highByte[6] = char(0x80);
    QByteArray zero = Atom("free", "");
    qToBigEndian<quint32>(0, zero.data());
    struct TCase
    {
        const char* name;
        QByteArray bytes;
        EMp4HeaderRule rule;
        const char* type; // empty: refused
        uint64_t size;
    };
    const TCase cases[] = {
        {"plain", Atom("moov", QByteArray(10, '\0')), EMp4HeaderRule::Metadata, "moov", 18},
        {"64-bit size", large, EMp4HeaderRule::Navigation, "mdat", 24},
        {"64-bit size in metadata", large, EMp4HeaderRule::Metadata, "", 0},
        {"0xA9 first", copyright, EMp4HeaderRule::Metadata, "\xA9nam", 11},
        {"high byte inside", highByte, EMp4HeaderRule::Navigation, "", 0},
        {"beyond the device", Atom("moov", QByteArray(10, '\0')).left(12), EMp4HeaderRule::Navigation, "", 0},
        {"size zero", zero, EMp4HeaderRule::Metadata, "", 0},
        {"size below the header", QByteArray("\0\0\0\4free", 8), EMp4HeaderRule::Navigation, "", 0},
        {"short", QByteArray("\0\0\0", 3), EMp4HeaderRule::Navigation, "", 0},
    };
    for (const TCase& c : cases) {
        QByteArray bytes = c.bytes;
        QBuffer device(&bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        const TMp4AtomHeader header = ReadMp4AtomHeader(device, c.rule);
        EXPECT_EQ(header.type, QByteArray(c.type)) << c.name;
        EXPECT_EQ(header.size, c.size) << c.name;
    }
    // A search stops at the end it is given.
    QByteArray siblings = Atom("free", "ab") + Atom("skip", "") + Atom("moov", "") + Atom("trak", "");
    QBuffer device(&siblings);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    TMp4AtomHeader found;
    EXPECT_TRUE(FindMp4Atom(device, "moov", EMp4HeaderRule::Navigation, -1, &found));
    EXPECT_EQ(found.start, 18);
    device.seek(0);
    EXPECT_FALSE(FindMp4Atom(device, "trak", EMp4HeaderRule::Navigation, 26));
}

TEST(AlacConfig, CookieWithAndWithoutItsAtoms)
{
    QByteArray config(24, '\0');
    qToBigEndian<quint32>(4096, config.data());
    config[5] = 24;
    config[9] = 2;
    qToBigEndian<quint32>(123456, config.data() + 16);
    qToBigEndian<quint32>(96000, config.data() + 20);
    QByteArray frma = QByteArray("\0\0\0\x0c" "frma" "alac", 12);
    QByteArray alacAtom = QByteArray("\0\0\0\x24" "alac" "\0\0\0\0", 12) + config;
    for (const QByteArray& cookie : {config, alacAtom, frma + alacAtom}) {
        TAlacConfig parsed;
        ASSERT_TRUE(ParseAlacConfig(cookie, parsed)) << cookie.size();
        EXPECT_EQ(parsed.frameLength, 4096u);
        EXPECT_EQ(parsed.bitDepth, 24);
        EXPECT_EQ(parsed.channels, 2);
        EXPECT_EQ(parsed.averageBitRate, 123456u);
        EXPECT_EQ(parsed.sampleRate, 96000u);
    }
    TAlacConfig parsed;
    EXPECT_FALSE(ParseAlacConfig(config.left(23), parsed));
    QByteArray twelveBits = config;
    twelveBits[5] = 12;
    EXPECT_FALSE(ParseAlacConfig(twelveBits, parsed));
    QByteArray nineChannels = config;
    nineChannels[9] = 9;
    EXPECT_FALSE(ParseAlacConfig(nineChannels, parsed));
    EXPECT_EQ(AlacDeliveredBits(20), 24);
    EXPECT_EQ(AlacDeliveredBits(16), 16);
}

class AlacFiles : public TEntryFilesTest<&AlacEntry>
{
protected:
    // An ALAC file from a WAV of that codec; faststart puts the movie atom first.
    QString makeAlac(const char* name, const char* pcm, bool faststart, int rate = 44100, int channels = 2,
                     double seconds = 1.0)
    {
        const QString wave = path("source.wav");
        EXPECT_TRUE(MakeFileWithFFmpeg(wave, {"-c:a", pcm}, seconds, rate, channels));
        QStringList arguments{"-i", wave, "-c:a", "alac"};
        if (faststart)
            arguments << "-movflags" << "+faststart";
        const QString file = path(name);
        arguments << "-y" << file;
        EXPECT_TRUE(RunFFmpeg(arguments));
        return file;
    }
};

TEST_F(AlacFiles, EntryRecord)
{
    EXPECT_EQ(m_entry->info.flags, 0x3085u);
    EXPECT_EQ(m_entry->info.typeId, 29);
    EXPECT_EQ(m_entry->info.readSuffixes, QStringLiteral("m4a|m4p|alac"));
    EXPECT_EQ(m_entry->info.writeSuffixes, QStringLiteral("m4a|m4p|alac"));
    EXPECT_EQ(m_entry->info.openEncoder, nullptr);
    const FIO_THostInfo host = MakeFioHostInfo();
    EXPECT_EQ(AlacEntry(0, &host, nullptr), -1);
    TFIO_PluginInfo second;
    EXPECT_EQ(AlacEntry(1, &host, &second), 0);
}

TEST_F(AlacFiles, ReadsBothAtomOrdersBitForBit)
{
    struct TCase
    {
        const char* name;
        const char* pcm;
        bool faststart;
        int rate;
        int channels;
        int32_t bits;
    };
    const TCase cases[] = {
        {"media first.m4a", "pcm_s16le", false, 44100, 2, 16},
        {"movie first.m4a", "pcm_s16le", true, 44100, 2, 16},
        {"24 bit.m4a", "pcm_s24le", true, 96000, 2, 24},
        {"mono.M4A", "pcm_s16le", false, 22050, 1, 16},
        {"six.m4a", "pcm_s24le", false, 48000, 6, 24},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = makeAlac(c.name, c.pcm, c.faststart, c.rate, c.channels);
        TFile host(file, TFileOpenMode(EOpenFlag::Read));
        IFile* hostFile = &host;
        const QByteArray suffix = QFileInfo(file).suffix().toUtf8();
        EXPECT_EQ(AlacProbe(reinterpret_cast<FIO_HostFile*>(hostFile), nullptr, 0, suffix.constData()), 1);
        const TDecodedFile decoded = DecodeThroughEntrySlots(*m_entry, file, 3000);
        ASSERT_EQ(decoded.propertiesResult, 0);
        ASSERT_TRUE(decoded.opened);
        EXPECT_EQ(decoded.properties.sampleRate, c.rate);
        EXPECT_EQ(decoded.properties.channels, c.channels);
        EXPECT_EQ(decoded.properties.bitsPerSample, c.bits);
        EXPECT_GT(BitRate(decoded.properties), 0);
        EXPECT_EQ(decoded.samples.size(), size_t(c.rate * c.channels));
        EXPECT_LE(decoded.largestRead, 3000);
        EXPECT_DOUBLE_EQ(decoded.progress, 1.0);
        EXPECT_TRUE(decoded.raw == DecodeRawWithFFmpeg(file, c.bits)) << "not bit-exact";
    }
}

TEST_F(AlacFiles, ProbeWantsTheExtensionAndAnAlacFirstTrack)
{
    const QString alac = makeAlac("a.m4a", "pcm_s16le", false, 44100, 2, 0.2);
    const QString aac = path("aac.m4a");
    ASSERT_TRUE(MakeFileWithFFmpeg(aac, {"-c:a", "aac"}, 0.2));
    const QString video = path("video.m4a");
    ASSERT_TRUE(RunFFmpeg({"-f", "lavfi", "-i", "testsrc=size=32x32:rate=5:duration=0.4", "-i", alac, "-map", "0:v",
                           "-map", "1:a", "-c:v", "mpeg4", "-c:a", "copy", "-f", "mp4", "-y", video}));
    struct TCase
    {
        QString file;
        const char* extension;
        int32_t claimed;
    };
    const TCase cases[] = {
        {alac, "m4a", 1}, {alac, "ALAC", 1}, {alac, "mp4", 0}, {aac, "m4a", 0}, {video, "m4a", 0},
        {path("missing.m4a"), "m4a", 0},
    };
    for (const TCase& c : cases) {
        TFile host;
        host.open(c.file, TFileOpenMode(EOpenFlag::Read | EOpenFlag::NoThrow | EOpenFlag::Quiet));
        IFile* hostFile = &host;
        EXPECT_EQ(AlacProbe(reinterpret_cast<FIO_HostFile*>(hostFile), nullptr, 0, c.extension), c.claimed)
            << c.file.toStdString() << " " << c.extension;
    }
}

TEST_F(AlacFiles, DamagedTablesRefuseTheOpenInsteadOfAnEmptyFile)
{
    const QString file = makeAlac("whole.m4a", "pcm_s16le", true, 44100, 2, 1.0);
    const QByteArray bytes = ReadAll(file);
    const qsizetype stsz = bytes.indexOf("stsz");
    const qsizetype stco = bytes.indexOf("stco");
    const qsizetype stsc = bytes.indexOf("stsc");
    const qsizetype mdat = bytes.indexOf("mdat");
    ASSERT_GT(stsz, 0);
    ASSERT_GT(stco, 0);
    ASSERT_GT(stsc, 0);
    ASSERT_GT(mdat, stco); // the movie atom comes first
    const auto patched = [&](qsizetype at, quint32 value) {
        QByteArray copy = bytes;
        qToBigEndian<quint32>(value, copy.data() + at);
        return copy;
    };
    struct TCase
    {
        const char* name;
        QByteArray bytes;
        bool properties; // getProperties still succeeds
    };
    const TCase cases[] = {
        {"packet count beyond its atom", patched(stsz + 12, 0x0FFFFFFF), true},
        {"no packets", patched(stsz + 12, 0), true},
        {"chunk count beyond its atom", patched(stco + 8, 0x00FFFFFF), true},
        {"chunk offset past the end", patched(stco + 12, quint32(bytes.size())), true},
        {"first run after chunk 1", patched(stsc + 12, 2), true},
        {"media data cut off", bytes.left(mdat + 2000), true},
        {"movie atom cut off", bytes.left(stsz), false},
        {"garbage", QByteArray(3000, 'q'), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString damaged = path("damaged.m4a");
        ASSERT_TRUE(Put(damaged, c.bytes));
        const TDecodedFile decoded = DecodeThroughEntrySlots(*m_entry, damaged);
        EXPECT_EQ(decoded.propertiesResult == 0, c.properties);
        EXPECT_FALSE(decoded.opened);
        QFile device(damaged);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        TAlacPacketTable table;
        EXPECT_FALSE(ReadAlacPacketTable(device, table));
    }
}

} // namespace
