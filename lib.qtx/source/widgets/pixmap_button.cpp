#include "lib.qtx/source/widgets/pixmap_button.h"

#include <QtGui/QPainter>

TPixmapButton::TPixmapButton()
    : QAbstractButton(nullptr)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMouseTracking(true);
    resize(sizeHint());
}

TPixmapButton::TPixmapButton(const QPixmap& pixmap)
    : TPixmapButton()
{
    SetPixmap(pixmap);
}

void TPixmapButton::SetPixmap(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
    if (!m_pixmap.isNull())
        setFixedSize(m_pixmap.deviceIndependentSize().toSize());
    update();
}

TPixmapButton::~TPixmapButton() = default;

void TPixmapButton::setPaintOpacity(float opacity)
{
    m_paintOpacity = opacity;
    update();
}

QSize TPixmapButton::sizeHint() const
{
    return m_pixmap.isNull() ? QSize(20, 20) : m_pixmap.deviceIndependentSize().toSize();
}

void TPixmapButton::paintEvent(QPaintEvent*)
{
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    painter.setOpacity(m_paintOpacity);
    // The whole picture stretched over the button.
    painter.drawPixmap(rect(), m_pixmap);
}
