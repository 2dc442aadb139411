#include "lib.qtx/source/widgets/color_picker.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(ColorPickerTest, CurrentColourChangesOnlyForANewValidColour)
{
    QtColorPicker picker;
    QSignalSpy changed(&picker, &QtColorPicker::colorChanged);
    picker.setCurrentColor(QColor(10, 20, 30));
    EXPECT_EQ(picker.currentColor(), QColor(10, 20, 30));
    EXPECT_EQ(picker.text(), QStringLiteral("#0a141e")); // no fixed text: the colour's name
    picker.setCurrentColor(QColor(10, 20, 30));
    picker.setCurrentColor(QColor());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(picker.currentColor(), QColor(10, 20, 30));

    picker.setFixedText(QStringLiteral("Paste"));
    picker.setCurrentColor(Qt::red);
    EXPECT_EQ(picker.text(), QStringLiteral("Paste"));
    EXPECT_EQ(changed.count(), 2);
}

TEST(ColorPickerTest, ASuppressedPopupLeavesTheClickToTheCaller)
{
    QtColorPicker picker;
    picker.setPopupSuppressed(true);
    picker.setColorDialogEnabled(false);
    int clicks = 0;
    QObject::connect(&picker, &QPushButton::clicked, [&clicks] { ++clicks; });
    picker.click(); // would block in the pop-up's loop if it opened
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(picker.colorDialogEnabled());
}

} // namespace
