#pragma once

// A compact backtracking matcher over bytes with "/" as its escape
// character and captures, for short pattern constants of the program.
//   .            any byte
//   /d /l /s /w  digit, letter, blank (space or tab), letter or digit;
//                upper case for the complement
//   /x           any other byte x itself ("/[" a bracket, "//" a slash)
//   [set] [^set] bytes, ranges a-z and the classes above; the first byte
//                after "[" or "[^" always belongs to the set, even "]"
//   * + - ?      after an item: longest first, at least one, shortest
//                first, optional
//   ( )          a capture (at most 32 open at once)
//   /1 ... /9    the text of that capture again
//   /bxy         a balanced run from x to the matching y
//   /f[set]      frontier: the previous byte is not in the set, the next is
//   $            at the end of the pattern: the end of the subject
// Any other byte (curly braces included) matches itself. A malformed
// pattern fails to match; it never reads outside the pattern or subject.

#include <QtCore/QByteArray>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringView>

#include <cstdint>

struct TPatternCapture
{
    const char* start = nullptr;
    int32_t length = -1; // -1 while the capture is still open
};

struct TPatternMatchState
{
    static constexpr int kMaxCaptures = 32;

    const char* subjectStart = nullptr;
    const char* subjectEnd = nullptr;
    int32_t level = 0; // captures opened
    TPatternCapture captures[kMaxCaptures];
};

// Matches the NUL-terminated pattern at subject (inside the state's
// subject); returns the position just after the match, or null.
const char* MatchPattern(TPatternMatchState& state, const char* subject, const char* pattern);

// The first CDATA section of the NUL-terminated text whose content starts
// with "{", ends with "}" and holds no "]", markers included; empty when
// there is none.
QByteArray ExtractCDataSection(const char* text);

// Whether the expression matches the whole subject.
bool MatchesWholeRegularExpression(QStringView subject, const QRegularExpression& expression);
