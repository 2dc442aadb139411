#include "source/audio_process/pitch_bend_dialog.h"

#include "source/wave/wave.h"
#include "source/wave_view/envelope_editor.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_view.h"
#include "tests/source/audio_process/process_test_documents.h"
#include "tests/support/modal_script.h"
#include "tests/support/pump_until.h"

#include "audio_types/layout_registry.h"
#include "lib.qtx/source/dialogs/preset_box.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"

#include <QtCore/QPointer>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace ProcessTestDocuments;

namespace {

float PitchBendDialogSample(int64_t frame, int32_t)
{
    return float(0.5 * std::sin(2.0 * std::numbers::pi * 441.0 * double(frame) / 44100.0));
}

// An audio file in its own window, made the active one.
class PitchBendDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildLayoutRegistry();
        wave = MakeWave(1, 22050, PitchBendDialogSample);
        view = new TWaveView(nullptr, wave.get(), nullptr);
        GetWaveNotificationCenter()->setActiveView(view);
    }
    void TearDown() override
    {
        GetWaveNotificationCenter()->setActiveView(nullptr);
        delete view.data();
    }

    static QAbstractButton* applyButton(TPitchBendDialog& dialog)
    {
        auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("m_buttonBox"));
        return box ? box->button(QDialogButtonBox::Apply) : nullptr;
    }
    // The window's own configuration, as the preset box would load it.
    static TPitchBendConfig& workingConfig(TPitchBendDialog& dialog)
    {
        return const_cast<TPitchBendConfig&>(dialog.configuration());
    }

    TRetainPtr<TWave> wave;
    QPointer<TWaveView> view;
};

} // namespace

TEST_F(PitchBendDialog, FormHasEveryNamedWidgetWithItsSettings)
{
    TPitchBendDialog dialog(nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("PitchBend"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pitch Bend"));
    EXPECT_EQ(dialog.size(), QSize(654, 412));
    EXPECT_TRUE(dialog.isSizeGripEnabled());
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Tool));

    auto* control = dialog.findChild<TWaveEnvelopeControl*>(QStringLiteral("m_envelopeControl"));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->minimumWidth(), 150);
    EXPECT_EQ(control->scene()->envelopes(), &workingConfig(dialog).envelopes)
        << "the editor works on the window's configuration";
    EXPECT_EQ(control->scene()->scaleKind(), TWaveEnvelopeScene::Semitones);

    auto* preservation = dialog.findChild<QGroupBox*>(QStringLiteral("m_doLengthPreservation"));
    ASSERT_NE(preservation, nullptr);
    EXPECT_TRUE(preservation->isCheckable());
    EXPECT_TRUE(preservation->isHidden());
    auto* percent = dialog.findChild<TNumericSpinBox*>(QStringLiteral("m_lengthPreservation"));
    ASSERT_NE(percent, nullptr);
    EXPECT_EQ(percent->parentWidget(), preservation);
    EXPECT_EQ(dialog.findChild<QGroupBox*>(QStringLiteral("groupBox_2"))->title(),
              QStringLiteral("Range (Semitones)"));
    auto* range = dialog.findChild<TNumericSpinBox*>(QStringLiteral("m_pitchRange"));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->property("min").toDouble(), -36.0);
    EXPECT_EQ(range->property("max").toDouble(), 36.0);
    EXPECT_EQ(range->property("NumDecimals").toInt(), 2);
    EXPECT_EQ(range->minimumWidth(), 70);
    EXPECT_EQ(range->value(), 1.0);
    EXPECT_EQ(control->ruler()->range(), 1.0);

    auto* presets = dialog.findChild<TPresetBox*>(QStringLiteral("m_presetBox"));
    ASSERT_NE(presets, nullptr);
    EXPECT_TRUE(presets->property("TempPresetsAllowed").toBool());
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("m_buttonBox"));
    ASSERT_NE(buttons, nullptr);
    EXPECT_NE(buttons->button(QDialogButtonBox::Apply), nullptr);
    EXPECT_NE(buttons->button(QDialogButtonBox::Help), nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Close), nullptr);
    EXPECT_TRUE(buttons->button(QDialogButtonBox::Close)->isHidden());
}

TEST_F(PitchBendDialog, RangeFollowsPresetsAndSetsTheRulerScale)
{
    TPitchBendDialog dialog(nullptr);
    auto* range = dialog.findChild<TNumericSpinBox*>(QStringLiteral("m_pitchRange"));
    TWaveEnvelopeControl* control = dialog.envelopeControl();

    range->setValue(7.0);
    EXPECT_EQ(control->ruler()->range(), 7.0) << "the ruler follows the field";
    dialog.updatePreset();
    EXPECT_EQ(dialog.configuration().range, 7.0);

    workingConfig(dialog).range = -12.0;
    workingConfig(dialog).lengthPreservation = 40;
    dialog.updateFromPreset();
    EXPECT_EQ(range->value(), -12.0);
    EXPECT_EQ(dialog.findChild<TNumericSpinBox*>(QStringLiteral("m_lengthPreservation"))->value(), 40.0);
    EXPECT_EQ(control->ruler()->range(), -12.0);
    EXPECT_EQ(control->scene()->range, -12.0);

    // Switching length preservation on is not a field of the form.
    workingConfig(dialog).lengthPreservationOn = true;
    dialog.updatePreset();
    EXPECT_TRUE(dialog.configuration().lengthPreservationOn);
}

TEST_F(PitchBendDialog, ApplyRefusesAFlatEnvelopeAndBendsOtherwise)
{
    TPitchBendDialog dialog(nullptr);
    QAbstractButton* apply = applyButton(dialog);
    ASSERT_NE(apply, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return apply->isEnabled(); }));

    const std::vector<std::vector<double>> before = Samples(*wave);
    const size_t steps = UndoTexts(*wave).size();
    {
        TModalScript script({TModalScript::button(QMessageBox::Ok)});
        apply->click();
        ASSERT_EQ(script.texts.size(), 1);
        EXPECT_EQ(script.texts[0], QStringLiteral("The envelope is flat and at zero: no change"));
    }
    EXPECT_EQ(Samples(*wave), before);
    EXPECT_EQ(UndoTexts(*wave).size(), steps);

    TRetainPtr<TEnvelope> up(new TEnvelope());
    up->resetFlat(nullptr, TPitchBendConfig::kDefaultEnvelopeLength, 2.0f);
    workingConfig(dialog).envelopes = {up};
    workingConfig(dialog).range = 12.0;
    dialog.updateFromPreset();
    apply->click();
    ASSERT_EQ(UndoTexts(*wave).size(), steps + 1);
    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Time Stretching"));
    EXPECT_NEAR(double(wave->length()), 11025.0, 220.0) << "an octave up, as a tape";

    GetWaveNotificationCenter()->setActiveView(nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !apply->isEnabled(); }));
}
