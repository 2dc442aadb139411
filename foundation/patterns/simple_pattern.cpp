#include "foundation/patterns/simple_pattern.h"

#include <QtCore/QCache>
#include <QtCore/QHashFunctions>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace {

// ---------------------------------------------------------------------------
// Limits. Patterns are short program constants; these only stop hostile or
// broken input from exhausting the stack, the memory or the time.

// Parser recursion through "(", "{" and "~"; deeper patterns are rejected.
constexpr int kMaxNesting = 100;
// Capture groups open at once.
constexpr int kMaxOpenCaptures = 31;
// The state-list matcher keeps its lists on the stack up to this many items.
constexpr int kInlineStates = 1000;
// Work of one search, in state visits: a linear pass costs a few times
// (text length x program size); the rescans of the all-matches mode are
// stopped at kWorkFactor times that.
constexpr std::int64_t kWorkFactor = 16;
constexpr std::int64_t kMinWork = std::int64_t(1) << 20;
// The backtracking matcher remembers every (item, position) it has tried;
// it refuses texts whose table would exceed this many bits (32 MB).
constexpr std::int64_t kMaxVisitedBits = std::int64_t(1) << 28;
// Pending choices and capture records of one backtracking search.
constexpr std::size_t kMaxBacktrackEntries = std::size_t(1) << 22;

enum EPatternClass : int {
    ClassWord = 0,       // w
    ClassNotWord,        // W
    ClassDigit,          // d
    ClassNotDigit,       // D
    ClassNotSpace,       // S
    ClassSpace,          // s
    ClassBoundary,       // b: consumes nothing
    ClassLetter,         // l
    ClassNotLetter,      // L
    ClassLetterOrUnder,  // v
    ClassNotLetterOrUnder, // V
    ClassNonAscii,       // X
};

constexpr char16_t kClassLetters[] = u"wWdDSsblLvVX";

int ClassIndex(char16_t letter) noexcept
{
    for (int i = 0; kClassLetters[i]; ++i) {
        if (kClassLetters[i] == letter)
            return i;
    }
    return -1;
}

char16_t FoldCase(char16_t c) noexcept
{
    return QChar(c).toLower().unicode();
}

bool IsWordChar(char16_t c) noexcept
{
    return c == u'_' || (c != 0 && QChar(c).isLetterOrNumber());
}

bool IsSpaceClassChar(char16_t c) noexcept
{
    return c == u'\t' || c == u'\n' || c == u' ' || c == 0xFFFF;
}

// Whether a consuming class accepts c (a character of the text, not its end).
bool ClassAccepts(int index, char16_t c) noexcept
{
    const QChar q(c);
    switch (index) {
    case ClassWord: return IsWordChar(c);
    case ClassNotWord: return !IsWordChar(c);
    case ClassDigit: return q.isDigit();
    case ClassNotDigit: return !q.isDigit();
    case ClassNotSpace: return !IsSpaceClassChar(c);
    case ClassSpace: return IsSpaceClassChar(c);
    case ClassLetter: return q.isLetter();
    case ClassNotLetter: return !q.isLetter();
    case ClassLetterOrUnder: return q.isLetter() || c == u'_';
    case ClassNotLetterOrUnder: return !(q.isLetter() || c == u'_');
    case ClassNonAscii: return c >= 0x80;
    default: return false;
    }
}

// Word boundary at pos: at 0 when the text starts with a word character;
// elsewhere between a word and a non-word character (the end counts as
// non-word).
bool IsWordBoundary(const char16_t* text, int length, int pos) noexcept
{
    const bool after = pos < length && IsWordChar(text[pos]);
    if (pos == 0)
        return after;
    return IsWordChar(text[pos - 1]) != after;
}

