#pragma once

// The class id of the VST 3 test gain, shared by the module and its host.

#include "base/uid.h"

namespace TestGainIds {

inline constexpr Halvorn::FUID kProcessor {0x6B2E11A0, 0x4C7D4E21, 0x9A3F5B17, 0x0D8C2E44};

} // namespace TestGainIds
