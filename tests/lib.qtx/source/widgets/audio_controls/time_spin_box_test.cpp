#include "lib.qtx/source/widgets/audio_controls/time_spin_box.h"

#include "lib.qtx/source/widgets/audio_controls/audio_control_hooks.h"
#include "lib.qtx/source/widgets/audio_controls/time_format_supplier.h"
#include "lib.qtx/source/widgets/full_text_mode_line_edit.h"
#include "tests/lib.qtx/source/widgets/widget_test_support.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

namespace {

QList<int> TimeBoxKinds(const TTimeSpinBox& box)
{
    QList<int> kinds;
    for (int i = 0; i < box.sectionCount(); ++i)
        kinds.append(box.sectionKind(i));
    return kinds;
}

double TypeIntoTimeBox(TTimeSpinBox& box, const QString& text)
{
    box.fullTextLineEdit()->setText(text);
    QMetaObject::invokeMethod(&box, "_CommitData");
    return box.value();
}

class TFixedTimeFormatSupplier : public ATimeFormatSupplier
{
public:
    int timeFormatFlags(const QWidget*) const override { return flags; }
    TTimeFormatContext timeMetrics(const QWidget*) const override { return metrics; }

    int flags = 961;
    TTimeFormatContext metrics{48000.0};
};

// A box laid out as an item editor, so that it has sections without focus.
class TimeSpinBoxEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box.setSelectOnlyWhenFocused(false);
        box.updateLayout();
    }

    TTimeSpinBox box;
};

TEST(TimeSpinBox, NewBoxCountsMillisecondsUpToADay)
{
    TTimeSpinBox box;
    EXPECT_EQ(box.minimum(), 0.0);
    EXPECT_EQ(box.maximum(), 86'400'000.0);
    EXPECT_EQ(box.minMilliseconds(), 0.0);
    EXPECT_EQ(box.maxMilliseconds(), 86'400'000.0);
    EXPECT_EQ(box.metrics().sampleRate(), 1000.0);
    EXPECT_EQ(box.effectiveFlags(), 961);
    EXPECT_EQ(box.sectionCount(), 0) << "no mask without focus";
}

