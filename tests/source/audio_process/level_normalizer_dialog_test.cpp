#include "source/audio_process/level_normalizer_dialog.h"

#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_view.h"
#include "tests/source/audio_process/process_test_documents.h"
#include "tests/support/modal_script.h"
#include "tests/support/pump_until.h"

#include "audio_types/layout_registry.h"
#include "lib.qtx/source/dialogs/preset_box.h"
#include "lib.qtx/source/widgets/audio_controls/level_frequency_spin_box.h"
#include "lib.qtx/source/widgets/hyper_link_control.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace ProcessTestDocuments;

namespace {

float NormalizerDialogSample(int64_t frame, int32_t channel)
{
    // Peak 0.25 on channel 0, 0.125 elsewhere.
    if (frame == 300)
        return channel == 0 ? -0.25f : 0.125f;
    return float(frame % 8) / 128.0f;
}

// An audio file of the given channels in its own window, made the active one.
class LevelNormalizerDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildLayoutRegistry();
        m_preferences = Wave::Preferences();
    }
    void TearDown() override
    {
        GetWaveNotificationCenter()->setActiveView(nullptr);
        delete view.data();
        Wave::Preferences() = m_preferences;
    }

    void activate(int32_t channels)
    {
        wave = MakeWave(channels, 1000, NormalizerDialogSample);
        view = new TWaveView(nullptr, wave.get(), nullptr);
        GetWaveNotificationCenter()->setActiveView(view);
    }

    template <typename T>
    static T* child(TNormalizerDialog& dialog, const char* name)
    {
        T* found = dialog.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    Wave::TPreferences m_preferences;
    TRetainPtr<TWave> wave;
    QPointer<TWaveView> view;
};

} // namespace

TEST_F(LevelNormalizerDialog, FormShowsWhatTheActiveFileAllows)
{
    {
        TNormalizerDialog dialog(nullptr);
        EXPECT_EQ(dialog.objectName(), QStringLiteral("Normalizer"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Level Normalizer"));
        EXPECT_TRUE(child<QComboBox>(dialog, "m_peakType")->isHidden());
        EXPECT_TRUE(child<THyperLinkControl>(dialog, "m_findMax")->isHidden()) << "no file to analyse";
        EXPECT_FALSE(child<QCheckBox>(dialog, "m_onlyIfClipping")->isHidden());
        EXPECT_FALSE(dialog.canApply());
        EXPECT_NE(child<TPresetBox>(dialog, "m_presetBox"), nullptr);
        EXPECT_NE(child<TAudioLevelSpinBox>(dialog, "m_level"), nullptr);
    }
    activate(2);
    TNormalizerDialog dialog(nullptr);
    EXPECT_TRUE(child<QComboBox>(dialog, "m_peakType")->isHidden());
    EXPECT_FALSE(child<THyperLinkControl>(dialog, "m_findMax")->isHidden());
    EXPECT_TRUE(child<QCheckBox>(dialog, "m_onlyIfClipping")->isHidden());
    EXPECT_TRUE(dialog.canApply());
}

TEST_F(LevelNormalizerDialog, StereoLinkAndMixToMonoExcludeEachOther)
{
    activate(2);
    TNormalizerDialog dialog(nullptr);
    QCheckBox* link = child<QCheckBox>(dialog, "m_stereoLink");
    QCheckBox* mix = child<QCheckBox>(dialog, "m_mixToMono");
    ASSERT_TRUE(link->isEnabled());
    ASSERT_TRUE(mix->isEnabled());
    EXPECT_TRUE(link->isChecked()) << "the default links";
    mix->click();
    EXPECT_TRUE(mix->isChecked());
    EXPECT_FALSE(link->isChecked());
    link->click();
    EXPECT_TRUE(link->isChecked());
    EXPECT_FALSE(mix->isChecked());
}

TEST_F(LevelNormalizerDialog, MonoFileDisablesAndUnchecksLinkAndMix)
{
    activate(1);
    TNormalizerDialog dialog(nullptr);
    EXPECT_FALSE(child<QCheckBox>(dialog, "m_stereoLink")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(dialog, "m_stereoLink")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, "m_mixToMono")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(dialog, "m_mixToMono")->isChecked());
    // The disabled boxes keep the preset's choices.
    dialog.updatePreset();
    EXPECT_TRUE(dialog.configuration().stereoLink);
    EXPECT_FALSE(dialog.configuration().mixToMono);
}

TEST_F(LevelNormalizerDialog, ApplyNormalisesTheRangeAsOneStep)
{
    activate(2);
    wave->setSelectedRange({0, 999}, 0b11, BUserAction(true));
    TNormalizerDialog dialog(nullptr);
    child<TAudioLevelSpinBox>(dialog, "m_level")->setValue(20.0 * std::log10(0.5));
    child<QCheckBox>(dialog, "m_stereoLink")->setChecked(false);
    auto* buttons = child<QDialogButtonBox>(dialog, "m_buttonBox");
    QAbstractButton* apply = buttons->button(QDialogButtonBox::Apply);
    ASSERT_NE(apply, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return apply->isEnabled(); }));

    const std::vector<std::vector<double>> before = Samples(*wave);
    const size_t steps = UndoTexts(*wave).size();
    apply->click();
    ASSERT_EQ(UndoTexts(*wave).size(), steps + 1);
    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Level Normalizer"));
    const std::vector<std::vector<double>> after = Samples(*wave);
    // Unlinked: each channel gets its own gain to reach 0.5.
    EXPECT_NEAR(after[0][300], before[0][300] * 2, 1e-4);
    EXPECT_NEAR(after[1][300], before[1][300] * 4, 1e-4);
}

TEST_F(LevelNormalizerDialog, FindPeakReportsTheRangePeak)
{
    activate(2);
    wave->setSelectedRange({0, 999}, 0b11, BUserAction(true));
    TNormalizerDialog dialog(nullptr);
    TModalScript boxes({TModalScript::button(QMessageBox::Ok)});
    emit child<THyperLinkControl>(dialog, "m_findMax")->clicked();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts.front(), QStringLiteral("The peak value is -12.041 dB"));
    EXPECT_EQ(boxes.unexpected, 0);
}
