#include "foundation/numbers/time_format_context.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TimeFormatContext, StartsWithItsInitialValues)
{
    const TTimeFormatContext context(44100);
    EXPECT_EQ(context.sampleRate(), 44100.0);
    EXPECT_EQ(context.frameRate(), 25.0);
    EXPECT_EQ(context.nominalFrameRate(), 25.0);
    EXPECT_EQ(context.frameLength(), -1000);
    EXPECT_EQ(context.musical(), TMusicalTiming());
    EXPECT_EQ(context.musical().tempo, 120.0);
    EXPECT_EQ(context.musical().ticksPerQuarter, 480);
    EXPECT_EQ(context.musical().beatsPerMeasure, 4);
    EXPECT_EQ(context.musical().beatUnit, 4);
    EXPECT_EQ(context.options(), 0);
}

TEST(TimeFormatContext, SnapsVideoRatesToTheirExactValues)
{
    struct TCase
    {
        double given;
        double actual;
        double nominal;
    };
    const std::vector<TCase> cases = {
        {29.97, 30000.0 / 1001.0, 30},   {29.965, 30000.0 / 1001.0, 30}, {23.976, 24000.0 / 1001.0, 24},
        {24.975, 25000.0 / 1001.0, 25},  {59.94, 60000.0 / 1001.0, 60},  {47.952, 48000.0 / 1001.0, 48},
        {49.95, 50000.0 / 1001.0, 50},   {25, 25, 25},                   {29.95, 29.95, 29.95},
        {30, 30, 30},                    {0, 0, 0},
    };
    for (const TCase& c : cases) {
        TTimeFormatContext context(48000);
        context.setFrameRate(c.given);
        EXPECT_EQ(context.frameRate(), c.actual) << c.given;
        EXPECT_EQ(context.nominalFrameRate(), c.nominal) << c.given;
    }
}

TEST(TimeFormatContext, DerivesTheRateFromTheFrameLength)
{
    struct TCase
    {
        int32_t frameLength;
        double rate;
        double samplesPerFrame;
    };
    const std::vector<TCase> cases = {
        {-1000, 1.0, 48000},  // milliseconds: one frame per second
        {1920, 25.0, 1920},   // samples
        {-40, 25.0, 1920},
        {-1, 1000.0, 48},
        {0, 48000.0, 1},      // an empty frame counts one sample
    };
    for (const TCase& c : cases) {
        TTimeFormatContext context(48000);
        context.setFrameRate(30);
        context.setFrameLength(c.frameLength);
        context.setFrameLengthMode(1);
        EXPECT_EQ(context.frameRate(), c.rate) << c.frameLength;
        EXPECT_EQ(context.nominalFrameRate(), c.rate) << c.frameLength;
        EXPECT_EQ(context.samplesPerFrame(), c.samplesPerFrame) << c.frameLength;
        context.setFrameLengthMode(0);
        EXPECT_EQ(context.frameRate(), 30.0);
        EXPECT_EQ(context.samplesPerFrame(), 1600.0);
    }
    TTimeFormatContext rounded(44100);
    rounded.setFrameLength(-3); // 132.3 samples, rounded
    rounded.setFrameLengthMode(1);
    EXPECT_EQ(rounded.samplesPerFrame(), 132.0);
}

TEST(TimeFormatContext, ConvertsSampleCounts)
{
    TTimeFormatContext context(48000);
    EXPECT_EQ(context.samplesToWholeHours(48000LL * 7200 + 5), 2);
    EXPECT_EQ(context.samplesToWholeHours(48000LL * 3599), 0);
    EXPECT_EQ(context.samplesToWholeMinutes(48000LL * 125), 2);
    EXPECT_EQ(context.samplesToWholeMinutes(-48000LL * 125), -2);
    EXPECT_EQ(context.samplesToSeconds(72000), 1.5);
    EXPECT_EQ(context.samplesToWholeSeconds(72000), 1);
    EXPECT_EQ(context.samplesToQuarterNotes(48000), 2.0);
    context.musical().tempo = 90;
    EXPECT_EQ(context.samplesToQuarterNotes(96000), 3.0);

    TTimeFormatContext cd(44100);
    EXPECT_EQ(cd.millisecondsToSamples(1.5), 66);
    EXPECT_EQ(cd.millisecondsToSamples(-1.5), -66);
    TTimeFormatContext slow(1000);
    EXPECT_EQ(slow.millisecondsToSamples(0.5), 1);
    EXPECT_EQ(slow.millisecondsToSamples(-0.5), -1);
}

