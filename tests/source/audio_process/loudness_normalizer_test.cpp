#include "source/audio_process/loudness_normalizer.h"
#include "source/audio_process/loudness_normalizer_dialog.h"

#include "source/audio_process/master_section_plugin_processor.h"
#include "source/audio_process/offline_runner.h"
#include "source/audio_process/process_presets.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_view.h"
#include "tests/source/audio_process/process_test_documents.h"
#include "tests/support/modal_script.h"
#include "tests/support/pump_until.h"

#include "audio_types/layout_registry.h"
#include "dsp/loudness/loudness.h"
#include "foundation/events/progress_observer.h"
#include "foundation/numbers/number_text.h"
#include "lib.qtx/source/widgets/audio_controls/level_frequency_spin_box.h"
#include "lib.qtx/source/widgets/hyper_link_control.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace ProcessTestDocuments;

namespace {

constexpr int32_t kLoudnessDocFrames = 44100;

struct TLoudnessDocSignal
{
    double amplitude = 0.05;
    double spike = 0.0; // clicks of 20 frames every quarter second on channel 0
};

TSampleFunction LoudnessDocSamples(TLoudnessDocSignal signal)
{
    return [signal](int64_t frame, int32_t channel) {
        const double phase = 2.0 * std::numbers::pi * 1000.0 * double(frame) / 44100.0 + 0.5 * channel;
        const bool click = channel == 0 && signal.spike > 0.0 && frame % 11025 < 20;
        return float((click ? signal.spike : signal.amplitude) * std::sin(phase));
    };
}

double LoudnessDocLufs(const TWave& wave)
{
    const std::vector<std::vector<double>> samples = Samples(wave);
    std::vector<const double*> pointers;
    for (const auto& channel : samples)
        pointers.push_back(channel.data());
    Halvorn::DSP::Loudness meter(1, 44100.0, 4096);
    (void)meter.activate();
    meter.reset();
    const int32_t channels = int32_t(samples.size());
    meter.setupArrangement(channels, channels, 0, (uint64_t(1) << channels) - 1);
    meter.process(pointers.data(), int32_t(samples[0].size()));
    const double lufs = meter.integrated();
    (void)meter.deactivate();
    return lufs;
}

TLoudnessNormalizerConfig LoudnessDocConfig(double targetLufs)
{
    TLoudnessNormalizerConfig configuration;
    configuration.DesiredRms = float(LoudnessFactorFromLufs(targetLufs));
    configuration.maxPeak = float(DbToGain(-1.0));
    return configuration;
}

// Asks to cancel at its n-th progress report.
class TLoudnessCancellingObserver final : public IProgressObserver
{
public:
    explicit TLoudnessCancellingObserver(int32_t cancelAt)
        : m_cancelAt(cancelAt)
    {
    }
    int progress(double) override { return ++calls >= m_cancelAt ? 1 : 0; }
    int32_t calls = 0;

private:
    int32_t m_cancelAt;
};

// A stereo audio file in its own window, made the active one.
class LoudnessNormalizerProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildLayoutRegistry();
        m_preferences = Wave::Preferences();
        open(2, TLoudnessDocSignal {});
    }
    void TearDown() override
    {
        GetWaveNotificationCenter()->setActiveView(nullptr);
        delete view.data();
        Wave::Preferences() = m_preferences;
    }
    void open(int32_t channels, TLoudnessDocSignal signal)
    {
        GetWaveNotificationCenter()->setActiveView(nullptr);
        delete view.data();
        wave = MakeWave(channels, kLoudnessDocFrames, LoudnessDocSamples(signal));
        view = new TWaveView(nullptr, wave.get(), nullptr);
        GetWaveNotificationCenter()->setActiveView(view);
        wave->setSelectedRange({0, kLoudnessDocFrames - 1}, (uint64_t(1) << channels) - 1, BUserAction(true));
    }

    Wave::TPreferences m_preferences;
    TRetainPtr<TWave> wave;
    QPointer<TWaveView> view;
};

} // namespace

