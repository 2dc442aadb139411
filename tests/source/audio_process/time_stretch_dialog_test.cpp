#include "source/audio_process/time_stretch_dialog.h"

#include "source/wave/wave.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_view.h"
#include "tests/source/audio_process/process_test_documents.h"

#include "lib.qtx/source/widgets/audio_controls/time_signature_edit_box.h"
#include "lib.qtx/source/widgets/audio_controls/time_spin_box.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace ProcessTestDocuments;

namespace {

constexpr int64_t kTimeStretchDialogFrames = 441000; // 10 s at 44100 Hz: 5 bars of 4/4 at 120 bpm

float TimeStretchDialogSample(int64_t frame, int32_t)
{
    return float(frame % 100) / 200.0f;
}

// A user edit: the box announces its new value once.
void TimeStretchDialogEnter(ANumericSpinBox* box, double value)
{
    box->setValue(value);
}

// An audio file of ten seconds, focused in its window.
class TimeStretchDialogTest : public ::testing::Test
{
public:
    void SetUp() override { GetWaveNotificationCenter()->setActiveView(view); }
    void TearDown() override
    {
        GetWaveNotificationCenter()->setActiveView(nullptr);
        delete view.data();
    }

    std::unique_ptr<TTimeStretchingDialog> makeDialog()
    {
        auto dialog = std::make_unique<TTimeStretchingDialog>(nullptr, EProcessWindowOpening::Hosted);
        factor = dialog->findChild<TNumericSpinBox*>(QStringLiteral("m_factor"));
        finalTime = dialog->findChild<TTimeSpinBox*>(QStringLiteral("m_finalTime"));
        finalTempo = dialog->findChild<TNumericSpinBox*>(QStringLiteral("m_finalTempo"));
        sourceTempo = dialog->findChild<TNumericSpinBox*>(QStringLiteral("m_sourceTempo"));
        sourceBars = dialog->findChild<TTimeSpinBox*>(QStringLiteral("m_sourceBars"));
        signature = dialog->findChild<TTimeSignatureEditBox*>(QStringLiteral("m_sourceSignature"));
        editTempo = dialog->findChild<QGroupBox*>(QStringLiteral("m_editSourceTempo"));
        editBars = dialog->findChild<QGroupBox*>(QStringLiteral("m_editSourceBars"));
        targetDuration = dialog->findChild<QGroupBox*>(QStringLiteral("m_desiredFinalTime"));
        targetTempo = dialog->findChild<QGroupBox*>(QStringLiteral("m_desiredFinalTempo"));
        targetFactor = dialog->findChild<QGroupBox*>(QStringLiteral("m_desiredPercentage"));
        EXPECT_TRUE(factor && finalTime && finalTempo && sourceTempo && sourceBars && signature && editTempo
                    && editBars && targetDuration && targetTempo && targetFactor);
        return dialog;
    }

    TRetainPtr<TWave> wave = MakeWave(1, kTimeStretchDialogFrames, TimeStretchDialogSample);
    QPointer<TWaveView> view = new TWaveView(nullptr, wave.get(), nullptr);
    TNumericSpinBox* factor = nullptr;
    TTimeSpinBox* finalTime = nullptr;
    TNumericSpinBox* finalTempo = nullptr;
    TNumericSpinBox* sourceTempo = nullptr;
    TTimeSpinBox* sourceBars = nullptr;
    TTimeSignatureEditBox* signature = nullptr;
    QGroupBox* editTempo = nullptr;
    QGroupBox* editBars = nullptr;
    QGroupBox* targetDuration = nullptr;
    QGroupBox* targetTempo = nullptr;
    QGroupBox* targetFactor = nullptr;
};

} // namespace

