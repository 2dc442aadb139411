#pragma once

// Small tables kept as vectors of key-value pairs sorted by key: looked up
// by binary search, cheaper than a hash map for the few entries they hold.

#include <algorithm>
#include <utility>
#include <vector>

template <typename Key, typename Value>
const Value* FindSorted(const std::vector<std::pair<Key, Value>>& map, Key key) noexcept
{
    auto at = std::lower_bound(map.begin(), map.end(), key, [](const auto& item, Key k) { return item.first < k; });
    return at != map.end() && at->first == key ? &at->second : nullptr;
}

// Inserts in key order; an existing key takes the new value.
template <typename Key, typename Value>
Value& InsertSorted(std::vector<std::pair<Key, Value>>& map, Key key, Value value)
{
    auto at = std::lower_bound(map.begin(), map.end(), key, [](const auto& item, Key k) { return item.first < k; });
    if (at != map.end() && at->first == key) {
        at->second = std::move(value);
        return at->second;
    }
    return map.insert(at, {key, std::move(value)})->second;
}
