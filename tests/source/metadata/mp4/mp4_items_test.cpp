#include "source/metadata/mp4/mp4_items.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/id3/id3_frame_body.h"
#include "source/metadata/id3/id3_tag.h"
#include "tests/source/metadata/id3_bytes.h"

#include <QtGui/QPixmap>

#include <gtest/gtest.h>

namespace {

using Id3Bytes::Bytes;

// The frames of the "id3 " chunk: id and shown value, in tag order.
QList<QPair<QByteArray, QString>> FramesOf(const QByteArray& list)
{
    QList<QPair<QByteArray, QString>> frames;
    const Id3FrameMap map = ExtractId3Frames(FindChunk(list, "id3 "));
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        frames.append({it.key(), Id3FrameValue(it.key(), it.value())});
    return frames;
}

QString Single(const QByteArray& key, const QByteArray& data, QByteArray* frameId = nullptr)
{
    const auto frames = FramesOf(Mp4ItemsToId3Chunk({{key, data}}));
    if (frames.size() != 1)
        return QStringLiteral("<%1 frames>").arg(frames.size());
    if (frameId)
        *frameId = frames[0].first;
    return frames[0].second;
}

TEST(Mp4ItemsTest, Table)
{
    const struct
    {
        const char* key;
        const char* frame;
    } rows[] = {{"\xA9nam", "TIT2"}, {"aART", "TPE2"}, {"cpil", "TCMP"}, {"\xA9" "cmt", "COMM"}, {"\xA9lyr", "USLT"},
                {"covr", "APIC"},    {"ISRC", "TSRC"}, {"\xA9" "aut", "TEXT"}, {"\xA9too", "TSSE"}};
    for (const auto& row : rows) {
        EXPECT_EQ(Id3FrameIdToMp4Item(row.frame), QByteArray(row.key)) << row.frame;
        EXPECT_EQ(Mp4ItemToId3FrameId(row.key), QByteArray(row.frame)) << row.frame;
    }
    EXPECT_TRUE(Id3FrameIdToMp4Item("TKEY").isEmpty());
    EXPECT_TRUE(Mp4ItemToId3FrameId("\xA9xyz").isEmpty());
    EXPECT_TRUE(Mp4ItemToId3FrameId("----").isEmpty());
}

TEST(Mp4ItemsTest, ItemsToFrames)
{
    const struct
    {
        const char* name;
        QByteArray key;
        QByteArray data;
        const char* text; // "<0 frames>" when the item is passed over
    } cases[] = {
        {"track of total", "trkn", Bytes({0, 0, 0, 3, 0, 12, 0, 0}), "3/12"},
        {"track alone", "trkn", Bytes({0, 0, 0, 5, 0, 0, 0, 0}), "5"},
        {"track too short", "trkn", Bytes({0, 0, 0, 3}), "<0 frames>"},
        {"disc of exactly six bytes", "disk", Bytes({0, 0, 0, 1, 0, 2}), "1/2"},
        {"tempo in two bytes", "tmpo", Bytes({0, 120}), "120"},
        {"tempo in four bytes", "tmpo", Bytes({0, 0, 0, 120}), "120"},
        {"tempo in three bytes", "tmpo", Bytes({0, 0, 120}), "<0 frames>"},
        {"compilation", "cpil", Bytes({1}), "yes"},
        {"no compilation", "cpil", Bytes({0}), "<0 frames>"},
        {"text", "\xA9nam", QStringLiteral("Caf\u00e9").toUtf8(), "Caf\u00e9"},
        {"ISRC", "ISRC", "USRC17607839", "USRC17607839"},
        {"unknown key", "\xA9xyz", "x", "<0 frames>"},
        {"free-form", "----", "x", "<0 frames>"},
        {"empty data", "\xA9nam", {}, "<0 frames>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Single(c.key, c.data), QString::fromUtf8(c.text)) << c.name;

    QByteArray frame;
    EXPECT_EQ(Single("\xA9lyr", "a\rb", &frame), u"a\nb");
    EXPECT_EQ(frame, "USLT");
    EXPECT_EQ(Single("\xA9lyr", "a\rb\nc"), u"ab\nc"); // a text with line feeds keeps them only
    EXPECT_EQ(Single("\xA9" "cmt", "note", &frame), u"note");
    EXPECT_EQ(frame, "COMM");

    EXPECT_TRUE(Mp4ItemsToId3Chunk({}).isEmpty());
    EXPECT_TRUE(Mp4ItemsToId3Chunk({{"\xA9xyz", "x"}, {"tmpo", "abc"}}).isEmpty());
    const QByteArray list = Mp4ItemsToId3Chunk({{"\xA9nam", "T"}});
    EXPECT_EQ(list, MakeChunk(FindChunk(list, "id3 "), "id3 ")); // exactly one chunk
}

TEST(Mp4ItemsTest, Pictures)
{
    const QByteArray png = Bytes({0x89, 'P', 'N', 'G', 1, 2});
    const QByteArray jpeg = Bytes({0xFF, 0xD8, 0xFF, 0xE0, 1});
    const TId3TagModel model = ReadId3TagModel(FindChunk(
        Mp4ItemsToId3Chunk({{"covr", png}, {"covr", jpeg}, {"covr", Bytes({1, 2, 3})}}), "id3 "));
    ASSERT_EQ(model.pictures.size(), 2);
    QByteArray mime;
    QByteArray bytes;
    DecodeId3Picture(model.pictures[0], nullptr, nullptr, &mime, &bytes);
    EXPECT_EQ(mime, "image/png");
    EXPECT_EQ(bytes, png);
    DecodeId3Picture(model.pictures[1], nullptr, nullptr, &mime, &bytes);
    EXPECT_EQ(mime, "image/jpeg");

    const TMp4ItemList items = Id3TagModelToMp4Items(model);
    EXPECT_EQ(items, (TMp4ItemList{{"covr", png}, {"covr", jpeg}}));
}

TEST(Mp4ItemsTest, FramesToItems)
{
    using namespace Id3Bytes;
    TId3TagModel model = ReadId3TagModel(TextTag({{"TIT2", "One"}, {"TIT2", "Two"}, {"TCMP", "no matter"},
                                                  {"TSRC", "USRC17607839"}, {"TPOS", "1/2"}, {"TBPM", "120"},
                                                  {"TPE1", "Artist"}, {"TALB", "Album"}, {"TKEY", "Am"}}));
    AddId3Frame(model.special, "COMM", MakeId3CommentBody(QStringLiteral("desc"), QStringLiteral("note")));
    AddId3Frame(model.other, "TDRC", MakeId3FrameBody("TDRC", {}, QStringLiteral("2024")));
    model.pictures.append(MakeId3PictureBody("image/png", 3, QStringLiteral("cover"), "PNGDATA"));
    const TMp4ItemList items = Id3TagModelToMp4Items(model);
    const TMp4ItemList expected = {
        {"ISRC", "USRC17607839"}, {"cpil", "1"}, {"disk", "1/2"}, {"tmpo", "120"}, {"\xA9" "ART", "Artist"},
        {"\xA9" "alb", "Album"}, {"\xA9" "cmt", "note"}, {"\xA9nam", "One"}, {"\xA9nam", "Two"}, {"covr", "PNGDATA"},
    };
    ASSERT_EQ(items.size(), expected.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].first, expected[i].first) << i;
        if (items[i].first != "\xA9nam") {
            EXPECT_EQ(items[i].second, expected[i].second) << i; // equal keys: no fixed order
        }
    }
    EXPECT_TRUE(Id3TagModelToMp4Items(InitId3TagModel()).isEmpty());
    EXPECT_TRUE(Id3TagToMp4Items(MakeChunk("x", "bext")).isEmpty());
    EXPECT_EQ(Id3TagToMp4Items(MakeChunk(TextTag({{"TIT2", "T"}}), "ID32")), (TMp4ItemList{{"\xA9nam", "T"}}));
}

} // namespace
