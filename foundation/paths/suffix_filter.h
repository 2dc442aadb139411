#pragma once

// SuffixFilter: which file-name suffixes (the text after the dot, without
// the dot) count when a suffix is extracted, removed or replaced: none, all,
// or those of a "|"-separated list, compared without regard to case.
// Immutable after construction, so it may be read from any thread.

#include "foundation/text/any_string_view.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <memory>
#include <optional>

class TSuffixSet; // lower-case suffixes of a list of several items

class SuffixFilter
{
public:
    enum EMode : int {
        ModeNone = 0, // accepts no suffix
        ModeAll = 1,  // accepts every suffix
        ModeList = 2, // accepts the suffixes of its list
    };

    constexpr explicit SuffixFilter(int mode) noexcept : m_mode(mode) {}
    // "wav" gives a single suffix; "wav| aiff |" the set {wav, aiff}; an
    // empty text accepts nothing.
    explicit SuffixFilter(TAnyStringView list);

    int mode() const noexcept { return m_mode; }
    // 0 or 1. Mode 2 compares with the list, then once more in lower case.
    int matches(QStringView suffix) const;
    bool accepts(QStringView suffix) const { return matches(suffix) != 0; }
    // Mode 1, or a list that is exactly "*". matches() accepts only the
    // suffix "*" itself, so callers ask this first.
    bool acceptsAll() const noexcept;

private:
    std::shared_ptr<const TSuffixSet> m_set;
    std::optional<QString> m_single;
    int m_mode = ModeNone;
};

// The two constant filters that every file passes; constant-initialised, so
// they can be used by other files' static initialisers.
inline constinit const SuffixFilter NoSuffixes{SuffixFilter::ModeNone};
inline constinit const SuffixFilter AllSuffixes{SuffixFilter::ModeAll};