// Whether the members of the bracket at item accept c.
bool BracketAccepts(const PatternItem* program, int item, char16_t c) noexcept
{
    for (int i = item + 1; program[i].type != PatternSplit; ++i) {
        const PatternItem& member = program[i];
        if (member.type == PatternRange) {
            if (member.value <= c && c <= member.next1)
                return true;
        } else if (member.value == c) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Parser: a recursive descent that builds the program with Thompson
// fragments. Unfilled successor fields ("holes") are chained through the
// fields themselves until they are patched.

struct TSyntaxError
{};

struct THoleList
{
    std::int32_t head = -1; // hole code: item index x 2 + field (0 next1, 1 next2)
    std::int32_t tail = -1;
};

struct TFragment
{
    std::int32_t entry;
    THoleList holes;
};

class TPatternParser
{
public:
    TPatternParser(const char16_t* text, const char16_t* meta, bool caseSensitive)
        : m_text(text), m_meta(meta), m_caseSensitive(caseSensitive)
    {}

    std::vector<PatternItem> parse()
    {
        m_program.reserve(50);
        addItem(PatternSplit, kPatternHeaderPlain);
        const TFragment body = parseAlternation(0);
        m_program[0].next1 = body.entry;
        const std::int32_t end = addItem(PatternSplit, 0);
        patch(body.holes, end);
        // Whatever follows the top-level alternation (a ")" or "}" that
        // closes nothing, and the rest) is ignored.
        return std::move(m_program);
    }

private:
    char16_t peek() const noexcept { return m_text[m_pos]; }
    char16_t meta(int role) const noexcept { return m_meta[role]; }
    bool is(char16_t c, int role) const noexcept { return c != 0 && c == m_meta[role]; }
    char16_t fold(char16_t c) const noexcept { return m_caseSensitive ? c : FoldCase(c); }

    bool canStartAtom(char16_t c) const noexcept
    {
        return c != 0 && !is(c, MetaAlternation) && !is(c, MetaCloseGroup) && !is(c, MetaStar)
            && !is(c, MetaCloseBracket) && !is(c, MetaCloseCapture) && !is(c, MetaPlus);
    }

    std::int32_t addItem(std::int32_t type, std::int32_t value)
    {
        if (m_program.size() >= std::size_t(std::numeric_limits<std::int32_t>::max() / 2))
            throw TSyntaxError();
        m_program.push_back({value, type, 0, 0});
        return std::int32_t(m_program.size() - 1);
    }

    std::int32_t& slot(std::int32_t code) noexcept
    {
        PatternItem& item = m_program[std::size_t(code >> 1)];
        return (code & 1) ? item.next2 : item.next1;
    }

    THoleList hole(std::int32_t item, int field)
    {
        const std::int32_t code = item * 2 + field;
        slot(code) = -1;
        return {code, code};
    }

    THoleList join(THoleList a, THoleList b)
    {
        if (a.head < 0)
            return b;
        if (b.head < 0)
            return a;
        slot(a.tail) = b.head;
        return {a.head, b.tail};
    }

    void patch(THoleList holes, std::int32_t target)
    {
        for (std::int32_t code = holes.head; code >= 0;) {
            std::int32_t& field = slot(code);
            const std::int32_t next = field;
            field = target;
            code = next;
        }
    }

    // A | B | C as A | (B | C); the split tries its next2 (the right side)
    // first. Built without recursion, so long lists of "|" cost no stack.
    TFragment parseAlternation(int depth)
    {
        std::vector<TFragment> alternatives;
        alternatives.push_back(parseSequence(depth));
        while (is(peek(), MetaAlternation)) {
            ++m_pos;
            alternatives.push_back(parseSequence(depth));
        }
        TFragment result = alternatives.back();
        for (std::size_t i = alternatives.size() - 1; i-- > 0;) {
            const std::int32_t split = addItem(PatternSplit, 0);
            m_program[std::size_t(split)].next1 = alternatives[i].entry;
            m_program[std::size_t(split)].next2 = result.entry;
            result = {split, join(alternatives[i].holes, result.holes)};
        }
        return result;
    }

    TFragment parseSequence(int depth)
    {
        if (!canStartAtom(peek()))
            throw TSyntaxError();
        TFragment sequence = parseQuantified(depth);
        while (canStartAtom(peek())) {
            const TFragment next = parseQuantified(depth);
            patch(sequence.holes, next.entry);
            sequence.holes = next.holes;
        }
        const char16_t c = peek();
        if (c != 0 && !is(c, MetaAlternation) && !is(c, MetaCloseGroup) && !is(c, MetaCloseCapture))
            throw TSyntaxError(); // a quantifier in a row, or a stray "]"
        return sequence;
    }

    TFragment parseQuantified(int depth)
    {
        const TFragment atom = parseAtom(depth);
        const char16_t c = peek();
        if (is(c, MetaStar) || is(c, MetaPlus) || is(c, MetaOptional)) {
            ++m_pos;
            const std::int32_t split = addItem(PatternSplit, 0);
            m_program[std::size_t(split)].next2 = atom.entry; // greedy: the atom first
            const THoleList past = hole(split, 0);
            if (is(c, MetaOptional))
                return {split, join(atom.holes, past)};
            patch(atom.holes, split); // loop back
            return {is(c, MetaStar) ? split : atom.entry, past};
        }
        return atom;
    }

    TFragment single(std::int32_t type, std::int32_t value)
    {
        const std::int32_t item = addItem(type, value);
        return {item, hole(item, 0)};
    }

    TFragment parseAtom(int depth)
    {
        const char16_t c = peek();
        if (!canStartAtom(c))
            throw TSyntaxError();
        if (is(c, MetaOpenGroup) || is(c, MetaOpenCapture) || is(c, MetaPrefix)) {
            if (depth >= kMaxNesting)
                throw TSyntaxError();
        }
        if (is(c, MetaOpenGroup)) {
            ++m_pos;
            const TFragment inner = parseAlternation(depth + 1);
            if (!is(peek(), MetaCloseGroup))
                throw TSyntaxError();
            ++m_pos;
            return inner;
        }
        if (is(c, MetaOpenCapture))
            return parseCapture(depth);
        if (is(c, MetaAny)) {
            ++m_pos;
            return single(PatternAny, 1);
        }
        if (is(c, MetaLineStart)) {
            ++m_pos;
            return single(PatternLineStart, 1);
        }
        if (is(c, MetaLineEnd)) {
            ++m_pos;
            return single(PatternLineEnd, 1);
        }
        if (is(c, MetaPrefix)) {
            ++m_pos;
            const TFragment inner = parseAtom(depth + 1);
            const std::int32_t open = addItem(PatternPrefixOpen, 1);
            m_program[std::size_t(open)].next1 = inner.entry;
            const std::int32_t close = addItem(PatternPrefixClose, 1);
            patch(inner.holes, close);
            return {open, hole(close, 0)};
        }
        if (is(c, MetaOpenBracket))
            return parseBracket();
        if (is(c, MetaEscape)) {
            const char16_t next = m_text[m_pos + 1];
            if (next == 0)
                throw TSyntaxError();
            m_pos += 2;
            const int classIndex = ClassIndex(next);
            if (classIndex >= 0)
                return single(PatternClass, classIndex);
            return single(PatternChar, fold(parseEscape(next)));
        }
        ++m_pos;
        return single(PatternChar, fold(c));
    }

    TFragment parseCapture(int depth)
    {
        if (m_openCaptures >= kMaxOpenCaptures)
            throw TSyntaxError();
        ++m_pos;
        m_program[0].value = kPatternHeaderGroups;
        const std::int32_t group = m_groupCount++ & 0xFF; // group numbers are 8-bit
        const std::int32_t open = addItem(PatternOpenGroup, group);
        ++m_openCaptures;
        const TFragment inner = parseAlternation(depth + 1);
        if (!is(peek(), MetaCloseCapture))
            throw TSyntaxError();
        ++m_pos;
        --m_openCaptures;
        m_program[std::size_t(open)].next1 = inner.entry;
        const std::int32_t close = addItem(PatternCloseGroup, group);
        patch(inner.holes, close);
        return {open, hole(close, 0)};
    }

    static char16_t parseEscape(char16_t c) noexcept
    {
        switch (c) {
        case u'e': return 27;
        case u'n': return 10;
        case u'r': return 13;
        case u't': return 9;
        default: return c;
        }
    }

    // The bracket item, its members, and a jump that ends the member list
    // (the bracket's next1) and leads on.
    TFragment parseBracket()
    {
        ++m_pos;
        const std::int32_t bracket = addItem(PatternBracket, 0);
        if (is(peek(), MetaNegation)) {
            ++m_pos;
            m_program[std::size_t(bracket)].next2 = 1;
        }
        if (is(peek(), MetaRange))
            throw TSyntaxError(); // "-" as the first member
        std::int32_t previousMember = -1;
        for (;;) {
            const char16_t c = peek();
            if (c == 0 || c == u'\n')
                throw TSyntaxError();
            if (is(c, MetaCloseBracket)) {
                ++m_pos;
                break;
            }
            if (is(c, MetaRange)) {
                ++m_pos;
                const char16_t high = bracketCharacter();
                if (previousMember < 0 || m_program[std::size_t(previousMember)].type != PatternMember)
                    throw TSyntaxError(); // a range needs one character before it
                PatternItem& member = m_program[std::size_t(previousMember)];
                member.type = PatternRange;
                member.next1 = fold(high);
                continue;
            }
            const char16_t value = bracketCharacter();
            previousMember = addItem(PatternMember, fold(value));
        }
        const std::int32_t jump = addItem(PatternSplit, 0);
        m_program[std::size_t(bracket)].next1 = jump;
        return {bracket, join(hole(jump, 0), hole(jump, 1))};
    }

    // One member character: "/" and a character, or the character itself.
    // "-" before "]", a line feed or the end is an error.
    char16_t bracketCharacter()
    {
        char16_t c = peek();
        if (c == 0 || c == u'\n' || is(c, MetaCloseBracket))
            throw TSyntaxError();
        if (is(c, MetaEscape)) {
            ++m_pos;
            c = peek();
            if (c == 0)
                throw TSyntaxError();
            c = parseEscape(c);
        }
        ++m_pos;
        return c;
    }

    const char16_t* m_text;
    const char16_t* m_meta;
    bool m_caseSensitive;
    std::size_t m_pos = 0;
    int m_groupCount = 0;
    int m_openCaptures = 0;
    std::vector<PatternItem> m_program;
};

// The program of a pattern; throws TSyntaxError or std::bad_alloc.
std::vector<PatternItem> ParsePattern(const char16_t* text, const char16_t* meta, bool caseSensitive)
{
    return TPatternParser(text, meta, caseSensitive).parse();
}

// ---------------------------------------------------------------------------
// State-list matcher (patterns without captures): one pass over the text
// that follows every start position at once. Each thread carries its start;
// when two threads reach the same item at the same position the earlier
// start wins, which is the leftmost-longest answer that trying each start
// in turn would give, in time linear in the text.

struct TFastThread
{
    std::int32_t item;
    std::int32_t start;
};

struct TFastResult
{
    int start = -1;
    int length = -1;
    bool emptyAtLast = false; // the last start gave an empty match
    bool overLimit = false;
};

class TFastMatcher
{
public:
    TFastMatcher(const TSimplePattern& pattern, const char16_t* text, int length, std::int64_t& work)
        : m_program(pattern.program.data())
        , m_size(pattern.programSize())
        , m_text(text)
        , m_length(length)
        , m_caseSensitive(pattern.caseSensitive != 0)
        , m_work(work)
    {
        if (m_size <= kInlineStates) {
            m_marks = m_inlineMarks;
            m_active = m_inlineActive;
            m_pending = m_inlinePending;
            m_stack = m_inlineStack;
        } else {
            m_heap.reset(new std::int32_t[std::size_t(m_size) * 7 + 2]);
            m_marks = reinterpret_cast<std::uint32_t*>(m_heap.get());
            m_active = reinterpret_cast<TFastThread*>(m_heap.get() + m_size);
            m_pending = reinterpret_cast<TFastThread*>(m_heap.get() + m_size * 3);
            m_stack = m_heap.get() + m_size * 5;
        }
        std::fill(m_marks, m_marks + m_size, 0u);
    }

    // Starts from first to last; with acceptEmpty (anchored mode) a match
    // of length 0 counts as well.
    TFastResult search(int first, int last, bool acceptEmpty)
    {
        m_result = {};
        m_last = last;
        m_acceptEmpty = acceptEmpty;
        int pendingCount = 0;
        for (int pos = first;; ++pos) {
            if (++m_generation == 0) { // wrapped: forget every old mark
                std::fill(m_marks, m_marks + m_size, 0u);
                m_generation = 1;
            }
            m_activeCount = 0;
            for (int i = 0; i < pendingCount; ++i) {
                if (!outranked(m_pending[i].start))
                    closure(m_pending[i].item, m_pending[i].start, pos);
            }
            if (m_result.length < 0 && pos <= last)
                closure(m_program[0].next1, pos, pos);
            if (m_work < 0) {
                m_result = {};
                m_result.overLimit = true;
                return m_result;
            }
            if (pos >= m_length)
                break; // only zero-width items hold at the end
            pendingCount = 0;
            const char16_t raw = m_text[pos];
            const char16_t c = m_caseSensitive ? raw : FoldCase(raw);
            for (int i = 0; i < m_activeCount; ++i) {
                const TFastThread thread = m_active[i];
                if (!outranked(thread.start) && consumes(thread.item, raw, c))
                    m_pending[pendingCount++] = {m_program[thread.item].next1, thread.start};
            }
            m_work -= m_activeCount;
            if (pendingCount == 0 && (m_result.length >= 0 || pos >= last))
                break;
        }
        return m_result;
    }

private:
    // A thread that started after the best match found so far cannot win.
    bool outranked(int start) const noexcept { return m_result.length >= 0 && start > m_result.start; }

    void record(int start, int length) noexcept
    {
        if (length == 0) {
            if (start == m_last)
                m_result.emptyAtLast = true;
            if (!m_acceptEmpty)
                return;
        }
        if (m_result.length < 0 || start < m_result.start || (start == m_result.start && length > m_result.length)) {
            m_result.start = start;
            m_result.length = length;
        }
    }

    // Follows the zero-width items from item at pos; consuming items join
    // the active list, the end of the pattern records a match.
    void closure(std::int32_t item, int start, int pos) noexcept
    {
        int top = 0;
        m_stack[top++] = item;
        while (top > 0) {
            const std::int32_t x = m_stack[--top];
            if (m_marks[x] == m_generation)
                continue;
            m_marks[x] = m_generation;
            --m_work;
            if (x == 0) { // reached through the end item
                record(start, pos - start);
                continue;
            }
            const PatternItem& it = m_program[x];
            switch (it.type) {
            case PatternSplit:
                m_stack[top++] = it.next1;
                m_stack[top++] = it.next2;
                break;
            case PatternLineStart:
                if (pos == 0 || m_text[pos - 1] == u'\n')
                    m_stack[top++] = it.next1;
                break;
            case PatternLineEnd:
                if (pos == m_length || m_text[pos] == u'\n')
                    m_stack[top++] = it.next1;
                break;
            case PatternClass:
                if (it.value == ClassBoundary) {
                    if (pos == m_length || IsWordBoundary(m_text, m_length, pos))
                        m_stack[top++] = it.next1;
                } else if (pos < m_length) {
                    m_active[m_activeCount++] = {x, start};
                }
                break;
            case PatternAny:
            case PatternChar:
            case PatternBracket:
                if (pos < m_length)
                    m_active[m_activeCount++] = {x, start};
                break;
            case PatternOpenGroup:
            case PatternCloseGroup:
                m_stack[top++] = it.next1;
                break;
            default: // the "~" markers end their thread here
                break;
            }
        }
    }

    bool consumes(std::int32_t item, char16_t raw, char16_t c) const noexcept
    {
        const PatternItem& it = m_program[item];
        switch (it.type) {
        case PatternAny: return raw != u'\n';
        case PatternChar: return it.value == c;
        case PatternClass: return ClassAccepts(it.value, c);
        case PatternBracket: return BracketAccepts(m_program, item, c) != (it.next2 != 0);
        default: return false;
        }
    }

    const PatternItem* m_program;
    std::int32_t m_size;
    const char16_t* m_text;
    int m_length;
    bool m_caseSensitive;
    std::int64_t& m_work;

    TFastResult m_result;
    int m_last = 0;
    bool m_acceptEmpty = false;
    std::uint32_t m_generation = 0;
    int m_activeCount = 0;

    // Every item is in the active list at most once per position, so the
    // lists never hold more than the program's items; the closure stack
    // holds at most two entries per item plus the start.
    std::uint32_t* m_marks;
    TFastThread* m_active;
    TFastThread* m_pending;
    std::int32_t* m_stack;
    std::unique_ptr<std::int32_t[]> m_heap;
    std::uint32_t m_inlineMarks[kInlineStates];
    TFastThread m_inlineActive[kInlineStates];
    TFastThread m_inlinePending[kInlineStates];
    std::int32_t m_inlineStack[2 * kInlineStates + 2];
};

// ---------------------------------------------------------------------------
// Backtracking matcher (patterns with captures), iterative. It remembers
// every (item, position) it has entered: whether the rest of the pattern
// can match from there depends on nothing else, so a second visit can only
// fail again, or would repeat an iteration that consumed nothing. That
// bounds the work by (program size x text length) and ends empty loops.

class TBacktracker
{
public:
    TBacktracker(const TSimplePattern& pattern, const char16_t* text, int length, PatternMatchCallback callback,
                 void* userData)
        : m_program(pattern.program.data())
        , m_size(pattern.programSize())
        , m_text(text)
        , m_length(length)
        , m_caseSensitive(pattern.caseSensitive != 0)
        , m_callback(callback)
        , m_userData(userData)
    {}

    // False when the visited table would be over its limit.
    bool prepare()
    {
        const std::int64_t bits = std::int64_t(m_length + 1) * m_size;
        if (bits > kMaxVisitedBits)
            return false;
        m_visited.assign(std::size_t((bits + 63) / 64), 0);
        return true;
    }

    // The end position of the first successful path from start, or -1.
    int attempt(int start)
    {
        m_choices.clear();
        m_captures.clear();
        m_choices.push_back({m_program[0].next1, start, 0});
        while (!m_choices.empty()) {
            const TChoice choice = m_choices.back();
            m_choices.pop_back();
            m_captures.resize(choice.captureCount);
            std::int32_t item = choice.item;
            int pos = choice.pos;
            while (enter(item, pos)) {
                const PatternItem& it = m_program[item];
                bool ok = true;
                switch (it.type) {
                case PatternSplit:
                    if (it.next1 == 0) {
                        if (m_callback)
                            ReportCaptures();
                        return pos;
                    }
                    if (it.next1 != it.next2) {
                        if (!push(m_choices, {it.next1, pos, std::uint32_t(m_captures.size())}))
                            return -1;
                    }
                    item = it.next2;
                    continue;
                case PatternAny:
                    ok = pos < m_length && m_text[pos] != u'\n';
                    ++pos;
                    break;
                case PatternChar:
                    ok = pos < m_length && fold(m_text[pos]) == it.value;
                    ++pos;
                    break;
                case PatternClass:
                    if (it.value == ClassBoundary) {
                        ok = IsWordBoundary(m_text, m_length, pos);
                    } else {
                        ok = pos < m_length && ClassAccepts(it.value, fold(m_text[pos]));
                        ++pos;
                    }
                    break;
                case PatternBracket:
                    ok = pos < m_length && BracketAccepts(m_program, item, fold(m_text[pos])) != (it.next2 != 0);
                    ++pos;
                    break;
                case PatternLineStart:
                    ok = pos == 0 || m_text[pos - 1] == u'\n';
                    break;
                case PatternLineEnd:
                    ok = pos == m_length || m_text[pos] == u'\n';
                    break;
                case PatternOpenGroup:
                    ok = push(m_captures, {true, it.value, pos});
                    break;
                case PatternCloseGroup:
                    ok = push(m_captures, {false, it.value, pos - 1});
                    break;
                default: // the "~" markers: the construct matches what its atom matches
                    break;
                }
                if (!ok)
                    break;
                item = it.next1;
            }
        }
        return -1;
    }

    bool overLimit() const noexcept { return m_overLimit; }

    // Paths that ended a match at pos may be entered again by a later
    // attempt that starts there.
    void forgetPosition(int pos)
    {
        const std::int64_t first = std::int64_t(pos) * m_size;
        for (std::int64_t bit = first; bit < first + m_size; ++bit)
            m_visited[std::size_t(bit >> 6)] &= ~(std::uint64_t(1) << (bit & 63));
    }

private:
    struct TChoice
    {
        std::int32_t item;
        int pos;
        std::uint32_t captureCount;
    };
    struct TCapture
    {
        bool open;
        std::int32_t group;
        int pos; // open: the first index; close: the last index
    };

    char16_t fold(char16_t c) const noexcept { return m_caseSensitive ? c : FoldCase(c); }

    // Marks (item, pos) and tells whether it was new.
    bool enter(std::int32_t item, int pos) noexcept
    {
        const std::int64_t bit = std::int64_t(pos) * m_size + item;
        std::uint64_t& word = m_visited[std::size_t(bit >> 6)];
        const std::uint64_t mask = std::uint64_t(1) << (bit & 63);
        if (word & mask)
            return false;
        word |= mask;
        return true;
    }

    template <typename T>
    bool push(std::vector<T>& entries, const T& entry)
    {
        if (entries.size() >= kMaxBacktrackEntries) {
            m_overLimit = true;
            m_choices.clear();
            return false;
        }
        entries.push_back(entry);
        return true;
    }

    // Pairs each close record with the innermost open one before it and
    // reports the non-empty groups.
    void ReportCaptures()
    {
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < m_captures.size(); ++i) {
            const TCapture& record = m_captures[i];
            if (record.open) {
                open.push_back(i);
                continue;
            }
            if (open.empty())
                continue;
            const TCapture& opening = m_captures[open.back()];
            open.pop_back();
            if (record.pos >= opening.pos)
                m_callback(opening.group, opening.pos, record.pos, m_text, m_userData);
        }
    }

    const PatternItem* m_program;
    std::int32_t m_size;
    const char16_t* m_text;
    int m_length;
    bool m_caseSensitive;
    PatternMatchCallback m_callback;
    void* m_userData;
    bool m_overLimit = false;
    std::vector<std::uint64_t> m_visited;
    std::vector<TChoice> m_choices;
    std::vector<TCapture> m_captures;
};

int MatchFast(const TSimplePattern& pattern, int* start, const char16_t* text, int length, int mode,
                   PatternMatchCallback callback, void* userData)
{
    std::int64_t work = kWorkFactor * std::int64_t(length + 1) * (pattern.programSize() + 1) + kMinWork;
    TFastMatcher matcher(pattern, text, length, work); // its lists live on this stack
    const int lastStart = length > 0 ? length - 1 : 0;
    switch (mode) {
    case PatternFirstMatch: {
        const TFastResult result = matcher.search(0, lastStart, false);
        if (result.overLimit)
            return -1;
        if (result.length > 0) {
            *start = result.start;
            if (callback)
                callback(0, result.start, result.start + result.length - 1, text, userData);
            return result.length;
        }
        return result.emptyAtLast ? 0 : -1;
    }
    case PatternAnchored: {
        const TFastResult result = matcher.search(0, 0, true);
        return result.overLimit ? -1 : result.length;
    }
    case PatternAllMatches: {
        int firstLength = -1;
        int pos = 0;
        do {
            const TFastResult result = matcher.search(pos, lastStart, false);
            if (result.overLimit)
                return -1;
            if (result.length <= 0)
                break;
            if (firstLength < 0) {
                firstLength = result.length;
                *start = result.start;
            }
            if (callback)
                callback(0, result.start, result.start + result.length - 1, text, userData);
            pos = result.start + result.length;
        } while (pos < length);
        return firstLength;
    }
    default:
        return -1;
    }
}

int MatchBacktrack(const TSimplePattern& pattern, int* start, const char16_t* text, int length, int mode,
                        PatternMatchCallback callback, void* userData)
{
    if (mode != PatternFirstMatch && mode != PatternAnchored && mode != PatternAllMatches)
        return -1;
    TBacktracker matcher(pattern, text, length, callback, userData);
    if (!matcher.prepare())
        return -1;
    switch (mode) {
    case PatternFirstMatch: {
        const int lastStart = length > 0 ? length - 1 : 0;
        int result = -1;
        for (int pos = 0; pos <= lastStart; ++pos) {
            const int end = matcher.attempt(pos);
            if (matcher.overLimit())
                return -1;
            if (end > pos) {
                *start = pos;
                return end - pos;
            }
            result = end < 0 ? -1 : 0;
        }
        return result;
    }
    case PatternAnchored: {
        const int end = matcher.attempt(0);
        return matcher.overLimit() || end < 0 ? -1 : end;
    }
    default: { // all matches
        int firstLength = -1;
        int pos = 0;
        do {
            const int end = matcher.attempt(pos);
            if (matcher.overLimit())
                return -1;
            if (end > pos) {
                if (firstLength < 0) {
                    firstLength = end - pos;
                    *start = pos;
                }
                matcher.forgetPosition(end);
                pos = end;
            } else {
                ++pos;
            }
        } while (pos < length);
        return firstLength;
    }
    }
}

// ---------------------------------------------------------------------------
// The compiled-pattern cache: the 10 most recently used patterns, keyed by
// text, metacharacter table and case flag. One recursive mutex guards the
// cache and every compilation. Never destroyed, so that code running at
// exit may still search.

struct PatternCacheKey
{
    QString text;
    QString metaChars;
    int caseSensitive;

    friend bool operator==(const PatternCacheKey& a, const PatternCacheKey& b) noexcept
    {
        return a.caseSensitive == b.caseSensitive && a.text == b.text && a.metaChars == b.metaChars;
    }
};

size_t qHash(const PatternCacheKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.text, key.metaChars, key.caseSensitive);
}

