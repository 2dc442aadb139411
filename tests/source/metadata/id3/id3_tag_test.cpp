#include "source/metadata/id3/id3_tag.h"

#include "source/metadata/id3/id3_frame_body.h"
#include "tests/source/metadata/id3_bytes.h"
#include "tests/support/log_capture.h"


#include <gtest/gtest.h>

// Named: its using-directives stay inside, out of the other sources of a unity batch.
namespace id3_tag_test {

using namespace Id3Bytes;

QByteArray Frame2(const char* id, const QByteArray& body)
{
    const auto size = uint32_t(body.size());
    return QByteArray(id, 3) + char(size >> 16) + char(size >> 8) + char(size) + body;
}

TEST(Id3TagTest, Numbers)
{
    EXPECT_EQ(ReadId3Number(Bytes({0, 0, 2, 1}).constData(), 4, true), 257);
    EXPECT_EQ(ReadId3Number(Bytes({0, 0, 1, 0x80}).constData(), 4, true), 384); // not syncsafe after all
    EXPECT_EQ(ReadId3Number(Bytes({0, 0, 2, 1}).constData(), 4, false), 513);
    EXPECT_EQ(ReadId3Number(Bytes({1, 2, 3}).constData(), 3, false), 0x010203);
    EXPECT_EQ(ReadId3Number(Bytes({0x80, 0, 0, 0}).constData(), 4, false), INT32_MIN);
    EXPECT_EQ(ReadId3Number("", 0, true), 0);
    EXPECT_EQ(MakeSyncsafeSize(300), Bytes({0, 0, 2, 0x2C}));
    EXPECT_EQ(MakeSyncsafeSize(0x0FFFFFFF), Bytes({0x7F, 0x7F, 0x7F, 0x7F}));
    EXPECT_EQ(ResyncId3Data(Bytes({0xFF, 0, 0})), Bytes({0xFF, 0}));
    EXPECT_EQ(ResyncId3Data(Bytes({0xFF, 0, 0xFF, 0, 0xFF})), Bytes({0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(IsId3FrameId("TIT2"));
    EXPECT_FALSE(IsId3FrameId("tit2"));
    EXPECT_FALSE(IsId3FrameId(QByteArray(4, '\0').constData()));
}

TEST(Id3TagTest, HeaderChecks)
{
    const QByteArray good = Tag(3, Frame("TIT2", Text("x")));
    QByteArray highBit = good;
    highBit[9] = char(0x80);
    QByteArray badVersion = good;
    badVersion[3] = char(0xFF);
    const QByteArray empty = Tag(3, {});
    const struct
    {
        const char* name;
        QByteArray bytes;
        int64_t available;
        bool valid;
        bool logged;
    } cases[] = {
        {"good", good, good.size(), true, false},
        {"size byte with bit 7", highBit, highBit.size(), false, false},
        {"version 0xFF", badVersion, badVersion.size(), false, false},
        {"size 0", empty, empty.size(), false, false},
        {"longer than what is there", good, good.size() - 1, false, true},
        {"fewer than 10 bytes", good.left(9), 9, false, false},
        {"no ID3", "TAG" + good.mid(3), good.size(), false, false},
    };
    for (const auto& c : cases) {
        TLogCapture capture;
        int64_t length = -1;
        EXPECT_EQ(CheckId3v2Header(c.bytes.constData(), c.available, &length), c.valid) << c.name;
        if (c.valid) {
            EXPECT_EQ(length, good.size()) << c.name;
        }
        const auto messages = capture.take();
        EXPECT_EQ(!messages.empty(), c.logged) << c.name;
        if (c.logged) {
            EXPECT_EQ(messages[0].text, u"Badly formatted ID3v2 Metadata. Information is ignored");
            EXPECT_EQ(messages[0].category, "Log.AudioFileFormat");
        }
    }
    EXPECT_TRUE(IsId3v23Tag(good.constData(), good.size()));
    EXPECT_FALSE(IsId3v24Tag(good.constData(), good.size()));
    const QByteArray four = Tag(4, Frame("TIT2", Text("x"), 4));
    EXPECT_TRUE(IsId3v24Tag(four.constData(), four.size()));
    const QByteArray two = Tag(2, Frame2("TT2", Text("x")));
    EXPECT_TRUE(IsId3v22Tag(two.constData(), two.size()));
}

TEST(Id3TagTest, FindingTags)
{
    const QByteArray first = Tag(3, Frame("TIT2", Text("old")));
    const QByteArray second = Tag(4, Frame("TIT2", Text("new"), 4));
    const QByteArray v1 = "TAG" + QByteArray(125, 'x');
    const struct
    {
        const char* name;
        QByteArray bytes;
        QList<QByteArray> tags;
    } cases[] = {
        {"empty", {}, {}},
        {"no tag", "just some bytes", {}},
        {"back to back", first + second, {first, second}},
        {"separated by other bytes", "abc" + first + "defg" + second + "h", {first, second}},
        {"a 128-byte TAG block is skipped whole", v1 + first, {first}},
        {"a TAG block hides a header inside it", v1.left(10) + first + QByteArray(128, 'y'), {}},
        {"a short TAG is passed byte by byte", "TAG" + first, {first}},
        {"a tag cut short at the end is not taken", second + first.left(first.size() - 1), {second}},
    };
    for (const auto& c : cases) {
        TLogCapture quiet;
        EXPECT_EQ(FindId3v2Tags(c.bytes), c.tags) << c.name;
    }
    EXPECT_EQ(ConcatId3v2Tags("ab" + first + "cd" + second), first + second);
}

TEST(Id3TagTest, ReadingFrames)
{
    // Stored unsynchronised: FF 00 00 in the file, FF 00 in the frame its size describes.
    const QByteArray apicRead = Bytes({0}) + QByteArray("image/png") + Bytes({0, 3, 0, 0xFF, 0, 1});
    QByteArray apicV3 = Frame("APIC", apicRead);
    apicV3.insert(apicV3.size() - 1, '\0');
    const QByteArray v4body = Bytes({0, 0, 0, 5}) + Text("x") + Bytes({0xFF, 0, 0x12});
    const struct
    {
        const char* name;
        QByteArray bytes;
        QList<QPair<QByteArray, QByteArray>> frames;
    } cases[] = {
        {"two tags: the first tag's frames first",
         Tag(3, Frame("TIT2", Text("old")) + Frame("TALB", Text("a"))) + Tag(4, Frame("TIT2", Text("new"), 4)),
         {{"TALB", Text("a")}, {"TIT2", Text("old")}, {"TIT2", Text("new")}}},
        {"version 3 unsynchronised once over the whole tag", Tag(3, apicV3, 0x80), {{"APIC", apicRead}}},
        {"version 4: unsynchronised frame with a data length indicator", Tag(4, Frame("TIT2", v4body, 4, 0x03)),
         {{"TIT2", Text("x") + Bytes({0xFF, 0x12})}}},
        {"version 4: the tag flag resynchronises every frame",
         Tag(4, Frame("TIT2", Text("a") + Bytes({0xFF, 0}), 4), 0x80),
         {{"TIT2", Text("a") + Bytes({0xFF})}}},
        {"version 4: a size that is not syncsafe", Tag(4, Frame("TIT2", Text(QByteArray(200, 'z').constData()), 3)),
         {{"TIT2", Text(QByteArray(200, 'z').constData())}}},
        {"version 2 frames become version 3",
         Tag(2, Frame2("TT2", Text("t")) + Frame2("XYZ", "skipped") + Frame2("COM", Text("eng") + Text("c"))
                    + Frame2("PIC", Bytes({0}) + "JPG" + Bytes({3, 0}) + "data")),
         {{"APIC", Bytes({0}) + QByteArray("image/jpeg") + Bytes({0, 3, 0}) + "data"},
          {"COMM", Text("eng") + Text("c")},
          {"TIT2", Text("t")}}},
        {"version 2 picture too short", Tag(2, Frame2("PIC", Bytes({0, 'P', 'N'})) + Frame2("TT2", Text("t"))),
         {{"TIT2", Text("t")}}},
        {"a frame of size 0 is skipped", Tag(3, Frame("TIT1", {}) + Frame("TIT2", Text("t"))), {{"TIT2", Text("t")}}},
        {"padding ends the walk", Tag(3, Frame("TIT2", Text("t")) + QByteArray(20, '\0')), {{"TIT2", Text("t")}}},
        {"an extended header yields no frames",
         Tag(3, Bytes({0, 0, 0, 6, 0, 0, 0, 0, 0, 0}) + Frame("TIT2", Text("t")), 0x40), {}},
    };
    for (const auto& c : cases) {
        const Id3FrameMap map = ExtractId3Frames(c.bytes);
        QList<QPair<QByteArray, QByteArray>> frames;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            frames.append({it.key(), it.value()});
        EXPECT_EQ(frames, c.frames) << c.name;
    }
}

TEST(Id3TagTest, DamagedFramesKeepWhatWasRead)
{
    QByteArray past = Frame("TALB", Text("album"));
    past[7] = char(100); // the size runs past the tag
    QByteArray negative = Frame("TALB", Text("album"));
    negative[4] = char(0x80);
    QByteArray past2 = Frame2("TAL", Text("album"));
    past2[5] = char(100);
    const struct
    {
        const char* name;
        QByteArray bytes;
        int frames;
        QString warning;
    } cases[] = {
        {"past the end", Tag(3, Frame("TIT2", Text("t")) + past) + Tag(3, Frame("TPE1", Text("p"))), 2,
         u"ExtractId3Frames (954)"_qs},
        {"negative size", Tag(3, Frame("TIT2", Text("t")) + negative), 1, u"ExtractId3Frames (974)"_qs},
        {"version 2 past the end", Tag(2, Frame2("TT2", Text("t")) + past2), 1, u"ExtractId3Frames (954)"_qs},
        {"a lying tag size", Tag(3, Frame("TIT2", Text("t"))).left(15), 0, {}},
    };
    for (const auto& c : cases) {
        TLogCapture capture;
        EXPECT_EQ(ExtractId3Frames(c.bytes).size(), c.frames) << c.name;
        // Each warning is logged once per run.
        for (const TCapturedMessage& message : capture.take()) {
            if (message.category == "Log.NoGoZone") {
                EXPECT_EQ(message.text, c.warning) << c.name;
            }
        }
    }
}

TEST(Id3TagTest, BuildingTags)
{
    EXPECT_TRUE(BuildId3v2Tag({}, {}).isEmpty());
    EXPECT_TRUE(BuildId3v2Tag({{"TIT2", Bytes({0, 0})}}, {}).isEmpty()); // an empty text is not written
    EXPECT_TRUE(BuildId3v2Tag({{"POPM", Bytes({0, 0, 0, 0, 0, 0})}}, {}).isEmpty());

    Id3FrameMap frames;
    AddId3Frame(frames, "TXXX", MakeId3FrameBody("TXXX", u"a"_qs, u"1"_qs));
    AddId3Frame(frames, "TIT2", MakeId3FrameBody("TIT2", {}, u"Title"_qs));
    AddId3Frame(frames, "TXXX", MakeId3FrameBody("TXXX", u"b"_qs, u"2"_qs));
    AddId3Frame(frames, "XYZW", "unknown frames are kept");
    AddId3Frame(frames, "USLT", MakeId3PlainCommentBody(u"words"_qs));
    const QByteArray picture = MakeId3PictureBody("image/png", 3, {}, "png bytes");
    const QByteArray tag = BuildId3v2Tag(frames, {picture});
    ASSERT_FALSE(tag.isEmpty());
    EXPECT_EQ(tag.left(6), QByteArray("ID3\x03\0\0", 6));
    EXPECT_EQ(ReadId3Number(tag.constData() + 6, 4, true), tag.size() - 10);
    EXPECT_EQ(tag.mid(10, 4), "APIC"); // pictures first

    const Id3FrameMap read = ExtractId3Frames(tag);
    Id3FrameMap expected = frames;
    AddId3Frame(expected, "APIC", picture);
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read.values("TXXX"), (QList<QByteArray>{MakeId3FrameBody("TXXX", u"a"_qs, u"1"_qs),
                                                      MakeId3FrameBody("TXXX", u"b"_qs, u"2"_qs)}));

    // 300 bytes of frames: the syncsafe size 00 00 02 2C.
    QByteArray long300;
    AppendId3Frame("TIT2", Text(QByteArray(289, 'a').constData()), long300);
    ASSERT_EQ(long300.size(), 10 + 300);
    const QByteArray built = BuildId3v2Tag({{"TIT2", Text(QByteArray(289, 'a').constData())}}, {});
    EXPECT_EQ(built.mid(6, 4), Bytes({0, 0, 2, 0x2C}));
}

} // namespace id3_tag_test
