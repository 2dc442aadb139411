#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

// Where the item first stands in the list, or the list's size when it is
// absent.
inline std::ptrdiff_t indexOf(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) - list.begin();
}
