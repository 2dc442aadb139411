#include "source/audio_process/level_envelope_dialog.h"

#include "source/wave/wave.h"
#include "source/wave_view/envelope_editor.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_view.h"
#include "tests/source/audio_process/process_test_documents.h"
#include "tests/support/pump_until.h"

#include "audio_types/envelope/envelope_point.h"
#include "audio_types/layout_registry.h"
#include "lib.qtx/source/dialogs/preset_box.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

using namespace ProcessTestDocuments;

namespace {

float LevelEnvelopeDialogSample(int64_t frame, int32_t channel)
{
    return 0.125f + float(frame % 16) / 64.0f + float(channel) / 8.0f;
}

// An audio file in its own window, made the active one.
class LevelEnvelopeDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildLayoutRegistry();
        wave = MakeWave(2, 1000, LevelEnvelopeDialogSample);
        view = new TWaveView(nullptr, wave.get(), nullptr);
        GetWaveNotificationCenter()->setActiveView(view);
    }
    void TearDown() override
    {
        GetWaveNotificationCenter()->setActiveView(nullptr);
        delete view.data();
    }

    static QAbstractButton* applyButton(TLevelEnvelopeDialog& dialog)
    {
        auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("m_buttonBox"));
        return box ? box->button(QDialogButtonBox::Apply) : nullptr;
    }

    TRetainPtr<TWave> wave;
    QPointer<TWaveView> view;
};

} // namespace

TEST_F(LevelEnvelopeDialog, FormHasEveryNamedWidget)
{
    TLevelEnvelopeDialog dialog(nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("LevelEnvelope"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Envelope"));
    EXPECT_EQ(dialog.property("WhatsThisButton").toString(), QStringLiteral("topRight"));
    EXPECT_NE(dialog.findChild<QGridLayout*>(QStringLiteral("gridLayout_2")), nullptr);
    EXPECT_NE(dialog.findChild<QHBoxLayout*>(QStringLiteral("horizontalLayout_3")), nullptr);
    EXPECT_NE(dialog.findChild<QHBoxLayout*>(QStringLiteral("horizontalLayout")), nullptr);
    auto* control = dialog.findChild<TWaveEnvelopeControl*>(QStringLiteral("m_envelopeControl"));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->minimumWidth(), 150);
    const TEnvelopeList* edited = control->scene()->envelopes();
    EXPECT_EQ(edited, &dialog.configuration().envelopes) << "the editor works on the window's configuration";
    auto* presets = dialog.findChild<TPresetBox*>(QStringLiteral("m_presetBox"));
    ASSERT_NE(presets, nullptr);
    EXPECT_TRUE(presets->property("TempPresetsAllowed").toBool());
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("m_buttonBox"));
    ASSERT_NE(buttons, nullptr);
    EXPECT_NE(buttons->button(QDialogButtonBox::Apply), nullptr);
    EXPECT_NE(buttons->button(QDialogButtonBox::Help), nullptr);
}

TEST_F(LevelEnvelopeDialog, ApplyFollowsTheActiveFileAndRunsTheEditedEnvelope)
{
    TLevelEnvelopeDialog dialog(nullptr);
    QAbstractButton* apply = applyButton(dialog);
    ASSERT_NE(apply, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return apply->isEnabled(); }));

    // The default envelope is neutral: Apply runs nothing.
    const size_t steps = UndoTexts(*wave).size();
    const std::vector<std::vector<double>> before = Samples(*wave);
    apply->click();
    EXPECT_EQ(UndoTexts(*wave).size(), steps);

    // What the editor leaves in the list: a halving envelope over the file.
    TWaveEnvelopeControl* control = dialog.envelopeControl();
    TEnvelopeList& envelopes = *control->scene()->envelopes();
    TRetainPtr<TEnvelope> halving(new TEnvelope());
    halving->points.append({0.0, 0.5f, kFlatStartFlags});
    halving->points.append({999.0, 0.5f, kFlatEndFlags});
    envelopes = {halving};
    control->refresh();
    // Every change of the editor counts as a change of the preset.
    QSignalSpy changes(dialog.proxy(), &TDialogProxy::signalChangedPreset);
    emit control->scene()->signalEnvelopeChange();
    EXPECT_EQ(changes.count(), 1);

    wave->setSelectedRange({0, 999}, 0b11, BUserAction(true));
    apply->click();
    ASSERT_EQ(UndoTexts(*wave).size(), steps + 1);
    EXPECT_EQ(UndoTexts(*wave).back(), QStringLiteral("Level envelope"));
    const std::vector<std::vector<double>> after = Samples(*wave);
    EXPECT_EQ(after[0][10], 0.5 * before[0][10]);
    EXPECT_EQ(after[1][900], 0.5 * before[1][900]);

    GetWaveNotificationCenter()->setActiveView(nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !apply->isEnabled(); }));
}
