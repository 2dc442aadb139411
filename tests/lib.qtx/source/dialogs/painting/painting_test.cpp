#include "lib.qtx/source/dialogs/painting/fills.h"
#include "lib.qtx/source/dialogs/painting/frames.h"
#include "lib.qtx/source/dialogs/painting/painter_scopes.h"
#include "lib.qtx/source/dialogs/painting/style_image.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <functional>
#include <set>

namespace {

// A 40 x 20 white picture with what the painting drew.
QImage Painted(const std::function<void(QPainter&)>& paint, QSize size = QSize(40, 20))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter);
    painter.end();
    return image;
}

std::set<QRgb> Colors(const QImage& image)
{
    std::set<QRgb> colors;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            colors.insert(image.pixel(x, y));
    }
    return colors;
}

TEST(ShadeBrush, StrengthSetsGreyAndCover)
{
    struct TCase
    {
        double strength;
        int grey;
        int alpha;
    };
    for (const TCase& c : {TCase{1.0, 77, 179}, TCase{0.0, 255, 0}, TCase{0.5, 166, 89}}) {
        const QColor color = MakeShadeBrush(c.strength).color();
        EXPECT_EQ(color.red(), c.grey) << c.strength;
        EXPECT_EQ(color.green(), c.grey) << c.strength;
        EXPECT_EQ(color.alpha(), c.alpha) << c.strength;
    }
}

TEST(GradientBox, EqualColoursFillFlatWhateverTheShape)
{
    const TIntRect box{0, 0, 40, 20};
    for (int shape = 0; shape <= 4; ++shape) {
        const QImage image = Painted([&](QPainter& p) { FillGradientBox(&p, Qt::red, Qt::red, box, true, shape, 0.5f); });
        EXPECT_EQ(Colors(image), std::set<QRgb>{QColor(Qt::red).rgba()}) << "shape " << shape;
    }
}

TEST(GradientBox, ShapesRunBetweenTheColours)
{
    const TIntRect box{0, 0, 40, 20};
    const auto paint = [&](int shape, bool vertical, float parameter = 0.0f) {
        return Painted([&](QPainter& p) { FillGradientBox(&p, Qt::black, Qt::white, box, vertical, shape, parameter); });
    };
    const QImage across = paint(1, false);
    // Pixels are sampled at their centres, just inside the gradient's ends.
    EXPECT_LT(across.pixelColor(0, 10).lightness(), 10);
    EXPECT_GT(across.pixelColor(39, 10).lightness(), 245);
    EXPECT_EQ(across.pixelColor(20, 0), across.pixelColor(20, 19)) << "the same down a column";
    const QImage down = paint(1, true);
    EXPECT_LT(down.pixelColor(20, 0).lightness(), 10);
    EXPECT_GT(down.pixelColor(20, 19).lightness(), 245);
    const QImage there = paint(4, false);
    EXPECT_LT(there.pixelColor(0, 5).lightness(), 10);
    EXPECT_GT(there.pixelColor(20, 5).lightness(), 240);
    EXPECT_LT(there.pixelColor(39, 5).lightness(), 10);
    const QImage flat = paint(0, false);
    EXPECT_EQ(Colors(flat), std::set<QRgb>{QColor(Qt::black).rgba()});
}

TEST(GradientBox, CurvedShapeParameterZeroMeansPointThree)
{
    const TIntRect box{0, 0, 40, 20};
    for (int shape : {2, 3}) {
        const auto paint = [&](float parameter) {
            return Painted([&](QPainter& p) { FillGradientBox(&p, Qt::black, Qt::white, box, false, shape, parameter); });
        };
        EXPECT_EQ(paint(0.0f), paint(0.3f)) << "shape " << shape;
        EXPECT_NE(paint(0.0f), paint(0.7f)) << "shape " << shape;
    }
    // The curves bend away from the straight line in opposite directions.
    const QImage two = Painted([&](QPainter& p) { FillGradientBox(&p, Qt::black, Qt::white, box, false, 2, 0.7f); });
    const QImage three = Painted([&](QPainter& p) { FillGradientBox(&p, Qt::black, Qt::white, box, false, 3, 0.7f); });
    const QImage straight = Painted([&](QPainter& p) { FillGradientBox(&p, Qt::black, Qt::white, box, false, 1, 0.0f); });
    const int middle = straight.pixelColor(20, 5).lightness();
    EXPECT_NE(two.pixelColor(20, 5).lightness() > middle, three.pixelColor(20, 5).lightness() > middle);
}