TEST_F(LoudnessNormalizerProcess, RunReachesTheTargetAsOneUndoStep)
{
    for (int32_t channels : {2, 1}) {
        SCOPED_TRACE(channels);
        open(channels, TLoudnessDocSignal {});
        const size_t steps = UndoTexts(*wave).size();
        ASSERT_TRUE(RunLoudnessNormalizer(nullptr, wave.get(), LoudnessDocConfig(-16.0), 0));
        EXPECT_NEAR(LoudnessDocLufs(*wave), -16.0, 0.2);
        EXPECT_EQ(UndoTexts(*wave).size(), steps + 1);
        EXPECT_EQ(wave->length(), kLoudnessDocFrames);
    }
}

TEST_F(LoudnessNormalizerProcess, MidSideRunScalesBothChannelsAlike)
{
    const std::vector<std::vector<double>> before = Samples(*wave);
    ASSERT_TRUE(RunLoudnessNormalizer(nullptr, wave.get(), LoudnessDocConfig(-16.0), 1));
    const std::vector<std::vector<double>> after = Samples(*wave);
    const double gain = after[0][100] / before[0][100];
    EXPECT_GT(gain, 1.5);
    for (int32_t c = 0; c < 2; ++c)
        for (size_t i = 1000; i < before[0].size(); i += 997)
            EXPECT_NEAR(after[size_t(c)][i], before[size_t(c)][i] * gain, 1e-5) << c << " " << i;
}

TEST_F(LoudnessNormalizerProcess, CancelledOrRefusedRunLeavesTheDocumentUnchanged)
{
    TLoudnessDocSignal loud;
    loud.spike = 0.9;
    open(2, loud); // limiting makes the run search over several passes
    const std::vector<std::vector<double>> original = Samples(*wave);
    const size_t originalSteps = UndoTexts(*wave).size();
    for (int32_t cancelAt : {1, 3, 12}) {
        SCOPED_TRACE(cancelAt);
        TLoudnessCancellingObserver observer(cancelAt);
        EXPECT_FALSE(RunLoudnessNormalizer(nullptr, wave.get(), LoudnessDocConfig(-12.0), 0, &observer));
        EXPECT_EQ(observer.calls, cancelAt);
        EXPECT_EQ(Samples(*wave), original);
        EXPECT_EQ(UndoTexts(*wave).size(), originalSteps);
    }
    EXPECT_FALSE(RunLoudnessNormalizer(nullptr, nullptr, LoudnessDocConfig(-12.0), 0));

    // Nothing selected and processing the whole file not allowed: nothing to do.
    wave->clearSelection();
    wave->setSelectedRange({0, -1}, 0b11, BUserAction(true));
    SetProcessAllIfNoSelectionQuery([] { return false; });
    EXPECT_FALSE(RunLoudnessNormalizer(nullptr, wave.get(), LoudnessDocConfig(-12.0), 0));
    SetProcessAllIfNoSelectionQuery(nullptr);
    EXPECT_EQ(Samples(*wave), original);
}

