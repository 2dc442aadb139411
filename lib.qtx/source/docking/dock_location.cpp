#include "lib.qtx/source/docking/dock_location.h"

#include <QtWidgets/QWidget>

TDockLocation::TDockLocation(ADockArea* target, EDockPosition position, int index)
    : target(target)
    , position(position)
    , index(index)
    , place(target ? target->areaKey() : QByteArray(), kPlaceEnd)
{
}

TDockLocation::TDockLocation(ADockArea* target, int side)
    : target(target)
    , position(EDockPosition(side))
    , place(target ? target->areaKey() : QByteArray(), kPlaceEnd)
    , slideOut(true)
{
}

TDockLocation::TDockLocation(ADockArea* target, const TDockPlace& place)
    : target(target)
    , position(kDockIntoGroup)
    , place(place)
{
}

QWidget* TDockLocation::dockSpaceWidget() const
{
    if (!target)
        return nullptr;
    for (QWidget* widget = target->areaWidget(); widget; widget = widget->parentWidget()) {
        if (widget->inherits("TDockSpace"))
            return widget;
    }
    return nullptr;
}

bool TDockLocation::operator==(const TDockLocation& other) const
{
    return target == other.target && position == other.position && index == other.index && place == other.place
           && floatPosition == other.floatPosition && slideOut == other.slideOut;
}

void RegisterDockLocationMetaTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<TDockLocation>("TDockLocation");
        qRegisterMetaType<EDockPosition>("EDockPosition");
        return true;
    }();
    (void)registered;
}
