#include "lib.qtx/source/widgets/menu_caption.h"

#include "foundation/curves/int_rect.h"
#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/dialogs/painting/fills.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

// Role 6, variant 1 of the font registry; the widget's font before it exists.
QFont MenuCaptionFont(const QWidget* widget)
{
    if (const TFontRegistry* fonts = TFontRegistry::instance())
        return fonts->font(6, TFontRegistry::Bold);
    return widget ? widget->font() : QFont();
}

std::function<QColor(const QString&)>& MenuCaptionColorSource()
{
    static std::function<QColor(const QString&)> source;
    return source;
}

} // namespace

void SetCaptionGradientColorSource(std::function<QColor(const QString& name)> source)
{
    MenuCaptionColorSource() = std::move(source);
}

QColor CaptionGradientColor(const QString& name)
{
    if (const auto& source = MenuCaptionColorSource()) {
        const QColor color = source(name);
        if (color.isValid())
            return color;
    }
    // The defaults of the scheme's "Gradient Colors".
    struct TDefault
    {
        const char* name;
        QColor color;
    };
    static const TDefault defaults[] = {
        {"Blue", QColor(35, 35, 150)},     {"Gray", QColor(64, 64, 64)},
        {"Orange", QColor(220, 130, 31).darker(120)},
        {"Turquoise", QColor(0, 80, 80)}, {"Red", QColor(128, 0, 0)},
        {"Green", QColor(0, 90, 0)},      {"Purple", QColor(90, 0, 90)},
    };
    for (const TDefault& entry : defaults) {
        if (name == QLatin1String(entry.name))
            return entry.color;
    }
    return {};
}

TCaptionColors CaptionColors(int kind, int orientation)
{
    TCaptionColors colors;
    switch (kind) {
    case 1:
        break;
    case 2:
        colors.first = QColor(0, 0, 0, 20);
        break;
    case 3:
        colors.first = CaptionGradientColor(QStringLiteral("Blue"));
        colors.parameter = 0.2f;
        break;
    case 5:
        colors.first = CaptionGradientColor(QStringLiteral("Orange"));
        colors.parameter = 0.1f;
        break;
    case 6:
        colors.first = CaptionGradientColor(QStringLiteral("Turquoise"));
        colors.parameter = 0.1f;
        break;
    case 7:
        colors.first = CaptionGradientColor(QStringLiteral("Red"));
        colors.parameter = 0.3f;
        break;
    case 8:
        colors.first = CaptionGradientColor(QStringLiteral("Green"));
        colors.parameter = 0.2f;
        break;
    case 9:
        colors.first = CaptionGradientColor(QStringLiteral("Purple"));
        colors.parameter = 0.2f;
        break;
    default:
        colors.first = CaptionGradientColor(QStringLiteral("Gray"));
        colors.parameter = 0.02f;
        break;
    }
    if (orientation == TMenuCaption::Vertical && kind != 1 && kind != 2)
        colors.parameter = 0.3f;
    colors.second = colors.first; // every kind fills flat
    return colors;
}

TMenuCaption::TMenuCaption(QWidget* widget, int placement)
    : m_widget(widget)
    , m_placement(placement)
{
}

void TMenuCaption::setWithIcon(int kind, int orientation, const QString& text, const QIcon& icon)
{
    const TCaptionColors colors = CaptionColors(kind, orientation);
    m_kind = kind;
    m_color1 = colors.first;
    m_color2 = colors.second;
    // Flat fills: the kind's shape parameter would change nothing.
    m_fillShape = 0;
    m_shapeParameter = 0.0f;
    m_text = text;
    m_icon = icon;
    m_lightText = kind != 1 && kind != 2;
    m_orientation = orientation;

    m_captionSize = QFontMetrics(MenuCaptionFont(m_widget)).size(Qt::TextSingleLine, text + QStringLiteral("    "));
    if (orientation == Horizontal && !icon.isNull() && !icon.availableSizes().isEmpty()) {
        m_iconSize = icon.availableSizes().first();
        m_captionSize = m_captionSize.expandedTo(QSize(m_iconSize.width(), m_iconSize.height() + 2));
        m_captionSize.rwidth() += m_iconSize.width() + 12;
    }
    m_captionSize.rheight() += 2;
    if (m_placement == 1 && m_widget) {
        const int height = m_captionSize.height();
        m_widget->setContentsMargins(orientation == Vertical ? height : 0, orientation == Horizontal ? height : 0, 0, 0);
    }
}

