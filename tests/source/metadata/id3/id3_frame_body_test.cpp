#include "source/metadata/id3/id3_frame_body.h"

#include "source/metadata/id3/id3_frame_table.h"
#include "tests/source/metadata/id3_bytes.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Id3Bytes::Bytes;

QByteArray Z(const char* text)
{
    return QByteArray(text) + '\0';
}

TEST(Id3FrameTableTest, NamesOrderAndVersion2Ids)
{
    InitId3FrameTables();
    EXPECT_EQ(Id3FrameNames().size(), 50);
    EXPECT_EQ(Id3StandardFrameOrder().size(), 21);
    EXPECT_EQ(Id3EditableFrameIds().size(), 52);
    EXPECT_EQ(Id3FrameName("TIT2"), u"Title");
    EXPECT_TRUE(Id3FrameNames().contains("TXXX"));
    EXPECT_TRUE(Id3FrameName("TXXX").isEmpty());
    EXPECT_FALSE(Id3FrameNames().contains("APIC"));
    EXPECT_TRUE(Id3EditableFrameIds().contains("APIC"));
    EXPECT_TRUE(Id3EditableFrameIds().contains("USLT"));
    EXPECT_TRUE(Id3FrameName("XYZW").isEmpty());

    EXPECT_EQ(Id3v22FrameId("TRK"), "TRCK");
    EXPECT_EQ(Id3v22FrameId("PIC"), "APIC");
    EXPECT_EQ(Id3v22FrameId("TOT"), "TOAL");
    EXPECT_EQ(Id3v22FrameId("XYZ"), "");

    QList<QByteArray> ids{"WXXX", "TALB", "TENC", "TIT2", "COMM", "POPM", "AAAA"};
    std::sort(ids.begin(), ids.end(), Id3FrameIdLess);
    EXPECT_EQ(ids, (QList<QByteArray>{"TIT2", "TALB", "POPM", "AAAA", "COMM", "TENC", "WXXX"}));
}

