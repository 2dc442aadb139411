// The label box: clicks on its text act as presses of its button, quick and
// double clicks are reported, and the text is never editable.

#include "lib.qtx/source/dialogs/label_box.h"

#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

namespace {

class LabelBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        box.resize(200, 24);
        box.setRightButtonIcon(TLabelBox::DropDownArrow());
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }

    TLabelBox box{nullptr, QColor(Qt::white), QColor(Qt::lightGray)};
};

TEST_F(LabelBoxTest, ClicksOnTheTextPressTheButtonAtTheCursor)
{
    QSignalSpy right(&box, &TLabelBox::signalRightButtonPressed);
    QSignalSpy left(&box, &TLabelBox::signalLeftButtonPressed);
    QSignalSpy twice(&box, &TLabelBox::signalDoubleClicked);

    QTest::mouseClick(box.editor(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(right.size(), 1);
    EXPECT_EQ(left.size(), 1); // released at once: a quick click
    const QRect anchor = right.at(0).at(0).toRect();
    EXPECT_EQ(anchor.width(), box.rightButton()->width());
    EXPECT_EQ(anchor.height(), box.height());
    EXPECT_EQ(anchor.left(), QCursor::pos().x() + anchor.width() / 2);

    QTest::mouseClick(box.editor(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(right.size(), 2);
    EXPECT_EQ(left.size(), 1); // only left clicks count as quick clicks

    QTest::mouseDClick(box.editor(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(twice.size(), 1);

    // The button itself reports its own rectangle.
    const qsizetype before = right.size();
    QTest::mousePress(box.rightButton(), Qt::LeftButton);
    ASSERT_EQ(right.size(), before + 1);
    EXPECT_EQ(right.last().at(0).toRect(), box.rightButtonRect(false));
    QTest::mouseRelease(box.rightButton(), Qt::LeftButton);

    box.setEnabled(false);
    QTest::mouseClick(box.editor(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(right.size(), before + 1);
}

TEST_F(LabelBoxTest, TheTextIsShownButNeverEdited)
{
    box.setText(QStringLiteral("<b>Title</b>"), QStringLiteral("Title"));
    EXPECT_EQ(box.text(), QStringLiteral("Title"));
    EXPECT_EQ(box.editor()->text(), QStringLiteral("<b>Title</b>"));
    box.setText(QStringLiteral("a < b"));
    EXPECT_EQ(box.text(), QStringLiteral("a < b"));
    EXPECT_EQ(box.editor()->text(), QStringLiteral("a &lt; b"));
    EXPECT_TRUE(box.findChildren<QLineEdit*>().isEmpty());
    EXPECT_EQ(box.palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(box.palette().color(QPalette::Inactive, QPalette::Base), QColor(Qt::lightGray));
}

TEST_F(LabelBoxTest, ANullIconHidesTheButtonAndItsRectangle)
{
    EXPECT_EQ(box.setRightButtonIcon(QIcon()), nullptr);
    EXPECT_TRUE(box.rightButton()->isHidden());
    EXPECT_FALSE(box.rightButtonRect(false).isValid());
    EXPECT_NE(box.setRightButtonIcon(TLabelBox::DropDownArrow()), nullptr);
    EXPECT_TRUE(box.rightButtonRect(false).isValid());
}

TEST_F(LabelBoxTest, MenusOpenBelowTheAnchorRightAligned)
{
    QMenu menu;
    menu.addAction(QStringLiteral("An entry wide enough"));
    const QRect anchor(QPoint(400, 100), QSize(20, 24));
    const QPoint position = box.menuPosition(anchor, &menu);
    EXPECT_EQ(position.y(), anchor.bottom() + 1);
    EXPECT_EQ(position.x() + menu.sizeHint().width(), anchor.right() + 1);
}

} // namespace
