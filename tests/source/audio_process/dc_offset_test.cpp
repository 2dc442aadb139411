#include "source/audio_process/dc_offset.h"

#include "source/wave/wave.h"
#include "source/wave/wave_version_manager.h"
#include "tests/source/audio_process/process_test_documents.h"
#include "tests/support/modal_script.h"

#include "audio_types/layout_registry.h"
#include "audio_types/speaker_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

using namespace ProcessTestDocuments;

namespace {

// A square wave of ±0.25 around each channel's offset: over an even number
// of frames the mean is exactly the offset.
TRetainPtr<TWave> DcOffsetWave(std::vector<float> offsets, int64_t frames = 10000)
{
    return MakeWave(int32_t(offsets.size()), frames, [offsets](int64_t frame, int32_t channel) {
        return offsets[size_t(channel)] + (frame % 2 ? 0.25f : -0.25f);
    });
}

double DcOffsetMean(const std::vector<double>& samples)
{
    return std::accumulate(samples.begin(), samples.end(), 0.0) / double(samples.size());
}

class DcOffset : public ::testing::Test
{
protected:
    void SetUp() override { BuildLayoutRegistry(); } // the speaker names of the rows
};

} // namespace

TEST_F(DcOffset, MeansOfTheRangesChannelsInChannelOrder)
{
    const TRetainPtr<TWave> wave = DcOffsetWave({0.125f, -0.0625f});
    const QList<double> both = MeasureDcOffsets(nullptr, *wave, TAudioRange({0, 9999}, 0b11), 0);
    ASSERT_EQ(both.size(), 2);
    EXPECT_NEAR(both[0], 0.125, 1e-12);
    EXPECT_NEAR(both[1], -0.0625, 1e-12);

    const QList<double> second = MeasureDcOffsets(nullptr, *wave, TAudioRange({100, 1099}, 0b10), 0);
    ASSERT_EQ(second.size(), 1);
    EXPECT_NEAR(second[0], -0.0625, 1e-12);

    // Mid and side of the pair.
    const QList<double> midSide = MeasureDcOffsets(nullptr, *wave, TAudioRange({0, 9999}, 0b11), 1);
    ASSERT_EQ(midSide.size(), 2);
    EXPECT_NEAR(midSide[0], (0.125 - 0.0625) / 2, 1e-12);
    EXPECT_NEAR(midSide[1], (0.125 + 0.0625) / 2, 1e-12);
}

TEST_F(DcOffset, ThresholdIsStrict)
{
    const double threshold = std::pow(10.0, -90.0 / 20.0);
    EXPECT_EQ(DcOffsetPercentage(threshold), 0.0);
    EXPECT_EQ(DcOffsetPercentage(-threshold), 0.0);
    EXPECT_GT(DcOffsetPercentage(threshold * 1.001), 0.0);
    EXPECT_DOUBLE_EQ(DcOffsetPercentage(-0.01), -1.0);
}

TEST_F(DcOffset, QuestionTexts)
{
    EXPECT_EQ(DcOffsetQuestion({-0.01}, {QStringLiteral("Mono")}, false),
              QStringLiteral("DC offset in the file:\n\n-40.0 dB (-1.000 %)\n\nDo you want to remove this DC offset?"));
    EXPECT_TRUE(DcOffsetQuestion({0.001}, {}, true).startsWith(QStringLiteral("DC offset in the selection:\n\n")));

    const QString nbsp4 = QString(4, QChar(0x00A0));
    const QString rows = DcOffsetQuestion({2e-5, 1e-3}, {QStringLiteral("Left"), QStringLiteral("Right")}, true);
    EXPECT_TRUE(rows.startsWith(QStringLiteral("DC offsets in the selection:<br>"))) << rows.toStdString();
    EXPECT_TRUE(rows.endsWith(QStringLiteral("<br><br>Do you want to remove these DC offsets?<br>")));
    // Every channel has its row, also the one below the threshold.
    EXPECT_TRUE(rows.contains(QStringLiteral("<tr><td>Left</td><td>") + nbsp4 + QStringLiteral("-94.0 dB</td><td>")
                              + nbsp4 + QStringLiteral("0.000 %</td></tr>")))
        << rows.toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("<tr><td>Right</td><td>") + nbsp4 + QStringLiteral("-60.0 dB</td><td>")
                              + nbsp4 + QStringLiteral("0.100 %</td></tr>")));
    EXPECT_TRUE(DcOffsetQuestion({0.5, 0.5}, {}, false).startsWith(QStringLiteral("DC offsets in the file:<br>")));
}

