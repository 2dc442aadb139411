#pragma once

// The processor layout as the system reports it, with 0 for every value it
// does not report. GetProcessorInfo keeps its defaults for those.

#include "foundation/threads/processor_info.h"

TProcessorInfo QuerySystemProcessorInfo();
