#include "lib.qtx/source/style/schemes/style_colors.h"

#include "lib.qtx/source/style/colors/scheme_colors.h"
#include "lib.qtx/source/style/schemes/modern_animator.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>

TStyleColors::TStyleColors(bool buildColors)
    : animator(std::make_unique<TModernAnimator>())
{
    // Styles need the widget application; colours made before it have none.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        baseStyle.reset(QStyleFactory::create(QStringLiteral("windowsvista")));
        if (!baseStyle)
            baseStyle.reset(QStyleFactory::create(QStringLiteral("fusion")));
    }
    if (buildColors)
        ApplySchemeColors(*this);
}

TStyleColors::~TStyleColors()
{
    baseStyle.reset();
    animator.reset();
}