TEST(GradientBox, ClippedFillsOnlyWhereTheBoxMeetsTheClip)
{
    const TIntRect box{0, 0, 40, 20};
    const QImage outside = Painted([&](QPainter& p) { FillGradientBoxClipped(&p, Qt::red, Qt::red, box, QRect(100, 100, 5, 5), 0, 0); });
    EXPECT_EQ(Colors(outside), std::set<QRgb>{QColor(Qt::white).rgba()});
    const QImage empty = Painted([&](QPainter& p) { FillGradientBoxClipped(&p, Qt::red, Qt::red, TIntRect{5, 5, 5, 9}, QRect(0, 0, 40, 20), 0, 0); });
    EXPECT_EQ(Colors(empty), std::set<QRgb>{QColor(Qt::white).rgba()});
    const QImage blended = Painted([&](QPainter& p) {
        FillBlendedBoxClipped(&p, QColor(30, 30, 30), QColor(240, 240, 240), box, QRect(0, 0, 40, 20), 0, 0);
    });
    EXPECT_EQ(blended.pixelColor(10, 10), QColor(170, 170, 170)) << "two thirds of the brighter colour";
}

TEST(StopsGradient, StopsSitWhereTheirValuesLie)
{
    const TValueColorStops stops{{-20.0, Qt::red}, {0.0, Qt::green}, {20.0, Qt::blue}};
    const QGradientStops plain = MakeStopsGradient(true, false, QRect(0, 0, 100, 10), stops).stops();
    ASSERT_EQ(plain.size(), 3);
    EXPECT_EQ(plain.at(0), (QGradientStop{0.0, QColor(Qt::red)}));
    EXPECT_EQ(plain.at(1), (QGradientStop{0.5, QColor(Qt::green)}));
    EXPECT_EQ(plain.at(2), (QGradientStop{1.0, QColor(Qt::blue)}));
    const QGradientStops reversed = MakeStopsGradient(true, true, QRect(0, 0, 100, 10), stops).stops();
    EXPECT_EQ(reversed.first(), (QGradientStop{0.0, QColor(Qt::blue)}));
    const QLinearGradient vertical = MakeStopsGradient(false, false, QRect(0, 5, 10, 50), stops);
    EXPECT_EQ(vertical.start(), QPointF(0, 5));
    EXPECT_EQ(vertical.finalStop(), QPointF(0, 54));
    const QGradientStops single = MakeStopsGradient(true, false, QRect(0, 0, 10, 10), {{3.0, Qt::red}}).stops();
    ASSERT_FALSE(single.isEmpty()) << "one value has no extent, yet no division by zero";
    const QImage image = MakeStopsGradientImage(true, QSize(50, 4), stops);
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_GT(image.pixelColor(0, 0).red(), 240);
    EXPECT_GT(image.pixelColor(49, 0).blue(), 240);
}

