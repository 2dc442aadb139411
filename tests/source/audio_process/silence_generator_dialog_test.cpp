#include "source/audio_process/silence_generator_dialog.h"

#include "source/wave/wave.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_view.h"
#include "tests/source/audio_process/process_test_documents.h"
#include "tests/support/pump_until.h"

#include "audio_types/layout_registry.h"
#include "lib.qtx/source/dialogs/preset_box.h"
#include "lib.qtx/source/widgets/audio_controls/level_frequency_spin_box.h"
#include "lib.qtx/source/widgets/audio_controls/time_spin_box.h"
#include "lib.qtx/source/widgets/path_edit_box.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

using namespace ProcessTestDocuments;

namespace {

float SilenceDialogSample(int64_t frame, int32_t channel)
{
    return 0.125f + float(frame % 16) / 64.0f + float(channel) / 8.0f;
}

// A stereo file of 1000 frames in its own window, made the active one.
class SilenceGeneratorDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildLayoutRegistry();
        wave = MakeWave(2, 1000, SilenceDialogSample);
        view = new TWaveView(nullptr, wave.get(), nullptr);
        GetWaveNotificationCenter()->setActiveView(view);
    }
    void TearDown() override
    {
        GetWaveNotificationCenter()->setActiveView(nullptr);
        delete view.data();
    }

    template <class T>
    static T* child(TSilenceDialog& dialog, const char* name)
    {
        T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QAbstractButton* applyButton(TSilenceDialog& dialog)
    {
        auto* box = child<QDialogButtonBox>(dialog, "m_buttonBox");
        return box ? box->button(QDialogButtonBox::Apply) : nullptr;
    }

    TRetainPtr<TWave> wave;
    QPointer<TWaveView> view;
};

} // namespace

TEST_F(SilenceGeneratorDialog, FormHasEveryNamedWidgetWithItsSetUp)
{
    TSilenceDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Silence Generator"));
    EXPECT_EQ(child<QGroupBox>(dialog, "m_ambiance")->title(), QStringLiteral("Type of Silence"));
    EXPECT_TRUE(child<QRadioButton>(dialog, "m_trueSilence")->isChecked());
    auto* asFile = child<QRadioButton>(dialog, "m_asFile");
    auto* path = child<TFilePathEditBox>(dialog, "m_noiseFilePath");
    auto* gain = child<TAudioLevelSpinBox>(dialog, "m_gain");
    EXPECT_EQ(gain->property("min").toDouble(), -48.0);
    EXPECT_EQ(gain->property("max").toDouble(), 48.0);
    EXPECT_TRUE(child<QLabel>(dialog, "m_labelGain")->alignment() & Qt::AlignRight);
    EXPECT_FALSE(path->isEnabledTo(&dialog)) << "the file controls wait for the ambience type";
    asFile->click();
    EXPECT_TRUE(path->isEnabledTo(&dialog));
    EXPECT_TRUE(gain->isEnabledTo(&dialog));

    child<QGroupBox>(dialog, "m_durationBox");
    child<QCheckBox>(dialog, "m_asSelection");
    auto* length = child<TTimeSpinBox>(dialog, "m_silenceLength");
    EXPECT_EQ(length->maxMilliseconds(), 600000.0);
    EXPECT_EQ(length->timeContext(), TTimeSpinBox::k_timeRange);
    child<QGroupBox>(dialog, "m_labelsilEdges");
    auto* canFade = child<QCheckBox>(dialog, "m_canFade");
    auto* fadeTime = child<TTimeSpinBox>(dialog, "m_fadeTime");
    EXPECT_EQ(fadeTime->minMilliseconds(), 1.0);
    EXPECT_EQ(fadeTime->maxMilliseconds(), 2000.0);
    EXPECT_EQ(fadeTime->defMilliseconds(), 20.0);
    EXPECT_TRUE(canFade->isChecked());
    canFade->click();
    EXPECT_FALSE(fadeTime->isEnabledTo(&dialog));
    EXPECT_TRUE(child<TPresetBox>(dialog, "m_presetBox")->property("TempPresetsAllowed").toBool());
    EXPECT_TRUE(child<QGroupBox>(dialog, "m_mode")->isFlat());
    child<QRadioButton>(dialog, "m_replaceSel");
    child<QRadioButton>(dialog, "m_insert");
    child<QRadioButton>(dialog, "m_untilCursor");
    EXPECT_NE(applyButton(dialog), nullptr);
}

