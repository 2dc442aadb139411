#include "tools/style_artwork/artwork.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cstring>

namespace {

enum class EShape {
    Check,
    Cross,
    Disc,
    Ring,
    Triangle,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    ArrowDown,
    Square,
    Frame,
    Fill,
    Pointer,
    Wand,
    Splash,
    Box,   // 4 frames: normal, hovered, checked, disabled
    Round, // the same frames, round
    Marks, // 6 frames: check, partial, dot; each then disabled
    Thumb,
    Tab,       // 5 frames: unselected hovered, unselected, selected, selected inactive, selected hovered
    Hint,      // 2 frames: active group, inactive group
    Panel,     // a ribbon panel: one-pixel edge, two at the bottom
    Separator, // the two rightmost columns carry the line and its shadow
    Caption,   // a band under a one-pixel top line
    Folded,    // 3 frames: normal, hovered, menu open
    Plate,
    TabPanel,    // a tab group's panel: an edge all round, tabs sit on its square top
    DialogPanel, // a dialog's tab page: a lighter band under the top edge
};

enum class EStrip {
    Single,
    Horizontal, // frames side by side
    Vertical,   // frames stacked
};

struct TPicture
{
    const char* path; // below the root, without ".png"
    int width;
    int height;
    EShape shape;
    QRgb color;
    EStrip strip = EStrip::Single;
    int frames = 1;
};

constexpr QRgb kInk = qRgb(40, 52, 76);
constexpr QRgb kDarkInk = qRgb(226, 226, 228);
constexpr QRgb kBlue = qRgb(30, 110, 210);
constexpr QRgb kOrange = qRgb(230, 130, 20);
constexpr QRgb kGreen = qRgb(40, 170, 60);
constexpr QRgb kRed = qRgb(200, 50, 50);
constexpr QRgb kPurple = qRgb(140, 70, 190);
constexpr QRgb kYellow = qRgb(230, 190, 30);
constexpr QRgb kWhite = qRgb(250, 250, 250);
constexpr QRgb kLightRibbon = qRgb(245, 246, 248);
constexpr QRgb kDarkRibbon = qRgb(56, 56, 60);

// One row per file; every file also gets its "@2x" twin at twice the size.
const TPicture kPictures[] = {
    {"icons/check 16", 16, 16, EShape::Check, kInk},
    {"icons/check 24", 24, 24, EShape::Check, kInk},
    {"icons/check 32", 32, 32, EShape::Check, kInk},
    {"icons/check 48", 48, 48, EShape::Check, kInk},
    {"icons/delete 16", 16, 16, EShape::Cross, kRed},
    {"icons/delete 24", 24, 24, EShape::Cross, kRed},
    {"icons/delete 32", 32, 32, EShape::Cross, kRed},
    {"icons/undo 16", 16, 16, EShape::ArrowLeft, kInk},
    {"icons/undo 24", 24, 24, EShape::ArrowLeft, kInk},
    {"icons/undo 32", 32, 32, EShape::ArrowLeft, kInk},
    {"icons/zoom 12", 12, 12, EShape::Ring, kInk},
    {"icons/zoom 16", 16, 16, EShape::Ring, kInk},
    {"icons/zoom 24", 24, 24, EShape::Ring, kInk},
    {"icons/info 16", 16, 16, EShape::Disc, kBlue},
    {"icons/info 24", 24, 24, EShape::Disc, kBlue},
    {"icons/info 32", 32, 32, EShape::Disc, kBlue},
    {"icons/info 48", 48, 48, EShape::Disc, kBlue},
    {"icons/exclamation 16", 16, 16, EShape::Triangle, kOrange},
    {"icons/exclamation 24", 24, 24, EShape::Triangle, kOrange},
    {"icons/exclamation 32", 32, 32, EShape::Triangle, kOrange},
    {"icons/exclamation 48", 48, 48, EShape::Triangle, kOrange},
    {"icons/help 16", 16, 16, EShape::Ring, kBlue},
    {"icons/help 24", 24, 24, EShape::Ring, kBlue},
    {"icons/help 32", 32, 32, EShape::Ring, kBlue},
    {"icons/help 48", 48, 48, EShape::Ring, kBlue},
    {"icons/arrow_dir_right 16", 16, 16, EShape::ArrowRight, kInk},
    {"icons/arrow_dir_right 24", 24, 24, EShape::ArrowRight, kInk},
    {"icons/arrow_dir_right 32", 32, 32, EShape::ArrowRight, kInk},
    {"icons/extend_right 16", 16, 16, EShape::ArrowRight, kInk},
    {"icons/clear 16", 16, 16, EShape::Cross, kInk},
    {"icons/Dark/clear 16", 16, 16, EShape::Cross, kDarkInk},
    {"icons/titlebar_close 10", 10, 10, EShape::Cross, kInk},
    {"icons/titlebar_fold_off 10", 10, 10, EShape::ArrowUp, kInk},
    {"icons/titlebar_fold_on 10", 10, 10, EShape::ArrowDown, kInk},
    {"icons/Korvane 16", 16, 16, EShape::Square, kBlue},
    {"icons/Korvane 24", 24, 24, EShape::Square, kBlue},
    {"icons/Korvane 32", 32, 32, EShape::Square, kBlue},
    {"icons/Korvane 48", 48, 48, EShape::Square, kBlue},
    {"icons/speaker 12", 12, 12, EShape::Triangle, kInk},
    {"icons/speaker 16", 16, 16, EShape::Triangle, kInk},
    {"icons/led 12", 12, 12, EShape::Disc, kInk},
    {"icons/led 16", 16, 16, EShape::Disc, kInk},
    {"icons/edge_markers", 16, 16, EShape::Frame, kInk},
    {"icons/MuteOnActive", 16, 16, EShape::Cross, kOrange},
    {"cursors/arrow 32", 32, 32, EShape::Pointer, kInk},
    {"cursors/arrow_lasso_add 32", 32, 32, EShape::Pointer, kGreen},
    {"cursors/magic_wand 32", 32, 32, EShape::Wand, kInk},
    {"cursors/arrow_big_down 32", 32, 32, EShape::ArrowDown, kInk},
    {"cursors/arrow_big_up 32", 32, 32, EShape::ArrowUp, kInk},
    {"cursors/arrow_big_left 32", 32, 32, EShape::ArrowLeft, kInk},
    {"cursors/arrow_big_right 32", 32, 32, EShape::ArrowRight, kInk},
    {"modernstyle/controls/frame/inner_shadow", 12, 12, EShape::Frame, qRgba(0, 0, 0, 90)},
    {"modernstyle/controls/indicator/Light/check_box", 16, 64, EShape::Box, kInk, EStrip::Vertical, 4},
    {"modernstyle/controls/indicator/Dark/check_box", 16, 64, EShape::Box, kDarkInk, EStrip::Vertical, 4},
    {"modernstyle/controls/indicator/Light/radio_box", 16, 64, EShape::Round, kInk, EStrip::Vertical, 4},
    {"modernstyle/controls/indicator/Dark/radio_box", 16, 64, EShape::Round, kDarkInk, EStrip::Vertical, 4},
    {"modernstyle/controls/indicator/Light/checked_item_marks", 16, 96, EShape::Marks, kInk, EStrip::Vertical, 6},
    {"modernstyle/controls/indicator/Dark/checked_item_marks", 16, 96, EShape::Marks, kDarkInk, EStrip::Vertical,
     6},
    {"modernstyle/controls/arrows/Light/drop_down_small", 6, 4, EShape::ArrowDown, kInk},
    {"modernstyle/controls/arrows/Dark/drop_down_small", 6, 4, EShape::ArrowDown, kDarkInk},
    {"modernstyle/controls/arrows/Light/drop_down_big", 8, 8, EShape::ArrowDown, kInk},
    {"modernstyle/controls/arrows/Dark/drop_down_big", 8, 8, EShape::ArrowDown, kDarkInk},
    {"modernstyle/controls/arrows/Light/arrow_down", 15, 9, EShape::ArrowDown, kInk},
    {"modernstyle/controls/arrows/Dark/arrow_down", 15, 9, EShape::ArrowDown, kDarkInk},
    {"modernstyle/controls/arrows/Light/drop_down_right", 6, 7, EShape::ArrowRight, kInk},
    {"modernstyle/controls/arrows/Dark/drop_down_right", 6, 7, EShape::ArrowRight, kDarkInk},
    {"modernstyle/controls/range_slider/Light/thumb_horz", 11, 17, EShape::Thumb, qRgb(120, 130, 145)},
    {"modernstyle/controls/range_slider/Dark/thumb_horz", 11, 17, EShape::Thumb, qRgb(150, 152, 158)},
    {"modernstyle/controls/range_slider/Light/thumb_vert", 17, 11, EShape::Thumb, qRgb(120, 130, 145)},
    {"modernstyle/controls/range_slider/Dark/thumb_vert", 17, 11, EShape::Thumb, qRgb(150, 152, 158)},
    {"modernstyle/tab/close_icon", 90, 30, EShape::Cross, kInk, EStrip::Horizontal, 3},
    {"modernstyle/controls/toolbutton/style1/grey/single", 24, 72, EShape::Frame, qRgb(128, 128, 128),
     EStrip::Vertical, 3},
    {"modernstyle/controls/toolbutton/style1/red/Light/center", 24, 72, EShape::Fill, qRgb(230, 120, 120),
     EStrip::Vertical, 3},
    {"modernstyle/controls/toolbutton/style1/red/Dark/center", 24, 72, EShape::Fill, qRgb(140, 40, 40),
     EStrip::Vertical, 3},
    {"modernstyle/controls/slider/Light/groove", 40, 8, EShape::Fill, qRgb(170, 180, 195)},
    {"modernstyle/tab/toolwindow/Light/panel", 16, 16, EShape::Fill, qRgb(222, 226, 230)},
    {"modernstyle/tab/toolwindow/Dark/panel", 16, 16, EShape::Fill, qRgb(60, 60, 62)},
    // Tab-group panels, drawn with border 4; the tool-window panel has no edge
    // for a current first tab to open, so both its variants are the plain fill.
    // The dialog's tab page keeps its top 18 pixels (the band) unscaled.
    {"modernstyle/tab/toolwindow/Light/panel_first_tab", 16, 16, EShape::Fill, qRgb(222, 226, 230)},
    {"modernstyle/tab/toolwindow/Dark/panel_first_tab", 16, 16, EShape::Fill, qRgb(60, 60, 62)},
    {"modernstyle/tab/file/Light/panel", 16, 16, EShape::TabPanel, qRgb(214, 220, 228)},
    {"modernstyle/tab/file/Dark/panel", 16, 16, EShape::TabPanel, qRgb(58, 62, 70)},
    {"modernstyle/tab/file_group/Light/panel", 16, 16, EShape::TabPanel, qRgb(200, 210, 222)},
    {"modernstyle/tab/file_group/Dark/panel", 16, 16, EShape::TabPanel, qRgb(52, 56, 64)},
    {"modernstyle/tab/dialog/Light/panel", 32, 32, EShape::DialogPanel, qRgb(235, 236, 238)},
    {"modernstyle/tab/dialog/Dark/panel", 32, 32, EShape::DialogPanel, qRgb(70, 70, 74)},
    // Tabs: 5 frames, drawn with border 5; file hints: 2 frames at their own size.
    {"modernstyle/tab/toolwindow/Light/tab", 24, 120, EShape::Tab, qRgb(222, 226, 230), EStrip::Vertical, 5},
    {"modernstyle/tab/toolwindow/Dark/tab", 24, 120, EShape::Tab, qRgb(60, 60, 62), EStrip::Vertical, 5},
    {"modernstyle/tab/file/Light/tab", 24, 120, EShape::Tab, qRgb(214, 220, 228), EStrip::Vertical, 5},
    {"modernstyle/tab/file/Dark/tab", 24, 120, EShape::Tab, qRgb(58, 62, 70), EStrip::Vertical, 5},
    {"modernstyle/tab/file_group/Light/tab", 24, 120, EShape::Tab, qRgb(200, 210, 222), EStrip::Vertical, 5},
    {"modernstyle/tab/file_group/Dark/tab", 24, 120, EShape::Tab, qRgb(52, 56, 64), EStrip::Vertical, 5},
    {"modernstyle/tab/dialog/Light/tab", 24, 120, EShape::Tab, qRgb(235, 236, 238), EStrip::Vertical, 5},
    {"modernstyle/tab/dialog/Dark/tab", 24, 120, EShape::Tab, qRgb(70, 70, 74), EStrip::Vertical, 5},
    {"modernstyle/tab/file/Light/hint_green", 8, 16, EShape::Hint, kGreen, EStrip::Vertical, 2},
    {"modernstyle/tab/file/Dark/hint_green", 8, 16, EShape::Hint, kGreen, EStrip::Vertical, 2},
    {"modernstyle/tab/file/Light/hint_purple", 8, 16, EShape::Hint, kPurple, EStrip::Vertical, 2},
    {"modernstyle/tab/file/Dark/hint_purple", 8, 16, EShape::Hint, kPurple, EStrip::Vertical, 2},
    {"modernstyle/tab/file/Light/hint_red", 8, 16, EShape::Hint, kRed, EStrip::Vertical, 2},
    {"modernstyle/tab/file/Dark/hint_red", 8, 16, EShape::Hint, kRed, EStrip::Vertical, 2},
    {"modernstyle/tab/file/Light/hint_yellow", 8, 16, EShape::Hint, kYellow, EStrip::Vertical, 2},
    {"modernstyle/tab/file/Dark/hint_yellow", 8, 16, EShape::Hint, kYellow, EStrip::Vertical, 2},
    {"modernstyle/tab/file/Light/hint_white", 8, 16, EShape::Hint, kWhite, EStrip::Vertical, 2},
    {"modernstyle/tab/file/Dark/hint_white", 8, 16, EShape::Hint, kWhite, EStrip::Vertical, 2},
    // Ribbon panels: borders 1, 1, 1, 2 (section), right 2 (separator), top 1
    // (caption); the folded button has 3 frames with border 5.
    {"modernstyle/ribbon/panel/Light/section", 16, 16, EShape::Panel, kLightRibbon},
    {"modernstyle/ribbon/panel/Dark/section", 16, 16, EShape::Panel, kDarkRibbon},
    {"modernstyle/ribbon/panel/Light/separator", 6, 16, EShape::Separator, kLightRibbon},
    {"modernstyle/ribbon/panel/Dark/separator", 6, 16, EShape::Separator, kDarkRibbon},
    {"modernstyle/ribbon/panel/Light/caption", 16, 20, EShape::Caption, qRgb(235, 237, 241)},
    {"modernstyle/ribbon/panel/Dark/caption", 16, 20, EShape::Caption, qRgb(50, 50, 54)},
    {"modernstyle/ribbon/panel/Light/folded", 32, 96, EShape::Folded, kLightRibbon, EStrip::Vertical, 3},
    {"modernstyle/ribbon/panel/Dark/folded", 32, 96, EShape::Folded, kDarkRibbon, EStrip::Vertical, 3},
    {"modernstyle/ribbon/extra/panel/Light/ButtonIcon", 32, 32, EShape::Plate, qRgb(255, 255, 255)},
    {"modernstyle/ribbon/extra/panel/Dark/ButtonIcon", 32, 32, EShape::Plate, qRgb(76, 76, 82)},
    // Docking stickers: the cross's base, then each side plain and highlighted,
    // for docking into areas and for auto-hide edges.
    {"modernstyle/window/dock/base", 77, 75, EShape::Plate, qRgb(226, 230, 236)},
    {"modernstyle/window/dock/normal/left", 36, 35, EShape::ArrowLeft, kInk},
    {"modernstyle/window/dock/normal/highlight/left", 36, 35, EShape::ArrowLeft, kBlue},
    {"modernstyle/window/dock/normal/right", 36, 35, EShape::ArrowRight, kInk},
    {"modernstyle/window/dock/normal/highlight/right", 36, 35, EShape::ArrowRight, kBlue},
    {"modernstyle/window/dock/normal/top", 35, 36, EShape::ArrowUp, kInk},
    {"modernstyle/window/dock/normal/highlight/top", 35, 36, EShape::ArrowUp, kBlue},
    {"modernstyle/window/dock/normal/bottom", 35, 36, EShape::ArrowDown, kInk},
    {"modernstyle/window/dock/normal/highlight/bottom", 35, 36, EShape::ArrowDown, kBlue},
    {"modernstyle/window/dock/normal/center", 31, 30, EShape::Square, kInk},
    {"modernstyle/window/dock/normal/highlight/center", 31, 30, EShape::Square, kBlue},
    {"modernstyle/window/dock/autohide/left", 36, 35, EShape::ArrowLeft, kOrange},
    {"modernstyle/window/dock/autohide/highlight/left", 36, 35, EShape::ArrowLeft, kRed},
    {"modernstyle/window/dock/autohide/right", 36, 35, EShape::ArrowRight, kOrange},
    {"modernstyle/window/dock/autohide/highlight/right", 36, 35, EShape::ArrowRight, kRed},
    {"modernstyle/window/dock/autohide/top", 35, 36, EShape::ArrowUp, kOrange},
    {"modernstyle/window/dock/autohide/highlight/top", 35, 36, EShape::ArrowUp, kRed},
    {"modernstyle/window/dock/autohide/bottom", 35, 36, EShape::ArrowDown, kOrange},
    {"modernstyle/window/dock/autohide/highlight/bottom", 35, 36, EShape::ArrowDown, kRed},
    {"modernstyle/window/dock/autohide/center", 31, 30, EShape::Square, kOrange},
    {"modernstyle/window/dock/autohide/highlight/center", 31, 30, EShape::Square, kRed},
    {"splashs/Light/splash-zt", 200, 100, EShape::Splash, qRgb(214, 219, 222)},
    {"splashs/Dark/splash-zt", 200, 100, EShape::Splash, qRgb(50, 50, 52)},
};

void DrawArrow(QPainter& painter, const QRectF& box, int direction)
{
    // direction: 0 left, 1 right, 2 up, 3 down
    QPolygonF head;
    const QPointF c = box.center();
    const qreal r = std::min(box.width(), box.height()) * 0.45;
    switch (direction) {
    case 0:
        head << QPointF(c.x() - r, c.y()) << QPointF(c.x() + r, c.y() - r) << QPointF(c.x() + r, c.y() + r);
        break;
    case 1:
        head << QPointF(c.x() + r, c.y()) << QPointF(c.x() - r, c.y() - r) << QPointF(c.x() - r, c.y() + r);
        break;
    case 2:
        head << QPointF(c.x(), c.y() - r) << QPointF(c.x() - r, c.y() + r) << QPointF(c.x() + r, c.y() + r);
        break;
    default:
        head << QPointF(c.x(), c.y() + r) << QPointF(c.x() - r, c.y() - r) << QPointF(c.x() + r, c.y() - r);
        break;
    }
    painter.drawPolygon(head);
}

// The outline of a surface: darker on light schemes, lighter on dark ones.
QColor EdgeOf(const QColor& surface)
{
    return surface.lightness() > 128 ? surface.darker(135) : surface.lighter(160);
}

// A tab with rounded top corners, open at the bottom where it meets its panel.
void DrawTabFrame(QPainter& painter, const QRectF& box, qreal pixel, const QColor& base, int frame)
{
    const bool selected = frame >= 2;
    QColor fill = base;
    switch (frame) {
    case 0:
        fill = base.lighter(106);
        break;
    case 1:
        fill = base.darker(108);
        break;
    case 2:
        fill = base.lighter(112);
        break;
    case 4:
        fill = base.lighter(118);
        break;
    default:
        break;
    }
    // The bottom edge lies below the frame; the clip keeps it off the next one.
    painter.save();
    painter.setClipRect(box);
    const QRectF body = box.adjusted(0.5 * pixel, 0.5 * pixel, -0.5 * pixel, 4 * pixel);
    painter.setPen(QPen(EdgeOf(base), pixel));
    painter.setBrush(fill);
    painter.drawRoundedRect(body, 3 * pixel, 3 * pixel);
    painter.restore();
    // The selected tab of the active group and a hovered selected one carry
    // the accent along their top.
    if (frame == 2 || frame == 4)
        painter.fillRect(QRectF(box.left() + 3 * pixel, box.top() + pixel, box.width() - 6 * pixel, 2 * pixel),
                         QColor(kBlue));
    else if (selected)
        painter.fillRect(QRectF(box.left() + 3 * pixel, box.top() + pixel, box.width() - 6 * pixel, pixel),
                         EdgeOf(base));
}

// One frame of a picture; later frames of a strip get a stronger look.
void DrawShape(QPainter& painter, const QRectF& box, const TPicture& picture, int frame)
{
    // One pixel of the picture at the scale it is drawn in.
    const qreal pixel = box.width() / (picture.strip == EStrip::Horizontal
                                           ? qreal(picture.width) / std::max(1, picture.frames)
                                           : qreal(picture.width));
    const QColor base = QColor::fromRgba(picture.color);
    switch (picture.shape) {
    case EShape::Tab:
        DrawTabFrame(painter, box, pixel, base, frame);
        return;
    case EShape::Hint: {
        QColor hint = base;
        if (frame == 1)
            hint.setAlpha(120);
        painter.setPen(QPen(hint.lightness() > 200 ? QColor(120, 120, 120, hint.alpha()) : hint.darker(130), pixel));
        painter.setBrush(hint);
        painter.drawEllipse(box.adjusted(pixel, pixel, -pixel, -pixel));
        return;
    }
    case EShape::Panel:
        painter.fillRect(box, EdgeOf(base));
        painter.fillRect(box.adjusted(pixel, pixel, -pixel, -2 * pixel), base);
        return;
    case EShape::Separator:
        painter.fillRect(QRectF(box.right() - 2 * pixel, box.top(), pixel, box.height()), EdgeOf(base));
        painter.fillRect(QRectF(box.right() - pixel, box.top(), pixel, box.height()),
                         base.lightness() > 128 ? QColor(255, 255, 255, 160) : base.lighter(130));
        return;
    case EShape::Caption:
        painter.fillRect(box, base);
        painter.fillRect(QRectF(box.left(), box.top(), box.width(), pixel), EdgeOf(base));
        return;
    case EShape::Folded: {
        QColor fill = base;
        QColor edge = EdgeOf(base);
        if (frame == 1) {
            fill = base.lightness() > 128 ? base.darker(104) : base.lighter(120);
            edge = QColor(kBlue).lighter(140);
        } else if (frame == 2) {
            fill = QColor(kBlue).lighter(base.lightness() > 128 ? 180 : 60);
            edge = QColor(kBlue);
        }
        painter.setPen(QPen(edge, pixel));
        painter.setBrush(fill);
        painter.drawRoundedRect(box.adjusted(0.5 * pixel, 0.5 * pixel, -0.5 * pixel, -0.5 * pixel), 3 * pixel,
                                3 * pixel);
        return;
    }
    case EShape::Plate:
        painter.setPen(QPen(EdgeOf(base), pixel));
        painter.setBrush(base);
        painter.drawRoundedRect(box.adjusted(1.5 * pixel, 1.5 * pixel, -1.5 * pixel, -1.5 * pixel), 4 * pixel,
                                4 * pixel);
        return;
    case EShape::TabPanel: {
        // Only the bottom corners are round: the tabs meet the top edge.
        const QRectF body = box.adjusted(0.5 * pixel, 0.5 * pixel, -0.5 * pixel, -0.5 * pixel);
        const qreal radius = 3 * pixel;
        QPainterPath path;
        path.moveTo(body.topLeft());
        path.lineTo(body.topRight());
        path.lineTo(body.right(), body.bottom() - radius);
        path.arcTo(QRectF(body.right() - 2 * radius, body.bottom() - 2 * radius, 2 * radius, 2 * radius), 0, -90);
        path.lineTo(body.left() + radius, body.bottom());
        path.arcTo(QRectF(body.left(), body.bottom() - 2 * radius, 2 * radius, 2 * radius), 270, -90);
        path.closeSubpath();
        painter.setPen(QPen(EdgeOf(base), pixel));
        painter.setBrush(base);
        painter.drawPath(path);
        return;
    }
    case EShape::DialogPanel: {
        // The band fades out within the 18 top pixels kept unscaled; below
        // them the gradient pads with the plain surface that is stretched.
        QLinearGradient band(0, box.top(), 0, box.top() + 17 * pixel);
        band.setColorAt(0, base.lighter(base.lightness() > 128 ? 105 : 125));
        band.setColorAt(1, base);
        painter.setPen(QPen(EdgeOf(base), pixel));
        painter.setBrush(band);
        painter.drawRoundedRect(box.adjusted(0.5 * pixel, 0.5 * pixel, -0.5 * pixel, -0.5 * pixel), 3 * pixel,
                                3 * pixel);
        return;
    }
    default:
        break;
    }

    QColor color = base;
    if (frame > 0)
        color = frame == 1 ? color.lighter(130) : color.darker(130);
    const qreal unit = box.width() / 16.0;
    QPen pen(color, std::max<qreal>(1.0, 2.0 * unit), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF inner = box.adjusted(2 * unit, 2 * unit, -2 * unit, -2 * unit);
    switch (picture.shape) {
    case EShape::Check: {
        if (picture.strip != EStrip::Single) {
            painter.drawRect(inner);
            if (frame == 0)
                break;
        }
        QPainterPath path;
        path.moveTo(inner.left(), inner.center().y());
        path.lineTo(inner.left() + inner.width() * 0.4, inner.bottom());
        path.lineTo(inner.right(), inner.top());
        painter.drawPath(path);
        break;
    }
    case EShape::Cross:
        painter.drawLine(inner.topLeft(), inner.bottomRight());
        painter.drawLine(inner.topRight(), inner.bottomLeft());
        break;
    case EShape::Disc:
        painter.setBrush(color);
        painter.drawEllipse(inner);
        break;
    case EShape::Ring:
        painter.drawEllipse(inner);
        break;
    case EShape::Triangle: {
        QPolygonF triangle;
        triangle << QPointF(inner.center().x(), inner.top()) << inner.bottomRight() << inner.bottomLeft();
        painter.setBrush(color);
        painter.drawPolygon(triangle);
        break;
    }
    case EShape::ArrowLeft:
    case EShape::ArrowRight:
    case EShape::ArrowUp:
    case EShape::ArrowDown:
        painter.setBrush(color);
        DrawArrow(painter, inner, int(picture.shape) - int(EShape::ArrowLeft));
        break;
    case EShape::Square: {
        QLinearGradient gradient(inner.topLeft(), inner.bottomRight());
        gradient.setColorAt(0, color.lighter(150));
        gradient.setColorAt(1, color);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(inner, 2 * unit, 2 * unit);
        break;
    }
    case EShape::Frame:
        painter.setPen(QPen(color, std::max<qreal>(1.0, unit)));
        painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case EShape::Fill:
        painter.fillRect(box, color);
        break;
    case EShape::Pointer: {
        QPolygonF arrow;
        arrow << box.topLeft() << QPointF(box.left(), box.top() + box.height() * 0.7)
              << QPointF(box.left() + box.width() * 0.5, box.top() + box.height() * 0.5);
        painter.setBrush(color);
        painter.setPen(QPen(Qt::white, unit));
        painter.drawPolygon(arrow);
        break;
    }
    case EShape::Wand:
        painter.drawLine(inner.bottomLeft(), inner.center());
        painter.setBrush(color);
        painter.drawEllipse(QRectF(inner.center(), inner.topRight()).normalized());
        break;
    case EShape::Box:
    case EShape::Round: {
        // Frames: 0 normal, 1 hovered, 2 checked, 3 disabled.
        QColor edge = QColor::fromRgba(picture.color);
        if (frame == 1 || frame == 2)
            edge = QColor(kBlue);
        else if (frame == 3)
            edge.setAlpha(90);
        painter.setPen(QPen(edge, unit));
        painter.setBrush(frame == 3 ? QColor(0, 0, 0, 0) : QColor(255, 255, 255, 40));
        const QRectF outline = box.adjusted(unit, unit, -unit, -unit);
        if (picture.shape == EShape::Round)
            painter.drawEllipse(outline);
        else
            painter.drawRect(outline);
        break;
    }
    case EShape::Marks: {
        QColor ink = QColor::fromRgba(picture.color);
        if (frame % 2 == 1)
            ink.setAlpha(90);
        painter.setPen(QPen(ink, std::max<qreal>(1.0, 2.0 * unit), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (frame / 2 == 0) {
            QPainterPath path;
            path.moveTo(inner.left(), inner.center().y());
            path.lineTo(inner.left() + inner.width() * 0.4, inner.bottom());
            path.lineTo(inner.right(), inner.top());
            painter.drawPath(path);
        } else if (frame / 2 == 1) {
            painter.fillRect(inner.adjusted(0, inner.height() * 0.35, 0, -inner.height() * 0.35), ink);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawEllipse(inner.adjusted(inner.width() * 0.2, inner.height() * 0.2, -inner.width() * 0.2,
                                               -inner.height() * 0.2));
        }
        break;
    }
    case EShape::Thumb: {
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, color.lighter(130));
        gradient.setColorAt(1, color);
        painter.setPen(QPen(color.darker(140), unit));
        painter.setBrush(gradient);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2 * unit, 2 * unit);
        break;
    }
    case EShape::Splash: {
        QLinearGradient gradient(box.topLeft(), box.bottomLeft());
        gradient.setColorAt(0, color.lighter(115));
        gradient.setColorAt(1, color);
        painter.fillRect(box, gradient);
        painter.setPen(QPen(QColor(kBlue), box.height() / 20));
        painter.drawLine(QPointF(box.left() + box.width() * 0.1, box.center().y()),
                         QPointF(box.right() - box.width() * 0.1, box.center().y()));
        break;
    }
    case EShape::Tab:
    case EShape::Hint:
    case EShape::Panel:
    case EShape::Separator:
    case EShape::Caption:
    case EShape::Folded:
    case EShape::Plate:
    case EShape::TabPanel:
    case EShape::DialogPanel:
        break; // drawn above
    }
}

QImage Render(const TPicture& picture, int scale)
{
    QImage image(picture.width * scale, picture.height * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int frames = std::max(1, picture.frames);
    for (int frame = 0; frame < frames; ++frame) {
        QRectF box(0, 0, image.width(), image.height());
        if (picture.strip == EStrip::Horizontal)
            box = QRectF(frame * image.width() / frames, 0, image.width() / frames, image.height());
        else if (picture.strip == EStrip::Vertical)
            box = QRectF(0, frame * image.height() / frames, image.width(), image.height() / frames);
        DrawShape(painter, box, picture, frame);
    }
    painter.end();
    return image;
}

bool Save(const QImage& image, const QString& root, const QString& relative, QStringList& files)
{
    const QString path = root + u'/' + relative;
    QDir().mkpath(QFileInfo(path).path());
    if (!image.save(path, "PNG"))
        return false;
    files.append(relative);
    return true;
}

} // namespace

bool WriteArtworkImages(const QString& root, QStringList& files)
{
    for (const TPicture& picture : kPictures) {
        const QString base = QString::fromUtf8(picture.path);
        if (!Save(Render(picture, 1), root, base + QStringLiteral(".png"), files)
            || !Save(Render(picture, 2), root, base + QStringLiteral("@2x.png"), files))
            return false;
    }
    return true;
}
