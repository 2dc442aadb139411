#pragma once

#include <vector>

namespace Halvorn::Structures {

// A growable array that owns its items.
template <class T>
using ArrayList = std::vector<T>;

} // namespace Halvorn::Structures
