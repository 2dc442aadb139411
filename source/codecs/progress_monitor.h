#pragma once

// TProgressMonitor: the progress sink handed to long codec operations. With
// an observer the operation reports to it; without one it shows its own
// progress display, which the dialog layer provides through
// ProgressDisplayFactory() (none installed: no display).

#include "foundation/events/progress_observer.h"

#include <memory>

struct TProgressMonitor
{
    IProgressObserver* observer = nullptr;
};

// Makes a progress display of that many steps for the life of the returned
// object; its progress() takes the fraction done.
using TProgressDisplayFactory = std::unique_ptr<IProgressObserver> (*)(int32_t steps);
TProgressDisplayFactory& ProgressDisplayFactory();
