#include "lib.qtx/source/widgets/hyper_link_control.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

THyperLinkControl::THyperLinkControl(QWidget* parent)
    : THyperLinkControl(QString(), parent)
{
}

THyperLinkControl::THyperLinkControl(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setFocusPolicy(Qt::TabFocus);
    setTextFormat(Qt::PlainText);
    updateLook();
}

THyperLinkControl::~THyperLinkControl() = default;

void THyperLinkControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QLabel::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
}

void THyperLinkControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    // Like a button: letting go outside the link cancels the click.
    if (isEnabled() && rect().contains(event->position().toPoint()))
        emit clicked();
}

void THyperLinkControl::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (isEnabled() && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void THyperLinkControl::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        updateLook();
}

void THyperLinkControl::updateLook()
{
    QFont linkFont = font();
    linkFont.setUnderline(isEnabled());
    if (linkFont != font())
        setFont(linkFont);
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The link colour of the palette for the text; disabled keeps the plain disabled text.
    QPalette colours = palette();
    colours.setColor(QPalette::Active, QPalette::WindowText, colours.color(QPalette::Active, QPalette::Link));
    colours.setColor(QPalette::Inactive, QPalette::WindowText, colours.color(QPalette::Inactive, QPalette::Link));
    if (colours != palette())
        setPalette(colours);
}
