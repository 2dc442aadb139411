#include "foundation/numbers/auto_scroll_speed.h"

#include <algorithm>
#include <cmath>

int GetAutoScrollSpeed(int distance, int limit)
{
    if (limit <= 0)
        return 0;
    distance = std::clamp(distance, 0, limit);
    const double curve = 0.5 + limit * std::log(double(limit - distance + 1)) / std::log(double(limit + 1));
    const int remaining = std::clamp(int(curve), 0, limit);
    return limit - remaining;
}
