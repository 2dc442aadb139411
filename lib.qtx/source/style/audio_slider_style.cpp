#include "lib.qtx/source/style/audio_slider_style.h"

#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/style/icons/image_resource.h"
#include "lib.qtx/source/style/slider_drawing.h"
#include "lib.qtx/source/style/style_enums.h"

#include <QtGui/QPainter>

namespace {

// The thumb image sits this far below the handle's centre.
constexpr int kAudioThumbDrop = 3;

TAudioSliderStyle* gAudioSliderStyle = nullptr;

void* CreateAudioSliderStyle(void* /*owner*/, TArchiveDeserializer* /*reader*/)
{
    if (!gAudioSliderStyle)
        gAudioSliderStyle = new TAudioSliderStyle;
    return gAudioSliderStyle;
}

void DeleteAudioSliderStyle(void* /*owner*/, bool /*force*/, TArchiveSerializer* /*writer*/)
{
    delete gAudioSliderStyle;
    gAudioSliderStyle = nullptr;
    AudioSliderStyleGroup().owner = nullptr;
}

[[maybe_unused]] TAutoSetting& gAudioSliderStyleGroup = AudioSliderStyleGroup();

QRect AudioGrooveRect(const QStyleOptionComplex& option, bool horizontal)
{
    QRect groove = horizontal ? QRect(0, 0, option.rect.width(), 2) : QRect(0, 0, 2, option.rect.height());
    groove.moveCenter(option.rect.center());
    return groove;
}

void DrawAudioSliderHandle(const QStyle* style, const QStyleOptionSlider& option, QPainter* painter,
                           const QWidget* widget)
{
    QPixmap thumb = GetStyleImage(option.orientation == Qt::Horizontal ? "controls/slider/audio_thumb_horz"
                                                                       : "controls/slider/audio_thumb_vert");
    if (thumb.isNull())
        return;
    if (!(option.state & QStyle::State_Enabled))
        thumb = SliderDisabledPixmap(thumb);
    const QRect handle = style->proxy()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, widget);
    QRect target(QPoint(0, 0), handle.size());
    target.moveCenter(handle.center() + QPoint(0, kAudioThumbDrop));
    painter->drawPixmap(target, thumb);
}

} // namespace

TAudioSliderStyle::~TAudioSliderStyle() = default;

void TAudioSliderStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                           QPainter* painter, const QWidget* widget) const
{
    if (control != CC_Slider) {
        TModernStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!slider)
        return;
    painter->save();
    if (slider->subControls & SC_SliderGroove)
        DrawSliderGroove(this, *slider, painter, widget);
    if (slider->subControls & SC_SliderTickmarks)
        DrawSliderTicks(this, *slider, painter, widget);
    if (slider->subControls & SC_SliderHandle)
        DrawAudioSliderHandle(this, *slider, painter, widget);
    painter->restore();
}

QRect TAudioSliderStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                        SubControl subControl, const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control == CC_Slider && slider) {
        const bool horizontal = slider->orientation == Qt::Horizontal;
        const QRect groove = AudioGrooveRect(*slider, horizontal);
        QRect rect;
        if (subControl == SC_SliderGroove) {
            rect = groove;
        } else if (subControl == SC_SliderHandle) {
            rect = baseStyle()->subControlRect(control, option, subControl, widget);
            rect.moveCenter(horizontal ? QPoint(rect.center().x(), groove.center().y())
                                       : QPoint(groove.center().x() + 1, rect.center().y()));
        }
        if (rect.isValid())
            return rect;
    }
    return TModernStyle::subControlRect(control, option, subControl, widget);
}

int TAudioSliderStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_SliderThickness: return 23;
    case PM_SliderLength: return 38;
    case PM_SliderTickmarkOffset: return 8;
    default: break;
    }
    if (metric == PM_SliderTickLength)
        return 8;
    return TModernStyle::pixelMetric(metric, option, widget);
}

QSize TAudioSliderStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                          const QWidget* widget) const
{
    // The fader's own layout sizes it: no slider thickness is added.
    if (type == CT_Slider)
        return contentsSize;
    return TModernStyle::sizeFromContents(type, option, contentsSize, widget);
}

TAudioSliderStyle* AudioSliderStyle()
{
    return gAudioSliderStyle;
}

TAutoSetting& AudioSliderStyleGroup()
{
    static TAutoSetting group(102, "AudioSliderStyle", &CreateAudioSliderStyle, &DeleteAudioSliderStyle, nullptr);
    return group;
}
