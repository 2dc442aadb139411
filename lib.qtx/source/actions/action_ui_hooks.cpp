#include "lib.qtx/source/actions/action_ui_hooks.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>

TActionUiHooks& ActionUiHooks()
{
    static TActionUiHooks hooks;
    return hooks;
}

QStringList ParseIconNames(const QString& iconField)
{
    if (const auto& parse = ActionUiHooks().parseIconNames)
        return parse(iconField);
    if (iconField.isEmpty())
        return {};
    return {iconField};
}

QIcon ComposedIcon(const QString& iconField, const QStringList& names)
{
    if (const auto& compose = ActionUiHooks().composedIcon)
        return compose(iconField, names);
    return {};
}

bool IconsEqual(const QIcon& a, const QIcon& b)
{
    if (const auto& equal = ActionUiHooks().iconsEqual)
        return equal(a, b);
    if (a.cacheKey() == b.cacheKey())
        return true;
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.pixmap(16).toImage() == b.pixmap(16).toImage();
}
