#include "source/codecs/progress_monitor.h"

TProgressDisplayFactory& ProgressDisplayFactory()
{
    static TProgressDisplayFactory factory = nullptr;
    return factory;
}
