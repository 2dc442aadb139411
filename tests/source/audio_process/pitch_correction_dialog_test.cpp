#include "source/audio_process/pitch_correction_dialog.h"

#include "source/wave/wave.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_view.h"
#include "tests/source/audio_process/process_test_documents.h"
#include "tests/support/pump_until.h"

#include "lib.qtx/source/widgets/audio_controls/level_frequency_spin_box.h"
#include "lib.qtx/source/widgets/hyper_link_control.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace ProcessTestDocuments;

namespace {

constexpr int64_t kPitchCorrectionDialogFrames = 44100;

// 220 Hz, A below the reference A.
float PitchCorrectionDialogSample(int64_t frame, int32_t)
{
    return float(0.5 * std::sin(2.0 * std::numbers::pi * 220.0 * double(frame) / 44100.0));
}

template <typename TChild>
TChild* PitchCorrectionDialogChild(QWidget& dialog, const char* name)
{
    TChild* child = dialog.findChild<TChild*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// A second of a 220 Hz tone, focused in its window.
class PitchCorrectionDialogTest : public ::testing::Test
{
public:
    void SetUp() override { GetWaveNotificationCenter()->setActiveView(view); }
    void TearDown() override
    {
        GetWaveNotificationCenter()->setActiveView(nullptr);
        delete view.data();
    }

    TRetainPtr<TWave> wave = MakeWave(1, kPitchCorrectionDialogFrames, PitchCorrectionDialogSample);
    QPointer<TWaveView> view = new TWaveView(nullptr, wave.get(), nullptr);
};

} // namespace

TEST_F(PitchCorrectionDialogTest, FormAsTheWindowShowsIt)
{
    TPitchCorrectionDialog dialog(nullptr, EProcessWindowOpening::Hosted);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("PitchCorrection"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pitch Shifting"));

    auto* semitones = PitchCorrectionDialogChild<TNumericSpinBox>(dialog, "m_semitones");
    auto* cents = PitchCorrectionDialogChild<TNumericSpinBox>(dialog, "m_cents");
    auto* target = PitchCorrectionDialogChild<TFrequencySpinBox>(dialog, "m_targetKey");
    auto* algorithm = PitchCorrectionDialogChild<QComboBox>(dialog, "m_engineAlgo");
    auto* accuracy = PitchCorrectionDialogChild<QComboBox>(dialog, "m_algoQuality");
    ASSERT_TRUE(semitones && cents && target && algorithm && accuracy);
    EXPECT_EQ(semitones->minimum(), -12.0);
    EXPECT_EQ(semitones->maximum(), 12.0);
    EXPECT_EQ(cents->minimum(), -99.0);
    EXPECT_EQ(cents->maximum(), 99.0);
    EXPECT_EQ(target->minimum(), 20.0);
    EXPECT_EQ(target->maximum(), 8000.0);
    EXPECT_EQ(target->format(), TFrequencySpinBox::k_pitch);
    EXPECT_EQ(target->value(), 440.0); // the reference pitch
    // Pitch shifting offers the one mode; the accuracy both ways.
    EXPECT_EQ(algorithm->count(), 1);
    EXPECT_EQ(accuracy->count(), 2);

    for (const char* hidden : {"m_envelopeControl", "m_engineAlgo", "m_useEnvelope", "m_engineType"}) {
        SCOPED_TRACE(hidden);
        QWidget* widget = PitchCorrectionDialogChild<QWidget>(dialog, hidden);
        ASSERT_TRUE(widget);
        EXPECT_TRUE(widget->isHidden());
    }
    for (const char* shown : {"m_findPitch", "m_labelFindPitch", "m_detectPitch", "m_targetKey"}) {
        SCOPED_TRACE(shown);
        QWidget* widget = PitchCorrectionDialogChild<QWidget>(dialog, shown);
        ASSERT_TRUE(widget);
        EXPECT_FALSE(widget->isHidden());
    }
    EXPECT_EQ(PitchCorrectionDialogChild<QLabel>(dialog, "m_labelFindPitch")->text(), QStringLiteral("?"));
    EXPECT_FALSE(PitchCorrectionDialogChild<QCheckBox>(dialog, "m_useEnvelope")->isEnabled());
}

TEST_F(PitchCorrectionDialogTest, WithoutAnAudioFileThePitchLinksAreHidden)
{
    GetWaveNotificationCenter()->setActiveView(nullptr);
    TPitchCorrectionDialog dialog(nullptr, EProcessWindowOpening::Hosted);
    for (const char* hidden : {"m_findPitch", "m_labelFindPitch", "m_detectPitch", "m_targetKey"}) {
        SCOPED_TRACE(hidden);
        QWidget* widget = PitchCorrectionDialogChild<QWidget>(dialog, hidden);
        ASSERT_TRUE(widget);
        EXPECT_TRUE(widget->isHidden());
    }
    EXPECT_FALSE(dialog.canApply());
}

TEST_F(PitchCorrectionDialogTest, ApplyNeedsAShiftAndAnAudioRange)
{
    TPitchCorrectionDialog dialog(nullptr, EProcessWindowOpening::Hosted);
    auto* semitones = PitchCorrectionDialogChild<TNumericSpinBox>(dialog, "m_semitones");
    auto* cents = PitchCorrectionDialogChild<TNumericSpinBox>(dialog, "m_cents");
    ASSERT_TRUE(semitones && cents);
    EXPECT_FALSE(dialog.canApply()) << "no shift";
    cents->setValue(-5.0);
    EXPECT_TRUE(dialog.canApply());
    cents->setValue(0.0);
    semitones->setValue(3.0);
    EXPECT_TRUE(dialog.canApply());

    // The Apply button follows.
    auto* buttons = PitchCorrectionDialogChild<QDialogButtonBox>(dialog, "m_buttonBox");
    ASSERT_TRUE(buttons);
    QPushButton* apply = buttons->button(QDialogButtonBox::Apply);
    EXPECT_TRUE(PumpUntil([&] { return apply->isEnabled(); }));
    semitones->setValue(0.0);
    EXPECT_TRUE(PumpUntil([&] { return !apply->isEnabled(); }));
    semitones->setValue(-1.0);
    EXPECT_TRUE(PumpUntil([&] { return apply->isEnabled(); }));
    GetWaveNotificationCenter()->setActiveView(nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !apply->isEnabled(); }));
}

