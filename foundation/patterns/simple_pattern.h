#pragma once

// The program's own small pattern matcher for short search patterns over
// UTF-16 text. Syntax: "/" escapes (a backslash is an ordinary character),
// "{...}" captures, "(...)" only groups, "|" alternates, "*", "+", "?"
// quantify one atom, "[...]" and "[^...]" are bracket expressions, "."
// is any character but line feed, "^" and "$" are line start and end, and
// "/w /W /d /D /s /S /b /l /L /v /V /X" are classes.
//
// Patterns compile into a program of items, kept in a process-wide cache of
// the 10 most recently used patterns. Patterns without captures run on a
// state-list simulation (leftmost-longest); patterns with captures on a
// backtracking matcher that reports the groups. Both are bounded: no
// pattern and no subject can exhaust the stack or run without end; a search
// over its limits reports no match.

#include <QtCore/QSharedData>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <cstdint>
#include <vector>

struct PatternItem
{
    std::int32_t value;
    std::int32_t type;
    std::int32_t next1;
    std::int32_t next2;
};

// Item types.
enum EPatternItem : std::int32_t {
    PatternSplit = 1,       // split or jump; with next1 0 the end of the pattern
    PatternAny = 2,         // any character except line feed
    PatternChar = 3,        // one character (lower case when not case-sensitive)
    PatternClass = 4,       // value: index into the class table (w W d D S s b l L v V X)
    PatternBracket = 5,     // members follow up to a split; next2 is 1 when negated
    PatternLineStart = 6,
    PatternLineEnd = 7,
    PatternRange = 50,      // bracket member: value low, next1 high
    PatternMember = 51,     // bracket member: one character
    PatternOpenGroup = 71,  // value: group number
    PatternCloseGroup = 72,
    PatternPrefixOpen = 81, // around an atom marked with "~"
    PatternPrefixClose = 82,
};

// Value of the header item (index 0).
inline constexpr std::int32_t kPatternHeaderPlain = 101;
inline constexpr std::int32_t kPatternHeaderGroups = 100;

// Positions of the metacharacter table.
enum EPatternMeta : int {
    MetaAlternation = 0,
    MetaStar = 1,
    MetaPlus = 2,
    MetaOpenGroup = 3,
    MetaCloseGroup = 4,
    MetaOpenBracket = 5,
    MetaCloseBracket = 6,
    MetaRange = 7,
    MetaNegation = 8,
    MetaEscape = 9,
    MetaAny = 10,
    MetaOptional = 11,
    MetaLineStart = 12,
    MetaLineEnd = 13,
    MetaOpenCapture = 14,
    MetaCloseCapture = 15,
    MetaPrefix = 16,
    MetaCount = 17,
};

inline constexpr char16_t kDefaultPatternMetaChars[] = u"|*+()[]-^/.?^${}~";

class TSimplePattern;
using TSimplePatternHandle = QExplicitlySharedDataPointer<TSimplePattern>;

// A compiled pattern, shared between handles and the cache; a handle that
// recompiles first takes its own copy, so a shared program never changes.
class TSimplePattern : public QSharedData
{
public:
    TSimplePattern() noexcept;

    std::vector<PatternItem> program; // empty: no program
    QString text;
    std::array<char16_t, MetaCount + 1> metaChars; // NUL-terminated
    std::int32_t caseSensitive = 1; // 0: case-insensitive
    bool valid = true;

    std::int32_t programSize() const noexcept { return std::int32_t(program.size()); }
    bool hasGroups() const noexcept { return !program.empty() && program[0].value == kPatternHeaderGroups; }

    // Compiles text with the handle's current metacharacter table, or shares
    // the cached program of the same text, table and case flag. A null
    // handle gets a new pattern. Returns valid.
    static bool compile(TSimplePatternHandle& handle, const char16_t* text, int caseSensitive);
};

// Match modes.
enum EPatternMode : int {
    PatternFirstMatch = 0, // the first match of length 1 or more
    PatternAnchored = 2,   // one attempt at position 0
    PatternAllMatches = 3, // every match, each reported
};

// group, first and last index (inclusive), the text, the user data. Without
// captures group is 0 and the indices are those of the whole match.
using PatternMatchCallback = void (*)(int group, int first, int last, const char16_t* text, void* userData);

// A new pattern for the handle, compiled; returns whether it is valid.
bool CompilePattern(TSimplePatternHandle& handle, const char16_t* text, int caseSensitive);

// The match length, or -1; start (when not null) receives where the match
// begins. In first-match mode without a match of length 1 or more the start
// is 0 and the result is 0 when the last position gave an empty match, else
// -1. An invalid pattern, a handle without a program, an unknown mode or a
// search over its limits gives -1.
int MatchPattern(const TSimplePatternHandle& handle, int* start, const char16_t* text, int mode,
                 PatternMatchCallback callback, void* userData);

// The text of the first match, or a null QString.
QString MatchedText(const TSimplePatternHandle& handle, const char16_t* text);
// Appends the text of every match (with captures: of every group) to list;
// returns the list's new length.
int CollectMatches(const TSimplePatternHandle& handle, const char16_t* text, QStringList& list);