struct TPatternCache
{
    std::recursive_mutex mutex;
    QCache<PatternCacheKey, TSimplePatternHandle> entries{10};
};

TPatternCache& PatternCache()
{
    static TPatternCache* const instance = new TPatternCache;
    return *instance;
}

} // namespace

TSimplePattern::TSimplePattern() noexcept
{
    std::copy(std::begin(kDefaultPatternMetaChars), std::end(kDefaultPatternMetaChars), metaChars.begin());
}

bool TSimplePattern::compile(TSimplePatternHandle& handle, const char16_t* text, int caseSensitive)
{
    TPatternCache& cache = PatternCache();
    const std::lock_guard lock(cache.mutex);
    if (!handle)
        handle = new TSimplePattern;
    if (!text)
        text = u"";
    const int caseFlag = caseSensitive != 0 ? 1 : 0;
    PatternCacheKey key{QString::fromUtf16(text), QString::fromUtf16(handle->metaChars.data()), caseFlag};
    if (TSimplePatternHandle* cached = cache.entries.object(key)) {
        if (*cached) {
            handle = *cached;
            return handle->valid;
        }
    }
    handle.detach(); // others sharing the old program keep it
    TSimplePattern& pattern = *handle;
    pattern.text = key.text;
    pattern.caseSensitive = caseFlag;
    pattern.program.clear();
    try {
        pattern.program = ParsePattern(text, pattern.metaChars.data(), caseFlag != 0);
        pattern.valid = true;
    } catch (const TSyntaxError&) {
        pattern.valid = false;
    } catch (const std::bad_alloc&) {
        pattern.valid = false;
    }
    if (!pattern.valid) {
        pattern.program.clear();
        return false;
    }
    cache.entries.insert(std::move(key), new TSimplePatternHandle(handle), 1);
    return true;
}