TEST_F(LoudnessNormalizerProcess, StatisticsReportWhatARunWouldDo)
{
    struct TCase
    {
        const char* name;
        int32_t channels;
        TLoudnessDocSignal signal;
        double targetLufs;
        double maxPeakDb;
        int32_t peakType;
        std::vector<const char*> contains;
        std::vector<const char*> lacks;
    };
    const TCase cases[] = {
        {"gain without limiting", 2, {0.05, 0.0}, -16.0, -1.0, 0,
         {"DC Offset</b>\nLeft : ", "\nRight : ", "Digital Peaks", "Loudness</b> : -26.", "No processing is required."},
         {"limiting", "cannot"}},
        {"mono", 1, {0.05, 0.0}, -16.0, -1.0, 0, {"DC Offset</b> : ", "Digital Peaks</b> : "}, {"Left"}},
        {"limiting needed", 2, {0.1, 0.9}, -12.0, -1.0, 0, {"Peak limiting is required</font></b> : "}, {}},
        {"within tolerance but peaks too high", 2, {0.1, 0.9}, 0.0, -12.0, 0,
         {"No processing is required because the loudness lies within the acceptable range."}, {}},
        {"silence", 2, {0.0, 0.0}, -16.0, -1.0, 0,
         {"Required gain for an exact match</font></b> : -\n", "The specified loudness cannot be achieved"}, {}},
        {"true peaks", 2, {0.05, 0.0}, -16.0, -1.0, 1, {"True Peaks"}, {"Digital"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.channels, c.signal);
        TLoudnessNormalizerConfig configuration = LoudnessDocConfig(c.targetLufs);
        if (c.targetLufs == 0.0) {
            // The file's own loudness as the target.
            const std::unique_ptr<TRmsNormalizerPlugIn> probe = AnalyseLoudness(nullptr, *wave, configuration, 0);
            ASSERT_NE(probe, nullptr);
            configuration.DesiredRms = float(probe->measured());
        }
        configuration.maxPeak = float(DbToGain(c.maxPeakDb));
        configuration.peakType = c.peakType;
        const std::unique_ptr<TRmsNormalizerPlugIn> element = AnalyseLoudness(nullptr, *wave, configuration, 0);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->pass(), 2) << "the DC pass and the analysis pass";
        const QString report = LoudnessStatisticsReport(*element, configuration, c.channels);
        for (const char* text : c.contains)
            EXPECT_TRUE(report.contains(QString::fromUtf8(text))) << text << "\n" << report.toStdString();
        for (const char* text : c.lacks)
            EXPECT_FALSE(report.contains(QString::fromUtf8(text))) << text << "\n" << report.toStdString();
    }
}

TEST(LoudnessNormalizerTexts, LevelLinesForOneAndTwoChannels)
{
    QString one = QStringLiteral(">");
    AppendLevelLine(one, false, QStringLiteral("Gain"), 0.5, 2.0, 1, 1);
    EXPECT_TRUE(one.startsWith(QStringLiteral(">Gain : ")));
    EXPECT_TRUE(one.endsWith(QStringLiteral("-6 dB"))) << one.toStdString();
    EXPECT_FALSE(one.contains(QStringLiteral("\n")));

    QString two;
    AppendLevelLine(two, true, QStringLiteral("Peaks"), 0.5, 1.0, 1, 1);
    const QStringList lines = two.split(QStringLiteral("\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Peaks"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Left : ")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Right : ")));

    QString invalid;
    AppendLevelLine(invalid, false, QStringLiteral("Required"), -1.0, 0.0, 1, 1);
    EXPECT_EQ(invalid, QStringLiteral("Required : -"));
}

