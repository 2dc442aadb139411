#include "source/audio_process/crossfade_zones.h"

#include <QtWidgets/QComboBox>

#include <gtest/gtest.h>

// 10 ms at 44100 Hz is 441 frames throughout.
TEST(CrossfadeZones, OuterZonesAreShortenedAtTheFileEnds)
{
    const TAudioRange::TRange file{0, 9999};
    const struct
    {
        const char* name;
        TAudioRange::TRange range;
        TAudioRange::TRange before;
        TAudioRange::TRange after;
    } cases[] = {
        {"room on both sides", {1000, 1999}, {559, 999}, {2000, 2440}},
        {"selection at frame 100", {100, 1999}, {0, 99}, {2000, 2440}},
        {"start at frame 0: no zone before", {0, 1999}, {0, -1}, {2000, 2440}},
        {"end at the file end: no zone after", {5000, 9999}, {4559, 4999}, {10000, 9999}},
        {"end just before the file end", {5000, 9800}, {4559, 4999}, {9801, 9999}},
        {"whole file", {0, 9999}, {0, -1}, {10000, 9999}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OuterZoneBefore(file, c.range, 10, 44100), c.before);
        EXPECT_EQ(OuterZoneAfter(file, c.range, 10, 44100), c.after);
    }
}

TEST(CrossfadeZones, InnerLengthsShareShortRangesAndSkipFileEnds)
{
    const TAudioRange file({0, 9999}, 0b11);
    const struct
    {
        const char* name;
        TAudioRange::TRange range;
        int32_t timeMs;
        int32_t fadeIn;
        int32_t fadeOut;
    } cases[] = {
        {"long range: both fades whole", {1000, 4999}, 10, 441, 441},
        {"exactly two fades long", {1000, 1881}, 10, 441, 441},
        // L = 500, g = 382: fade-in 441 - 191, fade-out the rest.
        {"shorter than two fades: split", {1000, 1499}, 10, 250, 250},
        // L = 501, g = 381 (odd): fade-in 441 - 190 = 251, fade-out 250.
        {"odd overlap", {1000, 1500}, 10, 251, 250},
        {"start at frame 0: no fade-in", {0, 4999}, 10, 0, 441},
        {"end at the file end: no fade-out", {5000, 9999}, 10, 441, 0},
        // Only a fade-out, longer than the range: it takes the whole range.
        {"start at frame 0, shorter than a fade", {0, 299}, 10, 0, 300},
        {"file end, shorter than a fade", {9700, 9999}, 10, 300, 0},
        {"whole file: no fades", {0, 9999}, 10, 0, 0},
        {"zero time", {1000, 4999}, 0, 0, 0},
        {"one frame", {1000, 1000}, 10, 1, 0},
        {"empty range", {1000, 999}, 10, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t lengths = InnerCrossfadeLengths(file, TAudioRange(c.range, 0b11), c.timeMs, 44100);
        EXPECT_EQ(FadeInOfLengths(lengths), c.fadeIn);
        EXPECT_EQ(FadeOutOfLengths(lengths), c.fadeOut);
        EXPECT_LE(FadeInOfLengths(lengths) + FadeOutOfLengths(lengths), TAudioRange(c.range).length());
    }
}

TEST(CrossfadeZones, FadesTooLongForTheRangeShrinkTogether)
{
    const struct
    {
        const char* name;
        int64_t rangeLength;
        int64_t fadeIn;
        int64_t fadeOut;
        int64_t length; // expected, for the fades of 441 frames that are there
        int64_t in;
        int64_t out;
    } cases[] = {
        {"room for both", 1000, 441, 441, 441, 441, 441},
        {"exactly two fades long", 882, 441, 441, 441, 441, 441},
        {"shorter than two fades: half each", 500, 441, 441, 250, 250, 250},
        {"rounded down", 101, 441, 441, 50, 50, 50},
        {"one fade only: it takes the range", 300, 441, 0, 300, 300, 0},
        {"no fades: length kept", 10, 0, 0, 441, 0, 0},
        {"one frame: no room for a fade", 1, 441, 441, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t length = 441;
        int64_t in = c.fadeIn;
        int64_t out = c.fadeOut;
        FitFadesToRange(c.rangeLength, length, in, out);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(in, c.in);
        EXPECT_EQ(out, c.out);
    }
}

TEST(CrossfadeZones, TypeBoxListsTheThreeKindsAndSelectsTheValue)
{
    QComboBox box;
    box.addItem(QStringLiteral("stale"), 7);
    FillCrossfadeTypeBox(&box, kOuterCrossfade);
    ASSERT_EQ(box.count(), 3);
    const struct
    {
        QString text;
        int value;
    } items[] = {{"No Crossfade", 0}, {"Inner Crossfade", 2}, {"Outer Crossfade", 1}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(box.itemText(i), items[i].text);
        EXPECT_EQ(box.itemData(i).toInt(), items[i].value);
        EXPECT_FALSE(box.itemData(i, Qt::ToolTipRole).toString().isEmpty());
    }
    EXPECT_EQ(box.currentData().toInt(), kOuterCrossfade);

    FillCrossfadeTypeBox(&box, kNoCrossfade);
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentIndex(), 0);
}