bool CompilePattern(TSimplePatternHandle& handle, const char16_t* text, int caseSensitive)
{
    handle = new TSimplePattern;
    return TSimplePattern::compile(handle, text, caseSensitive);
}

int MatchPattern(const TSimplePatternHandle& handle, int* start, const char16_t* text, int mode,
                 PatternMatchCallback callback, void* userData)
{
    int ignoredStart = 0;
    if (!start)
        start = &ignoredStart;
    *start = 0;
    if (!handle || !handle->valid || handle->program.empty())
        return -1;
    if (!text)
        text = u"";
    const std::size_t length = std::char_traits<char16_t>::length(text);
    if (length >= std::size_t(std::numeric_limits<int>::max()))
        return -1;
    try {
        if (handle->hasGroups())
            return MatchBacktrack(*handle, start, text, int(length), mode, callback, userData);
        return MatchFast(*handle, start, text, int(length), mode, callback, userData);
    } catch (const std::bad_alloc&) {
        *start = 0;
        return -1;
    }
}

QString MatchedText(const TSimplePatternHandle& handle, const char16_t* text)
{
    int start = 0;
    const int length = MatchPattern(handle, &start, text, PatternFirstMatch, nullptr, nullptr);
    if (length <= 0)
        return {};
    return QString::fromUtf16(text + start, length);
}

int CollectMatches(const TSimplePatternHandle& handle, const char16_t* text, QStringList& list)
{
    const auto append = [](int, int first, int last, const char16_t* matched, void* userData) {
        static_cast<QStringList*>(userData)->append(QString::fromUtf16(matched + first, last - first + 1));
    };
    MatchPattern(handle, nullptr, text, PatternAllMatches, append, &list);
    return int(list.size());
}