TEST_F(TimeSpinBoxEditing, ClockFieldsFollowTheRange)
{
    struct TCase
    {
        double max;
        QList<int> kinds;
    };
    const TCase cases[] = {
        {86'400'000, {64, 128, 256, 512}},
        {3'600'000, {64, 128, 256, 512}},
        {3'599'999, {128, 256, 512}},
        {59'999, {256, 512}},
        {999, {512}},
    };
    for (const TCase& c : cases) {
        box.setRange(0.0, c.max);
        EXPECT_EQ(TimeBoxKinds(box), c.kinds) << c.max;
    }
    box.setRange(-1000.0, 59'999.0);
    EXPECT_EQ(TimeBoxKinds(box), (QList<int>{0, 256, 512})) << "a negative bound adds the sign";
}

TEST_F(TimeSpinBoxEditing, TypedClockTextGivesSamples)
{
    struct TCase
    {
        const char* text;
        double value;
    };
    const TCase cases[] = {
        {"01 h 02 mn 03 s 004 ms", 3'723'004},
        {"00 h 00 mn 00 s 000 ms", 0},
        {"00 h 00 mn 59 s 999 ms", 59'999},
        {"00 h 90 mn 00 s 000 ms", 5'400'000},
        {"xx h 00 mn 01 s 000 ms", 1000},
        {"30 h 00 mn 00 s 000 ms", 86'400'000},
    };
    for (const TCase& c : cases) {
        box.setValue(5);
        EXPECT_EQ(TypeIntoTimeBox(box, QString::fromLatin1(c.text)), c.value) << c.text;
    }
    box.setValue(3'723'004);
    EXPECT_EQ(TypeIntoTimeBox(box, box.textFromValue(3'723'004)), 3'723'004) << "the editing text reads back";
}

TEST_F(TimeSpinBoxEditing, TypedTimecodeSamplesAndBarsGiveSamples)
{
    struct TCase
    {
        TTimeSpinBox::EFormat format;
        const char* text;
        double value;
    };
    const TCase cases[] = {
        {TTimeSpinBox::k_timeCodeCd, "00:00:01.00", 44100},
        {TTimeSpinBox::k_timeCodeCd, "00:00:00.01", 588},
        {TTimeSpinBox::k_timeCodeCd, "00:01:00.74", 60 * 44100 + 74 * 588},
        {TTimeSpinBox::k_samples, "12345", 12345},
        {TTimeSpinBox::k_samples, "abc", 0},
    };
    for (const TCase& c : cases) {
        box.setFormat(c.format);
        box.setRange(0.0, 1e9);
        box.setValue(7);
        EXPECT_EQ(TypeIntoTimeBox(box, QString::fromLatin1(c.text)), c.value) << c.text;
    }
}

TEST_F(TimeSpinBoxEditing, BarsStepAndReadInTheMetre)
{
    box.setTimeContext(TTimeSpinBox::k_audioPosition);
    box.setFormat(TTimeSpinBox::k_bars);
    EXPECT_EQ(uint32_t(box.effectiveFlags()), 0x80400008u);
    EXPECT_EQ(TimeBoxKinds(box), (QList<int>{1, 2, 3}));
    box.setValue(0);
    box.stepSection(0, 1);
    EXPECT_EQ(box.value(), 2000.0) << "a 4/4 bar at 120 bpm";
    box.stepSection(1, 1);
    EXPECT_EQ(box.value(), 2500.0);
    struct TCase
    {
        const char* text;
        double value;
    };
    for (const TCase& c : {TCase{"1:1.000", 0}, TCase{"2:1.000", 2000}, TCase{"1:3.240", 1000 + 250}}) {
        box.setValue(7);
        EXPECT_EQ(TypeIntoTimeBox(box, QString::fromLatin1(c.text)), c.value) << c.text;
    }
    box.setTimeContext(TTimeSpinBox::k_timeRange);
    EXPECT_EQ(uint32_t(box.effectiveFlags()), 0x80800008u);
}

TEST(TimeSpinBoxFormat, SecondsFormatRescalesValueAndRange)
{
    TTimeSpinBox box;
    box.setValue(5000);
    box.setFormat(TTimeSpinBox::k_clock_sec);
    EXPECT_EQ(box.value(), 5.0);
    EXPECT_EQ(box.maximum(), 86'400.0);
    EXPECT_EQ(box.storedFlags(), 449);
    EXPECT_EQ(box.milliseconds(), 5000);
}

TEST(TimeSpinBoxFormat, CdTimecodeFramesStepBy588Samples)
{
    TTimeSpinBox box;
    box.setSelectOnlyWhenFocused(false);
    box.setFormat(TTimeSpinBox::k_timeCodeCd);
    box.setRange(0.0, 1e9);
    EXPECT_EQ(box.metrics().sampleRate(), 44100.0);
    box.setValue(0);
    const QList<int> kinds = TimeBoxKinds(box);
    const int frames = int(kinds.indexOf(TTimeSpinBox::kFramesSection));
    ASSERT_GE(frames, 0);
    box.stepSection(frames, 1);
    EXPECT_EQ(box.value(), 588.0);
}

TEST(TimeSpinBoxFormat, SupplierChangesRescaleUnlessTheFormatIsLocked)
{
    TFixedTimeFormatSupplier supplier;
    TTimeSpinBox box;
    box.setMilliseconds(1500);
    ConnectTimeSpinBoxToSupplier(&box, &supplier);
    EXPECT_EQ(box.value(), 72'000.0) << "1.5 s at 48 kHz";
    EXPECT_EQ(box.milliseconds(), 1500);
    EXPECT_EQ(box.maxMilliseconds(), 86'400'000.0);

    box.lockFormat();
    emit supplier.notifier()->signalNewTimeFormat(4, TTimeFormatContext(96000.0));
    EXPECT_EQ(box.value(), 144'000.0);
    EXPECT_EQ(box.storedFlags(), 961) << "locked flags survive";
}

TEST(TimeSpinBoxText, PlusSignShowsPlusZeroWhileFocused)
{
    TActiveWindow window;
    auto* box = window.add(new TTimeSpinBox);
    box->setShowPlusSign(true);
    box->setValue(0);
    ASSERT_TRUE(window.show());
    ASSERT_TRUE(window.focus(box));
    EXPECT_EQ(box->textFromValue(0.0), QStringLiteral("+0"));
}

TEST(TimeSpinBoxMenu, MemorizedDurationNeedsARangeAndPastesItsLength)
{
    auto& hooks = AudioControlHooks();
    const auto saved = hooks.memorizedRange;
    TTimeSpinBox box;
    box.setTimeContext(TTimeSpinBox::k_timeRange);
    {
        QMenu menu;
        box.extendContextMenu(&menu);
        QAction* action = menu.findChild<QAction*>(QStringLiteral("actPasteAudioRange"));
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->isEnabled());
    }
    hooks.memorizedRange = [] { return TMemorizedTime{44100, 88199, 44100.0}; };
    {
        QMenu menu;
        box.extendContextMenu(&menu);
        QAction* action = menu.findChild<QAction*>(QStringLiteral("actPasteAudioRange"));
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        EXPECT_TRUE(box.handleContextMenuAction(action));
        EXPECT_EQ(box.value(), 1000.0) << "one second at the box's 1000 Hz";
    }
    hooks.memorizedRange = saved;
}

} // namespace