TEST_F(DcOffset, RemovalLeavesMeansOfZeroAsOneUndoStep)
{
    const TRetainPtr<TWave> wave = DcOffsetWave({0.125f, 2e-5f});
    const auto before = Samples(*wave);
    const size_t steps = wave->versionManager().history().size();
    TModalScript script;
    ReportDcOffset(nullptr, wave.get(), true, 0);
    EXPECT_EQ(script.shown(), 0);

    EXPECT_EQ(wave->versionManager().history().size(), steps + 1);
    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("DC Offset Removed"));
    const auto after = Samples(*wave);
    // The channel below the threshold loses its own mean too.
    EXPECT_NEAR(DcOffsetMean(after[0]), 0.0, 1e-12);
    EXPECT_NEAR(DcOffsetMean(after[1]), 0.0, 1e-12);
    EXPECT_NEAR(after[0][1], 0.25, 1e-12);
    ASSERT_TRUE(wave->versionManager().undo());
    EXPECT_EQ(Samples(*wave), before);
}

TEST_F(DcOffset, RemovalOfASelectionLeavesTheRestAlone)
{
    const TRetainPtr<TWave> wave = DcOffsetWave({0.125f});
    const auto before = Samples(*wave);
    RemoveDcOffsets(nullptr, *wave, TAudioRange({2000, 5999}, 0b1), {0.125}, 0);
    const auto after = Samples(*wave);
    for (int64_t f = 0; f < 10000; ++f) {
        const bool inside = f >= 2000 && f <= 5999;
        ASSERT_NEAR(after[0][size_t(f)], inside ? before[0][size_t(f)] - 0.125 : before[0][size_t(f)], 1e-12) << f;
    }
}

TEST_F(DcOffset, QuestionsDecideWhetherTheFileChanges)
{
    const struct
    {
        const char* name;
        float offset;
        bool select;
        QMessageBox::StandardButton answer;
        QString shown;
        bool changes;
    } cases[] = {
        {"offset, cancelled", -0.01f, false, QMessageBox::Cancel,
         QStringLiteral("DC offset in the file:\n\n-40.0 dB (-1.000 %)\n\nDo you want to remove this DC offset?"),
         false},
        {"offset, accepted", -0.01f, false, QMessageBox::Ok, {}, true},
        {"no offset in the file", 0.0f, false, QMessageBox::Ok,
         QStringLiteral("There is no substantial DC offset in the file."), false},
        {"no offset in the selection", 0.0f, true, QMessageBox::Ok,
         QStringLiteral("There is no substantial DC offset in the selection."), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = DcOffsetWave({c.offset});
        if (c.select)
            wave->setSelectedRange({0, 999}, 0b1, BUserAction(false));
        const auto before = Samples(*wave);
        const size_t steps = wave->versionManager().history().size();
        TModalScript script({TModalScript::button(c.answer)});
        ReportDcOffset(nullptr, wave.get(), false, 0);
        ASSERT_EQ(script.shown(), 1);
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(script.texts.front(), c.shown);
        }
        EXPECT_EQ(wave->versionManager().history().size(), steps + (c.changes ? 1 : 0));
        if (c.changes) {
            EXPECT_NEAR(DcOffsetMean(Samples(*wave)[0]), 0.0, 1e-12);
        } else {
            EXPECT_EQ(Samples(*wave), before);
        }
    }
}

TEST_F(DcOffset, WithoutQuestionsAFileWithoutOffsetShowsNothingAndStays)
{
    const TRetainPtr<TWave> wave = DcOffsetWave({0.0f, 0.0f});
    const auto before = Samples(*wave);
    const size_t steps = wave->versionManager().history().size();
    TModalScript script;
    ReportDcOffset(nullptr, wave.get(), true, 0);
    ReportDcOffset(nullptr, nullptr, false, 0);
    EXPECT_EQ(script.shown(), 0);
    EXPECT_EQ(Samples(*wave), before);
    EXPECT_EQ(wave->versionManager().history().size(), steps);
}

TEST_F(DcOffset, QuestionNamesTheSpeakersOfTheRange)
{
    const TRetainPtr<TWave> wave = DcOffsetWave({0.01f, -0.001f});
    TModalScript script({TModalScript::button(QMessageBox::Cancel)});
    ReportDcOffset(nullptr, wave.get(), false, 0);
    ASSERT_EQ(script.shown(), 1);
    const QString text = script.texts.front();
    EXPECT_TRUE(text.contains(SpeakerName(kSpeakerLeft))) << text.toStdString();
    EXPECT_TRUE(text.contains(SpeakerName(kSpeakerRight))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("-0.100 %"))) << text.toStdString();
}
