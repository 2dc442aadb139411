#include "foundation/numbers/frequency_text.h"

#include "foundation/numbers/time_format_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct TFrequencyCase
{
    double hertz;
    uint32_t flags;
    uint32_t numberFlags;
    const char* expected;
};

TEST(FrequencyToString, WritesHertzAndNotes)
{
    const std::vector<TFrequencyCase> cases = {
        {0, 0x20, 0, "A 3"},
        {-10, 0x20, 0, "A 3"},
        {440, 0x20, 0, "A 3"},
        {261.63, 0x20, 0, "C 3"},
        {445, 0x20, 0, "A 3 / +20 cents"},
        {435, 0x20, 0, "A 3 / -20 cents"},
        {445, 0x20, 0x400, "A3+20cents"},
        {440, 0x20, 0x1000, "A 3 / 0 cents"},
        {440, 0x20, 0x1400, "A30cents"},
        {880, 0x20, 0, "A 4"},
        {27.5, 0x20, 0, "A -1"},
        {466.16, 0x20, 0, "A# 3"},
        {246.94, 0x20, 0, "B 2"},
        {1234.5, 0x10, 0x101, "1 234.5 Hz"},
        {44100, 0x10, 0x100, "44 100 Hz"},
        {0.5, 0x10, 0x2, "0.5 Hz"},
        {440, 0x30, 0, "440 Hz"}, // hertz wins
        {440, 0, 0, ""},
    };
    for (const TFrequencyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hertz << " flags 0x" << std::hex << c.flags);
        EXPECT_EQ(FrequencyToString(c.hertz, c.flags, nullptr, c.numberFlags, 440.0), QString::fromLatin1(c.expected));
        QByteArray bytes;
        FrequencyToString(bytes, c.hertz, c.flags, nullptr, c.numberFlags, 440.0);
        EXPECT_EQ(bytes, QByteArray(c.expected));
    }
}

TEST(FrequencyToString, TimeStylesShowThePeriodInSamples)
{
    const TTimeFormatContext context(48000);
    EXPECT_EQ(FrequencyToString(1000, 0x4, &context, 0, 440), "48");
    EXPECT_EQ(FrequencyToString(1000, 0x8004, &context, 0, 440), "48 smp");
    EXPECT_EQ(FrequencyToString(1000, 0x4, nullptr, 0, 440), "44"); // 44100 Hz without a context
    EXPECT_EQ(FrequencyToString(0, 0x4, &context, 0x100, 440), "48 000 000 000");
    EXPECT_EQ(FrequencyToString(0.5, 0x101, &context, 0, 440), "2 s");
}

TEST(NoteFromFrequency, FindsTheNearestNote)
{
    struct TCase
    {
        double hertz;
        double reference;
        TNoteOfFrequency expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<TCase> cases = {
        {440, 440, {9, 3, 0}},
        {445, 440, {9, 3, 20}},
        {261.63, 440, {0, 3, 0}},
        {246.94, 440, {11, 2, 0}},
        {440 * std::exp2(50.0 / 1200.0), 440, {9, 3, 50}},  // midway: above the lower note
        {440 * std::exp2(-50.0 / 1200.0), 440, {8, 3, 50}},
        {440 * std::exp2(49.0 / 1200.0), 440, {9, 3, 49}},
        {440 * std::exp2(51.0 / 1200.0), 440, {10, 3, -49}},
        {27.5, 440, {9, -1, 0}},
        {8.1758, 440, {0, -2, 0}},
        {432, 432, {9, 3, 0}},
        {0, 440, {9, 3, 0}},
        {-5, 440, {9, 3, 0}},
        {nan, 440, {9, 3, 0}},
        {inf, 440, {9, 3, 0}},
        {440, 0, {9, 3, 0}},
        {1e-300, 1e300, {9, 3, 0}},
    };
    for (const TCase& c : cases) {
        const TNoteOfFrequency note = NoteFromFrequency(c.hertz, c.reference);
        EXPECT_EQ(note.note, c.expected.note) << c.hertz;
        EXPECT_EQ(note.octave, c.expected.octave) << c.hertz;
        EXPECT_EQ(note.cents, c.expected.cents) << c.hertz;
    }
}

TEST(FrequencyFromNote, InvertsTheNoteOfAFrequency)
{
    EXPECT_DOUBLE_EQ(FrequencyFromNote(9, 3, 0.0, 440.0), 440.0);
    EXPECT_NEAR(FrequencyFromNote(0, 3, 0.0, 440.0), 261.6255653005986, 1e-9);
    EXPECT_NEAR(FrequencyFromNote(9, 3, 100.0, 440.0), 466.1637615180899, 1e-9);
    EXPECT_DOUBLE_EQ(FrequencyFromNote(9, 4, 0.0, 440.0), 880.0);
    EXPECT_DOUBLE_EQ(FrequencyFromNote(69, 0.0, 440.0), 440.0);
    EXPECT_DOUBLE_EQ(FrequencyFromNote(81, 0.0, 440.0), 880.0);
    EXPECT_NEAR(FrequencyFromNote(60, 0.0, 440.0), 261.6255653005986, 1e-9);
    EXPECT_NEAR(FrequencyFromNote(0, 0.0, 440.0), 8.175798915643707, 1e-12);
    EXPECT_DOUBLE_EQ(FrequencyFromNote(69, -1200.0, 440.0), 220.0);
    for (int midi = 0; midi < 128; ++midi) {
        const TNoteOfFrequency note = NoteFromFrequency(FrequencyFromNote(midi, 0.0, 440.0), 440.0);
        EXPECT_EQ(note.note, midi % 12) << midi;
        EXPECT_EQ(note.octave, midi / 12 - 2) << midi;
        EXPECT_EQ(note.cents, 0) << midi;
    }
}

} // namespace
