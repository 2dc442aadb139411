#include "lib.qtx/source/style/edit_control_drawing.h"

#include "lib.qtx/source/style/icons/image_resource.h"
#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/modern_style_primitives.h"
#include "lib.qtx/source/style/tool_button_panel.h"
#include "lib.qtx/source/widgets/pixmap_transforms.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPaintDevice>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QStyleOption>

#include <algorithm>

namespace {

constexpr int kEditIndicatorBoxFrames = 4;  // normal, hovered, checked, disabled
constexpr int kEditIndicatorMarkFrames = 6; // check, partial, radio dot; each then disabled

bool EditDrawingInClass(const QWidget* widget, const char* className)
{
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        if (at->inherits(className))
            return true;
        if (at->isWindow())
            break;
    }
    return false;
}

QRect EditDrawingCentred(const QRect& around, const QSize& size)
{
    return QRect(around.left() + (around.width() - size.width()) / 2,
                 around.top() + (around.height() - size.height()) / 2, size.width(), size.height());
}

QRect EditDrawingCentredSquare(const QRect& around, int side)
{
    return EditDrawingCentred(around, QSize(side, side));
}

int EditDrawingBoxFrame(QStyle::State state)
{
    if (!(state & QStyle::State_Enabled))
        return 3;
    if (state & QStyle::State_MouseOver)
        return 1;
    if (state & (QStyle::State_On | QStyle::State_NoChange))
        return 2;
    return 0;
}

} // namespace

void DrawComboBoxArrow(const QStyle* style, const QStyleOptionComboBox& option, QPainter* painter,
                       const QWidget* widget)
{
    const QStyle* proxy = style->proxy();
    const QRect r = proxy->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, widget)
                        .adjusted(1, 0, -1, -1);
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool arrowActive = !option.editable || option.activeSubControls == QStyle::SC_ComboBoxArrow;
    if (option.state & QStyle::State_Sunken)
        painter->fillRect(r, option.palette.brush(QPalette::Active, QPalette::Highlight));
    else if (enabled && (option.state & QStyle::State_MouseOver) && arrowActive)
        painter->fillRect(r, option.palette.brush(QPalette::Inactive, QPalette::Highlight));
    if (enabled) {
        QStyleOptionComboBox arrow = option;
        arrow.rect = r;
        proxy->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, widget);
    }
}

void DrawSpinBoxButton(const QStyle* style, const QStyleOptionSpinBox& option, QStyle::SubControl subControl,
                       QPainter* painter, const QWidget* widget)
{
    const QStyle* proxy = style->proxy();
    QRect r = proxy->subControlRect(QStyle::CC_SpinBox, &option, subControl, widget);
    const bool enabled = option.state & QStyle::State_Enabled;
    if (enabled && (option.activeSubControls & subControl)) {
        const QPalette::ColorGroup group =
            (option.state & QStyle::State_Sunken) ? QPalette::Active : QPalette::Inactive;
        painter->fillRect(r, option.palette.brush(group, QPalette::Highlight));
    }
    r.setLeft(r.left() + 2);
    const bool up = subControl == QStyle::SC_SpinBoxUp;
    if (up)
        r.setBottom(r.bottom() - 2);
    else
        r.setTop(r.top() - 3);
    if (enabled) {
        QStyleOptionSpinBox arrow = option;
        arrow.rect = r;
        proxy->drawPrimitive(up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow, painter,
                             widget);
    }
}

bool DrawIndicatorImage(const QStyle* style, QStyle::PrimitiveElement element, const QStyleOption& option,
                        QPainter* painter, const QWidget* widget)
{
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const bool radio = element == QStyle::PE_IndicatorRadioButton;
    int markSize = 0;
    int boxSize = 0;
    if (qstyleoption_cast<const QStyleOptionMenuItem*>(&option)) {
        markSize = style->pixelMetric(QStyle::PM_SmallIconSize, &option, widget);
        boxSize = radio ? markSize : markSize + 4;
    } else {
        markSize = boxSize = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, widget);
    }
    const bool enabled = option.state & QStyle::State_Enabled;
    const QPixmap box = GetStyleImage(radio ? "controls/indicator/radio_box" : "controls/indicator/check_box");
    DrawStyleStripFrame(painter, EditDrawingCentredSquare(option.rect, boxSize), box,
                        EditDrawingBoxFrame(option.state), kEditIndicatorBoxFrames, QMargins());
    if (option.state & (QStyle::State_On | QStyle::State_NoChange)) {
        int mark = 0;
        if (radio)
            mark = 4;
        else if (option.state & QStyle::State_NoChange)
            mark = 2;
        if (!enabled)
            ++mark;
        const QPixmap marks = GetStyleImage("controls/indicator/checked_item_marks");
        DrawStyleStripFrame(painter, EditDrawingCentredSquare(option.rect, markSize), marks, mark,
                            kEditIndicatorMarkFrames, QMargins());
    }
    painter->restore();
    return true;
}