TEST_F(TimeStretchDialogTest, FieldsFollowEachOtherThroughTheFactor)
{
    struct TCase
    {
        const char* name;
        std::function<void(TimeStretchDialogTest&)> edit;
        double factor;
        double finalTime;
        double finalTempo;
        double sourceTempo;
        bool canApply;
    };
    const TCase cases[] = {
        {"factor 150 %", [](TimeStretchDialogTest& t) { TimeStretchDialogEnter(t.factor, 150.0); }, 1.5, 661500.0,
         80.0, 120.0, true},
        {"target duration of half",
         [](TimeStretchDialogTest& t) {
             t.targetDuration->setChecked(true);
             TimeStretchDialogEnter(t.finalTime, 220500.0);
         },
         0.5, 220500.0, 240.0, 120.0, true},
        {"target tempo 96",
         [](TimeStretchDialogTest& t) {
             t.targetTempo->setChecked(true);
             TimeStretchDialogEnter(t.finalTempo, 96.0);
         },
         1.25, 551250.0, 96.0, 120.0, true},
        {"four bars instead of five",
         [](TimeStretchDialogTest& t) {
             t.editBars->setChecked(true);
             EXPECT_EQ(t.sourceBars->value(), double(kTimeStretchDialogFrames));
             TimeStretchDialogEnter(t.sourceBars, 352800.0); // 4 bars at 120 bpm
         },
         0.8, 352800.0, 120.0, 96.0, true},
        {"source tempo 60, target 150: beyond the engine",
         [](TimeStretchDialogTest& t) {
             t.editTempo->setChecked(true);
             TimeStretchDialogEnter(t.sourceTempo, 60.0);
             TimeStretchDialogEnter(t.finalTempo, 150.0);
         },
         0.4, 220500.0, 150.0, 60.0, false},
        {"reset after a factor",
         [](TimeStretchDialogTest& t) {
             TimeStretchDialogEnter(t.factor, 150.0);
             QMetaObject::invokeMethod(t.factor->window(), "_ResetPercentage");
         },
         1.0, 441000.0, 120.0, 120.0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TTimeStretchingDialog> dialog = makeDialog();
        EXPECT_EQ(dialog->sourceFrames(), kTimeStretchDialogFrames);
        c.edit(*this);
        EXPECT_NEAR(dialog->factor(), c.factor, 1e-12);
        // The fields keep to the engine's range even when the factor does not.
        EXPECT_NEAR(factor->value(), std::clamp(c.factor, 0.5, 2.0) * 100.0, 1e-9);
        EXPECT_NEAR(finalTime->value(), c.finalTime, 1e-6);
        EXPECT_NEAR(finalTempo->value(), c.finalTempo, 1e-9);
        EXPECT_NEAR(sourceTempo->value(), c.sourceTempo, 1e-9);
        EXPECT_NEAR(dialog->timeContext().musical().tempo, c.sourceTempo, 1e-9);
        EXPECT_EQ(dialog->canApply(), c.canApply);
        dialog->updatePreset();
        EXPECT_EQ(dialog->configuration().stretchRatio, std::clamp(c.factor, 0.5, 2.0));
    }
}

TEST_F(TimeStretchDialogTest, FactorAndDurationRangesFollowTheEngine)
{
    const std::unique_ptr<TTimeStretchingDialog> dialog = makeDialog();
    EXPECT_EQ(factor->minimum(), 50.0);
    EXPECT_EQ(factor->maximum(), 200.0);
    EXPECT_EQ(finalTime->minimum(), 220500.0);
    EXPECT_EQ(finalTime->maximum(), 882000.0);
    EXPECT_FALSE(dialog->canApply()); // 100 %: nothing to do
}

TEST_F(TimeStretchDialogTest, ExactlyOneTargetModeStaysOn)
{
    struct TCase
    {
        const char* name;
        std::function<void(TimeStretchDialogTest&)> toggle;
        bool duration;
        bool tempo;
        bool percentage;
        bool editTempo;
        bool editBars;
    };
    const TCase cases[] = {
        {"target duration", [](TimeStretchDialogTest& t) { t.targetDuration->setChecked(true); }, true, false, false,
         false, false},
        {"target tempo", [](TimeStretchDialogTest& t) { t.targetTempo->setChecked(true); }, false, true, false, false,
         false},
        {"the only mode cannot be switched off",
         [](TimeStretchDialogTest& t) { t.targetFactor->setChecked(false); }, false, false, true, false, false},
        {"edit tempo brings the target tempo", [](TimeStretchDialogTest& t) { t.editTempo->setChecked(true); },
         false, true, false, true, false},
        {"edit bars replaces edit tempo",
         [](TimeStretchDialogTest& t) {
             t.editTempo->setChecked(true);
             t.editBars->setChecked(true);
         },
         false, true, false, false, true},
        {"target duration ends both source edits",
         [](TimeStretchDialogTest& t) {
             t.editBars->setChecked(true);
             t.targetDuration->setChecked(true);
         },
         true, false, false, false, false},
        {"the factor ends the rest",
         [](TimeStretchDialogTest& t) {
             t.editTempo->setChecked(true);
             t.targetFactor->setChecked(true);
         },
         false, false, true, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TTimeStretchingDialog> dialog = makeDialog();
        c.toggle(*this);
        EXPECT_EQ(targetDuration->isChecked(), c.duration);
        EXPECT_EQ(targetTempo->isChecked(), c.tempo);
        EXPECT_EQ(targetFactor->isChecked(), c.percentage);
        EXPECT_EQ(editTempo->isChecked(), c.editTempo);
        EXPECT_EQ(editBars->isChecked(), c.editBars);
        // The duration is hidden while bars are edited.
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("m_sourceTime"))->isHidden(), c.editBars);
    }
}