TEST(Id3FrameBodyTest, ValuesAndDescriptions)
{
    const struct
    {
        const char* name;
        QByteArray id;
        QByteArray body;
        QString value;
        QString description;
    } cases[] = {
        {"Latin-1 up to its zero", "TIT2", Bytes({0}) + Z("Song") + "Other", u"Song"_qs, {}},
        {"UTF-16 little-endian mark", "TIT2", Bytes({1, 0xFF, 0xFE, 'S', 0, 'o', 0, 0, 0}), u"So"_qs, {}},
        {"UTF-16 big-endian mark", "TIT2", Bytes({1, 0xFE, 0xFF, 0, 'S', 0, 'o'}), u"So"_qs, {}},
        {"UTF-16 big-endian without mark", "TIT2", Bytes({2, 0, 'S', 0, 'o'}), u"So"_qs, {}},
        {"UTF-16 without mark", "TIT2", Bytes({1, 'S', 0, 'o', 0}), u"So"_qs, {}},
        {"odd last UTF-16 byte", "TIT2", Bytes({1, 0xFF, 0xFE, 'S', 0, 'o'}), u"S"_qs, {}},
        {"UTF-8", "TIT2", Bytes({3, 0xC3, 0xA9, 0}), u"\u00e9"_qs, {}},
        {"unknown encoding", "TIT2", Bytes({7}) + "Song", {}, {}},
        {"only the first of several values", "TPE1", Bytes({0}) + Z("A") + Z("B"), u"A"_qs, {}},
        {"TXXX", "TXXX", Bytes({0}) + Z("REPLAYGAIN_TRACK_GAIN") + "+000.00 dB", u"+000.00 dB"_qs,
         u"REPLAYGAIN_TRACK_GAIN"_qs},
        {"TXXX with two zeros", "TXXX", Bytes({0}) + Z("REPLAYGAIN_TRACK_GAIN") + "+000.00 dB" + Bytes({0, 0}),
         u"+000.00 dB"_qs, u"REPLAYGAIN_TRACK_GAIN"_qs},
        {"TXXX in UTF-16", "TXXX", Bytes({1, 0xFF, 0xFE, 'd', 0, 0, 0, 0xFF, 0xFE, 'v', 0}), u"v"_qs, u"d"_qs},
        {"COMM of another language", "COMM", Bytes({0}) + "fra" + Bytes({0}) + "texte", u"texte"_qs, {}},
        {"COMM with a description", "COMM", Bytes({0}) + "eng" + Z("desc") + "text", u"text"_qs, u"desc"_qs},
        {"COMM cut short", "COMM", Bytes({0, 'e'}), {}, {}},
        {"USLT", "USLT", Bytes({0}) + "eng" + Bytes({0}) + "la la", u"la la"_qs, {}},
        {"POPM 0 is no rating", "POPM", Z("a@b") + Bytes({0, 0, 0, 0, 1}), {}, {}},
        {"POPM 196", "POPM", Z("a@b") + Bytes({196}), u"8"_qs, {}},
        {"POPM 255", "POPM", Bytes({0, 255}), u"10"_qs, {}},
        {"POPM 128", "POPM", Bytes({0, 128}), u"5"_qs, {}},
        {"POPM 12", "POPM", Bytes({0, 12}), u"0"_qs, {}},
        {"POPM without a rating byte", "POPM", Z("a@b"), {}, {}},
        {"URL", "WOAR", Z("http://a.b"), u"http://a.b"_qs, {}},
        {"WXXX", "WXXX", Bytes({0}) + Z("home") + Z("http://c.d"), u"http://c.d"_qs, u"home"_qs},
        {"a picture has no value", "APIC", Bytes({0}) + Z("image/png") + "x", {}, {}},
        {"unknown id", "XYZW", Bytes({0}) + "text", {}, {}},
        {"short id", "TT2", Bytes({0}) + "text", {}, {}},
        {"empty body", "TIT2", {}, {}, {}},
    };
    for (const auto& c : cases) {
        QString description;
        EXPECT_EQ(Id3FrameValue(c.id, c.body, &description), c.value) << c.name;
        EXPECT_EQ(description, c.description) << c.name;
    }
}

TEST(Id3FrameBodyTest, BodiesFromEditedTexts)
{
    const struct
    {
        const char* name;
        QByteArray id;
        QString description;
        QString text;
        QByteArray body;
        QString normalised;
    } cases[] = {
        {"ASCII title", "TIT2", {}, u"Title"_qs, Bytes({0}) + Z("Title"), u"Title"_qs},
        {"title beyond ASCII", "TIT2", {}, u"\u00e9"_qs, Bytes({1, 0xFF, 0xFE, 0xE9, 0, 0, 0}), u"\u00e9"_qs},
        {"TXXX: both in UTF-16 when the value needs it", "TXXX", u"A"_qs, u"\u00fc"_qs,
         Bytes({1, 0xFF, 0xFE, 'A', 0, 0, 0, 0xFF, 0xFE, 0xFC, 0, 0, 0}), u"\u00fc"_qs},
        {"TCOMM carries its description", "TCOMM", u"d"_qs, u"t"_qs, Bytes({0}) + Z("d") + Z("t"), u"t"_qs},
        {"rating 8", "POPM", {}, u"8"_qs, Bytes({0, 204, 0, 0, 0, 0}), u"8"_qs},
        {"rating 12 is 10", "POPM", {}, u"12"_qs, Bytes({0, 255, 0, 0, 0, 0}), u"10"_qs},
        {"rating -3 is 0", "POPM", {}, u"-3"_qs, Bytes({0, 0, 0, 0, 0, 0}), u"0"_qs},
        {"rating that is no number", "POPM", {}, u"good"_qs, Bytes({0, 0, 0, 0, 0, 0}), u"0"_qs},
        {"no rating", "POPM", {}, {}, {}, {}},
        {"URL", "WOAR", {}, u"http://a"_qs, Z("http://a"), u"http://a"_qs},
        {"WXXX without a description", "WXXX", {}, u"http://a"_qs, Bytes({0, 0}) + Z("http://a"), u"http://a"_qs},
        {"comment of blanks and returns", "COMM", {}, u"  \r\n \r "_qs, {}, u"  \r\n \r "_qs},
        {"comment trimmed, returns removed", "COMM", {}, u" Text\r\nline "_qs,
         Bytes({0}) + "eng" + Bytes({0}) + Z("Text\nline"), u" Text\r\nline "_qs},
    };
    for (const auto& c : cases) {
        QString normalised;
        EXPECT_EQ(MakeId3FrameBody(c.id, c.description, c.text, &normalised), c.body) << c.name;
        EXPECT_EQ(normalised, c.normalised) << c.name;
    }
    EXPECT_EQ(MakeId3PlainCommentBody(u"x"_qs), Bytes({0}) + "eng" + Bytes({0}) + Z("x"));
    EXPECT_TRUE(HasId3Description("TCOMM"));
    EXPECT_FALSE(HasId3Description("COMM"));
}

