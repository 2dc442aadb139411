#pragma once

// TRichHashMap: the program's hash map, an open-addressing table (abseil's
// flat_hash_map: pairs in one slot array, control bytes beside it) with the
// look-up that the rest of the program calls. Insertion, erasure and
// iteration are the table's own. No locking: one thread or its owner.

#include <absl/container/flat_hash_map.h>

#include <functional>

template <typename K, typename V, typename Hash = absl::Hash<K>, typename Equal = std::equal_to<K>>
class TRichHashMap : public absl::flat_hash_map<K, V, Hash, Equal>
{
    using Base = absl::flat_hash_map<K, V, Hash, Equal>;

public:
    using Base::Base;

    // The value stored for key, or defaultValue. Never inserts, never throws
    // and allocates nothing; an empty map is not probed at all.
    V value(const K& key, const V& defaultValue) const
    {
        if (Base::empty())
            return defaultValue;
        const auto it = Base::find(key);
        return it == Base::end() ? defaultValue : it->second;
    }
};
