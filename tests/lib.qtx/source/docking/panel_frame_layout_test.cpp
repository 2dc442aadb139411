#include "lib.qtx/source/docking/panel_frame_layout.h"

#include "panel_frame_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A caption bar whose hints the tests choose.
class TPanelFrameLayoutTestCaption : public QWidget
{
public:
    QSize sizeHint() const override { return QSize(150, 22); }
    QSize minimumSizeHint() const override { return QSize(120, 22); }
};

class PanelFrameLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame.setStyle(&style);
        layout = new TPanelFrameLayout(&frame);
    }

    TPanelFrameTestStyle style;
    QWidget frame;
    TPanelFrameLayout* layout = nullptr;
};

TEST_F(PanelFrameLayoutTest, WithoutContentTheHintIsUnsetAndTheMaximumIsTheFrames)
{
    frame.setMaximumSize(640, 480);
    EXPECT_EQ(layout->sizeHint(), QSize(-1, -1));
    EXPECT_EQ(layout->maximumSize(), QSize(640, 480));
    EXPECT_EQ(layout->count(), 0);
    EXPECT_EQ(layout->itemAt(0), nullptr);
    // No caption bar: the font line plus the margins, and the absent buttons count 0.
    const int captionHeight = frame.fontMetrics().height() + 2 * 2;
    EXPECT_EQ(layout->captionHeight(), captionHeight);
    EXPECT_EQ(layout->minimumCaptionWidth(), captionHeight + 2 * 1 + 3 * 2);
}

TEST_F(PanelFrameLayoutTest, SizesComeFromTheContentTheCaptionAndTheBorder)
{
    auto* caption = new TPanelFrameLayoutTestCaption;
    layout->setWidgetForRole(TPanelFrameLayout::kRoleCaptionBar, caption);
    layout->setWidgetForRole(TPanelFrameLayout::kRoleContent, new TPanelFrameTestContent(QSize(200, 100)));
    EXPECT_EQ(layout->sizeHint(), QSize(202, 124));
    EXPECT_EQ(layout->minimumSize(), QSize(std::max(40, 120) + 2, 30 + 22 + 2));

    layout->foldedLength = 300;
    EXPECT_EQ(layout->sizeHint(), QSize(300, 124));

    struct TCase
    {
        QSize content;
        QSize expected;
    };
    layout->foldedLength = 0;
    const TCase cases[] = {
        {{10, 5}, {122, 29}},           // the caption's minimum width wins
        {{-1, 50}, {-1, 74}},           // an unset side stays unset
        {{200, -1}, {202, -1}},
        {{16777215, 16777215}, {16777215, 16777215}}, // never beyond the largest widget
    };
    for (const TCase& c : cases)
        EXPECT_EQ(layout->sizeFromContent(c.content), c.expected) << c.content.width() << "x" << c.content.height();
}

TEST_F(PanelFrameLayoutTest, CaptionStripsTheTopAndTheContentOverlapsItsLastRows)
{
    auto* caption = new TPanelFrameLayoutTestCaption;
    auto* content = new TPanelFrameTestContent;
    layout->setWidgetForRole(TPanelFrameLayout::kRoleCaptionBar, caption);
    layout->setWidgetForRole(TPanelFrameLayout::kRoleContent, content);
    layout->setGeometry(QRect(0, 0, 300, 200));
    EXPECT_EQ(layout->captionArea, QRect(1, 1, 298, 22));
    EXPECT_EQ(caption->geometry(), QRect(1, 1, 298, 22));
    EXPECT_EQ(content->geometry(), QRect(QPoint(1, 21), QPoint(298, 198)));

    // Folded: the hidden content keeps its place; only the caption is laid out.
    content->hide();
    layout->setGeometry(QRect(0, 0, 400, 30));
    EXPECT_EQ(caption->geometry(), QRect(1, 1, 398, 22));
    EXPECT_EQ(content->geometry(), QRect(QPoint(1, 21), QPoint(298, 198)));
}

TEST_F(PanelFrameLayoutTest, RolesAreFilledReplacedAndCountedInRoleOrder)
{
    auto* caption = new TPanelFrameLayoutTestCaption;
    layout->setWidgetForRole(TPanelFrameLayout::kRoleCaptionBar, caption);
    EXPECT_EQ(layout->count(), 1);
    ASSERT_NE(layout->itemAt(0), nullptr);
    EXPECT_EQ(layout->itemAt(0)->widget(), caption);
    EXPECT_EQ(caption->parentWidget(), &frame);

    QLayoutItem* item = layout->itemAt(0);
    caption->setProperty("marker", 1);
    layout->setWidgetForRole(TPanelFrameLayout::kRoleCaptionBar, caption);
    EXPECT_EQ(layout->itemAt(0), item) << "the same widget is not re-added";
    EXPECT_FALSE(caption->isHidden());

    auto* content = new TPanelFrameTestContent;
    layout->setWidgetForRole(TPanelFrameLayout::kRoleContent, content);
    EXPECT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->itemAt(0)->widget(), content);
    EXPECT_EQ(layout->itemAt(1)->widget(), caption);

    auto* other = new TPanelFrameTestContent;
    layout->setWidgetForRole(TPanelFrameLayout::kRoleContent, other);
    EXPECT_TRUE(content->isHidden());
    EXPECT_EQ(layout->widgetForRole(TPanelFrameLayout::kRoleContent), other);

    layout->setWidgetForRole(TPanelFrameLayout::kRoleCaptionBar, nullptr);
    EXPECT_TRUE(caption->isHidden());
    EXPECT_EQ(layout->count(), 1);

    std::unique_ptr<QLayoutItem> taken(layout->takeAt(0));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->widget(), other);
    EXPECT_EQ(layout->count(), 0);
    EXPECT_EQ(layout->takeAt(0), nullptr);

    // Widgets enter only through their roles.
    QWidgetItem stray(content);
    layout->addItem(&stray);
    EXPECT_EQ(layout->count(), 0);
}

} // namespace
