#include "lib.qtx/source/widgets/small_buttons.h"

#include "lib.qtx/source/application/object_properties.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QToolButton>

// --- TIconButton ---

TIconButton::TIconButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

QSize TIconButton::sizeHint() const
{
    const QList<QSize> sizes = icon().availableSizes(QIcon::Normal, QIcon::Off);
    return icon().isNull() || sizes.isEmpty() ? QSize(10, 10) : sizes.first();
}

QSize TIconButton::minimumSizeHint() const
{
    return sizeHint();
}

bool TIconButton::event(QEvent* event)
{
    if (event->type() == QEvent::Polish)
        setIconSize(sizeHint());
    return QAbstractButton::event(event);
}

void TIconButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        emit signalMouseRightButtonPressed();
    QAbstractButton::mousePressEvent(event);
}

void TIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool hovered = underMouse();
    QIcon::Mode mode = QIcon::Normal;
    if (!isEnabled())
        mode = QIcon::Disabled;
    else if (hovered)
        mode = QIcon::Selected;
    const QIcon::State state = isEnabled() && isChecked() ? QIcon::On : QIcon::Off;
    icon().paint(&painter, QRect(0, 0, 16, 16), Qt::AlignCenter, mode, state);
    if (hovered && m_frameOnHover) {
        painter.setPen(palette().color(QPalette::Light));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// --- TCaption ---

namespace {

constexpr int kCaptionMargin = 4;
constexpr int kCaptionIconSize = 16;

} // namespace

TCaption::TCaption(QWidget* parent)
    : QAbstractButton(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TCaption::setText(const QString& text)
{
    QAbstractButton::setText(text);
    updateGeometry();
    update();
}

void TCaption::setIcon(const QIcon& icon)
{
    QAbstractButton::setIcon(icon);
    updateGeometry();
    update();
}

// The size a menu section caption of this icon and text takes.
QSize TCaption::captionSize() const
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int width = 2 * kCaptionMargin + metrics.horizontalAdvance(text());
    if (!icon().isNull())
        width += kCaptionIconSize + kCaptionMargin;
    const int height = std::max(metrics.height(), kCaptionIconSize) + 2 * kCaptionMargin;
    return {width, height};
}

QSize TCaption::sizeHint() const
{
    return QAbstractButton::sizeHint().expandedTo(captionSize());
}

QSize TCaption::minimumSizeHint() const
{
    return QSize(10, 10).expandedTo(captionSize());
}

void TCaption::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    QRect area = rect().adjusted(kCaptionMargin, 0, -kCaptionMargin, 0);
    if (!icon().isNull()) {
        const QRect iconRect(area.left(), (height() - kCaptionIconSize) / 2, kCaptionIconSize, kCaptionIconSize);
        icon().paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        area.setLeft(iconRect.right() + 1 + kCaptionMargin);
    }
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

// --- TColoredBox ---

TColoredBox::TColoredBox(QWidget* parent, const QSize& size)
    : QLabel(parent)
{
    setFixedSize(size);
    // Labels without text or picture get no tool tip unless this is set.
    SetFlagProperty(this, "_cm_ForceToolTip");
}

void TColoredBox::SetColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void TColoredBox::SetBorderColor(const QColor& color)
{
    m_borderColor = color;
    m_borderWidth = 2;
}

void TColoredBox::SetSeveralColors(bool several)
{
    if (several == m_severalColors)
        return;
    m_severalColors = several;
    update();
}

void TColoredBox::paintEvent(QPaintEvent*)
{
    if (!m_color.isValid() && !m_severalColors)
        return;
    const QRect area = contentsRect();
    QBrush brush(m_color);
    if (m_severalColors) {
        if (!m_rainbow) {
            QLinearGradient gradient(0, 0, 16, 0);
            gradient.setSpread(QGradient::PadSpread);
            gradient.setColorAt(0, QColor::fromRgbF(1, 0.5, 0.5));
            gradient.setColorAt(0.16, QColor::fromRgbF(1, 1, 0.5));
            gradient.setColorAt(0.33, QColor::fromRgbF(0.5, 1, 0.5));
            gradient.setColorAt(0.5, QColor::fromRgbF(0.5, 1, 1));
            gradient.setColorAt(0.66, QColor::fromRgbF(0.5, 0.5, 1));
            gradient.setColorAt(0.83, QColor::fromRgbF(1, 0.5, 1));
            gradient.setColorAt(1, QColor::fromRgbF(1, 0.5, 0.5));
            m_rainbow = QBrush(gradient);
        }
        brush = *m_rainbow;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(area), 3, 3);
    painter.setClipPath(path);
    painter.setPen(m_borderWidth > 0 ? QPen(m_borderColor, m_borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(brush);
    painter.drawPath(path);
}

// --- TToolButtonGroup ---

TToolButtonGroup::TToolButtonGroup(QWidget* parent)
    : QHBoxLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

void TToolButtonGroup::AddButton(QToolButton* button)
{
    if (!button)
        return;
    addWidget(button);
    button->setAutoRaise(false);
    m_buttonsChanged = true;
}

void TToolButtonGroup::setGeometry(const QRect& rect)
{
    if (m_buttonsChanged) {
        QList<QToolButton*> buttons;
        for (int i = 0; i < count(); ++i)
            if (auto* button = qobject_cast<QToolButton*>(itemAt(i)->widget()))
                buttons.append(button);
        if (buttons.size() >= 2) {
            for (qsizetype i = 0; i < buttons.size(); ++i) {
                QToolButton* button = buttons[i];
                const int position = i == 0 ? 2 : i == buttons.size() - 1 ? 4 : 3;
                button->setProperty("_cm_Group", true);
                button->setProperty("_cm_GroupStyle", m_groupStyle);
                button->setProperty("_cm_GroupPosition", position);
                button->setProperty("_cm_GroupSplit", m_split);
            }
            m_buttonsChanged = false;
        }
    }
    QHBoxLayout::setGeometry(rect);
}
