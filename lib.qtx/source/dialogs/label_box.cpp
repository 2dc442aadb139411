#include "lib.qtx/source/dialogs/label_box.h"

#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

#include <algorithm>

namespace {

constexpr int kLabelBoxArrowSize = 16;

} // namespace

TLabelBox::TLabelBox(QWidget* parent)
    : QWidget(parent)
{
    build();
}

TLabelBox::TLabelBox(QWidget* parent, const QColor& activeBase, const QColor& inactiveBase)
    : QWidget(parent)
{
    build();
    QPalette colours = palette();
    if (activeBase.isValid())
        colours.setColor(QPalette::Active, QPalette::Base, activeBase);
    if (inactiveBase.isValid())
        colours.setColor(QPalette::Inactive, QPalette::Base, inactiveBase);
    if (activeBase.isValid() || inactiveBase.isValid()) {
        setPalette(colours);
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
    }
}

void TLabelBox::build()
{
    m_editor = new QLabel(this);
    m_button = new QToolButton(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 0, 0);
    layout->setSpacing(2);
    m_editor->setObjectName(QStringLiteral("_labelBoxText"));
    m_editor->setTextFormat(Qt::AutoText);
    m_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_editor->setAttribute(Qt::WA_Hover);
    m_editor->installEventFilter(this);
    m_button->setObjectName(QStringLiteral("_labelBoxButton"));
    m_button->setAutoRaise(true);
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_editor, 1);
    layout->addWidget(m_button);
    setFocusPolicy(Qt::StrongFocus);
    connect(m_button, &QToolButton::pressed, this, [this] { emit signalRightButtonPressed(rightButtonRect(false)); });
}

TLabelBox::~TLabelBox() = default;

QPixmap TLabelBox::DropDownArrow()
{
    static QPixmap arrow;
    if (!arrow.isNull())
        return arrow;
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    arrow = QPixmap(QSize(kLabelBoxArrowSize, kLabelBoxArrowSize) * ratio);
    arrow.fill(Qt::transparent);
    QPainter painter(&arrow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(ratio, ratio);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QApplication::palette().color(QPalette::WindowText));
    painter.drawPolygon(QPolygon({QPoint(4, 6), QPoint(12, 6), QPoint(8, 11)}));
    painter.end();
    arrow.setDevicePixelRatio(ratio);
    return arrow;
}

void TLabelBox::setText(const QString& text, const QString& plainText)
{
    m_plainText = plainText;
    m_editor->setText(text);
}

QToolButton* TLabelBox::setRightButtonIcon(const QIcon& icon)
{
    m_button->setIcon(icon);
    m_button->setVisible(!icon.isNull());
    return icon.isNull() ? nullptr : m_button;
}

QIcon TLabelBox::rightButtonIcon() const
{
    return m_button->icon();
}

QRect TLabelBox::rightButtonRect(bool moved) const
{
    if (m_button->isHidden())
        return QRect();
    const QPoint buttonTop = m_button->mapToGlobal(QPoint(0, 0));
    QRect rect(QPoint(buttonTop.x(), mapToGlobal(QPoint(0, 0)).y()), QSize(m_button->width(), height()));
    if (moved)
        rect.moveLeft(QCursor::pos().x() + rect.width() / 2);
    return rect;
}

QPoint TLabelBox::menuPosition(const QRect& anchor, QMenu* menu) const
{
    const QSize size = menu ? menu->sizeHint() : QSize();
    QPoint position;
    if (anchor.isValid())
        position = QPoint(anchor.right() + 1 - size.width(), anchor.bottom() + 1);
    else
        position = QPoint(QCursor::pos().x(), mapToGlobal(QPoint(0, height())).y());
    const QScreen* screen = QGuiApplication::screenAt(anchor.isValid() ? anchor.center() : position);
    if (!screen)
        screen = this->screen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Above the anchor when it would pass the bottom of the screen.
        if (position.y() + size.height() > area.bottom() + 1)
            position.setY((anchor.isValid() ? anchor.top() : mapToGlobal(QPoint(0, 0)).y()) - size.height());
        position.setX(std::clamp(position.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
        position.setY(std::max(position.y(), area.top()));
    }
    return position;
}

bool TLabelBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_editor || !isEnabled())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        m_pressTimer.start();
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)
            emit signalRightButtonPressed(rightButtonRect(true));
        event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_pressTimer.isValid() && m_pressTimer.elapsed() < kQuickClickMs)
            emit signalLeftButtonPressed(QRect());
        m_pressTimer.invalidate();
        break;
    }
    case QEvent::MouseButtonDblClick:
        emit signalDoubleClicked();
        event->accept();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
