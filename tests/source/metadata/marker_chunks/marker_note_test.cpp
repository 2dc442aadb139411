#include "source/metadata/marker_chunks/marker_note.h"

#include <gtest/gtest.h>

namespace {

// A marker without id, so that only the attributes set show in its note.
TMarker Plain(int32_t type, int64_t position = 0)
{
    TMarker marker({}, {}, position, type, 0, 0);
    marker.setId(0);
    return marker;
}

TEST(MarkerNoteTest, Building)
{
    EXPECT_EQ(MakeMarkerNoteText(Plain(0), nullptr), "type=0");

    TMarker loop = Plain(kMarkerLoopStart);
    loop.setFlags(2);
    loop.setComment(QStringLiteral("a|b"));
    loop.setId(77);
    EXPECT_EQ(MakeMarkerNoteText(loop, nullptr), "type=6|comment=a%7Cb|flags=2|Id=77");

    TMarker all = Plain(kMarkerRegionStart);
    all.setExtra(-3);
    all.setComment(QStringLiteral(" 50% = half\nnext "));
    all.setChannelMask(3);
    all.setId(1);
    all.setRightLinkId(2);
    all.setLeftLinkId(-4);
    TMarker end = Plain(kMarkerRegionEnd);
    end.setName(QStringLiteral("End|Id=9"));
    end.setChannelMask(~uint64_t(0));
    end.setId(2);
    end.setLeftLinkId(1);
    EXPECT_EQ(MakeMarkerNoteText(all, &end),
              "type=11|extra=-3|comment=%2050%25 %3D half%0Anext%20|ChannelMask=3|Id=1|RightId=2|LeftId=-4"
              "|name2=End%7CId%3D9|type2=12|ChannelMask2=18446744073709551615|Id2=2|LeftId2=1");

    TMarker noMask = Plain(0);
    noMask.setChannelMask(0);
    EXPECT_FALSE(MakeMarkerNoteText(noMask, nullptr).contains("ChannelMask"));
}

TEST(MarkerNoteTest, Applying)
{
    const struct
    {
        const char* name;
        QByteArray note;
        bool typeSeen;
        int32_t type;
        const char* comment;
        bool partner;
    } cases[] = {
        {"blanks around key and value", " type = 11 ", true, 11, "", false},
        {"a value holding '=' is lost", "comment=a=b|type=2", true, 2, "", false},
        {"empty value", "type=|comment=x", false, 0, "x", false},
        {"not a number", "type=abc", true, 0, "", false},
        {"leading number", "type=7x", true, 7, "", false},
        {"another application's sentence", "This is my note.", false, 0, "", false},
        {"partner by name alone", "name2=End", false, 0, "", true},
        {"unknown key makes a partner", "foo=1", false, 0, "", true},
        {"escaped texts", "type=3|comment=%257C%7c%3D", true, 3, "%7C|=", false},
        {"case matters", "Type=4", false, 0, "", true},
    };
    for (const auto& c : cases) {
        TMarker marker = Plain(0, 500);
        TRetainPtr<TMarker> partner;
        EXPECT_EQ(ApplyMarkerNoteText(c.note, marker, partner), c.typeSeen) << c.name;
        EXPECT_EQ(marker.type(), c.type) << c.name;
        EXPECT_EQ(marker.comment(), QString::fromUtf8(c.comment)) << c.name;
        EXPECT_EQ(bool(partner), c.partner) << c.name;
        if (partner) {
            EXPECT_EQ(partner->position(), 500) << c.name;
            EXPECT_EQ(partner->type(), 0) << c.name;
        }
    }
}

TEST(MarkerNoteTest, TextsCannotRewriteAttributes)
{
    TMarker start = Plain(kMarkerRegionStart, 100);
    start.setId(10);
    start.setComment(QStringLiteral("x|type=1|Id=5 = odd "));
    TMarker end = Plain(kMarkerRegionEnd, 600);
    end.setName(QStringLiteral("y|Id=6|type2=0"));
    end.setComment(QStringLiteral("multi\r\nline"));
    end.setId(20);

    TMarker read = Plain(0, 100);
    TRetainPtr<TMarker> partner;
    EXPECT_TRUE(ApplyMarkerNoteText(MakeMarkerNoteText(start, &end), read, partner));
    EXPECT_EQ(read.type(), kMarkerRegionStart);
    EXPECT_EQ(read.id(), 10);
    EXPECT_EQ(read.comment(), start.comment());
    ASSERT_TRUE(partner);
    EXPECT_EQ(partner->name(), end.name());
    EXPECT_EQ(partner->comment(), end.comment());
    EXPECT_EQ(partner->type(), kMarkerRegionEnd);
    EXPECT_EQ(partner->id(), 20);
}

TEST(MarkerNoteTest, LabelEscaping)
{
    // Only line breaks, and a "%" that would read as a code, change.
    const struct
    {
        QByteArray name;
        QByteArray label;
    } cases[] = {
        {"Intro", "Intro"},
        {"caf\xC3\xA9 100%", "caf\xC3\xA9 100%"},
        {"a\nb", "a%0Ab"},
        {"a\r\nb", "a%0D%0Ab"},
        {"%0A %0a %0D %25 %2", "%250A %250a %250D %2525 %2"},
        {"%\n", "%%0A"},
        {"%%25", "%%2525"},
        {"%0\r", "%0%0D"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeLabelText(c.name), c.label) << c.name.constData();
        EXPECT_EQ(UnescapeLabelText(c.label), c.name) << c.name.constData();
    }
    EXPECT_EQ(UnescapeLabelText("%0a%0d%25%7C%"), "\n\r%%7C%");
}

TEST(MarkerNoteTest, TextOfNotesAndLabels)
{
    const struct
    {
        QByteArray bytes;
        qsizetype max;
        QByteArray text;
    } cases[] = {
        {QByteArray("abc\0def", 7), 7, "abc"},
        {"line\nnext", 9, "line"},
        {"line\r\nnext", 10, "line"},
        {"cr\rnext", 7, "cr"},
        {"cut here", 3, "cut"},
        {"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadMarkerText(c.bytes.constData(), c.max), c.text) << c.bytes.constData();
    EXPECT_EQ(DecodeMarkerText("\xC3\xA9t\xC3\xA9"), QStringLiteral("\u00e9t\u00e9"));
    EXPECT_EQ(DecodeMarkerText("\xE9t\xE9"), QStringLiteral("\u00e9t\u00e9"));
}

} // namespace
