#include "lib.qtx/source/widgets/audio_controls/sub_frame.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

class SubFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = std::make_unique<TSubFrame>();
        auto* layout = new QVBoxLayout(frame.get());
        header = new TSubFrameHeader(frame.get());
        content = new QLabel(QStringLiteral("content"), frame.get());
        layout->addWidget(header);
        layout->addWidget(content);
        frame->setHeader(header);
        frame->setContent(content);
    }

    std::unique_ptr<TSubFrame> frame;
    TSubFrameHeader* header = nullptr;
    QLabel* content = nullptr;
};

TEST_F(SubFrameTest, ExpandingShowsContentAndChecksHeader)
{
    frame->show();
    EXPECT_TRUE(frame->isExpanded());
    frame->setExpanded(false);
    EXPECT_FALSE(content->isVisible());
    EXPECT_FALSE(header->isChecked());
    frame->setExpanded(true);
    EXPECT_TRUE(content->isVisible());
    EXPECT_TRUE(header->isChecked());
}

TEST_F(SubFrameTest, HiddenForGoodStaysHiddenAndSilent)
{
    QSignalSpy spy(frame.get(), &TSubFrame::signalVisible);
    frame->setFrameVisible(true);
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(spy.size(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());

    frame->hideForGood();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(spy.size(), 1);
    frame->setFrameVisible(true);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(spy.size(), 1);
}

TEST_F(SubFrameTest, HeaderDefaults)
{
    EXPECT_EQ(header->height(), 22);
    EXPECT_TRUE(header->isCheckable());
    EXPECT_TRUE(header->font().bold());
    EXPECT_EQ(header->property("_cm_GroupColor").toInt(), 1);
    EXPECT_EQ(header->property("_cm_GroupStyle").toInt(), 0);
    EXPECT_EQ(header->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST_F(SubFrameTest, ColourIndexGoesToTheHeaderWithoutButton)
{
    const int expected[] = {1, 3, 2, 4, 5};
    header->setColorIndex(0);
    EXPECT_EQ(header->property("_cm_GroupColor").toInt(), 1);
    for (int index = 4; index >= 0; --index) {
        header->setColorIndex(index);
        EXPECT_EQ(header->property("_cm_GroupColor").toInt(), expected[index]) << index;
        EXPECT_EQ(header->headerOption().groupColor, expected[index]);
    }
}

TEST_F(SubFrameTest, ColourIndexGoesToTheAttachedButton)
{
    auto* button = new QToolButton(header);
    header->attachButton(button);
    EXPECT_EQ(button->size(), QSize(22, 22));
    EXPECT_TRUE(button->property("_cm_Group").toBool());
    EXPECT_EQ(button->property("_cm_GroupPosition").toInt(), 4);
    EXPECT_TRUE(button->property("_cm_NoDisabledPanel").toBool());

    header->setColorIndex(3);
    EXPECT_EQ(button->property("_cm_GroupColor").toInt(), 4);
    EXPECT_TRUE(button->property("_cm_GroupForcedColor").toBool());
    EXPECT_EQ(header->property("_cm_GroupColor").toInt(), 1);
    header->setColorIndex(0);
    EXPECT_EQ(button->property("_cm_GroupColor").toInt(), 1);
    EXPECT_FALSE(button->property("_cm_GroupForcedColor").toBool());
}

TEST_F(SubFrameTest, HeaderOptionSplitsCaptionAndButton)
{
    header->resize(200, 22);
    header->setChecked(true);
    TStyleOptionSubFrameHeader option = header->headerOption();
    EXPECT_EQ(option.version, 3);
    EXPECT_FALSE(option.state & QStyle::State_On);
    EXPECT_FALSE(option.buttonAttached);
    EXPECT_EQ(option.captionRect, QRect(0, 0, 178, 22));
    EXPECT_EQ(option.buttonRect, QRect(178, 0, 22, 22));
    header->attachButton(new QToolButton(header));
    EXPECT_TRUE(header->headerOption().buttonAttached);
}

TEST(SubFramePaintTest, FramePaintsItsTintWithSoftCorners)
{
    TSubFrame frame;
    frame.resize(40, 30);
    QImage image(frame.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    frame.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    const QRgb tint = frame.palette().color(QPalette::Window).rgb();
    EXPECT_EQ(image.pixelColor(20, 15).rgb(), tint);
    EXPECT_EQ(image.pixelColor(20, 0).rgb(), tint);
    EXPECT_LT(image.pixelColor(0, 0).alpha(), 255);
    EXPECT_GT(image.pixelColor(0, 0).alpha(), 0);
}

} // namespace