TEST_F(TimeStretchDialogTest, PresetLoadedWithTargetTempoTakesTheFactorFromTheTempo)
{
    const std::unique_ptr<TTimeStretchingDialog> dialog = makeDialog();
    targetTempo->setChecked(true);
    TimeStretchDialogEnter(finalTempo, 100.0);
    EXPECT_NEAR(dialog->factor(), 1.2, 1e-12);

    dialog->configuration().stretchRatio = 1.5;
    dialog->configuration().keepPitch = true;
    dialog->updateFromPreset();
    EXPECT_NEAR(dialog->factor(), 1.2, 1e-12);
    EXPECT_NEAR(factor->value(), 120.0, 1e-9);
    EXPECT_TRUE(dialog->findChild<QCheckBox*>(QStringLiteral("m_preservePitch"))->isChecked());

    // Without the tempo target the stored ratio is taken.
    targetFactor->setChecked(true);
    dialog->updateFromPreset();
    EXPECT_NEAR(dialog->factor(), 1.5, 1e-12);
    EXPECT_NEAR(finalTime->value(), 661500.0, 1e-6);
}

TEST_F(TimeStretchDialogTest, SignatureChangeOnlyRedrawsTheBars)
{
    const std::unique_ptr<TTimeStretchingDialog> dialog = makeDialog();
    TimeStretchDialogEnter(factor, 125.0);
    const QString barsBefore = sourceBars->text();
    SetTimeSignatureText(signature, 3, 4);
    emit signature->signalNewSignature(3, 4);
    EXPECT_EQ(dialog->timeContext().musical().beatsPerMeasure, 3);
    EXPECT_NE(sourceBars->text(), barsBefore);
    EXPECT_EQ(sourceBars->value(), double(kTimeStretchDialogFrames));
    EXPECT_NEAR(sourceTempo->value(), 120.0, 1e-9);
    EXPECT_NEAR(dialog->factor(), 1.25, 1e-12);
}

TEST_F(TimeStretchDialogTest, WithoutAnAudioFileTheSourceIsOneSecond)
{
    GetWaveNotificationCenter()->setActiveView(nullptr);
    const std::unique_ptr<TTimeStretchingDialog> dialog = makeDialog();
    EXPECT_EQ(dialog->sourceFrames(), 44100);
    TimeStretchDialogEnter(factor, 150.0);
    EXPECT_NEAR(finalTime->value(), 66150.0, 1e-6);
    EXPECT_FALSE(dialog->canApply());
}

TEST_F(TimeStretchDialogTest, ApplyStretchesTheSelection)
{
    const std::unique_ptr<TTimeStretchingDialog> dialog = makeDialog();
    wave->setSelectedRange({0, 44099}, 1, BUserAction(false));
    EXPECT_EQ(dialog->sourceFrames(), 44100);
    TimeStretchDialogEnter(factor, 150.0);
    ASSERT_TRUE(dialog->canApply());
    dialog->_Apply();
    EXPECT_NEAR(double(wave->length()), double(kTimeStretchDialogFrames + 22050), 2.0);
    EXPECT_EQ(dialog->configuration().stretchRatio, 1.5);
    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Time Stretching"));
}

TEST_F(TimeStretchDialogTest, OneWindowPerWorkspace)
{
    QWidget workspace;
    TTimeStretchingDialog* first = OpenTimeStretchingDialog(&workspace);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName(), QStringLiteral("TimeStretching"));
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Time Stretching"));
    EXPECT_EQ(OpenTimeStretchingDialog(&workspace), first);
    EXPECT_TRUE(first->findChild<QComboBox*>(QStringLiteral("m_engineType"))->isHidden());
    EXPECT_TRUE(first->findChild<QComboBox*>(QStringLiteral("m_engineAlgo"))->isHidden());
    EXPECT_TRUE(first->findChild<QCheckBox*>(QStringLiteral("m_useEnvelope"))->isHidden());
    EXPECT_EQ(first->findChild<QComboBox*>(QStringLiteral("m_algoQuality"))->count(), 2);
}
