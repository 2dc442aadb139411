#include "foundation/numbers/midi_note_text.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

TEST(MidiNoteText, WritesEachStyle)
{
    const std::vector<std::tuple<int32_t, int32_t, const char*>> cases = {
        {60, 0, "60"},   {60, 1, "060"}, {5, 1, "005"},  {127, 1, "127"}, {60, 2, "C3"},
        {0, 2, "C-2"},   {61, 2, "C#3"}, {0, 3, "C-1"},  {60, 3, "C4"},   {0, 4, "C0"},
        {60, 4, "C5"},   {127, 4, "G10"}, {127, 2, "G8"}, {71, 2, "B3"},  {60, 9, "60"},
        {200, 2, "G8"}, // clamped to 127
        {-5, 2, "C-2"},  {-5, 0, "0"},   {300, 1, "127"},
    };
    for (const auto& [note, style, expected] : cases) {
        SCOPED_TRACE(testing::Message() << note << " style " << style);
        EXPECT_EQ(MidiNoteText(note, style), QString::fromLatin1(expected));
        QByteArray bytes;
        MidiNoteText(bytes, note, style);
        EXPECT_EQ(bytes, QByteArray(expected));
    }
}

class MidiNoteDisplayTextTest : public testing::Test
{
protected:
    void TearDown() override { MidiNoteNaming() = TMidiNoteNaming(); }
};

TEST_F(MidiNoteDisplayTextTest, FollowsTheNaming)
{
    struct TCase
    {
        TMidiNoteNaming naming;
        const char* expected;
    };
    const std::vector<TCase> cases = {
        {{}, "60 (C3)"},
        {{0, 2, 0}, "C3"},
        {{1, 2, 1}, "060"},
        {{1, 4, 2}, "C5 (060)"},
        {{1, 3, 3}, "060 (C4)"},
        {{0, 2, 7}, "60 (C3)"}, // an unknown order shows the default form
    };
    for (const TCase& c : cases) {
        MidiNoteNaming() = c.naming;
        EXPECT_EQ(MidiNoteDisplayText(60), QString::fromLatin1(c.expected));
        QByteArray bytes;
        MidiNoteDisplayText(bytes, 60);
        EXPECT_EQ(bytes, QByteArray(c.expected));
    }
}

TEST(MidiNoteNaming, RoundTripsThroughTheArchive)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const TMidiNoteNaming stored{1, 4, 2};
        TArchiveSerializer writer(mode, "Notes");
        stored.writeState(writer);
        const QByteArray data = writer.data();

        TArchiveDeserializer reader(mode, data, false, false);
        TMidiNoteNaming restored{9, 9, 9};
        restored.restoreState(reader);
        EXPECT_EQ(restored, stored);
    }
}

TEST(MidiNoteNaming, MissingEntriesReadAsDefaults)
{
    TArchiveSerializer writer(0, "Notes");
    writer.writeInt(1, "num");
    const QByteArray data = writer.data();
    TArchiveDeserializer reader(0, data, false, false);
    TMidiNoteNaming restored{7, 7, 7};
    restored.restoreState(reader);
    EXPECT_EQ(restored, (TMidiNoteNaming{1, 2, 3}));

    TLogCapture quiet;
    TArchiveDeserializer damaged(0, QByteArray("garbage that is no archive"), false, false);
    restored.restoreState(damaged);
    EXPECT_EQ(restored, TMidiNoteNaming());
}

} // namespace