TEST_F(PitchCorrectionDialogTest, PresetAndControlsCarryTheSameValues)
{
    TPitchCorrectionDialog dialog(nullptr, EProcessWindowOpening::Hosted);
    TPitchCorrectionConfig& config = dialog.configuration();
    config.semitones = -4;
    config.cents = 25;
    config.lengthPreservation = 30;
    config.formantCorrection = true;
    config.accuracy = 1;
    config.direction = 7;
    config.quality = 8;
    dialog.updateFromPreset();

    EXPECT_EQ(PitchCorrectionDialogChild<TNumericSpinBox>(dialog, "m_semitones")->value(), -4.0);
    EXPECT_EQ(PitchCorrectionDialogChild<TNumericSpinBox>(dialog, "m_cents")->value(), 25.0);
    EXPECT_EQ(PitchCorrectionDialogChild<TNumericSpinBox>(dialog, "m_lengthPreservation")->value(), 30.0);
    EXPECT_TRUE(PitchCorrectionDialogChild<QCheckBox>(dialog, "m_preserveFormants")->isChecked());
    EXPECT_EQ(PitchCorrectionDialogChild<QComboBox>(dialog, "m_algoQuality")->currentData().toInt(), 1);

    const TPitchCorrectionConfig shown(config);
    config.semitones = 0;
    config.cents = 0;
    config.lengthPreservation = 100;
    config.formantCorrection = false;
    config.accuracy = 0;
    dialog.updatePreset();
    EXPECT_EQ(config.ap_compare(shown, 0), 0);
    EXPECT_EQ(config.direction, 7) << "not a control's value";
    EXPECT_EQ(config.quality, 8);
}

