#include "lib.qtx/source/style/modern_style.h"

void TModernStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QStyle::SubControl TModernStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                                       const QPoint& position, const QWidget* widget) const
{
    return QProxyStyle::hitTestComplexControl(control, option, position, widget);
}
