// MP4 tags: the block built from items (exact bytes), items read from made-up
// and FFmpeg-made files, and the rewrite of finished files in both atom
// orders, checked by decoding them before and after.

#include "codec_test_files.h"

#include "source/codecs/mp4/mp4_atoms.h"
#include "source/codecs/mp4/mp4_metadata.h"
#include "tests/support/test_files.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

namespace {

QByteArray Box(const QByteArray& type, const QByteArray& content)
{
    return Be32(uint32_t(content.size() + 8)) + type + content;
}

// A file of ftyp and a movie atom holding the given "udta" content.
QByteArray FileWithUserData(const char* brand, const QByteArray& udtaContent)
{
    return Box("ftyp", QByteArray(brand, 4) + Be32(0)) + Box("moov", Box("udta", udtaContent));
}

TMp4ItemList ItemsOf(QByteArray bytes)
{
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    return ReadMp4Items(device);
}

// The value atom of the one item in a block of one item.
QByteArray OnlyItem(const QByteArray& block)
{
    // udta 8, meta 12, hdlr 33, ilst 8
    return block.mid(61);
}

TEST(Mp4TagBlock, ItemsAreWrittenInTheirTypedForms)
{
    QByteArray png("\x89PNG\r\n\x1a\n" "rest", 12);
    QByteArray jfif("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00rest", 15);
    QByteArray exif("\xFF\xD8\xFF\xE1\x00\x10" "Exif\x00\x00rest", 16);
    struct TCase
    {
        const char* name;
        QByteArray key;
        QByteArray value;
        uint32_t typeWord; // 0: the item is left out
        QByteArray payload;
    };
    const QByteArray zero16("\0\0", 2);
    const TCase cases[] = {
        {"track and total", "trkn", "3/12", 31, zero16 + QByteArray("\0\3\0\x0c\0", 5)},
        {"track alone", "trkn", "7", 31, zero16 + QByteArray("\0\7\0\0\0", 5)},
        {"no track", "trkn", "", 31, zero16 + QByteArray("\0\0\0\0\0", 5)},
        {"disk", "disk", "2", 31, zero16 + QByteArray("\0\2\0\0", 4)},
        {"tempo", "tmpo", "120", 31, Be32(120)},
        {"compilation", "cpil", "1", 31, QByteArray(1, '\1')},
        {"text", "\xA9nam", "Title", 1, "Title"},
        {"png cover", "covr", png, 14, png},
        {"jfif cover", "covr", jfif, 13, jfif},
        {"exif cover", "covr", exif, 0, {}},
        {"tiny cover", "covr", "PNG", 0, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray block = BuildMp4TagBlock({{c.key, c.value}});
        const QByteArray item = OnlyItem(block);
        if (c.typeWord == 0) {
            EXPECT_TRUE(item.isEmpty());
            EXPECT_EQ(block.size(), 61);
            continue;
        }
        ASSERT_EQ(item.size(), 24 + c.payload.size());
        EXPECT_EQ(Mp4U32(item, 0), uint32_t(item.size()));
        EXPECT_EQ(item.mid(4, 4), c.key);
        EXPECT_EQ(Mp4U32(item, 8), uint32_t(item.size() - 8));
        EXPECT_EQ(item.mid(12, 4), QByteArray("data"));
        EXPECT_EQ(Mp4U32(item, 16), c.typeWord);
        EXPECT_EQ(Mp4U32(item, 20), 0u);
        EXPECT_EQ(item.mid(24), c.payload);
    }
}

TEST(Mp4TagBlock, FrameOfTheBlockAndTheIsrcItem)
{
    EXPECT_TRUE(BuildMp4TagBlock({}).isEmpty());
    const QByteArray block = BuildMp4TagBlock({{"ISRC", "USRC17607839"}});
    const int n = block.size() - 61;
    const QByteArray expectedItem = Be32(uint32_t(n)) + "----" + Be32(28) + "mean" + Be32(0) + "com.apple.iTunes"
        + Be32(16) + "name" + Be32(0) + "ISRC" + Be32(28) + "data" + Be32(1) + Be32(0) + "USRC17607839";
    EXPECT_EQ(OnlyItem(block), expectedItem);
    EXPECT_EQ(Mp4U32(block, 0), uint32_t(n + 61));
    EXPECT_EQ(block.mid(4, 4), QByteArray("udta"));
    EXPECT_EQ(Mp4U32(block, 8), uint32_t(n + 53));
    EXPECT_EQ(block.mid(12, 4), QByteArray("meta"));
    EXPECT_EQ(block.mid(20, 33),
              Be32(33) + "hdlr" + Be32(0) + Be32(0) + "mdir" + "appl" + Be32(0) + Be32(0) + QByteArray(1, '\0'));
    EXPECT_EQ(Mp4U32(block, 53), uint32_t(n + 8));
    EXPECT_EQ(block.mid(57, 4), QByteArray("ilst"));
}

TEST(Mp4Items, ReadFromMadeUpFiles)
{
    const TMp4ItemList items{{"\xA9nam", "Name"}, {"\xA9" "ART", "Artist"}, {"ISRC", "GBAYE0601498"}};
    const QByteArray block = BuildMp4TagBlock(items);
    const QByteArray udtaContent = block.mid(8);
    EXPECT_EQ(ItemsOf(FileWithUserData("M4A ", udtaContent)), items);
    EXPECT_EQ(ItemsOf(FileWithUserData("mp42", udtaContent)), items);
    EXPECT_EQ(ItemsOf(FileWithUserData("isom", udtaContent)), items);
    EXPECT_TRUE(ItemsOf(FileWithUserData("qt  ", udtaContent)).isEmpty());

    // An ISRC with a hyphen is not an ISRC: the item goes.
    const QByteArray hyphen = BuildMp4TagBlock({{"\xA9nam", "N"}, {"ISRC", "GB-YE0601498"}});
    EXPECT_EQ(ItemsOf(FileWithUserData("M4A ", hyphen.mid(8))), (TMp4ItemList{{"\xA9nam", "N"}}));

    // A handler other than "mdir" (with zero reserved words) leaves no items.
    QByteArray otherHandler = udtaContent;
    otherHandler.replace("mdir", "soun");
    EXPECT_TRUE(ItemsOf(FileWithUserData("M4A ", otherHandler)).isEmpty());

    // 3GPP asset atoms: version, flags and language before the value.
    const QByteArray asset = Box("titl", Be32(0) + QByteArray("\x15\xc7", 2) + "Clip");
    const QByteArray tiny = Box("perf", Be32(0) + QByteArray(2, '\0')); // 14 bytes: no value
    EXPECT_EQ(ItemsOf(FileWithUserData("3gp4", asset + tiny)), (TMp4ItemList{{"titl", "Clip"}}));

    // Damage ends the list with what came before it.
    const QByteArray whole = FileWithUserData("M4A ", udtaContent);
    for (qsizetype cut = 0; cut < whole.size(); cut += 7) {
        const TMp4ItemList partial = ItemsOf(whole.left(cut));
        EXPECT_LE(partial.size(), items.size());
    }
    QByteArray lying = whole;
    qToBigEndian<quint32>(0x7FFFFFF0, lying.data() + whole.indexOf("\xA9" "ART") - 4);
    EXPECT_EQ(ItemsOf(lying), (TMp4ItemList{{"\xA9nam", "Name"}}));
}

using Mp4Rewrite = TFFmpegFilesTest;

TEST_F(Mp4Rewrite, FFmpegsTagsAreRead)
{
    const QString file = path("tagged.m4a");
    ASSERT_TRUE(MakeFileWithFFmpeg(file, {"-c:a", "aac", "-metadata", "title=Ffmpeg Title", "-metadata",
                                          "artist=Ffmpeg Artist", "-metadata", "track=3/12"},
                                   0.3));
    const TMp4ItemList items = ReadMp4ItemsFromPath(file);
    const auto value = [&](const QByteArray& key) {
        for (const auto& [itemKey, itemValue] : items) {
            if (itemKey == key)
                return itemValue;
        }
        return QByteArray("<none>");
    };
    EXPECT_EQ(value("\xA9nam"), QByteArray("Ffmpeg Title"));
    EXPECT_EQ(value("\xA9" "ART"), QByteArray("Ffmpeg Artist"));
    EXPECT_EQ(value("trkn"), QByteArray("\0\0\0\3\0\x0c\0\0", 8));
    EXPECT_TRUE(ReadMp4ItemsFromPath(path("missing.m4a")).isEmpty());
}

TEST_F(Mp4Rewrite, BothAtomOrdersKeepTheirAudio)
{
    struct TCase
    {
        const char* name;
        QStringList options;
        int32_t bits; // how the audio is compared before and after
    };
    const TCase cases[] = {
        {"aac media first.m4a", {"-c:a", "aac"}, -32},
        {"aac movie first.m4a", {"-c:a", "aac", "-movflags", "+faststart"}, -32},
        {"alac movie first.m4a", {"-c:a", "alac", "-movflags", "+faststart"}, 16},
        {"aac mp4 brand.mp4", {"-c:a", "aac", "-movflags", "+faststart", "-metadata", "title=Old"}, -32},
    };
    const TMp4ItemList items{{"\xA9nam", "New Title"}, {"trkn", "5/9"}, {"ISRC", "USRC17607839"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        ASSERT_TRUE(MakeFileWithFFmpeg(file, c.options, 2.0));
        const QByteArray before = DecodeRawWithFFmpeg(file, c.bits);
        ASSERT_FALSE(before.isEmpty());
        ASSERT_TRUE(WriteMp4Items(file, path("rewrite.tmp"), items));
        EXPECT_FALSE(QFileInfo::exists(path("rewrite.tmp")));
        EXPECT_TRUE(DecodeRawWithFFmpeg(file, c.bits) == before) << "the audio moved away from its offsets";
        const TMp4ItemList read = ReadMp4ItemsFromPath(file);
        ASSERT_EQ(read.size(), 3);
        EXPECT_EQ(read[0], items[0]);
        EXPECT_EQ(read[1].second, QByteArray("\0\0\0\5\0\x09\0", 7));
        EXPECT_EQ(read[2], items[2]);
        EXPECT_TRUE(MediaInfo(file).contains(QStringLiteral("New Title")));
        QFile::remove(file);
    }
}

TEST_F(Mp4Rewrite, EmptyListRemovesTheUserDataOrCopiesUnchanged)
{
    const QString file = path("tags.m4a");
    ASSERT_TRUE(MakeFileWithFFmpeg(file, {"-c:a", "aac", "-movflags", "+faststart", "-metadata", "title=Gone"}, 1.0));
    const QByteArray before = ReadAll(file);
    QFile device(file);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    TMp4AtomHeader moov, udta;
    ASSERT_TRUE(FindMp4Atom(device, "moov", EMp4HeaderRule::Navigation, -1, &moov));
    ASSERT_TRUE(FindMp4Atom(device, "udta", EMp4HeaderRule::Navigation, moov.end(), &udta));
    device.close();
    const QByteArray audio = DecodeRawWithFFmpeg(file, -32);
    ASSERT_TRUE(WriteMp4Items(file, path("t.tmp"), {}));
    const QByteArray after = ReadAll(file);
    EXPECT_EQ(after.size(), before.size() - qsizetype(udta.size));
    EXPECT_EQ(Mp4U32(after, moov.start), uint32_t(moov.size - udta.size));
    EXPECT_TRUE(ReadMp4ItemsFromPath(file).isEmpty());
    EXPECT_TRUE(DecodeRawWithFFmpeg(file, -32) == audio);
    // Without a user data atom nothing changes at all.
    ASSERT_TRUE(WriteMp4Items(file, path("t.tmp"), {}));
    EXPECT_EQ(ReadAll(file), after);
}

TEST_F(Mp4Rewrite, FilesItCannotRewriteStayAsTheyWere)
{
    const QString fragmented = path("fragmented.mp4");
    ASSERT_TRUE(MakeFileWithFFmpeg(fragmented, {"-c:a", "aac", "-movflags", "frag_keyframe+empty_moov"}, 1.0));
    const QString garbage = path("garbage.m4a");
    ASSERT_TRUE(Put(garbage, QByteArray(4000, 'g')));
    const QString noMovie = path("nomovie.m4a");
    ASSERT_TRUE(Put(noMovie, Box("ftyp", "M4A " + Be32(0)) + Box("mdat", QByteArray(100, 'm'))));
    const QString cut = path("cut.m4a");
    ASSERT_TRUE(MakeFileWithFFmpeg(cut, {"-c:a", "aac"}, 1.0));
    const QByteArray whole = ReadAll(cut);
    ASSERT_TRUE(Put(cut, whole.left(whole.size() - 50)));
    const TMp4ItemList items{{"\xA9nam", "Never"}};
    for (const QString& file : {fragmented, garbage, noMovie, cut}) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray before = ReadAll(file);
        EXPECT_FALSE(WriteMp4Items(file, path("never.tmp"), items));
        EXPECT_EQ(ReadAll(file), before);
        EXPECT_FALSE(QFileInfo::exists(path("never.tmp")));
    }
    EXPECT_FALSE(WriteMp4Items(path("missing.m4a"), path("never.tmp"), items));
}

} // namespace
