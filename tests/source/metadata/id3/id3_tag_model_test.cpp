#include "source/metadata/id3/id3_tag_model.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/private_chunks.h"
#include "source/metadata/id3/id3_frame_body.h"
#include "source/metadata/id3/id3_frame_table.h"
#include "tests/source/metadata/id3_bytes.h"
#include "tests/source/metadata/riff_bytes.h"

#include <gtest/gtest.h>

// Named: its using-directives stay inside, out of the other sources of a unity batch.
namespace id3_tag_model_test {

using namespace Id3Bytes;

// The frames of a tag as written, in order: id and shown value.
QList<QPair<QByteArray, QString>> FramesInOrder(const QByteArray& tag)
{
    QList<QPair<QByteArray, QString>> frames;
    if (tag.size() < 10)
        return frames;
    qsizetype position = 10;
    while (position + 10 <= tag.size() && IsId3FrameId(tag.constData() + position)) {
        const QByteArray id = tag.mid(position, 4);
        const qsizetype size = ReadId3Number(tag.constData() + position + 4, 4, false);
        const QByteArray body = tag.mid(position + 10, size);
        frames.append({id, id == "APIC" ? QString::fromLatin1(body.right(3)) : Id3FrameValue(id, body)});
        position += 10 + size;
    }
    return frames;
}

qsizetype EmptyEntries(const Id3FrameMap& map)
{
    return std::count_if(map.cbegin(), map.cend(), [](const QByteArray& body) { return body.isEmpty(); });
}

QByteArray Picture(const char* data)
{
    return MakeId3PictureBody("image/png", 3, {}, data);
}

TEST(Id3TagModelTest, PlaceholdersForEveryRow)
{
    const TId3TagModel model = ReadId3TagModel(TextTag({{"TIT2", "Title"}}));
    EXPECT_EQ(model.known.size(), 49); // TIT2 and 48 empty rows: every id but TIT2 and COMM
    EXPECT_EQ(EmptyEntries(model.known), 48);
    EXPECT_FALSE(model.known.contains("COMM"));
    ASSERT_EQ(model.special.size(), 1);
    EXPECT_TRUE(model.special.value("COMM").isEmpty()); // the empty main comment
    EXPECT_TRUE(model.other.isEmpty());
    EXPECT_TRUE(model.pictures.isEmpty());
    EXPECT_EQ(FramesInOrder(WriteId3TagModel(model)), (QList<QPair<QByteArray, QString>>{{"TIT2", "Title"}}));

    const TId3TagModel two = ReadId3TagModel(Tag(3, Frame("TXXX", Described("a", "1")) + Frame("TXXX", Described("b", "2"))));
    const QList<QByteArray> bodies = two.known.values("TXXX");
    ASSERT_EQ(bodies.size(), 3);
    EXPECT_TRUE(std::as_const(two.known).find("TXXX").value().isEmpty()); // the free row first
}

TEST(Id3TagModelTest, MainCommentAndPictures)
{
    const QByteArray tag = Tag(3, Frame("APIC", Picture("one")) + Frame("COMM", Comment("note", "described"))
                                      + Frame("COMM", Comment("", "main")) + Frame("XYZW", "kept")
                                      + Frame("APIC", Picture("two")) + Frame("USLT", Comment("", "la la")));
    const TId3TagModel model = ReadId3TagModel(tag);
    ASSERT_EQ(model.known.values("COMM").size(), 1);
    EXPECT_EQ(Id3FrameValue("COMM", model.known.value("COMM")), u"described");
    EXPECT_EQ(Id3FrameValue("COMM", model.special.value("COMM")), u"main");
    EXPECT_EQ(model.special.values("USLT").size(), 1);
    EXPECT_EQ(model.other.value("XYZW"), "kept");
    ASSERT_EQ(model.pictures.size(), 2);
    EXPECT_TRUE(model.pictures[0].endsWith("one"));
    EXPECT_TRUE(model.pictures[1].endsWith("two"));

    const QList<QPair<QByteArray, QString>> expected = {{"APIC", "one"}, {"APIC", "two"},
                                                       {"COMM", "main"}, {"COMM", "described"},
                                                       {"USLT", "la la"}, {"XYZW", ""}};
    EXPECT_EQ(FramesInOrder(WriteId3TagModel(model)), expected);

    // Every comment described: no main comment.
    const TId3TagModel described = ReadId3TagModel(Tag(3, Frame("COMM", Comment("d", "x"))));
    EXPECT_FALSE(described.special.contains("COMM"));
}

TEST(Id3TagModelTest, CopiesShareUntilChanged)
{
    TId3TagModel model = ReadId3TagModel(TextTag({{"TIT2", "T"}}));
    const TId3TagModel copy = model;
    model.known.remove("TIT2");
    EXPECT_TRUE(copy.known.contains("TIT2"));
    EXPECT_TRUE(WriteId3TagModel(InitId3TagModel()).isEmpty());
}

TEST(Id3TagModelTest, SetFrame)
{
    const QByteArray tag = TextTag({{"TIT2", "One"}, {"TIT2", "Two"}, {"TALB", "Album"}});
    QByteArray list = RiffBytes::Chunk("bext", "b") + RiffBytes::Chunk("ID32", tag);
    SetId3Frame(tag, list, "TIT2", QStringLiteral("New"));
    EXPECT_EQ(FramesInOrder(FindChunk(list, "id3 ")),
              (QList<QPair<QByteArray, QString>>{{"TALB", "Album"}, {"TIT2", "New"}}));
    EXPECT_TRUE(FindChunk(list, "ID32").isEmpty()); // replaced in place under "id3 "
    EXPECT_TRUE(list.startsWith(RiffBytes::Chunk("bext", "b")));

    const QByteArray titleOnly = TextTag({{"TIT2", "One"}});
    QByteArray single = RiffBytes::Chunk("id3 ", titleOnly);
    SetId3Frame(titleOnly, single, "TIT2", {});
    EXPECT_TRUE(single.isEmpty());

    QByteArray none;
    SetId3Frame({}, none, "TIT2", QStringLiteral("Episode"));
    EXPECT_EQ(FramesInOrder(FindId3Chunk(none)), (QList<QPair<QByteArray, QString>>{{"TIT2", "Episode"}}));
}

TEST(Id3TagModelTest, Isrc)
{
    EXPECT_EQ(GetId3Isrc(TextTag({{"TIT2", "T"}, {"TSRC", "USRC17607839"}, {"TSRC", "second"}})), "USRC17607839");
    EXPECT_TRUE(GetId3Isrc(TextTag({{"TIT2", "T"}})).isEmpty());
    EXPECT_TRUE(GetId3Isrc({}).isEmpty());
    EXPECT_TRUE(GetId3Isrc("ID3 garbage").isEmpty());
}

} // namespace id3_tag_model_test
