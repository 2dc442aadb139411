#pragma once

// Values the offline processes share: the fade curve numbers in the order
// menus list them, the speakers a mid/side pair is written to, and pi as the
// tone generator takes it.

#include "audio_types/speaker_map.h"

#include <array>
#include <cstdint>

inline constexpr std::array<int32_t, 7> kFadeCurveNumbers{0, 1, 2, 3, 4, 5, 6};

// Mid and side come back as the first two speakers (bytes 0 and 1).
const TSpeakerMap::Ptr& MidSideSpeakerMap();

// 4 atan(1), computed once.
double ProcessPi();
