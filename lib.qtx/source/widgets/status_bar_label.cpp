#include "lib.qtx/source/widgets/status_bar_label.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

TStatusBarLabel::TStatusBarLabel(QWidget* parent, int clickableButtons, const TActionRegistry* registry)
    : QToolButton(parent)
    , m_clickableButtons(clickableButtons)
    , m_registry(registry)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (clickableButtons != NotClickable)
        setAttribute(Qt::WA_Hover);
}

TStatusBarLabel::~TStatusBarLabel() = default;

QSize TStatusBarLabel::sizeHint() const
{
    QSize hint = QToolButton::sizeHint();
    m_widestWidth = std::max(m_widestWidth, hint.width());
    hint.setWidth(m_widestWidth);
    return hint;
}

void TStatusBarLabel::mousePressEvent(QMouseEvent* event)
{
    m_pressedButtons = event->buttons();
    if ((m_clickableButtons & RightClickable) && m_pressedButtons.testFlag(Qt::RightButton))
        emit signalRightClick(m_registry);
    update();
    event->accept();
}

void TStatusBarLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedButtons != Qt::NoButton)
        update();
    event->accept();
}

void TStatusBarLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const Qt::MouseButtons pressed = m_pressedButtons;
    m_pressedButtons = Qt::NoButton;
    // A release that slid off the label is no click.
    if (QApplication::widgetAt(event->globalPosition().toPoint()) == this) {
        if ((m_clickableButtons & LeftClickable) && pressed.testFlag(Qt::LeftButton))
            emit signalLeftClick(m_registry);
        if (pressed & (Qt::LeftButton | Qt::RightButton))
            emit signalAnyClick(m_registry);
    }
    update();
    event->accept();
}
