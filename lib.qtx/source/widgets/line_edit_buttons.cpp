#include "lib.qtx/source/widgets/line_edit_buttons.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/dialogs/painting/frames.h"
#include "lib.qtx/source/dialogs/painting/style_image.h"
#include "lib.qtx/source/widgets/line_edit.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QLineEdit>

namespace {

constexpr const char* kLineEditButtonTagProperty = "_cm_FolderTag";
constexpr int kLineEditArrowSide = 16;

struct TFolderTagFill
{
    QRgb light;
    QRgb dark;
};

// Fills of the tag colours 1 to 6.
constexpr TFolderTagFill kFolderTagFills[] = {
    {qRgb(255, 254, 239), qRgb(102, 99, 0)},   {qRgb(255, 248, 233), qRgb(115, 80, 0)},
    {qRgb(255, 246, 246), qRgb(104, 0, 0)},    {qRgb(227, 252, 255), qRgb(0, 95, 145)},
    {qRgb(236, 255, 228), qRgb(14, 103, 0)},   {qRgb(251, 248, 255), qRgb(56, 1, 128)},
};

QHash<QByteArray, TFolderTagInfo>& FolderTagRegistry()
{
    static QHash<QByteArray, TFolderTagInfo> registry;
    return registry;
}

bool LineEditLookDark()
{
    const auto& dark = LineEditButtonLook().darkColorScheme;
    return dark && dark();
}

QColor LineEditBorderColor(EEditBorder which, const QWidget* widget)
{
    if (const auto& color = LineEditButtonLook().editBorderColor) {
        const QColor answer = color(which);
        if (answer.isValid())
            return answer;
    }
    // Without the style: the palette's frame colours.
    const QPalette& palette = widget->palette();
    switch (which) {
    case EEditBorder::Hover:
        return palette.color(QPalette::Active, QPalette::Highlight);
    case EEditBorder::Disabled:
        return palette.color(QPalette::Disabled, QPalette::Mid);
    case EEditBorder::Normal:
        break;
    }
    return palette.color(QPalette::Active, QPalette::Mid);
}

} // namespace

TLineEditButtonLook& LineEditButtonLook()
{
    static TLineEditButtonLook look;
    return look;
}

QRect LineEditButtonGlobalRect(const TLineEditButton* button)
{
    if (!button)
        return QRect();
    const QPoint origin = button->mapToGlobal(QPoint(0, 0));
    const QWidget* owner = button->lineEdit();
    if (!owner)
        return QRect(origin, button->size());
    const QPoint ownerOrigin = owner->mapToGlobal(QPoint(0, 0));
    return QRect(origin.x(), ownerOrigin.y(), button->width(), owner->height());
}

void SetFolderTagButton(TLineEditButton* button, const QString& key, const QString& name)
{
    if (!button)
        return;
    button->setText(name);
    button->setProperty(kLineEditButtonTagProperty, key);
}

void SetFolderText(TLineEdit* lineEdit, const QString& text)
{
    if (!lineEdit)
        return;
    QString folder = text;
    if (!TPath::endsWithSeparator(folder)) {
        // The separator the path layer shows for this folder: "/", or "\"
        // under a drive or server root.
        const QString native = TPath(folder).withTrailingSeparator().toNativeText();
        folder += native.isEmpty() ? QChar(u'/') : native.back();
    }
    struct TCursorToEnd
    {
        TLineEdit* lineEdit;
        ~TCursorToEnd()
        {
            if (QLineEdit* editor = lineEdit->lineEdit())
                editor->end(false);
        }
    } cursorToEnd{lineEdit};
    lineEdit->setText(folder);
}

std::pair<QColor, QColor> FolderTagColors(int colorIndex)
{
    if (colorIndex < 1 || colorIndex > 6)
        return {QColor(), QColor()};
    const TFolderTagFill& fill = kFolderTagFills[colorIndex - 1];
    if (LineEditLookDark())
        return {QColor(fill.dark), QColor(fill.dark)};
    return {QColor(fill.light).darker(200), QColor(fill.light)};
}

