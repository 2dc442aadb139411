#include "source/audio_process/gain_dialog.h"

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
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace ProcessTestDocuments;

namespace {

float GainDialogSample(int64_t frame, int32_t channel)
{
    // Peak 0.5 on channel 1; -6.021 dB.
    return channel == 1 && frame == 300 ? -0.5f : 0.125f + float(frame % 8) / 64.0f;
}

// An audio file in its own window, made the active one.
class GainDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildLayoutRegistry();
        m_preferences = Wave::Preferences();
        wave = MakeWave(2, 1000, GainDialogSample);
        view = new TWaveView(nullptr, wave.get(), nullptr);
        GetWaveNotificationCenter()->setActiveView(view);
    }
    void TearDown() override
    {
        GetWaveNotificationCenter()->setActiveView(nullptr);
        delete view.data();
        Wave::Preferences() = m_preferences;
    }

    static QAbstractButton* applyButton(TGainDialog& dialog)
    {
        auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("m_buttonBox"));
        return box ? box->button(QDialogButtonBox::Apply) : nullptr;
    }

    Wave::TPreferences m_preferences;
    TRetainPtr<TWave> wave;
    QPointer<TWaveView> view;
};

} // namespace

TEST_F(GainDialog, FormHasEveryNamedWidget)
{
    TGainDialog dialog(nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Gain"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Gain"));
    EXPECT_EQ(dialog.size(), QSize(344, 187));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Tool));

    EXPECT_NE(dialog.findChild<QGridLayout*>(QStringLiteral("gridLayout")), nullptr);
    EXPECT_NE(dialog.findChild<QWidget*>(QStringLiteral("widget")), nullptr);
    auto* gain = dialog.findChild<TAudioLevelSpinBox*>(QStringLiteral("m_gain"));
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->property("min").toDouble(), -60.0);
    EXPECT_EQ(gain->property("max").toDouble(), 24.0);
    EXPECT_EQ(gain->property("NumDecimals").toInt(), 3);
    EXPECT_FALSE(gain->whatsThis().isEmpty());
    EXPECT_NE(dialog.findChild<QComboBox*>(QStringLiteral("m_xfadeType")), nullptr);
    auto* findPeak = dialog.findChild<THyperLinkControl*>(QStringLiteral("m_findPeak"));
    ASSERT_NE(findPeak, nullptr);
    EXPECT_EQ(findPeak->text(), QStringLiteral("Find Current Peak Level"));
    auto* test = dialog.findChild<QPushButton*>(QStringLiteral("m_testButton"));
    ASSERT_NE(test, nullptr);
    EXPECT_TRUE(test->isHidden());
    auto* presets = dialog.findChild<TPresetBox*>(QStringLiteral("m_presetBox"));
    ASSERT_NE(presets, nullptr);
    EXPECT_TRUE(presets->property("TempPresetsAllowed").toBool());

    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("m_buttonBox"));
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->orientation(), Qt::Horizontal);
    ASSERT_NE(buttons->button(QDialogButtonBox::Help), nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Close), nullptr);
    // Opened by its window command the window has no Close button; built otherwise it keeps it.
    EXPECT_TRUE(buttons->button(QDialogButtonBox::Close)->isHidden());
    TGainDialog hosted(nullptr, EProcessWindowOpening::Hosted);
    EXPECT_FALSE(hosted.findChild<QDialogButtonBox*>(QStringLiteral("m_buttonBox"))
                     ->button(QDialogButtonBox::Close)
                     ->isHidden());
}

TEST_F(GainDialog, CrossfadeBoxOffersTheKindsAndFollowsTheSelection)
{
    TGainDialog dialog(nullptr);
    auto* box = dialog.findChild<QComboBox*>(QStringLiteral("m_xfadeType"));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemData(0).toInt(), kNoCrossfade);
    EXPECT_EQ(box->itemData(1).toInt(), kInnerCrossfade);
    EXPECT_EQ(box->itemData(2).toInt(), kOuterCrossfade);
    EXPECT_EQ(box->currentData().toInt(), dialog.configuration().crossfadeType);

    // No selection: nothing to blend.
    EXPECT_FALSE(box->isEnabled());
    wave->setSelectedRange({100, 199}, 0b11, BUserAction(true));
    EXPECT_TRUE(PumpUntil([&] { return box->isEnabled(); }));

    box->setCurrentIndex(2);
    EXPECT_TRUE(PumpUntil([&] { return dialog.configuration().crossfadeType == kOuterCrossfade; }));
}

TEST_F(GainDialog, ApplyStaysOffAtZeroDecibelsAndRunsOneGainStep)
{
    wave->setSelectedRange({0, 999}, 0b11, BUserAction(true));
    TGainDialog dialog(nullptr);
    QAbstractButton* apply = applyButton(dialog);
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(dialog.canApply());
    EXPECT_FALSE(apply->isEnabled());

    auto* gain = dialog.findChild<TAudioLevelSpinBox*>(QStringLiteral("m_gain"));
    gain->setValue(-6.0);
    EXPECT_TRUE(PumpUntil([&] { return apply->isEnabled(); }));

    const size_t steps = UndoTexts(*wave).size();
    apply->click();
    const std::vector<std::vector<double>> samples = Samples(*wave);
    const double factor = std::pow(10.0, -6.0 / 20.0);
    EXPECT_NEAR(samples[0][500], factor * GainDialogSample(500, 0), 1e-6);
    ASSERT_EQ(UndoTexts(*wave).size(), steps + 1);
    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Level Changed"));

    // Back at 0 dB, and without an active file, Apply is off again.
    gain->setValue(0.0);
    EXPECT_TRUE(PumpUntil([&] { return !apply->isEnabled(); }));
    gain->setValue(-3.0);
    EXPECT_TRUE(PumpUntil([&] { return apply->isEnabled(); }));
    GetWaveNotificationCenter()->setActiveView(nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !apply->isEnabled(); }));
    EXPECT_FALSE(dialog.findChild<THyperLinkControl*>(QStringLiteral("m_findPeak"))->isEnabled());
}

TEST_F(GainDialog, FindPeakReportsTheLargestPeakOfTheRange)
{
    wave->setSelectedRange({0, 999}, 0b11, BUserAction(true));
    TGainDialog dialog(nullptr);
    auto* link = dialog.findChild<THyperLinkControl*>(QStringLiteral("m_findPeak"));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isEnabled());

    TModalScript script({TModalScript::button(QMessageBox::Ok)});
    link->show();
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_TRUE(PumpUntil([&] { return script.shown() == 1; }));
    ASSERT_EQ(script.texts.size(), 1);
    EXPECT_EQ(script.texts[0], QStringLiteral("The peak value is -6.021 dB"));
    EXPECT_EQ(script.unexpected, 0);
}
