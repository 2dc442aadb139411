#pragma once

#include "foundation/logging/log_switches.h"

// Puts the process-wide logging switches back to their values at start.
inline void ResetLogSwitchesToDefaults()
{
    TLogSwitches& switches = LogSwitches();
    switches.logging = false;
    switches.logWindow = true;
    switches.logExternal = false;
    switches.diagExtreme = false;
    switches.errorLogging = -1;
    switches.logRules.clear();
    switches.diagCode1.clear();
    switches.diagCode2.clear();
}