void RegisterFolderTag(const TFolderTagInfo& record)
{
    if (!record.key.isEmpty())
        FolderTagRegistry().insert(record.key, record);
}

void UnregisterFolderTag(const QByteArray& key)
{
    FolderTagRegistry().remove(key);
}

TFolderTagInfo FolderTagRecord(const QByteArray& key)
{
    return FolderTagRegistry().value(key);
}

QPixmap RotatedDropDownArrow(const QString& key, int direction)
{
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    const QPixmap source = StyleImage(QStringLiteral("controls/arrows/drop_down_big"));
    const int k = std::max(1, int(source.devicePixelRatio()));
    const int side = kLineEditArrowSide * k;
    result = QPixmap(side, side);
    result.fill(Qt::transparent);
    if (!source.isNull()) {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (direction == 0) {
            painter.rotate(90);
            painter.translate(0, -side);
        } else if (direction == 1) {
            painter.rotate(-90);
            painter.translate(-side, 0);
        }
        // Centred, one logical pixel low: the arrow sits on the text's baseline.
        const QPoint centre(side / 2, side / 2 + k);
        painter.drawPixmap(QRect(centre.x() - source.width() / 2, centre.y() - source.height() / 2, source.width(),
                                 source.height()),
                           source);
    }
    result.setDevicePixelRatio(k);
    QPixmapCache::insert(key, result);
    return result;
}

// ---- TLineEditButton: mouse and painting

void TLineEditButton::mousePressEvent(QMouseEvent* event)
{
    if (!m_pressable)
        return;
    if (event->button() == Qt::LeftButton) {
        QToolButton::mousePressEvent(event);
        return;
    }
    if (hitButton(event->position().toPoint())) {
        setDown(true);
        emit pressed();
        event->accept();
        return;
    }
    event->ignore();
}

void TLineEditButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool hovered = underMouse();
    if (m_kind == FolderTag) {
        const QByteArray key = property(kLineEditButtonTagProperty).toByteArray();
        const TFolderTagInfo record = FolderTagRecord(key);
        auto [border, fill] = FolderTagColors(record.colorIndex);
        if (!isEnabled()) {
            border = LineEditBorderColor(EEditBorder::Disabled, this);
            fill = QColor();
        } else if (border.isValid()) {
            border = LineEditLookDark() ? fill.lighter(200) : fill.darker(200);
        } else {
            border = LineEditBorderColor(hovered ? EEditBorder::Hover : EEditBorder::Normal, this);
        }
        // Half a pixel in, so that the one-pixel outline covers whole pixels.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3.0, 3.0);
        painter.restore();
        const QPalette& palette = m_lineEdit ? m_lineEdit->palette() : this->palette();
        painter.setPen(palette.color(QPalette::Text));
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    if (isDown())
        painter.fillRect(rect(), palette().brush(QPalette::Active, QPalette::Highlight));
    else if (hovered)
        painter.fillRect(rect(), palette().brush(QPalette::Inactive, QPalette::Highlight));
    QIcon shown = icon();
    const TLineEditButtonLook& look = LineEditButtonLook();
    if (look.themeAwareIcon && !(look.fixedColorIcon && look.fixedColorIcon(shown)))
        shown = look.themeAwareIcon(shown, this, 1);
    QIcon::Mode mode = QIcon::Normal;
    if (!isEnabled())
        mode = QIcon::Disabled;
    else if (isDown())
        mode = QIcon::Selected;
    shown.paint(&painter, rect(), Qt::AlignCenter, mode, QIcon::Off);
    if (hovered && m_lineEdit) {
        // The whole line edit shows its hover border while a button is hovered.
        painter.translate(-pos());
        DrawInsetFrame(&painter, LineEditBorderColor(EEditBorder::Hover, this), m_lineEdit->rect(), false, true);
    }
}
