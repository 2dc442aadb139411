#pragma once

#include "base/uid.h"

// A small gain plug-in for the tests: a processor with one stereo input and
// output that multiplies by its gain, and a controller with one parameter.
// Both register with the class registry at start.
namespace TestGainPlugin {

inline constexpr Halvorn::FUID kProcessorClass {0x7FD6E7A8, 0x8A9442EC, 0x97C11856, 0xFC0FF883};
inline constexpr Halvorn::FUID kControllerClass {0xDFFB6746, 0x2D4E4C11, 0xB8FE6364, 0xD6946863};
inline constexpr Halvorn::uint32 kGainId = 1;

// Gain = 2 x the normalised parameter value; 0.5 is unity.
inline double gainOf(double normalized)
{
    return 2.0 * normalized;
}

} // namespace TestGainPlugin
