#include "source/audio_process/bleep_censor_dialog.h"

#include "source/audio_process/process_presets.h"

#include "source/wave/wave.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_view.h"
#include "tests/source/audio_process/process_test_documents.h"
#include "tests/support/pump_until.h"

#include "audio_types/layout_registry.h"
#include "lib.qtx/source/dialogs/preset_box.h"
#include "lib.qtx/source/widgets/audio_controls/level_frequency_spin_box.h"
#include "lib.qtx/source/widgets/audio_controls/time_spin_box.h"

#include <QtCore/QPointer>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <cmath>

using namespace ProcessTestDocuments;

namespace {

float BleepDialogSample(int64_t frame, int32_t channel)
{
    return 0.125f + float(frame % 16) / 64.0f + float(channel) / 8.0f;
}

// An audio file in its own window, made the active one.
class BleepCensorDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildLayoutRegistry();
        wave = MakeWave(2, 20000, BleepDialogSample);
        view = new TWaveView(nullptr, wave.get(), nullptr);
        GetWaveNotificationCenter()->setActiveView(view);
    }
    void TearDown() override
    {
        GetWaveNotificationCenter()->setActiveView(nullptr);
        delete view.data();
    }

    static QAbstractButton* applyButton(TBleepCensorDialog& dialog)
    {
        auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("m_buttonBox"));
        return box ? box->button(QDialogButtonBox::Apply) : nullptr;
    }

    TRetainPtr<TWave> wave;
    QPointer<TWaveView> view;
};

} // namespace

TEST_F(BleepCensorDialog, FormHasEveryNamedWidgetWithItsSettings)
{
    TBleepCensorDialog dialog(nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("BleepCensor"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Bleep Censor"));
    EXPECT_EQ(dialog.size(), QSize(411, 209));
    EXPECT_FALSE(dialog.isSizeGripEnabled());
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Tool));

    auto* tone = dialog.findChild<QGroupBox*>(QStringLiteral("m_ambiance"));
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(tone->title(), QStringLiteral("Tone"));
    auto* frequency = dialog.findChild<TFrequencySpinBox*>(QStringLiteral("m_beepFreq"));
    ASSERT_NE(frequency, nullptr);
    EXPECT_EQ(frequency->property("min").toDouble(), 110.0);
    EXPECT_EQ(frequency->property("max").toDouble(), 1760.0);
    EXPECT_EQ(frequency->property("NumDecimals").toInt(), 3);
    EXPECT_EQ(frequency->whatsThis(), QStringLiteral("Allows you to specify the frequency of the bleep censor"));
    auto* level = dialog.findChild<TAudioLevelSpinBox*>(QStringLiteral("m_beepGain"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->property("min").toDouble(), -48.0);
    EXPECT_EQ(level->property("max").toDouble(), 48.0);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("m_labelGain_3"))->text(), QStringLiteral("Frequency"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("m_labelGain_2"))->text(), QStringLiteral("Level"));

    auto* crossfading = dialog.findChild<QGroupBox*>(QStringLiteral("m_canFade"));
    ASSERT_NE(crossfading, nullptr);
    EXPECT_TRUE(crossfading->isCheckable());
    EXPECT_EQ(crossfading->title(), QStringLiteral("Crossfading"));
    auto* fadeTime = dialog.findChild<TTimeSpinBox*>(QStringLiteral("m_fadeTime"));
    ASSERT_NE(fadeTime, nullptr);
    EXPECT_EQ(fadeTime->parentWidget(), crossfading);
    EXPECT_EQ(fadeTime->property("minMilliseconds").toDouble(), 1.0);
    EXPECT_EQ(fadeTime->property("maxMilliseconds").toDouble(), 2000.0);
    EXPECT_EQ(fadeTime->property("defMilliseconds").toDouble(), 20.0);

    auto* presets = dialog.findChild<TPresetBox*>(QStringLiteral("m_presetBox"));
    ASSERT_NE(presets, nullptr);
    EXPECT_TRUE(presets->property("TempPresetsAllowed").toBool());
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("m_buttonBox"));
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Close), nullptr);
    EXPECT_TRUE(buttons->button(QDialogButtonBox::Close)->isHidden()) << "a tool window hides Close";

    // The defaults reach the controls.
    EXPECT_NEAR(frequency->value(), 493.883, 1e-9);
    EXPECT_NEAR(GetAudioLevelSpinBoxValue(level, true), 0.5011872336272722, 1e-6);
    EXPECT_TRUE(crossfading->isChecked());
    EXPECT_EQ(fadeTime->milliseconds(), 20);
}

TEST_F(BleepCensorDialog, ApplyNeedsASelectionAndCensorsIt)
{
    TBleepCensorDialog dialog(nullptr);
    QAbstractButton* apply = applyButton(dialog);
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(dialog.canApply()) << "no selection";
    EXPECT_FALSE(apply->isEnabled());

    wave->setSelectedRange({5000, 9999}, 0b11, BUserAction(true));
    EXPECT_TRUE(PumpUntil([&] { return apply->isEnabled(); }));

    auto* crossfading = dialog.findChild<QGroupBox*>(QStringLiteral("m_canFade"));
    crossfading->setChecked(false);
    dialog.findChild<TFrequencySpinBox*>(QStringLiteral("m_beepFreq"))->setValue(1000.0);
    dialog.findChild<TAudioLevelSpinBox*>(QStringLiteral("m_beepGain"))->setValue(-12.0);
    const size_t steps = UndoTexts(*wave).size();
    apply->click();

    const TBleepCensorConfig& config = dialog.configuration();
    EXPECT_FALSE(config.crossfade);
    EXPECT_EQ(config.frequency, 1000.0);
    EXPECT_EQ(config.level, double(float(std::pow(10.0, -12.0 / 20.0)))) << "read in single precision";
    ASSERT_EQ(UndoTexts(*wave).size(), steps + 1);
    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Bleep Censor"));
    const std::vector<std::vector<double>> samples = Samples(*wave);
    // Without crossfades the first censored frame is the tone's first: zero.
    EXPECT_EQ(samples[0][5000], 0.0);
    EXPECT_EQ(samples[0][4999], double(BleepDialogSample(4999, 0)));

    GetWaveNotificationCenter()->setActiveView(nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !apply->isEnabled(); }));
}

TEST_F(BleepCensorDialog, WindowCommandShowsOneWindow)
{
    QWidget workspace;
    auto* first = ShowProcessWindow<TBleepCensorDialog>(QStringLiteral("BleepCensor"), &workspace);
    auto* second = ShowProcessWindow<TBleepCensorDialog>(QStringLiteral("BleepCensor"), &workspace);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(workspace.findChildren<TBleepCensorDialog*>().size(), 1);
}
