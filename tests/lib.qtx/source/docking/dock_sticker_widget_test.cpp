#include "lib.qtx/source/docking/dock_sticker_widget.h"

#include "lib.qtx/source/docking/docker.h"
#include "lib.qtx/source/style/icons/image_resource.h"
#include "tests/lib.qtx/source/docking/dock_test_areas.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

namespace {

// Targets for the locations: only their identity matters here.
class DockStickerWidgetTest : public ::testing::Test
{
protected:
    ~DockStickerWidgetTest() override { SetResourcePixelRatio(0); }

    static TDockLocation at(ADockArea* target, EDockPosition side) { return TDockLocation(target, side, -1); }

    std::unique_ptr<TDockStickerWidget> cross(ADockArea* target)
    {
        auto widget = std::make_unique<TDockStickerWidget>(nullptr);
        for (const EDockPosition side : {kDockLeft, kDockRight, kDockTop, kDockBottom, kDockIntoGroup})
            widget->AddEntry(at(target, side));
        return widget;
    }

    ADockArea area{nullptr, "DockStickerArea"};
    ADockArea other{nullptr, "DockStickerOther"};
};

TEST_F(DockStickerWidgetTest, ImageNamesFollowSideHighlightAndAutoHide)
{
    struct TCase
    {
        TDockLocation location;
        bool highlighted;
        const char* name;
    };
    const TCase cases[] = {
        {at(&area, kDockLeft), true, "window/dock/normal/highlight/left"},
        {at(&area, kDockRight), false, "window/dock/normal/right"},
        {at(&area, kDockIntoGroup), false, "window/dock/normal/center"},
        {TDockLocation(&area, kDockTop), false, "window/dock/autohide/top"},
        {TDockLocation(&area, kDockBottom), true, "window/dock/autohide/highlight/bottom"},
    };
    for (const TCase& test : cases) {
        EXPECT_EQ(TDockStickerWidget::ImageName(test.location, test.highlighted), QString::fromLatin1(test.name));
        EXPECT_FALSE(GetStyleImage(QString::fromLatin1(test.name)).isNull()) << test.name;
    }
}

TEST_F(DockStickerWidgetTest, CompoundLayoutIsTheSameAtEitherPixelRatio)
{
    for (const qreal ratio : {1.0, 2.0}) {
        SetResourcePixelRatio(ratio);
        auto widget = cross(&area);
        ASSERT_EQ(int(widget->entry(0).normalImage.devicePixelRatio()), int(ratio));
        widget->Place(QRect(100, 50, 400, 300));
        EXPECT_EQ(widget->size(), QSize(115, 114)) << ratio;
        EXPECT_EQ(widget->pos(), QPoint(100 + (400 - 115) / 2, 50 + (300 - 114) / 2)) << ratio;
        EXPECT_EQ(widget->basePosition(), QPoint(18, 18)) << ratio;
        const QPoint expected[] = {{0, 39}, {79, 39}, {40, 0}, {40, 78}, {42, 42}};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(widget->entry(i).position, expected[i]) << "ratio " << ratio << " entry " << i;
    }
}

TEST_F(DockStickerWidgetTest, SingleStickersStandAtTheirEdge)
{
    struct TCase
    {
        TDockLocation location;
        QRect geometry;
    };
    const QRect target(100, 50, 400, 300);
    const TCase cases[] = {
        {TDockLocation(&area, kDockTop), QRect(140, 50, 35, 36)},
        {at(&area, kDockTop), QRect(282, 50, 35, 36)},
        {at(&area, kDockRight), QRect(463, 182, 36, 35)},
        {TDockLocation(&area, kDockRight), QRect(463, 90, 36, 35)},
        {at(&area, kDockLeft), QRect(100, 182, 36, 35)},
        {at(&area, kDockBottom), QRect(282, 313, 35, 36)},
        {TDockLocation(&area, kDockBottom), QRect(140, 313, 35, 36)},
    };
    for (const TCase& test : cases) {
        TDockStickerWidget widget(nullptr);
        widget.AddEntry(test.location);
        widget.Place(target);
        EXPECT_FALSE(widget.isCompound());
        EXPECT_EQ(widget.geometry(), test.geometry)
            << TDockStickerWidget::ImageName(test.location, false).toStdString();
        EXPECT_EQ(widget.entry(0).position, QPoint(0, 0));
    }
}

TEST_F(DockStickerWidgetTest, ALoneCenterStickerIsACrossWithItsBase)
{
    TDockStickerWidget widget(nullptr);
    widget.AddEntry(at(&area, kDockIntoGroup));
    widget.Place(QRect(0, 0, 300, 300));
    EXPECT_TRUE(widget.isCompound());
    EXPECT_TRUE(widget.HasCenterEntry());
    EXPECT_EQ(widget.size(), QSize(115, 114));
    EXPECT_EQ(widget.entry(0).position, QPoint(42, 42));

    // The base shows through where the center sticker does not cover it.
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_NE(qAlpha(image.pixel(widget.basePosition() + QPoint(10, 10))), 0);
}

TEST_F(DockStickerWidgetTest, HoverReportsEachEntryOnceAndLeavesOnce)
{
    auto widget = cross(&area);
    widget->Place(QRect(0, 0, 400, 400));
    QSignalSpy entered(widget.get(), &TDockStickerWidget::signalEnterDockSticker);
    QSignalSpy left(widget.get(), &TDockStickerWidget::signalLeaveDockSticker);
    const QPoint inLeft = widget->entry(0).position + QPoint(5, 5);
    const QPoint alsoInLeft = widget->entry(0).position + QPoint(30, 30);
    const QPoint inRight = widget->entry(1).position + QPoint(35, 34); // its last pixel
    const QPoint outside(widget->width() - 1, 0);

    widget->UpdateHover(inLeft);
    widget->UpdateHover(alsoInLeft);
    ASSERT_EQ(entered.size(), 1);
    EXPECT_EQ(entered.at(0).at(1).toInt(), 0);
    widget->UpdateHover(inRight);
    ASSERT_EQ(entered.size(), 2);
    EXPECT_EQ(entered.at(1).at(1).toInt(), 1);
    EXPECT_EQ(left.size(), 0) << "moving straight to another entry only enters it";
    widget->UpdateHover(outside);
    widget->UpdateHover(outside);
    EXPECT_EQ(left.size(), 1);
    EXPECT_EQ(widget->hovered(), -1);
}

TEST_F(DockStickerWidgetTest, OnlyAHoveredEntryIsDropped)
{
    auto widget = cross(&area);
    widget->Place(QRect(0, 0, 400, 400));
    QSignalSpy clicked(widget.get(), &TDockStickerWidget::signalClickedSticker);
    widget->_SimulateDrop();
    EXPECT_EQ(clicked.size(), 0);
    widget->UpdateHover(widget->entry(2).position + QPoint(3, 3));
    widget->_SimulateDrop();
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<TDockLocation>(), at(&area, kDockTop));
}

