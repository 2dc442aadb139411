#include "lib.qtx/source/widgets/audio_controls/level_frequency_spin_box.h"
#include "lib.qtx/source/widgets/audio_controls/time_format_supplier.h"
#include "lib.qtx/source/widgets/audio_controls/time_spin_box.h"

#include <gtest/gtest.h>

#include <QtGui/QStandardItemModel>
#include <QtWidgets/QTableView>

namespace {

class TDelegateTimeFormatSupplier : public ATimeFormatSupplier
{
public:
    int timeFormatFlags(const QWidget*) const override { return 4; }
    TTimeFormatContext timeMetrics(const QWidget*) const override { return TTimeFormatContext(48000.0); }
};

TEST(AudioControlDelegates, EditorsHaveSectionsBeforeFocusAndFollowTheSupplier)
{
    QStandardItemModel model(1, 2);
    QTableView view;
    view.setModel(&model);
    TDelegateTimeFormatSupplier supplier;
    TTimeSpinBoxDelegate timeDelegate(&view, TTimeSpinBox::k_timeRange, &supplier);
    TAudioLevelSpinBoxDelegate levelDelegate(&view);

    QWidget parent;
    auto* time = qobject_cast<TTimeSpinBox*>(
        timeDelegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0)));
    ASSERT_NE(time, nullptr);
    EXPECT_FALSE(time->selectOnlyWhenFocused());
    EXPECT_EQ(time->timeContext(), TTimeSpinBox::k_timeRange);
    EXPECT_EQ(time->metrics().sampleRate(), 48000.0);
    EXPECT_EQ(time->effectiveFlags(), 4);
    EXPECT_EQ(time->sectionCount(), 1);

    auto* level = qobject_cast<TAudioLevelSpinBox*>(
        levelDelegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 1)));
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->selectOnlyWhenFocused());
    EXPECT_EQ(level->suffix(), QStringLiteral("dB"));
}

} // namespace
