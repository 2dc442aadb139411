#include "lib.qtx/source/widgets/audio_controls/choice_lists.h"

#include "foundation/numbers/number_text.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>

namespace {

double GainOfDb(double db)
{
    return DbToGain(db, false);
}

TEST(ChoiceLists, MidiNoteComboKeepsTheNoteAndReportsTheChange)
{
    QComboBox combo;
    QSignalSpy spy(&combo, &QComboBox::currentIndexChanged);
    EXPECT_TRUE(FillMidiNoteCombo(&combo, 0));
    EXPECT_EQ(combo.count(), 128);
    EXPECT_EQ(combo.currentData().toInt(), 60) << "an empty combo box selects note 60";
    EXPECT_EQ(spy.count(), 1);

    combo.setCurrentIndex(combo.findData(10));
    EXPECT_FALSE(FillMidiNoteCombo(&combo, 21)) << "note 10 is below the first note";
    EXPECT_EQ(combo.count(), 107);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_TRUE(FillMidiNoteCombo(&combo, 0));
    EXPECT_EQ(combo.currentData().toInt(), 60);
}

TEST(ChoiceLists, LevelRangesFollowTheTableAndKeepAFittingIndex)
{
    struct TCase
    {
        const char* name;
        double db;
        int index;
    };
    const TCase forGain[] = {
        {"unity", 0.0, 0}, {"-3 dB fits 3", -3.0, 0}, {"-20 dB needs 24", -20.0, 4},
        {"+13 dB needs 18", 13.0, 3}, {"-57 dB is beyond 56", -57.0, 9}, {"silence", -200.0, 9},
    };
    for (const TCase& c : forGain)
        EXPECT_EQ(LevelRangeIndexFor(GainOfDb(c.db)), c.index) << c.name;

    EXPECT_EQ(KeepLevelRangeIndex(9, GainOfDb(-60.0)), 9);
    EXPECT_EQ(KeepLevelRangeIndex(2, GainOfDb(-20.0)), 4);
    EXPECT_EQ(KeepLevelRangeIndex(6, GainOfDb(-20.0)), 6);
    EXPECT_EQ(KeepLevelRangeIndex(42, GainOfDb(-20.0)), 4) << "an index outside 0 to 9 is not kept";
    EXPECT_EQ(KeepLevelRangeIndex(0, GainOfDb(-3.001)), 0) << "levels compare at two decimals";

    EXPECT_EQ(LevelRangeOfIndex(0), 3.0f);
    EXPECT_EQ(LevelRangeOfIndex(12), 64.0f);
    EXPECT_EQ(LevelRangeLabel(5, true), QString(QChar(0x00B1)) + QStringLiteral("32 dB"));
    EXPECT_EQ(LevelRangeLabel(2, false), QString(QChar(0x00B1)) + QStringLiteral("12"));
}

TEST(ChoiceLists, PeakControlAndLoudnessCombosHoldTheirItemsSilently)
{
    QComboBox peaks;
    QSignalSpy spy(&peaks, &QComboBox::currentIndexChanged);
    FillPeakControlCombo(&peaks, 0, true);
    ASSERT_EQ(peaks.count(), 2);
    EXPECT_EQ(peaks.itemData(0).toInt(), -1);
    EXPECT_EQ(peaks.itemText(1), QStringLiteral("Control Digital Peaks"));
    EXPECT_EQ(peaks.currentData().toInt(), 0);
    FillPeakControlCombo(&peaks, 0, false);
    EXPECT_EQ(peaks.count(), 1);

    QComboBox loudness;
    FillLoudnessReferenceCombo(&loudness, 1);
    ASSERT_EQ(loudness.count(), 3);
    EXPECT_EQ(loudness.itemData(1).toInt(), 2);
    EXPECT_EQ(loudness.currentText(), QStringLiteral("Maximum Short-Term Loudness"));
    EXPECT_TRUE(spy.isEmpty());
}

} // namespace
