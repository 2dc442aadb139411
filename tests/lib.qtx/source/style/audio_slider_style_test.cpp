#include "tests/lib.qtx/source/style/style_test_support.h"

#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/style/audio_slider_style.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "lib.qtx/source/style/style_enums.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOption>

#include <memory>

namespace {

class AudioSliderStyleTest : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        ApplySchemeColors(*CurrentStyleColors());
        style = std::make_unique<TAudioSliderStyle>();
    }
    void TearDown() override
    {
        style.reset();
        StyleFixture::TearDown();
    }

    static QStyleOptionSlider sliderOption(Qt::Orientation orientation, QSize size)
    {
        QStyleOptionSlider option;
        option.rect = QRect(QPoint(0, 0), size);
        option.orientation = orientation;
        option.state = QStyle::State_Enabled;
        option.minimum = 0;
        option.maximum = 100;
        option.sliderPosition = 50;
        option.sliderValue = 50;
        option.subControls = QStyle::SC_SliderHandle;
        return option;
    }

    // A one-colour thumb image where the style looks it up.
    static void installThumb(const char* name, QSize size)
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(200, 0, 0));
        const TImageResource resource(ResourceFilePath(QStringLiteral(":/modernstyle/"), QString::fromLatin1(name)),
                                      false);
        QPixmapCache::insert(resource.key(), QPixmap::fromImage(image));
    }

    // The bounds of the thumb's colour in a painting of the option.
    QRect paintedThumb(const QStyleOptionSlider& option) const
    {
        QImage image(option.rect.size() + QSize(0, 10), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        style->drawComplexControl(QStyle::CC_Slider, &option, &painter, nullptr);
        painter.end();
        QRect bounds;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(200, 0, 0))
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    }

    std::unique_ptr<TAudioSliderStyle> style;
};

TEST_F(AudioSliderStyleTest, SliderMetricsAndContentsSize)
{
    struct TCase
    {
        QStyle::PixelMetric metric;
        int value;
    };
    const TCase cases[] = {
        {QStyle::PM_SliderThickness, 23},
        {QStyle::PM_SliderLength, 38},
        {QStyle::PM_SliderTickmarkOffset, 8},
        {PM_SliderTickLength, 8},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(style->pixelMetric(c.metric), c.value) << int(c.metric);
    TModernStyle modern;
    EXPECT_EQ(style->pixelMetric(QStyle::PM_ButtonMargin), modern.pixelMetric(QStyle::PM_ButtonMargin));

    const QStyleOptionSlider option = sliderOption(Qt::Horizontal, QSize(200, 30));
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_Slider, &option, QSize(84, 4), nullptr), QSize(84, 4));
}

TEST_F(AudioSliderStyleTest, HandleSitsOnTheGrooveLine)
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        const QSize size = orientation == Qt::Horizontal ? QSize(200, 30) : QSize(30, 200);
        const QStyleOptionSlider option = sliderOption(orientation, size);
        const QRect groove = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, nullptr);
        const QRect handle = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, nullptr);
        if (orientation == Qt::Horizontal) {
            EXPECT_EQ(groove, QRect(0, 14, 200, 2));
            EXPECT_EQ(handle.center().y(), groove.center().y());
            EXPECT_EQ(handle.width(), 38);
        } else {
            EXPECT_EQ(groove, QRect(14, 0, 2, 200));
            EXPECT_EQ(handle.center().x(), groove.center().x() + 1);
            EXPECT_EQ(handle.height(), 38);
        }
        EXPECT_EQ(style->hitTestComplexControl(QStyle::CC_Slider, &option, handle.center(), nullptr),
                  QStyle::SC_SliderHandle);
    }
}

TEST_F(AudioSliderStyleTest, ThumbImageIsCentredThreePixelsBelowTheHandle)
{
    installThumb("controls/slider/audio_thumb_horz", QSize(19, 11));
    installThumb("controls/slider/audio_thumb_vert", QSize(11, 19));
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        const QSize size = orientation == Qt::Horizontal ? QSize(200, 30) : QSize(30, 200);
        const QStyleOptionSlider option = sliderOption(orientation, size);
        const QRect handle = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, nullptr);
        const QRect thumb = paintedThumb(option);
        EXPECT_EQ(thumb.size(), handle.size()) << orientation;
        EXPECT_EQ(thumb.center(), handle.center() + QPoint(0, 3)) << orientation;
    }
    // A slider control without a slider option draws nothing.
    QStyleOptionComplex bare;
    bare.rect = QRect(0, 0, 20, 20);
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    style->drawComplexControl(QStyle::CC_Slider, &bare, &painter, nullptr);
    painter.end();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));
}

TEST_F(AudioSliderStyleTest, SettingsGroupOwnsTheSharedStyle)
{
    TAutoSetting& group = AudioSliderStyleGroup();
    EXPECT_EQ(group.name, QByteArray("AudioSliderStyle"));
    EXPECT_EQ(group.sortKey, 102);
    EXPECT_EQ(group.kind, 5);

    group.load(nullptr);
    TAudioSliderStyle* shared = AudioSliderStyle();
    ASSERT_NE(shared, nullptr);
    group.load(nullptr); // a second load keeps the one instance
    EXPECT_EQ(AudioSliderStyle(), shared);
    EXPECT_EQ(group.owner, shared);
    group.save(true, nullptr);
    EXPECT_EQ(AudioSliderStyle(), nullptr);
    EXPECT_EQ(group.owner, nullptr);
}

} // namespace
