#pragma once

// The speed ramp of edge auto-scrolling: slow right beside the edge, steep
// towards the limit, so that a small overshoot nudges and a big one races.

// A distance d (0 <= d <= limit) mapped onto 0 ... limit on a logarithmic
// curve: limit 80 gives 2 at d = 10, 12 at d = 40 and 67 at d = 79.
int GetAutoScrollSpeed(int distance, int limit);