TEST_F(PitchCorrectionDialogTest, DetectedPitchGivesTheShiftToTheTarget)
{
    wave->setSelectedRange({0, kPitchCorrectionDialogFrames - 1}, 1, BUserAction(false));
    TPitchCorrectionDialog dialog(nullptr, EProcessWindowOpening::Hosted);
    auto* label = PitchCorrectionDialogChild<QLabel>(dialog, "m_labelFindPitch");
    auto* target = PitchCorrectionDialogChild<TFrequencySpinBox>(dialog, "m_targetKey");
    ASSERT_TRUE(label && target);

    QMetaObject::invokeMethod(&dialog, "_FindPitch");
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("A 2"))) << label->text().toStdString();
    EXPECT_TRUE(label->text().contains(QStringLiteral(" (220"))) << label->text().toStdString();
    EXPECT_TRUE(label->text().endsWith(QStringLiteral(" Hz)"))) << label->text().toStdString();

    struct TCase
    {
        double target;
        double semitones;
        double cents;
    };
    const TCase cases[] = {{440.0, 12.0, 0.0}, {110.0, -12.0, 0.0}, {233.08, 1.0, 0.0}, {215.0, 0.0, -40.0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.target);
        target->setValue(c.target);
        QMetaObject::invokeMethod(&dialog, "_SetRequiredPitch");
        EXPECT_EQ(PitchCorrectionDialogChild<TNumericSpinBox>(dialog, "m_semitones")->value(), c.semitones);
        EXPECT_EQ(PitchCorrectionDialogChild<TNumericSpinBox>(dialog, "m_cents")->value(), c.cents);
        EXPECT_EQ(dialog.configuration().semitones, int32_t(c.semitones));
        EXPECT_EQ(dialog.configuration().cents, int32_t(c.cents));
    }
}

TEST_F(PitchCorrectionDialogTest, SilenceShowsNoPitchAndLeavesTheShift)
{
    const TRetainPtr<TWave> silent = MakeWave(1, kPitchCorrectionDialogFrames, [](int64_t, int32_t) { return 0.0f; });
    QPointer<TWaveView> silentView = new TWaveView(nullptr, silent.get(), nullptr);
    GetWaveNotificationCenter()->setActiveView(silentView);
    silent->setSelectedRange({0, kPitchCorrectionDialogFrames - 1}, 1, BUserAction(false));
    TPitchCorrectionDialog dialog(nullptr, EProcessWindowOpening::Hosted);
    auto* semitones = PitchCorrectionDialogChild<TNumericSpinBox>(dialog, "m_semitones");
    ASSERT_TRUE(semitones);
    semitones->setValue(5.0);

    QMetaObject::invokeMethod(&dialog, "_FindPitch");
    EXPECT_TRUE(PitchCorrectionDialogChild<QLabel>(dialog, "m_labelFindPitch")->text().isEmpty());
    QMetaObject::invokeMethod(&dialog, "_SetRequiredPitch");
    EXPECT_EQ(semitones->value(), 5.0);
    GetWaveNotificationCenter()->setActiveView(view);
    delete silentView.data();
}

TEST_F(PitchCorrectionDialogTest, ApplyShiftsTheSelectionInOneStep)
{
    wave->setSelectedRange({0, kPitchCorrectionDialogFrames - 1}, 1, BUserAction(false));
    TPitchCorrectionDialog dialog(nullptr, EProcessWindowOpening::Hosted);
    PitchCorrectionDialogChild<TNumericSpinBox>(dialog, "m_semitones")->setValue(12.0);
    PitchCorrectionDialogChild<TNumericSpinBox>(dialog, "m_lengthPreservation")->setValue(0.0);
    auto* buttons = PitchCorrectionDialogChild<QDialogButtonBox>(dialog, "m_buttonBox");
    ASSERT_TRUE(buttons);
    QPushButton* apply = buttons->button(QDialogButtonBox::Apply);
    ASSERT_TRUE(apply);
    ASSERT_TRUE(PumpUntil([&] { return apply->isEnabled(); }));
    apply->click();

    EXPECT_NEAR(double(wave->length()), double(kPitchCorrectionDialogFrames / 2), 2.0);
    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Pitch Shifted"));
    EXPECT_EQ(dialog.configuration().semitones, 12);
    EXPECT_EQ(dialog.configuration().lengthPreservation, 0);
}
