#pragma once

// Texts compared without regard to letter case: the hash (h = h * 31 + the
// upper-case UTF-16 unit, from 0, in 64 bits) and a set keyed by it.

#include <absl/container/flat_hash_set.h>

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <cstdint>

uint64_t HashNoCase(QStringView text) noexcept;
// A hash-table key: the table's seed XOR HashNoCase.
inline size_t qHashNoCase(QStringView text, size_t seed = 0) noexcept
{
    return size_t(seed ^ HashNoCase(text));
}
inline bool EqualNoCase(QStringView a, QStringView b) noexcept
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct TNoCaseHash
{
    using is_transparent = void;
    size_t operator()(QStringView text) const noexcept { return size_t(HashNoCase(text)); }
};

struct TNoCaseEqual
{
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return EqualNoCase(a, b); }
};

// find() gives the entry equal to the text without regard to case, or end().
using TNoCaseStringSet = absl::flat_hash_set<QString, TNoCaseHash, TNoCaseEqual>;