TEST(TimeFormatContext, ComparesAllButTheNominalRate)
{
    const TTimeFormatContext base(48000);
    EXPECT_EQ(base, TTimeFormatContext(48000));
    TTimeFormatContext snapped(48000);
    snapped.setFrameRate(29.97);
    TTimeFormatContext exact(48000);
    exact.setFrameRate(30000.0 / 1001.0);
    EXPECT_EQ(snapped, exact);

    std::vector<TTimeFormatContext> different(6, base);
    different[0].setSampleRate(44100);
    different[1].setFrameRate(30);
    different[2].setOptions(1);
    different[3].setFrameLength(1920);
    different[4].musical().tempo = 100;
    different[5].musical().beatUnit = 8;
    for (const TTimeFormatContext& other : different)
        EXPECT_FALSE(other == base);
}

TEST(BarsBeats, ConvertsBothWays)
{
    const TMusicalTiming timing;
    EXPECT_EQ(SecondsToBarsBeats(timing, 5.0), (TBarsBeats{2, 2, 0}));
    EXPECT_EQ(SecondsToBarsBeats(timing, 5.25), (TBarsBeats{2, 2, 240}));
    EXPECT_EQ(SecondsToBarsBeats(timing, 0.0), (TBarsBeats{0, 0, 0}));
    EXPECT_EQ(BarsBeatsToSeconds(timing, 2, 2, 0), 5.0);
    EXPECT_EQ(BarsBeatsToSeconds(timing, 2, 2, 240), 5.25);
    EXPECT_EQ(BarsBeatsToSeconds(timing, 60.0, 2, 2, 0), 10.0);

    TMusicalTiming waltz;
    waltz.beatsPerMeasure = 3;
    waltz.beatUnit = 8; // 240 ticks per beat
    EXPECT_EQ(waltz.ticksPerBeat(), 240.0);
    EXPECT_EQ(SecondsToBarsBeats(waltz, 2.0), (TBarsBeats{2, 2, 0})); // 1920 ticks = 2 bars of 720 + 2 beats
    EXPECT_EQ(BarsBeatsToSeconds(waltz, 2, 2, 0), 2.0);

    for (TMusicalTiming damaged : {TMusicalTiming{120, 480, 0, 4}, TMusicalTiming{120, 480, 4, 0},
                                   TMusicalTiming{120, 0, 4, 4}}) {
        EXPECT_EQ(SecondsToBarsBeats(damaged, 5.0), TBarsBeats());
    }
}

TTimeFormatContext SampleContext()
{
    TTimeFormatContext context(96000);
    context.setFrameRate(29.97);
    context.setOptions(TTimeFormatContext::kDropFrame);
    context.setFrameLength(1234);
    context.musical() = {90.0, 960, 3, 8};
    return context;
}

TEST(TimeFormatContext, RoundTripsThroughTheArchive)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const TTimeFormatContext stored = SampleContext();
        TArchiveSerializer writer(mode, "Times");
        writer.writeInt(7, "before");
        stored.writeState(writer, "ctx");
        writer.writeInt(8, "after");
        const QByteArray data = writer.data();

        TArchiveDeserializer reader(mode, data, false, false);
        TTimeFormatContext restored(1);
        EXPECT_TRUE(restored.restoreState(reader, "ctx"));
        EXPECT_EQ(restored, stored);
        EXPECT_EQ(restored.nominalFrameRate(), 30.0);
        EXPECT_EQ(reader.readInt(0, "after"), 8); // the reader is back in the enclosing section
    }
}

TEST(TimeFormatContext, MissingEntriesReadAsDefaults)
{
    TArchiveSerializer writer(0, "Times");
    {
        TArchiveWriteSection section(writer, "ctx");
        writer.writeDouble(48000, "sr");
    }
    const QByteArray data = writer.data();
    TArchiveDeserializer reader(0, data, false, false);

    TTimeFormatContext partial = SampleContext();
    EXPECT_TRUE(partial.restoreState(reader, "ctx"));
    TTimeFormatContext expected(48000);
    expected.setFrameRate(30);
    EXPECT_EQ(partial, expected);

    TTimeFormatContext missing = SampleContext();
    EXPECT_FALSE(missing.restoreState(reader, "other"));
    TTimeFormatContext defaults(44100);
    defaults.setFrameRate(30);
    EXPECT_EQ(missing, defaults);
    EXPECT_EQ(missing.nominalFrameRate(), 30.0);

    TLogCapture quiet;
    TArchiveDeserializer damaged(0, QByteArray(40, '\x7F'), false, false);
    TTimeFormatContext fromDamaged = SampleContext();
    EXPECT_FALSE(fromDamaged.restoreState(damaged, "ctx"));
    EXPECT_EQ(fromDamaged, defaults);
}

} // namespace