TEST(GradientStopArchive, RoundTripAndMissingParts)
{
    for (const qint32 mode : {0, 1}) {
        TArchiveSerializer writer(mode, "Test");
        const TGradientStop stop{0.25, QColor(10, 20, 30, 40)};
        stop.write(writer, "stp");
        {
            // A stop without position.
            const TArchiveWriteSection section(writer, "bare");
            writer.writeInt(1, "other");
        }
        writer.finish();
        TArchiveDeserializer reader(mode, writer.data(), true, false);
        TGradientStop read;
        EXPECT_TRUE(read.read(reader, "stp")) << mode;
        EXPECT_EQ(read.position, 0.25) << mode;
        EXPECT_EQ(read.color, QColor(10, 20, 30, 40)) << mode;
        TGradientStop bare{0.9, Qt::red};
        EXPECT_TRUE(bare.read(reader, "bare")) << mode;
        EXPECT_EQ(bare.position, 0.0) << mode;
        TGradientStop missing{0.9, Qt::red};
        EXPECT_FALSE(missing.read(reader, "none")) << mode;
        EXPECT_EQ(missing.position, 0.9) << mode;
    }
    TArchiveDeserializer damaged(0, QByteArray("\x01\x02garbage", 9), true, false);
    TGradientStop stop{0.5, Qt::red};
    EXPECT_FALSE(stop.read(damaged, "stp"));
}

TEST(Frames, FilledFrameFollowsWhichColoursAreValid)
{
    const QRect rect(5, 5, 20, 10);
    const QImage nothing = Painted([&](QPainter& p) { DrawFilledFrame(&p, rect, QColor(), QColor(), false); });
    EXPECT_EQ(Colors(nothing), std::set<QRgb>{QColor(Qt::white).rgba()});
    const QImage fillOnly = Painted([&](QPainter& p) { DrawFilledFrame(&p, rect, QColor(), Qt::red, false); });
    EXPECT_EQ(fillOnly.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(fillOnly.pixelColor(24, 14), QColor(Qt::red));
    EXPECT_EQ(fillOnly.pixelColor(4, 5), QColor(Qt::white));
    const QImage both = Painted([&](QPainter& p) { DrawFilledFrame(&p, rect, Qt::blue, Qt::red, false); });
    EXPECT_EQ(both.pixelColor(15, 10), QColor(Qt::red));
    EXPECT_NE(both.pixelColor(15, 5), QColor(Qt::red)) << "the frame edge";
    EXPECT_GT(both.pixelColor(15, 5).blue(), both.pixelColor(15, 5).red());
}

TEST(Frames, SoftCornersAreFainterThanTheEdges)
{
    const QRect rect(5, 5, 20, 10);
    const QImage soft = Painted([&](QPainter& p) { DrawInsetFrame(&p, Qt::black, rect, false, true); });
    const QImage hard = Painted([&](QPainter& p) { DrawInsetFrame(&p, Qt::black, rect, false, false); });
    EXPECT_GT(soft.pixelColor(5, 5).lightness(), hard.pixelColor(5, 5).lightness());
    EXPECT_EQ(soft.pixelColor(15, 5), hard.pixelColor(15, 5));
    QPainter painter;
    DrawInsetFrame(nullptr, Qt::black, rect, true, true);
}

TEST(Frames, InnerShadowIsTheStylesImage)
{
    QPixmap shadow(12, 12);
    shadow.fill(Qt::green);
    const TStyleImageLookUp saved = StyleImageLookUp();
    QStringList asked;
    StyleImageLookUp() = [&](const QString& path) {
        asked.append(path);
        return shadow;
    };
    const QImage image = Painted([&](QPainter& p) { DrawInsetFrame(&p, Qt::black, QRect(2, 2, 30, 14), true, false); });
    StyleImageLookUp() = saved;
    EXPECT_EQ(asked, QStringList{QStringLiteral("controls/frame/inner_shadow")});
    EXPECT_EQ(image.pixelColor(15, 9), QColor(Qt::green));
}

TEST(Frames, TriangleLeavesPenAndBrush)
{
    const QImage image = Painted([](QPainter& p) {
        p.setPen(Qt::blue);
        p.setBrush(Qt::yellow);
        FillTriangle(&p, QPoint(0, 0), QPoint(20, 0), QPoint(0, 19), Qt::red);
        EXPECT_EQ(p.pen().color(), QColor(Qt::blue));
        EXPECT_EQ(p.brush().color(), QColor(Qt::yellow));
    });
    EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(30, 15), QColor(Qt::white));
}

