#include "lib.qtx/source/widgets/pixmap_button.h"

#include <QtGui/QPainter>

TPixmapButton::TPixmapButton(const QPixmap& pixmap)
    : QAbstractButton(nullptr)
    , m_pixmap(pixmap)
{
    resize(sizeHint());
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
    painter.drawPixmap(0, 0, m_pixmap);
}