void TMenuCaption::set(int orientation, const QString& text, int kind)
{
    setWithIcon(kind, orientation, text, QIcon());
}

void TMenuCaption::setHorizontal(const QIcon& icon, const QString& text, int kind)
{
    setWithIcon(kind, Horizontal, text, icon);
}

void TMenuCaption::setPlain()
{
    setWithIcon(1, m_orientation, m_text, m_icon);
}

void TMenuCaption::clear()
{
    m_text.clear();
    if (m_widget)
        m_widget->setContentsMargins(0, 0, 0, 0);
    m_orientation = NoCaption;
}

void TMenuCaption::paint()
{
    if (m_orientation == NoCaption || !m_widget)
        return;
    QRect rect = m_widget->rect();
    const QMargins margins = m_widget->contentsMargins();
    const int leftMargin = m_placement == 1 ? margins.left() : 0;
    const int topMargin = m_placement == 1 ? margins.top() : 0;

    QPainter painter(m_widget);
    painter.save();
    const bool application = QCoreApplication::instance() != nullptr;
    const QPalette palette = QApplication::palette();
    const QColor textColor = m_lightText ? (application ? palette.color(QPalette::Light) : QColor(Qt::white))
                                         : (application ? palette.color(QPalette::WindowText) : QColor(Qt::black));
    QFont font = MenuCaptionFont(m_widget);

    if (m_orientation == Vertical) {
        font.setLetterSpacing(QFont::PercentageSpacing, 120);
        painter.setFont(font);
        if (m_color2.isValid()) {
            const QRect strip(QPoint(0, 0), QPoint(leftMargin + 1, rect.bottom() + 1));
            FillBlendedBoxClipped(&painter, m_color2, m_color1, TIntRect::fromQRect(strip), strip, m_fillShape,
                                  m_shapeParameter);
        }
        rect.adjust(2, 2, -2, -2);
        rect = QRect(rect.left(), rect.top(), rect.height(), rect.width());
        painter.translate(rect.left() - 1, rect.right() + rect.top() - rect.left() + 1);
        painter.rotate(-90);
        painter.translate(7 - rect.left(), 1 - rect.top());
        painter.setPen(textColor);
        painter.drawText(rect.translated(-1, -1), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    } else {
        painter.setFont(font);
        QRect strip = rect;
        if (m_placement == 1)
            strip = QRect(m_color1.isValid() ? 0 : rect.left(), rect.top(), rect.width(), topMargin);
        QRect textRect = strip;
        if (m_color1.isValid()) {
            FillGradientBoxHorizontal(&painter, m_color1, m_color2, TIntRect::fromQRect(strip), m_fillShape,
                                      m_shapeParameter);
            textRect.setLeft(textRect.left() + 2);
        }
        textRect.adjust(0, 1, -2, -2);
        painter.translate(6, 1);
        if (!m_icon.isNull()) {
            const QRect iconArea = textRect.adjusted(0, 0, -6, 0);
            const QSize size = m_iconSize.isValid() ? m_iconSize : QSize(16, 16);
            const QRect iconRect(iconArea.right() - size.width() + 1, iconArea.top() + (iconArea.height() - size.height()) / 2,
                                 size.width(), size.height());
            m_icon.paint(&painter, iconRect, Qt::AlignCenter, m_widget->isEnabled() ? QIcon::Normal : QIcon::Disabled);
        }
        painter.setPen(m_widget->isEnabled() ? textColor : QColor(128, 128, 128));
        painter.drawText(textRect.translated(-1, -1), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }
    painter.restore();
}