TEST(Frames, RoundedBoxLeavesTheCornersAndRestoresThePainter)
{
    const QImage image = Painted([](QPainter& p) {
        DrawRoundedBox(&p, QRect(0, 0, 40, 20), Qt::red, Qt::red, 6);
        EXPECT_FALSE(p.hasClipping());
    });
    EXPECT_EQ(image.pixelColor(20, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    const QImage square = Painted([](QPainter& p) { DrawRoundedBox(&p, QRect(0, 0, 40, 20), Qt::black, Qt::white, 0); });
    EXPECT_LT(square.pixelColor(20, 19).lightness(), square.pixelColor(20, 0).lightness()) << "first colour at the bottom";
    EXPECT_LT(square.pixelColor(0, 19).lightness(), 20) << "square corners";
}

TEST(NinePatch, CornersKeepTheirSizeAndTheCentreStretches)
{
    // A 6 x 6 source: red corners 2 x 2, blue edges, green centre 2 x 2.
    QImage source(6, 6, QImage::Format_ARGB32);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool edgeX = x < 2 || x >= 4;
            const bool edgeY = y < 2 || y >= 4;
            source.setPixelColor(x, y, edgeX && edgeY ? QColor(Qt::red) : edgeX || edgeY ? QColor(Qt::blue) : QColor(Qt::green));
        }
    }
    const QPixmap pixmap = QPixmap::fromImage(source);
    const QImage image = Painted([&](QPainter& p) { DrawNinePatch(pixmap, &p, QRect(0, 0, 30, 16), pixmap.rect(), 2, 2, 2, 2); });
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(29, 15), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(15, 0), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(15, 8), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(31, 8), QColor(Qt::white)) << "nothing outside the target";

    const QImage tooLow = Painted([&](QPainter& p) { DrawNinePatch(pixmap, &p, QRect(0, 0, 30, 16), pixmap.rect(), 2, 4, 2, 4); });
    EXPECT_EQ(Colors(tooLow), std::set<QRgb>{QColor(Qt::white).rgba()});
    const QImage none = Painted([&](QPainter& p) { DrawNinePatch(QPixmap(), &p, QRect(0, 0, 30, 16), QRect(0, 0, 6, 6), 2, 2, 2, 2); });
    EXPECT_EQ(Colors(none), std::set<QRgb>{QColor(Qt::white).rgba()});
}

TEST(PainterScopes, DisabledStateScopeRestoresNothing)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setPen(Qt::blue);
    {
        const TScopedPainterState scope(&painter, false);
        painter.setPen(Qt::red);
    }
    EXPECT_EQ(painter.pen().color(), QColor(Qt::red));
    {
        const TScopedPainterState scope(&painter, true);
        painter.setPen(Qt::green);
    }
    EXPECT_EQ(painter.pen().color(), QColor(Qt::red));
    const TScopedPainterState none(nullptr, true);
}

TEST(PainterScopes, UpdatesComeBackOnlyWhenTheScopeTookThem)
{
    QWidget widget;
    {
        const TScopedUpdatesDisabled scope(&widget);
        EXPECT_FALSE(widget.updatesEnabled());
    }
    EXPECT_TRUE(widget.updatesEnabled());
    widget.setUpdatesEnabled(false);
    {
        const TScopedUpdatesDisabled scope(&widget);
    }
    EXPECT_FALSE(widget.updatesEnabled());
}

TEST(DrawScratch, OneRecordPerThread)
{
    TDrawScratch& mine = GetThreadDrawScratch();
    EXPECT_EQ(&mine, &GetThreadDrawScratch());
    EXPECT_EQ(mine.mark, 0);
    EXPECT_EQ(mine.stride, 4);
    mine.pointLists[0].resize(100);
    TDrawScratch* other = nullptr;
    std::unique_ptr<QThread> thread(QThread::create([&] { other = &GetThreadDrawScratch(); }));
    thread->start();
    ASSERT_TRUE(thread->wait(5000));
    EXPECT_NE(other, &mine);
    mine.pointLists[0].clear();
    EXPECT_GE(mine.pointLists[0].capacity(), 100) << "the capacity stays for the next paint";
}

} // namespace
