#include "lib.qtx/source/documents/dock_place.h"

bool TDockPlace::isValid() const
{
    switch (code) {
    case kPlaceUnset:
        return false;
    case kPlaceStart:
    case kPlaceEnd:
    case kPlaceSorted:
        return true;
    case kPlaceBefore:
    case kPlaceAfter:
        return !neighbour.isEmpty();
    default:
        return code >= 0;
    }
}

int NormalizePlaceIndex(int index)
{
    return index < 0 ? kPlaceEnd : index;
}
