#pragma once

// Where the multi-threaded spectral tools get their job runner. Set at
// static initialisation only; the default runs every job on the calling
// thread, so tools must give the same results in any job order.

#include "dsp/tools/dynamic_tool.h"

#include <functional>

namespace Halvorn::Spectral {

using MultiThreadFactoryFunction = std::function<DSP::Tool::IMultiThread*()>;

// A tool copies the factory when it is constructed.
MultiThreadFactoryFunction& MultiThreadFactory();

} // namespace Halvorn::Spectral
