#include "lib.qtx/source/style/widgets/color_action.h"

#include "lib.qtx/source/style/icons/icon_pixels.h"
#include "lib.qtx/source/style/icons/image_resource.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/style_colors.h"

#include <QtGui/QPainter>
#include <QtWidgets/QColorDialog>

namespace {

TColorAction::TColorChooser& ColorActionChooser()
{
    static TColorAction::TColorChooser chooser;
    return chooser;
}

} // namespace

TColorAction::TColorAction(QWidget* parent, bool background)
    : QAction(parent)
    , m_parentWidget(parent)
    , m_background(background)
{
    setText(tr("Text Color"));
    connect(this, &QAction::triggered, this, &TColorAction::chooseColor);
}

void TColorAction::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    QPixmap pixmap = GetNamedPixmap(m_background ? "text_color_fill 16" : "text_color 16");
    if (pixmap.isNull())
        return;
    {
        // The band under the glyph is white before the two-colour effect
        // turns it into the colour.
        QPainter painter(&pixmap);
        const qreal ratio = pixmap.devicePixelRatio();
        painter.fillRect(QRectF(0, 13, 16, 3).intersected(QRectF(QPointF(0, 0), QSizeF(pixmap.size()) / ratio)),
                         Qt::white);
    }
    const TStyleColors* colors = CurrentStyleColors();
    const QColor iconColor = colors ? colors->color(EStyleColor::IconColors_ButtonIcons) : QColor(Qt::black);
    TIconVariant variant(color.name(QColor::HexArgb), color, iconColor);
    variant.coloring = EIconColoring::TwoColor;
    setIcon(QIcon(BuildColoredPixmap(pixmap, variant)));
}

void TColorAction::SetColorChooser(TColorChooser chooser)
{
    ColorActionChooser() = std::move(chooser);
}

void TColorAction::chooseColor()
{
    const TColorChooser& chooser = ColorActionChooser();
    const QColor chosen = chooser ? chooser(m_parentWidget, m_color) : QColorDialog::getColor(m_color, m_parentWidget);
    if (!chosen.isValid() || chosen == m_color)
        return;
    setColor(chosen);
    emit colorChanged(chosen);
}