bool DrawArrowImage(QStyle::PrimitiveElement element, const QStyleOption& option, QPainter* painter,
                    const QWidget* widget, EArrowImage variant)
{
    if (option.rect.width() <= 1 || option.rect.height() <= 1)
        return false;
    const bool corner = element == PE_IndicatorCornerArrow;
    const char* path = nullptr;
    QSize logical;
    int degrees = 0;
    if (corner) {
        path = "controls/arrows/drop_down_right";
        logical = QSize(6, 7);
    } else {
        switch (variant) {
        case EArrowImage::Small:
            path = "controls/arrows/drop_down_small";
            logical = QSize(6, 4);
            break;
        case EArrowImage::Big:
            path = "controls/arrows/drop_down_big";
            logical = QSize(8, 8);
            break;
        case EArrowImage::Long:
            path = "controls/arrows/arrow_down";
            logical = QSize(15, 9);
            break;
        }
        // Every arrow is the down arrow turned.
        switch (element) {
        case QStyle::PE_IndicatorArrowLeft:
            degrees = 90;
            break;
        case QStyle::PE_IndicatorArrowRight:
            degrees = -90;
            break;
        case QStyle::PE_IndicatorArrowUp:
            degrees = 180;
            break;
        default:
            break;
        }
        if (degrees == 90 || degrees == -90)
            logical.transpose();
    }
    QPixmap image = GetStyleImage(path);
    if (image.isNull())
        return true;
    if (degrees != 0) {
        const qreal ratio = image.devicePixelRatio();
        image = RotatedPixmap(image, degrees, ECacheUse::Cached);
        image.setDevicePixelRatio(ratio);
    }
    const QIcon icon = MakeThemeAwareIcon(QIcon(image), widget, 1);
    QIcon::Mode mode = QIcon::Normal;
    QIcon::State state = QIcon::Off;
    if (!(option.state & QStyle::State_Enabled))
        mode = QIcon::Disabled;
    else if (option.state & QStyle::State_MouseOver)
        mode = QIcon::Active;
    else if (option.state & QStyle::State_Sunken)
        state = QIcon::On;
    const qreal deviceRatio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = icon.pixmap(logical, deviceRatio, mode, state);
    if (variant == EArrowImage::Long && !corner) {
        // The longer side fits the shorter side of both sizes.
        const int longer = std::min(std::min(logical.width(), logical.height()),
                                    std::min(option.rect.width(), option.rect.height()));
        QSize target = logical;
        if (logical.width() >= logical.height())
            target = QSize(longer, std::max(1, longer * logical.height() / logical.width()));
        else
            target = QSize(std::max(1, longer * logical.width() / logical.height()), longer);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(EditDrawingCentred(option.rect, target), pixmap);
        painter->restore();
        return true;
    }
    QRect target = EditDrawingCentred(option.rect, logical);
    if (!corner)
        target.translate(0, 2);
    painter->drawPixmap(target, pixmap);
    return true;
}

EArrowImage ArrowImageFor(const QWidget* widget)
{
    if (qobject_cast<const QAbstractButton*>(widget) && !EditDrawingInClass(widget, "TTabBar"))
        return EArrowImage::Small;
    if (qobject_cast<const QComboBox*>(widget) || (widget && widget->inherits("TLineEditButton")))
        return EArrowImage::Big;
    if (qobject_cast<const QAbstractSpinBox*>(widget) || (widget && widget->inherits("TMenuBar")))
        return EArrowImage::Small;
    return EArrowImage::Long;
}
