#include "lib.qtx/source/mainwindow/transport_bar.h"

namespace {

int gTransportBarPosition = TTransportBar::kBelowEditArea;

} // namespace

TTransportBar::TTransportBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TransportBar"));
}

TTransportBar::~TTransportBar() = default;

int TTransportBar::position()
{
    return gTransportBarPosition;
}

void TTransportBar::setPosition(int position)
{
    gTransportBarPosition = position;
}

void TTransportBar::ConfigureForDocType(int docType)
{
    m_docType = docType;
}

void TTransportBar::attachToEditArea(QWidget* editArea)
{
    m_editArea = editArea;
}

void TTransportBar::setCompactMode(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    updateGeometry();
}

QSize TTransportBar::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return {200, (m_compact ? 24 : 32) + margins.top() + margins.bottom()};
}