TEST(LoudnessNormalizerTexts, WarningOnlyWhenALimitedRunMissedTheTarget)
{
    struct TCase
    {
        const char* name;
        double spike;
        bool warn;
        bool warned;
    };
    const TCase cases[] = {
        {"limited and missed", 0.9, true, true},
        {"warning switched off", 0.9, false, false},
        {"no limiting needed", 0.0, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSampleBuffer<double> source(1, 44100);
        for (int32_t i = 0; i < source.length(); ++i)
            source.channel(0)[i] = (i % 11025 < 2000 ? std::max(c.spike, 0.05) : 0.05) * std::sin(0.1 * i);
        TRmsNormalizerOpcodePack pack;
        pack.DesiredRms = float(LoudnessFactorFromLufs(c.spike > 0.0 ? -6.0 : -16.0)); // -6: out of reach
        pack.maxOverload = float(DbToGain(-2.0));
        pack.nMaxPasses = 2;
        pack.warnIfNotMatched = c.warn;
        TRmsNormalizerPlugIn element(nullptr, &pack, false);
        TMasterSectionPluginProcessor adaptor(element, nullptr, 1, 1, 44100);
        TSampleBuffer<double> output(1, 0);
        ASSERT_TRUE(ProcessBuffer(nullptr, source, output, 0, adaptor, nullptr));
        const QString warning = LoudnessUnmatchedWarning(element, pack);
        EXPECT_EQ(!warning.isEmpty(), c.warned) << warning.toStdString();
        if (c.warned) {
            EXPECT_TRUE(warning.startsWith(
                QStringLiteral("Target loudness could not be achieved with the desired precision.\n\nAchieved loudness : -")));
        }
    }
}

TEST_F(LoudnessNormalizerProcess, DialogControlsFollowThePresetBothWays)
{
    TLoudnessNormalizerDialog dialog(nullptr, EProcessWindowOpening::Hosted);
    for (const char* name : {"m_desiredLoudness", "m_catchRms", "m_loudnessReferenceCombo", "m_peakTypeCombo",
                             "m_maxPeakUserWants", "m_softness", "m_precision", "m_maxPasses", "m_maxCompression",
                             "m_warnUnmatched", "m_removeDC", "m_statistics", "m_rmsMap", "m_presetBox",
                             "m_buttonBox"})
        EXPECT_NE(dialog.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("LoudnessNormalizer"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Loudness Normalizer"));
    EXPECT_TRUE(dialog.findChild<QWidget*>(QStringLiteral("m_peakTypeCombo"))->isHidden());
    EXPECT_TRUE(dialog.findChild<QWidget*>(QStringLiteral("m_rmsMap"))->isHidden());
    EXPECT_FALSE(dialog.findChild<QWidget*>(QStringLiteral("m_statistics"))->isHidden());

    TLoudnessNormalizerConfig& configuration = dialog.configuration();
    configuration = LoudnessDocConfig(-18.0);
    configuration.softness = 3;
    configuration.method = kLoudnessMaxShortTerm;
    configuration.nMaxPasses = 4;
    configuration.precision = 0.5f;
    configuration.maxOverload = float(DbToGain(-6.0));
    configuration.removeDC = false;
    configuration.warnIfNotMatched = false;
    configuration.peakType = 1;
    const TLoudnessNormalizerConfig written = configuration;
    dialog.updateFromPreset();
    auto* desired = dialog.findChild<TAudioLevelSpinBox*>(QStringLiteral("m_desiredLoudness"));
    EXPECT_NEAR(desired->value(), -18.0, 0.01) << "the target shows in LUFS";
    auto* reference = dialog.findChild<QComboBox*>(QStringLiteral("m_loudnessReferenceCombo"));
    EXPECT_EQ(reference->currentData().toInt(), int(kLoudnessMaxShortTerm));
    dialog.updatePreset();
    TLoudnessNormalizerConfig expected = written;
    expected.peakType = 0; // the dialog always measures digital peaks
    EXPECT_NEAR(configuration.DesiredRms, expected.DesiredRms, 1e-4);
    configuration.DesiredRms = expected.DesiredRms;
    EXPECT_NEAR(configuration.maxPeak, expected.maxPeak, 1e-4);
    configuration.maxPeak = expected.maxPeak;
    EXPECT_NEAR(configuration.maxOverload, expected.maxOverload, 1e-4);
    configuration.maxOverload = expected.maxOverload;
    EXPECT_TRUE(configuration.sameValues(expected));

    // In preset-only mode the warning box is off and its value stays.
    auto* warn = dialog.findChild<QCheckBox*>(QStringLiteral("m_warnUnmatched"));
    dialog.setPresetOnly(true);
    EXPECT_FALSE(warn->isEnabled());
    warn->setChecked(true);
    dialog.updatePreset();
    EXPECT_FALSE(configuration.warnIfNotMatched);
    EXPECT_TRUE(dialog.canApply());
}

TEST_F(LoudnessNormalizerProcess, CatchTakesTheTargetFromTheAudio)
{
    TLoudnessNormalizerDialog dialog(nullptr, EProcessWindowOpening::Hosted);
    const std::unique_ptr<TRmsNormalizerPlugIn> probe =
        AnalyseLoudness(nullptr, *wave, dialog.configuration(), 0);
    ASSERT_NE(probe, nullptr);
    const double fileLufs = LoudnessFactorToLufs(probe->measured());
    EXPECT_NEAR(fileLufs, LoudnessDocLufs(*wave), 0.05);
    dialog._CatchRms();
    auto* desired = dialog.findChild<TAudioLevelSpinBox*>(QStringLiteral("m_desiredLoudness"));
    EXPECT_NEAR(desired->value(), fileLufs, 0.01);
    EXPECT_NEAR(LoudnessFactorToLufs(dialog.configuration().DesiredRms), fileLufs, 0.01);
}

TEST_F(LoudnessNormalizerProcess, ApplyRunsAndTheStatisticsLinkReports)
{
    TLoudnessNormalizerDialog dialog(nullptr, EProcessWindowOpening::Hosted);
    dialog.configuration() = LoudnessDocConfig(-20.0);
    dialog.updateFromPreset();

    TModalScript script({TModalScript::button(QMessageBox::Ok)});
    auto* statistics = dialog.findChild<THyperLinkControl*>(QStringLiteral("m_statistics"));
    statistics->show();
    QTest::mouseClick(statistics, Qt::LeftButton);
    EXPECT_TRUE(PumpUntil([&] { return script.shown() == 1; }));
    EXPECT_TRUE(dialog.lastStatistics().contains(QStringLiteral("No processing is required.")));

    auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("m_buttonBox"));
    QAbstractButton* apply = box->button(QDialogButtonBox::Apply);
    EXPECT_TRUE(PumpUntil([&] { return apply->isEnabled(); }));
    const size_t steps = UndoTexts(*wave).size();
    apply->click();
    EXPECT_EQ(UndoTexts(*wave).size(), steps + 1);
    EXPECT_NEAR(LoudnessDocLufs(*wave), -20.0, 0.2);
}

TEST_F(LoudnessNormalizerProcess, OneWindowWhoseLinksStayHiddenWhenFirstOpenedWithoutAFile)
{
    QWidget workspace;
    GetWaveNotificationCenter()->setActiveView(nullptr);
    TLoudnessNormalizerDialog* first = OpenLoudnessNormalizerDialog(&workspace);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(OpenLoudnessNormalizerDialog(&workspace), first);
    EXPECT_EQ(workspace.findChildren<TLoudnessNormalizerDialog*>().size(), 1);
    EXPECT_TRUE(first->findChild<QWidget*>(QStringLiteral("m_statistics"))->isHidden());
    EXPECT_TRUE(first->findChild<QWidget*>(QStringLiteral("m_catchRms"))->isHidden());
    GetWaveNotificationCenter()->setActiveView(view);
    EXPECT_EQ(OpenLoudnessNormalizerDialog(&workspace), first);
    EXPECT_TRUE(first->findChild<QWidget*>(QStringLiteral("m_statistics"))->isHidden());
}

TEST(LoudnessNormalizerRegistration, RowRegistersTheWindowAndPresetCommands)
{
    const TProcessPresetRegistration& row = LoudnessNormalizerPresetRegistration();
    EXPECT_EQ(&row, &LoudnessNormalizerPresetRegistration());
    EXPECT_EQ(TProcessPresetRegistration::groupName("ActLoudnessNormalizer", "TLoudnessNormalizerConfig"),
              QByteArray("AutoRegisterPresetActLoudnessNormalizerTLoudnessNormalizerConfig"));
}
