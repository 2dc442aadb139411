#include "lib.qtx/source/documents/dock_place.h"

bool TDockPlace::isValid() const
{
    switch (index) {
    case kUnset:
        return false;
    case kSpecialA:
    case kResolvedDefault:
    case kSpecialB:
        return true;
    case kNeedsAreaA:
    case kNeedsAreaB:
        return !areaId.isEmpty();
    default:
        return index >= 0;
    }
}

int32_t NormalizePlaceIndex(int32_t index)
{
    return index < 0 ? int32_t(TDockPlace::kResolvedDefault) : index;
}