TEST_F(DockStickerWidgetTest, APressChoosesOnlyWhenPickingByClick)
{
    TDockTestPanel panel("DockStickerPressPanel");
    for (const EPickMode mode : {kPickByDrag, kPickByClick}) {
        TDocker docker(nullptr, nullptr, &panel, kDockingAnywhere, mode, nullptr);
        TDockStickerWidget widget(&docker);
        widget.AddEntry(at(&area, kDockLeft));
        widget.Place(QRect(0, 0, 400, 400));
        widget.show();
        QSignalSpy clicked(&widget, &TDockStickerWidget::signalClickedSticker);
        widget.UpdateHover(QPoint(4, 4));
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        EXPECT_EQ(clicked.size(), mode == kPickByClick ? 1 : 0) << "pick mode " << int(mode);
    }
}

TEST_F(DockStickerWidgetTest, EqualityIsTheSameLocationsInTheSameOrder)
{
    const auto build = [](const QList<TDockLocation>& locations) {
        auto widget = std::make_unique<TDockStickerWidget>(nullptr);
        for (const TDockLocation& location : locations)
            widget->AddEntry(location);
        return widget;
    };
    const auto first = build({at(&area, kDockLeft), at(&area, kDockRight)});
    EXPECT_TRUE(*first == *build({at(&area, kDockLeft), at(&area, kDockRight)}));
    EXPECT_FALSE(*first == *build({at(&area, kDockRight), at(&area, kDockLeft)}));
    EXPECT_FALSE(*first == *build({at(&area, kDockLeft)}));
    EXPECT_FALSE(*first == *build({at(&other, kDockLeft), at(&other, kDockRight)}));
    EXPECT_FALSE(*build({TDockLocation(&area, kDockLeft)}) == *build({at(&area, kDockLeft)}))
        << "an auto-hide edge is another location";
}

} // namespace
