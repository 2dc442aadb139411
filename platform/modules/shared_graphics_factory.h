#pragma once

#include "base/types.h"

namespace Halvorn::Graphics {

class IGraphicsFactory;

// The application's drawing factory: made at start with the back-end "D2D",
// released at stop. Main thread.
void createSharedGraphicsFactory();
void releaseSharedGraphicsFactory();
// The factory, or null before start and after stop. No reference added.
IGraphicsFactory* sharedGraphicsFactory();

} // namespace Halvorn::Graphics
