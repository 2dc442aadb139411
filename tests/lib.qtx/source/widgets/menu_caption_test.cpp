#include "lib.qtx/source/widgets/menu_caption.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

namespace {

// Paints its caption, as the menus and caption widgets do.
class TCaptionedWidget : public QWidget
{
public:
    explicit TCaptionedWidget(int placement)
        : caption(this, placement)
    {
        resize(200, 80);
    }
    TMenuCaption caption;

protected:
    void paintEvent(QPaintEvent*) override { caption.paint(); }
};

bool ImageHasColor(const QImage& image, const QRect& area, QRgb color)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
                return true;
    return false;
}

} // namespace

TEST(MenuCaption, KindsChooseBackgroundAndTextLightness)
{
    struct TCase
    {
        int kind;
        QColor background;
        bool light;
    };
    const TCase cases[] = {
        {1, QColor(), false},
        {2, QColor(0, 0, 0, 20), false},
        {3, CaptionGradientColor(QStringLiteral("Blue")), true},
        {7, CaptionGradientColor(QStringLiteral("Red")), true},
        {0, CaptionGradientColor(QStringLiteral("Gray")), true},
        {42, CaptionGradientColor(QStringLiteral("Gray")), true},
    };
    TCaptionedWidget widget(0);
    for (const TCase& c : cases) {
        widget.caption.set(TMenuCaption::Horizontal, QStringLiteral("Effects"), c.kind);
        EXPECT_EQ(widget.caption.color1(), c.background) << c.kind;
        EXPECT_EQ(widget.caption.color2(), c.background) << c.kind;
        EXPECT_EQ(widget.caption.lightText(), c.light) << c.kind;
    }
    SetCaptionGradientColorSource([](const QString& name) {
        return name == QLatin1String("Blue") ? QColor(1, 2, 3) : QColor();
    });
    EXPECT_EQ(CaptionColors(3, 0).first, QColor(1, 2, 3));
    EXPECT_EQ(CaptionColors(8, 0).first, QColor(0, 90, 0));
    SetCaptionGradientColorSource(nullptr);
}

TEST(MenuCaption, PlacementOneReservesTheMarginAndClearGivesItBack)
{
    TCaptionedWidget widget(1);
    widget.caption.set(TMenuCaption::Horizontal, QStringLiteral("Track"), 3);
    const int height = widget.caption.captionSize().height();
    EXPECT_GT(height, 2);
    EXPECT_EQ(widget.contentsMargins(), QMargins(0, height, 0, 0));
    widget.caption.set(TMenuCaption::Vertical, QStringLiteral("Track"), 3);
    EXPECT_EQ(widget.contentsMargins(), QMargins(height, 0, 0, 0));
    widget.caption.clear();
    EXPECT_EQ(widget.contentsMargins(), QMargins());
    EXPECT_EQ(widget.caption.orientation(), TMenuCaption::NoCaption);
}

TEST(MenuCaption, IconWidensTheHorizontalCaption)
{
    TCaptionedWidget widget(0);
    widget.caption.set(TMenuCaption::Horizontal, QStringLiteral("Track"), 3);
    const QSize plain = widget.caption.captionSize();
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::red);
    widget.caption.setHorizontal(QIcon(pixmap), QStringLiteral("Track"), 3);
    EXPECT_EQ(widget.caption.iconSize(), QSize(24, 24));
    EXPECT_EQ(widget.caption.captionSize().width(), plain.width() + 24 + 12);
    EXPECT_EQ(widget.caption.captionSize().height(), qMax(plain.height() - 2, 26) + 2);
}

TEST(MenuCaption, PaintsTheStripAndGreyTextWhenDisabled)
{
    TCaptionedWidget widget(1);
    widget.caption.set(TMenuCaption::Horizontal, QStringLiteral("WWWW"), 3);
    const QColor blue = CaptionGradientColor(QStringLiteral("Blue"));
    const QImage enabled = widget.grab().toImage();
    const QRect strip(0, 0, widget.width(), widget.caption.captionSize().height());
    EXPECT_EQ(enabled.pixel(widget.width() - 3, 1) & 0xFFFFFF, blue.rgb() & 0xFFFFFF);
    EXPECT_FALSE(ImageHasColor(enabled, strip, qRgb(128, 128, 128)));
    widget.setEnabled(false);
    const QImage disabled = widget.grab().toImage();
    EXPECT_TRUE(ImageHasColor(disabled, strip, qRgb(128, 128, 128)));

    widget.caption.setPlain();
    EXPECT_FALSE(widget.caption.color1().isValid());
    EXPECT_EQ(widget.caption.kind(), 1);
    EXPECT_EQ(widget.caption.text(), QStringLiteral("WWWW"));
}
