#include "lib.qtx/source/widgets/audio_controls/sub_frame.h"

#include "lib.qtx/source/widgets/audio_controls/slot_fader_hooks.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStylePainter>

void DrawSoftCornerFrame(QPainter& painter, const QRect& r, QColor color)
{
    painter.setPen(color);
    painter.drawLine(r.left() + 1, r.top(), r.right() - 1, r.top());
    painter.drawLine(r.left() + 1, r.bottom(), r.right() - 1, r.bottom());
    painter.drawLine(r.left(), r.top() + 1, r.left(), r.bottom() - 1);
    painter.drawLine(r.right(), r.top() + 1, r.right(), r.bottom() - 1);
    color.setAlpha(65);
    painter.setPen(color);
    const QPoint corners[] = {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()};
    const QPoint inside[] = {QPoint(1, 1), QPoint(-1, 1), QPoint(1, -1), QPoint(-1, -1)};
    for (int i = 0; i < 4; ++i) {
        painter.drawPoint(corners[i]);
        painter.drawPoint(corners[i] + inside[i]);
    }
}

// ---- TSubFrame

TSubFrame::TSubFrame(QWidget* parent)
    : QFrame(parent)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, SubFrameColor());
    setPalette(palette);
}

TSubFrame::~TSubFrame() = default;

void TSubFrame::setFrameVisible(bool visible)
{
    if (m_hiddenForGood)
        return;
    m_visible = visible;
    setVisible(visible);
    emit signalVisible(visible);
}

void TSubFrame::hideForGood()
{
    m_hiddenForGood = true;
    hide();
}

void TSubFrame::setExpanded(bool expanded)
{
    m_expanded = expanded;
    if (m_content)
        m_content->setVisible(expanded);
    if (m_header)
        m_header->setChecked(expanded);
}

void TSubFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor color = palette().color(QPalette::Window);
    painter.fillRect(rect().adjusted(1, 1, -1, -1), color);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawSoftCornerFrame(painter, rect(), color);
}

// ---- TSubFrameHeader

TSubFrameHeader::TSubFrameHeader(QWidget* parent)
    : QToolButton(parent)
{
    setProperty("_cm_GroupColor", 1);
    setProperty("_cm_GroupStyle", 0);
    setCheckable(true);
    setFixedHeight(m_height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

TSubFrameHeader::~TSubFrameHeader() = default;

int TSubFrameHeader::GroupColorOfIndex(int index)
{
    static const int colors[] = {1, 3, 2, 4, 5};
    return index >= 0 && index < 5 ? colors[index] : 1;
}

void TSubFrameHeader::attachButton(QWidget* button)
{
    m_attachedButton = button;
    if (!button)
        return;
    button->setFixedSize(m_height, m_height);
    button->setProperty("_cm_Group", true);
    button->setProperty("_cm_GroupStyle", 0);
    button->setProperty("_cm_GroupPosition", 4);
    button->setProperty("_cm_GroupColor", 1);
    button->setProperty("_cm_NoDisabledPanel", true);
}

void TSubFrameHeader::setColorIndex(int index)
{
    if (index != m_colorIndex) {
        m_colorIndex = index;
        const int groupColor = GroupColorOfIndex(index);
        if (m_attachedButton) {
            m_attachedButton->setProperty("_cm_GroupColor", groupColor);
            m_attachedButton->setProperty("_cm_GroupForcedColor", index != 0);
            m_attachedButton->update();
        } else {
            setProperty("_cm_GroupColor", groupColor);
        }
    }
    update();
}

TStyleOptionSubFrameHeader TSubFrameHeader::headerOption() const
{
    TStyleOptionSubFrameHeader option;
    initStyleOption(&option);
    option.version = TStyleOptionSubFrameHeader::Version;
    // A checked header is open, not pressed.
    option.state &= ~QStyle::State_On;
    option.groupStyle = 0;
    option.groupPosition = 1;
    option.groupSplit = 0;
    option.singlePart = false;
    option.buttonAttached = m_attachedButton != nullptr;
    const QRect r = rect();
    option.captionRect = r.adjusted(0, 0, -m_height, 0);
    option.buttonRect = QRect(r.right() - m_height + 1, r.top(), m_height, m_height);
    option.captionColor = 1;
    option.groupColor = GroupColorOfIndex(m_colorIndex);
    return option;
}

void TSubFrameHeader::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    const TStyleOptionSubFrameHeader option = headerOption();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

void SetToolTipAndWhatsThis(QWidget* widget, const QString& toolTip, const QString& whatsThis)
{
    if (!widget)
        return;
    widget->setToolTip(toolTip);
    widget->setWhatsThis(whatsThis);
}