TEST(Id3FrameBodyTest, EditedTextsReadBack)
{
    const struct
    {
        QByteArray id;
        QString description;
        QString text;
    } cases[] = {
        {"TIT2", {}, u"Plain"_qs},
        {"TPE1", {}, u"\u00c5sa \u20ac"_qs},
        {"TXXX", u"K\u00e9y"_qs, u"v"_qs},
        {"COMM", u"note"_qs, u"Line one\nline two"_qs},
        {"WXXX", u"site"_qs, u"http://x.y/z"_qs},
        {"POPM", {}, u"7"_qs},
        {"TRCK", {}, u"3/12"_qs},
    };
    for (const auto& c : cases) {
        QString description;
        EXPECT_EQ(Id3FrameValue(c.id, MakeId3FrameBody(c.id, c.description, c.text), &description), c.text)
            << c.id.constData();
        EXPECT_EQ(description, c.description) << c.id.constData();
    }
}

QByteArray PngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(Id3FrameBodyTest, Pictures)
{
    const QByteArray png = PngBytes(3, 2);
    const QByteArray body = MakeId3PictureBody("image/png", 3, {}, png);
    EXPECT_EQ(body, Bytes({0}) + Z("image/png") + Bytes({3, 0}) + png);

    const struct
    {
        const char* name;
        QByteArray body;
        int type;
        QString description;
        QByteArray mime;
        bool image;
    } cases[] = {
        {"plain", body, 3, {}, "image/png", true},
        {"UTF-16 description", MakeId3PictureBody("image/png", 4, u"Front \u00e9"_qs, png), 4, u"Front \u00e9"_qs,
         "image/png", true},
        {"the format comes from the data, not the MIME type", MakeId3PictureBody("image/jpeg", 0, {}, png), 0, {},
         "image/jpeg", true},
        {"unreadable image", MakeId3PictureBody("image/png", 3, u"d"_qs, "not a picture"), 3, u"d"_qs, "image/png",
         false},
        {"cut after the MIME type", Bytes({0}) + Z("image/png"), 0, {}, "image/png", false},
        {"MIME type without its zero", Bytes({0}) + "image/png", 0, {}, "image/png", false},
        {"empty", {}, 0, {}, "", false},
    };
    for (const auto& c : cases) {
        int type = -1;
        QString description;
        QByteArray mime;
        QByteArray picture;
        const QPixmap pixmap = DecodeId3Picture(c.body, &type, &description, &mime, &picture);
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(description, c.description) << c.name;
        EXPECT_EQ(mime, c.mime) << c.name;
        EXPECT_EQ(!pixmap.isNull(), c.image) << c.name;
        if (c.image) {
            EXPECT_EQ(pixmap.size(), QSize(3, 2)) << c.name;
            EXPECT_EQ(picture, png) << c.name;
        }
    }
}

} // namespace
