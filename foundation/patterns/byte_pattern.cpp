#include "foundation/patterns/byte_pattern.h"

#include "foundation/logging/log_categories.h"
#include "foundation/logging/warn_once.h"

#include <atomic>
#include <cctype>
#include <cstring>

namespace {

constexpr char kEscape = '/';
constexpr int32_t kOpenCapture = -1;
// Each nested call stands for one capture, optional item or repetition
// choice of the pattern; well-formed constants stay far below this.
constexpr int kMaxDepth = 200;

std::atomic<bool> g_endCaptureWarned{false};
std::atomic<bool> g_matchCaptureWarned{false};

bool MatchClass(unsigned char c, unsigned char classLetter)
{
    bool result;
    switch (std::tolower(classLetter)) {
    case 'd':
        result = std::isdigit(c);
        break;
    case 'l':
        result = std::isalpha(c);
        break;
    case 's':
        result = c == ' ' || c == '\t';
        break;
    case 'w':
        result = std::isalnum(c);
        break;
    default:
        return classLetter == c;
    }
    return std::isupper(classLetter) ? !result : result;
}

// Past the single item at p, or null when the item runs into the pattern's end.
const char* ItemEnd(const char* p)
{
    if (*p == kEscape)
        return p[1] == '\0' ? nullptr : p + 2;
    if (*p == '[') {
        const char* q = p + 1;
        if (*q == '^')
            ++q;
        // The first byte is always a member, so "[]...]" holds a bracket.
        do {
            if (*q == '\0')
                return nullptr;
            if (*q++ == kEscape) {
                if (*q == '\0')
                    return nullptr;
                ++q;
            }
        } while (*q != ']');
        return q + 1;
    }
    return p + 1;
}

// p at the "[", last at the closing "]".
bool MatchSet(unsigned char c, const char* p, const char* last)
{
    bool inside = true;
    if (p[1] == '^') {
        inside = false;
        ++p;
    }
    while (++p < last) {
        if (*p == kEscape) {
            ++p;
            if (MatchClass(c, static_cast<unsigned char>(*p)))
                return inside;
        } else if (p[1] == '-' && p + 2 < last) {
            p += 2;
            if (static_cast<unsigned char>(p[-2]) <= c && c <= static_cast<unsigned char>(*p))
                return inside;
        } else if (static_cast<unsigned char>(*p) == c) {
            return inside;
        }
    }
    return !inside;
}

bool MatchItem(const TPatternMatchState& state, const char* s, const char* p, const char* itemEnd)
{
    if (s >= state.subjectEnd)
        return false;
    const auto c = static_cast<unsigned char>(*s);
    switch (*p) {
    case '.':
        return true;
    case kEscape:
        return MatchClass(c, static_cast<unsigned char>(p[1]));
    case '[':
        return MatchSet(c, p, itemEnd - 1);
    default:
        return static_cast<unsigned char>(*p) == c;
    }
}

const char* Match(TPatternMatchState& state, const char* s, const char* p, int depth);

const char* MaxExpand(TPatternMatchState& state, const char* s, const char* p, const char* itemEnd, int depth)
{
    ptrdiff_t count = 0;
    while (MatchItem(state, s + count, p, itemEnd))
        ++count;
    for (; count >= 0; --count) {
        if (const char* result = Match(state, s + count, itemEnd + 1, depth + 1))
            return result;
    }
    return nullptr;
}

const char* MinExpand(TPatternMatchState& state, const char* s, const char* p, const char* itemEnd, int depth)
{
    for (;;) {
        if (const char* result = Match(state, s, itemEnd + 1, depth + 1))
            return result;
        if (!MatchItem(state, s, p, itemEnd))
            return nullptr;
        ++s;
    }
}

const char* StartCapture(TPatternMatchState& state, const char* s, const char* p, int depth)
{
    if (state.level >= TPatternMatchState::kMaxCaptures)
        return nullptr;
    state.captures[state.level] = {s, kOpenCapture};
    ++state.level;
    const char* result = Match(state, s, p, depth + 1);
    if (!result)
        --state.level;
    return result;
}

const char* EndCapture(TPatternMatchState& state, const char* s, const char* p, int depth)
{
    int l = state.level - 1;
    while (l >= 0 && state.captures[l].length != kOpenCapture)
        --l;
    if (l < 0) {
        WarnOnce(g_endCaptureWarned, "EndCapture", 251);
        // The first slot stands in; without any capture there is nothing to close.
        if (state.level == 0)
            return Match(state, s, p, depth + 1);
        l = 0;
    }
    TPatternCapture& capture = state.captures[l];
    const int32_t previous = capture.length;
    capture.length = int32_t(s - capture.start);
    const char* result = Match(state, s, p, depth + 1);
    if (!result)
        capture.length = previous;
    return result;
}

const char* MatchCapture(TPatternMatchState& state, const char* s, char digit)
{
    int l = digit - '1';
    if (l < 0 || l >= state.level || state.captures[l].length == kOpenCapture) {
        WarnOnce(g_matchCaptureWarned, "MatchCapture", 271);
        l = 0;
        if (state.level == 0 || state.captures[0].length == kOpenCapture)
            return nullptr;
    }
    const TPatternCapture& capture = state.captures[l];
    if (state.subjectEnd - s >= capture.length && std::memcmp(capture.start, s, std::size_t(capture.length)) == 0)
        return s + capture.length;
    return nullptr;
}

// p at the x of "/bxy".
const char* MatchBalance(const TPatternMatchState& state, const char* s, const char* p)
{
    if (p[0] == '\0' || p[1] == '\0')
        return nullptr;
    if (s >= state.subjectEnd || *s != p[0])
        return nullptr;
    const char open = p[0];
    const char close = p[1];
    int nesting = 1;
    while (++s < state.subjectEnd) {
        if (*s == close) {
            if (--nesting == 0)
                return s + 1;
        } else if (*s == open) {
            ++nesting;
        }
    }
    return nullptr;
}

const char* Match(TPatternMatchState& state, const char* s, const char* p, int depth)
{
    if (depth > kMaxDepth)
        return nullptr;
    for (;;) {
        switch (*p) {
        case '\0':
            return s;
        case '(':
            return StartCapture(state, s, p + 1, depth);
        case ')':
            return EndCapture(state, s, p + 1, depth);
        case '$':
            if (p[1] == '\0')
                return s == state.subjectEnd ? s : nullptr;
            break;
        case kEscape:
            if (p[1] == 'b') {
                s = MatchBalance(state, s, p + 2);
                if (!s)
                    return nullptr;
                p += 4;
                continue;
            }
            if (p[1] == 'f') {
                p += 2;
                if (*p != '[')
                    return nullptr;
                const char* setEnd = ItemEnd(p);
                if (!setEnd)
                    return nullptr;
                const auto previous = static_cast<unsigned char>(s == state.subjectStart ? '\0' : s[-1]);
                const auto current = static_cast<unsigned char>(s < state.subjectEnd ? *s : '\0');
                if (MatchSet(previous, p, setEnd - 1) || !MatchSet(current, p, setEnd - 1))
                    return nullptr;
                p = setEnd;
                continue;
            }
            if (p[1] >= '1' && p[1] <= '9') {
                s = MatchCapture(state, s, p[1]);
                if (!s)
                    return nullptr;
                p += 2;
                continue;
            }
            break;
        default:
            break;
        }

        const char* itemEnd = ItemEnd(p);
        if (!itemEnd)
            return nullptr;
        if (!MatchItem(state, s, p, itemEnd)) {
            // Items that accept zero repetitions let the pattern go on.
            if (*itemEnd == '*' || *itemEnd == '?' || *itemEnd == '-') {
                p = itemEnd + 1;
                continue;
            }
            return nullptr;
        }
        switch (*itemEnd) {
        case '?':
            if (const char* result = Match(state, s + 1, itemEnd + 1, depth + 1))
                return result;
            p = itemEnd + 1;
            continue;
        case '+':
            return MaxExpand(state, s + 1, p, itemEnd, depth);
        case '*':
            return MaxExpand(state, s, p, itemEnd, depth);
        case '-':
            return MinExpand(state, s, p, itemEnd, depth);
        default:
            ++s;
            p = itemEnd;
            continue;
        }
    }
}

} // namespace

const char* MatchPattern(TPatternMatchState& state, const char* subject, const char* pattern)
{
    if (!subject || !pattern || subject < state.subjectStart || subject > state.subjectEnd)
        return nullptr;
    return Match(state, subject, pattern, 0);
}

QByteArray ExtractCDataSection(const char* text)
{
    static constexpr char kCDataPattern[] = "<!/[CDATA/[{[^/]]*}/]/]>";
    if (!text)
        return {};
    TPatternMatchState state;
    state.subjectStart = text;
    state.subjectEnd = text + std::strlen(text);
    for (const char* s = text; s <= state.subjectEnd; ++s) {
        state.level = 0;
        if (const char* end = MatchPattern(state, s, kCDataPattern))
            return QByteArray(s, end - s);
    }
    return {};
}

bool MatchesWholeRegularExpression(QStringView subject, const QRegularExpression& expression)
{
    const QRegularExpressionMatch match =
        expression.match(subject, 0, QRegularExpression::NormalMatch, QRegularExpression::NoMatchOption);
    return match.hasMatch() && match.capturedStart() == 0 && match.capturedLength() == subject.size();
}