TEST_F(SilenceGeneratorDialog, DestinationsAndApplyFollowTheCursorAndTheSelection)
{
    TSilenceDialog dialog(nullptr);
    auto* replace = child<QRadioButton>(dialog, "m_replaceSel");
    auto* insert = child<QRadioButton>(dialog, "m_insert");
    auto* untilCursor = child<QRadioButton>(dialog, "m_untilCursor");
    auto* asSelection = child<QCheckBox>(dialog, "m_asSelection");
    auto* length = child<TTimeSpinBox>(dialog, "m_silenceLength");
    auto* durationBox = child<QGroupBox>(dialog, "m_durationBox");
    QAbstractButton* apply = applyButton(dialog);
    ASSERT_NE(apply, nullptr);

    struct
    {
        const char* name;
        bool select; // frames 100 to 199 of both channels
        int64_t cursor;
        QRadioButton* choice;
        bool replaceOn, insertOn, untilOn, asSelectionOn;
        bool canApply;
    } const cases[] = {
        {"cursor inside, insert", false, 500, insert, false, true, false, false, true},
        {"cursor inside, extend", false, 500, untilCursor, false, true, false, false, false},
        {"cursor beyond, extend", false, 1500, untilCursor, false, false, true, false, true},
        {"cursor beyond, insert", false, 1500, insert, false, false, true, false, false},
        {"no selection, replace", false, 0, replace, false, true, false, false, false},
        {"a selection, replace", true, 0, replace, true, true, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.select)
            wave->setSelectedRange({100, 199}, 0b11, BUserAction(true));
        else
            wave->setSelectedRange({0, -1}, 0, BUserAction(true));
        wave->setCursorPosition(c.cursor);
        // Radio buttons that are off still take a programmatic check.
        c.choice->setChecked(true);
        EXPECT_TRUE(PumpUntil([&] { return replace->isEnabled() == c.replaceOn && insert->isEnabled() == c.insertOn
                                           && untilCursor->isEnabled() == c.untilOn; }));
        EXPECT_EQ(asSelection->isEnabled(), c.asSelectionOn);
        EXPECT_EQ(dialog.canApply(), c.canApply);
        EXPECT_TRUE(PumpUntil([&] { return apply->isEnabled() == c.canApply; }));
        EXPECT_EQ(durationBox->isEnabled(), c.choice != untilCursor);
    }

    // With a selection, "As Selection" takes the length box out.
    wave->setSelectedRange({100, 199}, 0b11, BUserAction(true));
    asSelection->setChecked(false);
    EXPECT_TRUE(length->isEnabled());
    asSelection->setChecked(true);
    EXPECT_FALSE(length->isEnabled());
    wave->setSelectedRange({0, -1}, 0, BUserAction(true));
    EXPECT_TRUE(PumpUntil([&] { return length->isEnabled(); })) << "no selection: the duration counts";

    GetWaveNotificationCenter()->setActiveView(nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !apply->isEnabled(); }));
}

TEST_F(SilenceGeneratorDialog, WidgetsAndPresetCarryTheSameValues)
{
    TSilenceDialog dialog(nullptr);
    auto* length = child<TTimeSpinBox>(dialog, "m_silenceLength");
    child<QRadioButton>(dialog, "m_asFile")->setChecked(true);
    child<TFilePathEditBox>(dialog, "m_noiseFilePath")->setText(QStringLiteral("  /rooms/hall.wav  "));
    SetAudioLevelSpinBoxValue(child<TAudioLevelSpinBox>(dialog, "m_gain"), 0.5);
    length->setValue(2.5 * length->metrics().sampleRate());
    child<TTimeSpinBox>(dialog, "m_fadeTime")->setMilliseconds(40);
    child<QCheckBox>(dialog, "m_canFade")->setChecked(false);
    child<QRadioButton>(dialog, "m_untilCursor")->setChecked(true);
    dialog.updatePreset();

    const TSilenceConfig& config = dialog.configuration();
    EXPECT_EQ(config.silenceType, 1);
    EXPECT_EQ(config.ambienceFile, QStringLiteral("/rooms/hall.wav"));
    EXPECT_NEAR(config.ambienceGain, 0.5f, 1e-3f);
    EXPECT_DOUBLE_EQ(config.duration, 2.5);
    EXPECT_EQ(config.fadeTimeMs, 40);
    EXPECT_FALSE(config.crossfade);
    EXPECT_EQ(config.destination, kSilenceExtend);

    // And back: the widgets show the configuration.
    const TSilenceConfig stored = config;
    child<QRadioButton>(dialog, "m_insert")->setChecked(true);
    child<QRadioButton>(dialog, "m_trueSilence")->setChecked(true);
    length->setValue(0);
    dialog.updateFromPreset();
    dialog.updatePreset();
    EXPECT_EQ(dialog.configuration().ap_compare(stored, 0), 0);
}

TEST_F(SilenceGeneratorDialog, ApplyInsertsTheSilenceAtTheCursor)
{
    wave->setCursorPosition(400);
    TSilenceDialog dialog(nullptr);
    child<QCheckBox>(dialog, "m_canFade")->setChecked(false);
    child<QRadioButton>(dialog, "m_insert")->setChecked(true);
    auto* length = child<TTimeSpinBox>(dialog, "m_silenceLength");
    length->setValue(0.01 * length->metrics().sampleRate()); // 441 frames
    QAbstractButton* apply = applyButton(dialog);
    ASSERT_TRUE(PumpUntil([&] { return apply->isEnabled(); }));
    const size_t steps = UndoTexts(*wave).size();
    apply->click();
    EXPECT_EQ(wave->length(), 1441);
    ASSERT_EQ(UndoTexts(*wave).size(), steps + 1);
    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Audio Silenced"));
    EXPECT_EQ(Samples(*wave)[0][400], 0.0);
}
