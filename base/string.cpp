#include "base/string.h"

#include "base/print_format.h"
#include "base/string_interfaces.h"
#include "base/tagged_value.h"

#include <QtCore/QChar>
#include <QtCore/QString>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Halvorn {

struct StringLayout
{
    static_assert(sizeof(StringRef) == 24, "table pointer, buffer, length and flags");
    static_assert(sizeof(String) == 24);
};

namespace {

constexpr int32 kFormatLimit = 4095; // units of the formatting buffer, terminator included

// --- units of either width ---------------------------------------------------

template <class C>
size_t unitLength(const C* text)
{
    if (!text)
        return 0;
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// Comparable value of a unit: unsigned for both widths.
inline uint32 unitValue(char8 c)
{
    return static_cast<uint8>(c);
}
inline uint32 unitValue(char16 c)
{
    return c;
}

// The C runtime's case-insensitive comparisons fold ASCII letters only.
inline uint32 foldAscii(uint32 c)
{
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

// strncmp over length-bounded texts: a text "ends" with a zero unit at its length.
// n < 0 compares the whole texts.
template <class C>
int32 compareUnits(const C* a, size_t lengthA, const C* b, size_t lengthB, int64 n, bool ignoreCase)
{
    const uint64 limit = n < 0 ? std::numeric_limits<uint64>::max() : static_cast<uint64>(n);
    for (uint64 i = 0; i < limit; ++i) {
        uint32 ca = i < lengthA ? unitValue(a[i]) : 0;
        uint32 cb = i < lengthB ? unitValue(b[i]) : 0;
        if (ignoreCase) {
            ca = foldAscii(ca);
            cb = foldAscii(cb);
        }
        if (ca != cb)
            return static_cast<int32>(ca) - static_cast<int32>(cb);
        if (ca == 0)
            return 0;
    }
    return 0;
}

template <class C>
bool unitsMatchAt(const C* text, size_t length, size_t position, const C* sought, size_t soughtLength,
                  bool ignoreCase)
{
    if (position + soughtLength > length)
        return false;
    return compareUnits(text + position, soughtLength, sought, soughtLength, static_cast<int64>(soughtLength),
                        ignoreCase)
        == 0;
}

// --- single characters ---------------------------------------------------------

// A narrow character as a wide one (ANSI); false for zero or no conversion.
bool widenChar(char8 c, char16& out)
{
    if (c == 0)
        return false;
    const char8 text[2] = {c, 0};
    char16 wide[3] = {};
    if (convertNarrowToWide(kCodePageAnsi, text, 1, wide, 2) != 1)
        return false;
    out = wide[0];
    return true;
}

// A wide character as a narrow one; only when it becomes exactly one byte.
bool narrowChar(char16 c, char8& out)
{
    char8 bytes[4] = {};
    if (convertWideToNarrow(kCodePageAnsi, &c, 1, bytes, 4) != 1)
        return false;
    out = bytes[0];
    return true;
}

inline char8 lowerUnit(char8 c)
{
    return toLowerChar(c);
}
inline char16 lowerUnit(char16 c)
{
    return toLowerChar(c);
}

// The space group follows the C runtime's isspace / iswspace; isSpaceChar(char16)
// knows a fixed set instead.
inline bool isSpaceCharOfGroup(char8 c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

inline bool isSpaceCharOfGroup(char16 c)
{
    return QChar(c).isSpace();
}

template <class C>
bool isGroupChar(C c, int32 group)
{
    switch (group) {
    case 0:
        return isSpaceCharOfGroup(c);
    case 1:
        return !isAlnumChar(c);
    case 2:
        return !isAlphaChar(c);
    default:
        return false;
    }
}

// --- copies in the other width ------------------------------------------------------

std::u16string wideCopy(const char8* text, size_t length, bool& ok)
{
    return narrowToWideText(kCodePageAnsi, text, length, &ok);
}

std::string narrowCopy(const char16* text, size_t length, bool& ok)
{
    return wideToNarrowText(kCodePageAnsi, text, length, &ok);
}

// Converts `length` units into a new zero-terminated C-heap buffer; null when the
// text does not convert or memory runs out.
template <class Out, class In>
Out* convertToHeap(int32 (*convert)(uint32, const In*, int32, Out*, int32), uint32 codePage, const In* text,
                   size_t length)
{
    if (!text || length == 0 || length > StringRef::kLengthMask)
        return nullptr;
    const int32 needed = convert(codePage, text, static_cast<int32>(length), nullptr, 0);
    if (needed <= 0)
        return nullptr;
    auto* out = static_cast<Out*>(std::malloc((static_cast<size_t>(needed) + 1) * sizeof(Out)));
    if (!out)
        return nullptr;
    convert(codePage, text, static_cast<int32>(length), out, needed);
    out[needed] = 0;
    return out;
}

// Both operands of a mixed operation on wide text.
struct WideOperand
{
    std::u16string copy;
    const char16* external = nullptr; // the operand's own wide text, when it has one
    size_t length = 0;
    bool ok = true;

    const char16* units() const { return external ? external : copy.data(); }
};

WideOperand asWide(const StringRef& s)
{
    WideOperand operand;
    const size_t length = s.isEmpty() ? 0 : static_cast<size_t>(s.length());
    if (s.isWide()) {
        operand.external = static_cast<const char16*>(s.data());
        operand.length = length;
        return operand;
    }
    operand.copy = wideCopy(static_cast<const char8*>(s.data()), length, operand.ok);
    operand.length = operand.copy.size();
    return operand;
}

std::string asNarrow(const StringRef& s)
{
    const size_t length = s.isEmpty() ? 0 : static_cast<size_t>(s.length());
    if (!s.isWide())
        return std::string(static_cast<const char8*>(s.data()), length);
    bool ok = true;
    return narrowCopy(static_cast<const char16*>(s.data()), length, ok);
}

// --- number scanning ------------------------------------------------------------------

// Tries `format` at each position from 0 (only 0 without scanAnywhere).
template <class T>
bool scanNumber(const std::string& text, const char* format, T& value, bool scanAnywhere)
{
    for (size_t position = 0; position < text.size(); ++position) {
        if (std::sscanf(text.c_str() + position, format, &value) == 1)
            return true;
        if (!scanAnywhere)
            break;
    }
    return false;
}

bool scanInt64(const std::string& text, int64& out, bool scanAnywhere)
{
    long long value = 0;
    if (!scanNumber(text, "%lld", value, scanAnywhere))
        return false;
    out = value;
    return true;
}

bool scanUInt64(const std::string& text, uint64& out, bool scanAnywhere)
{
    unsigned long long value = 0;
    if (!scanNumber(text, "%llu", value, scanAnywhere))
        return false;
    out = value;
    return true;
}

bool scanHexByte(const std::string& text, uint8& out, bool scanAnywhere)
{
    unsigned int value = 0;
    if (!scanNumber(text, "%x", value, scanAnywhere))
        return false;
    out = static_cast<uint8>(value & 0xFF);
    return true;
}

// The part of a string from offset on, as narrow text; false when there is none.
bool narrowFrom(const StringRef& s, int32 offset, std::string& out)
{
    if (s.isEmpty())
        return false;
    if (offset < 0)
        offset = 0;
    if (offset >= s.length())
        return false;
    out = asNarrow(StringRef(s, offset, -1));
    return true;
}

const char8 kEmptyNarrow[1] = {0};
const char16 kEmptyWide[1] = {0};

} // namespace

// === StringRef ========================================================================

StringRef::StringRef(const char8* text, int32 n)
{
    buffer = const_cast<char8*>(text);
    const size_t length = n < 0 ? unitLength(text) : static_cast<size_t>(n);
    lengthAndFlags = static_cast<uint32>(std::min<size_t>(length, kLengthMask));
}

StringRef::StringRef(const char16* text, int32 n)
{
    buffer = const_cast<char16*>(text);
    const size_t length = n < 0 ? unitLength(text) : static_cast<size_t>(n);
    lengthAndFlags = static_cast<uint32>(std::min<size_t>(length, kLengthMask)) | kWideFlag;
}

StringRef::StringRef(const StringRef& other, int32 offset, int32 n)
{
    const uint32 otherLength = other.buffer ? other.rawLength() : 0;
    const uint32 start = offset > 0 ? std::min(static_cast<uint32>(offset), otherLength) : 0;
    const uint32 rest = otherLength - start;
    const uint32 length = n < 0 ? rest : std::min(static_cast<uint32>(n), rest);
    lengthAndFlags = length | (other.lengthAndFlags & kWideFlag);
    if (other.buffer)
        buffer = static_cast<char8*>(other.buffer) + start * (other.isWide() ? 2 : 1);
}

StringRef::StringRef(const TaggedValue& value)
{
    const uint16 kind = value.typeWithoutOwnership();
    if (kind == TaggedValue::kNarrowText)
        *this = StringRef(value.value.narrow);
    else if (kind == TaggedValue::kWideText)
        *this = StringRef(value.value.wide);
}

int32 StringRef::length() const
{
    return static_cast<int32>(rawLength());
}

const char8* StringRef::narrowText() const
{
    return !isWide() && buffer ? narrowBuffer() : kEmptyNarrow;
}

const char16* StringRef::wideText() const
{
    return isWide() && buffer ? wideBuffer() : kEmptyWide;
}

const char16* StringRef::text() const
{
    return wideText();
}

const void* StringRef::data() const
{
    return buffer;
}

char8 StringRef::narrowCharAt(int32 index) const
{
    if (isWide() || !buffer || index < 0 || static_cast<uint32>(index) >= rawLength())
        return 0;
    return narrowBuffer()[index];
}

char16 StringRef::wideCharAt(int32 index) const
{
    if (!isWide() || !buffer || index < 0 || static_cast<uint32>(index) >= rawLength())
        return 0;
    return wideBuffer()[index];
}

bool StringRef::isCharAt(int32 index, char8 c) const
{
    if (isEmpty() || index < 0 || index >= length())
        return c == 0;
    if (!isWide())
        return narrowBuffer()[index] == c;
    char16 wide = 0;
    return widenChar(c, wide) && wideBuffer()[index] == wide;
}

bool StringRef::isCharAt(int32 index, char16 c) const
{
    if (isEmpty() || index < 0 || index >= length())
        return c == 0;
    if (isWide())
        return wideBuffer()[index] == c;
    char8 narrowed = 0;
    return narrowChar(c, narrowed) && narrowBuffer()[index] == narrowed;
}

bool StringRef::extractTo(String& result, int32 index, int32 n) const
{
    if (isEmpty() || index < 0 || index >= length())
        return false;
    const uint32 rest = rawLength() - static_cast<uint32>(index);
    const uint32 count = n < 0 ? rest : std::min(static_cast<uint32>(n), rest);
    const size_t unit = isWide() ? 2 : 1;
    return result.setUnits(static_cast<const char8*>(buffer) + static_cast<size_t>(index) * unit, count, isWide());
}

int32 StringRef::copyNarrowTo(char8* out, int32 index, int32 n) const
{
    if (!out)
        return 0;
    out[0] = 0;
    if (isEmpty() || index < 0 || index >= length())
        return 0;
    const std::string narrowed = isWide() ? asNarrow(*this) : std::string(narrowBuffer(), rawLength());
    if (static_cast<size_t>(index) >= narrowed.size())
        return 0;
    const size_t rest = narrowed.size() - static_cast<size_t>(index);
    const size_t count = n < 0 ? rest : std::min(static_cast<size_t>(n), rest);
    std::memcpy(out, narrowed.data() + index, count);
    out[count] = 0;
    return static_cast<int32>(count);
}

int32 StringRef::copyWideTo(char16* out, int32 index, int32 n) const
{
    if (!out)
        return 0;
    out[0] = 0;
    if (isEmpty() || index < 0 || index >= length())
        return 0;
    const WideOperand wide = asWide(*this);
    if (!wide.ok || static_cast<size_t>(index) >= wide.length)
        return 0;
    const size_t rest = wide.length - static_cast<size_t>(index);
    const size_t count = n < 0 ? rest : std::min(static_cast<size_t>(n), rest);
    std::memcpy(out, wide.units() + index, count * sizeof(char16));
    out[count] = 0;
    return static_cast<int32>(count);
}

void StringRef::copyToResult(IStringResult* result) const
{
    if (!result)
        return;
    if (isWide()) {
        void* found = nullptr;
        if (result->queryInterface(IStringHolder::iid.toTUID(), &found) == S_OK && found) {
            auto* holder = static_cast<IStringHolder*>(found);
            const std::u16string text(wideText(), isEmpty() ? 0 : rawLength());
            holder->setWide(text.c_str());
            holder->release();
            return;
        }
        result->setText(asNarrow(*this).c_str());
        return;
    }
    const std::string text(narrowText(), isEmpty() ? 0 : rawLength());
    result->setText(text.c_str());
}

void StringRef::copyToHolder(IStringHolder& holder) const
{
    if (isWide()) {
        const std::u16string text(wideText(), isEmpty() ? 0 : rawLength());
        holder.setWide(text.c_str());
    } else {
        const std::string text(narrowText(), isEmpty() ? 0 : rawLength());
        holder.setNarrow(text.c_str());
    }
}

int32 StringRef::compare(const StringRef& other, int32 n, bool ignoreCase) const
{
    return compareAt(0, other, n, ignoreCase);
}

int32 StringRef::compareAt(int32 index, const StringRef& other, int32 n, bool ignoreCase) const
{
    if (n == 0)
        return 0;
    if (other.isEmpty())
        return isEmpty() ? 0 : 1;
    if (isEmpty())
        return -1;
    if (index < 0)
        index = 0;
    if (index >= length())
        return -1;
    const StringRef self(*this, index, -1);
    if (self.isWide() == other.isWide()) {
        if (self.isWide())
            return compareUnits(self.wideBuffer(), self.rawLength(), other.wideBuffer(), other.rawLength(), n,
                                ignoreCase);
        return compareUnits(self.narrowBuffer(), self.rawLength(), other.narrowBuffer(), other.rawLength(), n,
                            ignoreCase);
    }
    const WideOperand a = asWide(self);
    const WideOperand b = asWide(other);
    if (!a.ok || !b.ok)
        return isWide() ? -1 : 1;
    return compareUnits(a.units(), a.length, b.units(), b.length, n, ignoreCase);
}

int32 StringRef::compareNatural(const StringRef& other, bool ignoreCase) const
{
    if (other.isEmpty())
        return isEmpty() ? 0 : 1;
    if (isEmpty())
        return -1;
    if (isWide() == other.isWide() && !isWide()) {
        const std::string a(narrowBuffer(), rawLength());
        const std::string b(other.narrowBuffer(), other.rawLength());
        return Halvorn::compareNatural(a.c_str(), b.c_str(), !ignoreCase);
    }
    // A failed conversion compares as the empty text.
    const WideOperand wideA = asWide(*this);
    const WideOperand wideB = asWide(other);
    const std::u16string a = wideA.ok ? std::u16string(wideA.units(), wideA.length) : std::u16string();
    const std::u16string b = wideB.ok ? std::u16string(wideB.units(), wideB.length) : std::u16string();
    return Halvorn::compareNatural(a.c_str(), b.c_str(), !ignoreCase);
}

namespace {

// Prefix (atEnd false) or suffix test on texts of one width.
template <class C>
bool affixMatches(const C* text, size_t length, const C* affix, size_t affixLength, bool ignoreCase, bool atEnd)
{
    if (length < affixLength)
        return false;
    return unitsMatchAt(text, length, atEnd ? length - affixLength : 0, affix, affixLength, ignoreCase);
}

bool affixMatches(const StringRef& self, const StringRef& other, bool ignoreCase, bool atEnd)
{
    if (other.isEmpty())
        return self.isEmpty();
    if (self.isEmpty())
        return false;
    const auto length = static_cast<size_t>(self.length());
    const auto otherLength = static_cast<size_t>(other.length());
    if (self.isWide() == other.isWide()) {
        if (self.isWide())
            return affixMatches(static_cast<const char16*>(self.data()), length,
                                static_cast<const char16*>(other.data()), otherLength, ignoreCase, atEnd);
        return affixMatches(static_cast<const char8*>(self.data()), length, static_cast<const char8*>(other.data()),
                            otherLength, ignoreCase, atEnd);
    }
    const WideOperand a = asWide(self);
    const WideOperand b = asWide(other);
    return a.ok && b.ok && affixMatches(a.units(), a.length, b.units(), b.length, ignoreCase, atEnd);
}

} // namespace

bool StringRef::startsWith(const StringRef& other, bool ignoreCase) const
{
    return affixMatches(*this, other, ignoreCase, false);
}

bool StringRef::endsWith(const StringRef& other, bool ignoreCase) const
{
    return affixMatches(*this, other, ignoreCase, true);
}

bool StringRef::contains(const StringRef& other, bool ignoreCase) const
{
    return findForward(0, other, -1, ignoreCase, -1) >= 0;
}

namespace {

template <class C>
int32 findTextForward(const C* text, size_t length, int32 start, const C* sought, size_t soughtLength,
                      bool ignoreCase, int32 endIndex)
{
    if (soughtLength == 0 || length == 0)
        return -1;
    const size_t last = endIndex >= 0 && static_cast<size_t>(endIndex) < length ? static_cast<size_t>(endIndex)
                                                                                : length - 1;
    for (size_t position = static_cast<size_t>(std::max(start, 0)); position <= last; ++position)
        if (unitsMatchAt(text, length, position, sought, soughtLength, ignoreCase))
            return static_cast<int32>(position);
    return -1;
}

template <class C>
int32 findTextBackward(const C* text, size_t length, int32 start, const C* sought, size_t soughtLength,
                       bool ignoreCase)
{
    if (soughtLength == 0 || length == 0)
        return -1;
    const size_t first = start < 0 || static_cast<size_t>(start) >= length ? length - 1 : static_cast<size_t>(start);
    for (size_t position = first + 1; position-- > 0;)
        if (unitsMatchAt(text, length, position, sought, soughtLength, ignoreCase))
            return static_cast<int32>(position);
    return -1;
}

template <class C>
bool unitEquals(C a, C b, bool ignoreCase)
{
    return ignoreCase ? lowerUnit(a) == lowerUnit(b) : a == b;
}

template <class C>
int32 findUnitForward(const C* units, int32 length, int32 start, C c, bool ignoreCase, int32 endIndex)
{
    const int32 last = endIndex >= 0 && endIndex < length ? endIndex : length - 1;
    for (int32 i = std::max(start, 0); i <= last; ++i)
        if (unitEquals(units[i], c, ignoreCase))
            return i;
    return -1;
}

template <class C>
int32 findUnitBackward(const C* units, int32 length, int32 start, C c, bool ignoreCase)
{
    const int32 first = start < 0 || start >= length ? length - 1 : start;
    for (int32 i = first; i >= 0; --i)
        if (unitEquals(units[i], c, ignoreCase))
            return i;
    return -1;
}

template <class C>
int32 countUnits(const C* units, int32 length, int32 start, C c, bool ignoreCase)
{
    int32 count = 0;
    for (int32 i = std::max(start, 0); i < length; ++i)
        count += unitEquals(units[i], c, ignoreCase) ? 1 : 0;
    return count;
}

} // namespace

int32 StringRef::findForward(int32 start, const StringRef& other, int32 n, bool ignoreCase, int32 endIndex) const
{
    if (isEmpty() || other.isEmpty())
        return -1;
    auto soughtLength = [n](size_t available) {
        return n < 0 ? available : std::min(static_cast<size_t>(n), available);
    };
    if (isWide() == other.isWide()) {
        if (isWide())
            return findTextForward(wideBuffer(), rawLength(), start, other.wideBuffer(),
                                   soughtLength(other.rawLength()), ignoreCase, endIndex);
        return findTextForward(narrowBuffer(), rawLength(), start, other.narrowBuffer(),
                               soughtLength(other.rawLength()), ignoreCase, endIndex);
    }
    const WideOperand a = asWide(*this);
    const WideOperand b = asWide(other);
    if (!a.ok || !b.ok)
        return -1;
    return findTextForward(a.units(), a.length, start, b.units(), soughtLength(b.length), ignoreCase, endIndex);
}

int32 StringRef::findForward(int32 start, char8 c, bool ignoreCase, int32 endIndex) const
{
    if (isWide()) {
        char16 wide = 0;
        return widenChar(c, wide) ? findForward(start, wide, ignoreCase, endIndex) : -1;
    }
    return isEmpty() ? -1 : findUnitForward(narrowBuffer(), length(), start, c, ignoreCase, endIndex);
}

int32 StringRef::findForward(int32 start, char16 c, bool ignoreCase, int32 endIndex) const
{
    if (!isWide()) {
        char8 narrowed = 0;
        return narrowChar(c, narrowed) ? findForward(start, narrowed, ignoreCase, endIndex) : -1;
    }
    return isEmpty() ? -1 : findUnitForward(wideBuffer(), length(), start, c, ignoreCase, endIndex);
}

int32 StringRef::findBackward(int32 start, const StringRef& other, int32 n, bool ignoreCase) const
{
    if (isEmpty() || other.isEmpty())
        return -1;
    auto soughtLength = [n](size_t available) {
        return n < 0 ? available : std::min(static_cast<size_t>(n), available);
    };
    if (isWide() == other.isWide()) {
        if (isWide())
            return findTextBackward(wideBuffer(), rawLength(), start, other.wideBuffer(),
                                    soughtLength(other.rawLength()), ignoreCase);
        return findTextBackward(narrowBuffer(), rawLength(), start, other.narrowBuffer(),
                                soughtLength(other.rawLength()), ignoreCase);
    }
    const WideOperand a = asWide(*this);
    const WideOperand b = asWide(other);
    if (!a.ok || !b.ok)
        return -1;
    return findTextBackward(a.units(), a.length, start, b.units(), soughtLength(b.length), ignoreCase);
}

int32 StringRef::findBackward(int32 start, char8 c, bool ignoreCase) const
{
    if (isWide()) {
        char16 wide = 0;
        return widenChar(c, wide) ? findBackward(start, wide, ignoreCase) : -1;
    }
    return isEmpty() ? -1 : findUnitBackward(narrowBuffer(), length(), start, c, ignoreCase);
}

int32 StringRef::findBackward(int32 start, char16 c, bool ignoreCase) const
{
    if (!isWide()) {
        char8 narrowed = 0;
        return narrowChar(c, narrowed) ? findBackward(start, narrowed, ignoreCase) : -1;
    }
    return isEmpty() ? -1 : findUnitBackward(wideBuffer(), length(), start, c, ignoreCase);
}

int32 StringRef::countChar(char8 c, int32 start, bool ignoreCase) const
{
    if (isWide()) {
        char16 wide = 0;
        return widenChar(c, wide) ? countChar(wide, start, ignoreCase) : -1;
    }
    return countUnits(narrowBuffer(), isEmpty() ? 0 : length(), start, c, ignoreCase);
}

int32 StringRef::countChar(char16 c, int32 start, bool ignoreCase) const
{
    if (!isWide()) {
        char8 narrowed = 0;
        return narrowChar(c, narrowed) ? countChar(narrowed, start, ignoreCase) : -1;
    }
    return countUnits(wideBuffer(), isEmpty() ? 0 : length(), start, c, ignoreCase);
}

namespace {

template <class C>
int32 firstDifferenceOf(const C* a, size_t lengthA, const C* b, size_t lengthB, bool ignoreCase)
{
    for (size_t i = 0;; ++i) {
        C ca = i < lengthA ? a[i] : C(0);
        C cb = i < lengthB ? b[i] : C(0);
        if (ignoreCase) {
            ca = lowerUnit(ca);
            cb = lowerUnit(cb);
        }
        if (ca != cb)
            return static_cast<int32>(i);
        if (ca == 0)
            return -1;
    }
}

} // namespace

int32 StringRef::firstDifference(const StringRef& other, bool ignoreCase) const
{
    const size_t lengthA = isEmpty() ? 0 : rawLength();
    const size_t lengthB = other.isEmpty() ? 0 : other.rawLength();
    if (isWide() == other.isWide()) {
        if (isWide())
            return firstDifferenceOf(wideBuffer(), lengthA, other.wideBuffer(), lengthB, ignoreCase);
        return firstDifferenceOf(narrowBuffer(), lengthA, other.narrowBuffer(), lengthB, ignoreCase);
    }
    const WideOperand a = asWide(*this);
    const WideOperand b = asWide(other);
    if (!a.ok || !b.ok)
        return -1;
    return firstDifferenceOf(a.units(), a.length, b.units(), b.length, ignoreCase);
}

bool StringRef::isDigitAt(int32 index) const
{
    if (isEmpty() || index < 0 || index >= length())
        return false;
    return isWide() ? isDigitChar(wideBuffer()[index]) : isDigitChar(narrowBuffer()[index]);
}

bool StringRef::parseDouble(double& out, int32 offset, bool scanAnywhere) const
{
    if (isEmpty())
        return false;
    if (offset < 0)
        offset = 0;
    if (offset >= length())
        return false;
    // Only the first comma is read as a decimal point: "1,5" is 1.5.
    std::string text = asNarrow(StringRef(*this, offset, -1));
    const size_t comma = text.find(',');
    if (comma != std::string::npos)
        text[comma] = '.';
    return scanNumber(text, "%lf", out, scanAnywhere);
}

bool StringRef::parseInt64(int64& out, int32 offset, bool scanAnywhere) const
{
    std::string text;
    return narrowFrom(*this, offset, text) && scanInt64(text, out, scanAnywhere);
}

bool StringRef::parseUInt64(uint64& out, int32 offset, bool scanAnywhere) const
{
    std::string text;
    return narrowFrom(*this, offset, text) && scanUInt64(text, out, scanAnywhere);
}

bool StringRef::parseInt32(int32& out, int32 offset, bool scanAnywhere) const
{
    int64 value = 0;
    if (!parseInt64(value, offset, scanAnywhere))
        return false;
    out = static_cast<int32>(static_cast<uint32>(static_cast<uint64>(value) & 0xFFFFFFFFu));
    return true;
}

bool StringRef::parseUInt32(uint32& out, int32 offset, bool scanAnywhere) const
{
    uint64 value = 0;
    if (!parseUInt64(value, offset, scanAnywhere))
        return false;
    out = static_cast<uint32>(value & 0xFFFFFFFFu);
    return true;
}

bool StringRef::parseHexByte(uint8& out, int32 offset, bool scanAnywhere) const
{
    std::string text;
    return narrowFrom(*this, offset, text) && scanHexByte(text, out, scanAnywhere);
}

int32 StringRef::trailingDigitsStart(int32 width) const
{
    if (isEmpty())
        return -1;
    int32 start = length();
    while (start > 0 && isDigitAt(start - 1))
        --start;
    if (start == length())
        return -1;
    if (width != 0 && length() - start != width)
        return -1;
    return start;
}

int64 StringRef::trailingNumber(int64 fallback) const
{
    const int32 start = trailingDigitsStart(0);
    int64 value = 0;
    if (start < 0 || !parseInt64(value, start, false))
        return fallback;
    return value;
}

void StringRef::toTaggedValue(TaggedValue& value) const
{
    if (isWide())
        value.setWideText(wideText(), false);
    else
        value.setNarrowText(narrowText(), false);
}

bool StringRef::isAscii() const
{
    for (int32 i = 0; i < (isEmpty() ? 0 : length()); ++i) {
        const uint32 unit = isWide() ? unitValue(wideBuffer()[i]) : unitValue(narrowBuffer()[i]);
        if (unit > 127)
            return false;
    }
    return true;
}

bool StringRef::isComposed(int32 form) const
{
    if (form != 0 || !isWide())
        return false;
    const QString text = QString::fromUtf16(isEmpty() ? u"" : wideBuffer(), isEmpty() ? 0 : length());
    return text.normalized(QString::NormalizationForm_C).size() == text.size();
}

// === String ===========================================================================

String::String()
{
    setWideFlag(true);
}

String::String(const char8* text, uint32 codePage, int32 n, bool terminated)
{
    setWideFlag(true);
    if (!text)
        return;
    const size_t textLength = terminated ? unitLength(text) : 0;
    if (terminated && (n < 0 || static_cast<size_t>(n) == textLength)) {
        // The whole text converts directly; invalid text leaves the string empty.
        if (char16* wide = convertToHeap(convertNarrowToWide, codePage, text, textLength))
            adoptBuffer(wide, true);
        return;
    }
    if (n < 0)
        return;
    const size_t count = terminated ? std::min(static_cast<size_t>(n), textLength) : static_cast<size_t>(n);
    if (setUnits(text, static_cast<uint32>(count), false))
        makeWide(codePage);
}

String::String(const char8* text, int32 n, bool terminated)
{
    assign(text, n, terminated);
}

String::String(const char16* text, int32 n, bool terminated)
{
    setWideFlag(true);
    assign(text, n, terminated);
}

String::String(const StringRef& other, int32 n)
{
    setWideFlag(true);
    assign(other, n);
}

String::String(const String& other) : String(static_cast<const StringRef&>(other), -1) {}

String::String(String&& other) noexcept
{
    buffer = other.buffer;
    lengthAndFlags = other.lengthAndFlags & (kLengthMask | kWideFlag);
    other.buffer = nullptr;
    other.setRawLength(0);
}

String::String(const TaggedValue& value)
{
    setWideFlag(true);
    fromTaggedValue(value);
}

String::String(IStringHolder* holder)
{
    setWideFlag(true);
    if (!holder)
        return;
    if (holder->isWide())
        assign(holder->getWide());
    else
        assign(holder->getNarrow());
}

String::~String()
{
    std::free(buffer);
    buffer = nullptr;
    lengthAndFlags &= kUnusedFlag;
}

String& String::operator=(const String& other)
{
    return assign(other);
}

String& String::operator=(const StringRef& other)
{
    return assign(other);
}

String& String::operator=(String&& other) noexcept
{
    takeFrom(other);
    return *this;
}

String& String::operator=(const char8* text)
{
    return assign(text);
}

String& String::operator=(const char16* text)
{
    return assign(text);
}

// --- storage ------------------------------------------------------------------------

void String::clearToEmpty()
{
    std::free(buffer);
    buffer = nullptr;
    setRawLength(0);
}

bool String::resize(uint32 newLength, bool wide)
{
    if (newLength > kLengthMask)
        return false;
    if (newLength == 0) {
        clearToEmpty();
        setWideFlag(wide);
        return true;
    }
    const size_t unit = wide ? 2 : 1;
    const size_t oldBytes = buffer ? (static_cast<size_t>(rawLength()) + 1) * (isWide() ? 2 : 1) : 0;
    const size_t newBytes = (static_cast<size_t>(newLength) + 1) * unit;
    if (newBytes != oldBytes) {
        void* grown = std::realloc(buffer, newBytes);
        if (!grown)
            return false;
        buffer = grown;
    }
    setWideFlag(wide);
    setRawLength(newLength);
    if (wide)
        static_cast<char16*>(buffer)[newLength] = 0;
    else
        static_cast<char8*>(buffer)[newLength] = 0;
    return true;
}

bool String::setUnits(const void* units, uint32 n, bool wide)
{
    if (n > kLengthMask)
        return false;
    if (n == 0 || !units) {
        clearToEmpty();
        setWideFlag(wide);
        return true;
    }
    const size_t unit = wide ? 2 : 1;
    void* fresh = std::malloc((static_cast<size_t>(n) + 1) * unit);
    if (!fresh)
        return false;
    std::memcpy(fresh, units, static_cast<size_t>(n) * unit);
    if (wide)
        static_cast<char16*>(fresh)[n] = 0;
    else
        static_cast<char8*>(fresh)[n] = 0;
    std::free(buffer);
    buffer = fresh;
    setWideFlag(wide);
    setRawLength(n);
    return true;
}

// Replaces removeCount units at index by n units of this string's width.
bool String::insertUnits(uint32 index, uint32 removeCount, const void* units, uint32 n, bool wide)
{
    const uint32 length = isEmpty() ? 0 : rawLength();
    if (index > length || removeCount > length - index)
        return false;
    const uint64 newLength = static_cast<uint64>(length) - removeCount + n;
    if (newLength > kLengthMask)
        return false;
    const size_t unit = wide ? 2 : 1;
    // The inserted units may lie inside this buffer: copy them first.
    std::string saved(static_cast<const char*>(units), static_cast<size_t>(n) * unit);
    const uint32 tail = length - index - removeCount;
    if (newLength > length) {
        if (!resize(static_cast<uint32>(newLength), wide))
            return false;
    }
    char* bytes = static_cast<char*>(buffer);
    if (bytes) {
        std::memmove(bytes + (index + n) * unit, bytes + (index + removeCount) * unit, tail * unit);
        std::memcpy(bytes + index * unit, saved.data(), saved.size());
    }
    if (newLength < length)
        return resize(static_cast<uint32>(newLength), wide);
    return true;
}

bool String::convertInPlace(bool toWide) const
{
    auto* self = const_cast<String*>(this);
    return toWide ? self->makeWide(kCodePageAnsi) : self->makeNarrow(kCodePageAnsi);
}

// Mixed-width edits: a narrow string that receives wide text becomes wide first.
bool String::matchWidthFor(bool incomingWide)
{
    if (incomingWide && !isWide())
        return makeWide(kCodePageAnsi);
    return true;
}

// --- accessors that convert in place --------------------------------------------------

const char8* String::narrowText() const
{
    if (isWide() && !isEmpty())
        convertInPlace(false);
    return isWide() ? kEmptyNarrow : StringRef::narrowText();
}

const char16* String::wideText() const
{
    if (!isWide() && !isEmpty())
        convertInPlace(true);
    return StringRef::wideText();
}

char8 String::narrowCharAt(int32 index) const
{
    if (isWide() && !isEmpty())
        convertInPlace(false);
    return StringRef::narrowCharAt(index);
}

char16 String::wideCharAt(int32 index) const
{
    if (!isWide() && !isEmpty())
        convertInPlace(true);
    return StringRef::wideCharAt(index);
}

// --- assignment -------------------------------------------------------------------------

String& String::assign(const StringRef& other, int32 n)
{
    if (other.buffer && other.buffer == buffer)
        return *this;
    const uint32 available = other.isEmpty() ? 0 : other.rawLength();
    const uint32 count = n < 0 ? available : std::min(static_cast<uint32>(n), available);
    setUnits(other.buffer, count, other.isWide());
    return *this;
}

namespace {

// Units a text assignment copies; more than the length limit when it cannot.
template <class C>
size_t unitsToCopy(const C* text, int32 n, bool terminated)
{
    if (!terminated)
        return n < 0 ? 0 : static_cast<size_t>(n);
    const size_t length = unitLength(text);
    return n < 0 ? length : std::min(static_cast<size_t>(n), length);
}

} // namespace

String& String::assign(const char8* text, int32 n, bool terminated)
{
    const size_t count = unitsToCopy(text, n, terminated);
    if ((!text || text != buffer) && count <= kLengthMask)
        setUnits(text, static_cast<uint32>(count), false);
    return *this;
}

String& String::assign(const char16* text, int32 n, bool terminated)
{
    const size_t count = unitsToCopy(text, n, terminated);
    if ((!text || text != buffer) && count <= kLengthMask)
        setUnits(text, static_cast<uint32>(count), true);
    return *this;
}

template <class C>
String& String::assignRepeated(C c, int32 n)
{
    constexpr bool kWide = sizeof(C) == 2;
    if (n <= 0 || c == 0)
        setUnits(nullptr, 0, kWide);
    else if (resize(static_cast<uint32>(n), kWide))
        std::fill_n(static_cast<C*>(buffer), n, c);
    return *this;
}

String& String::assign(char8 c, int32 n)
{
    return assignRepeated(c, n);
}

String& String::assign(char16 c, int32 n)
{
    return assignRepeated(c, n);
}

bool String::assignUtf8(const char8* text)
{
    clearToEmpty();
    setWideFlag(false);
    if (!text || !*text) {
        setWideFlag(true);
        return true;
    }
    char16* wide = convertToHeap(convertNarrowToWide, kCodePageUtf8, text, unitLength(text));
    if (!wide)
        return false;
    adoptBuffer(wide, true);
    return true;
}

// --- appending and inserting ------------------------------------------------------------

String& String::append(const StringRef& other, int32 n)
{
    if (other.isEmpty())
        return *this;
    const uint32 count = n < 0 ? other.rawLength() : std::min(static_cast<uint32>(n), other.rawLength());
    return insertAt(isEmpty() ? 0 : length(), StringRef(other, 0, static_cast<int32>(count)), -1);
}

String& String::append(const char8* text, int32 n)
{
    return append(StringRef(text), n);
}

String& String::append(const char16* text, int32 n)
{
    return append(StringRef(text), n);
}

String& String::append(char8 c, int32 n)
{
    // A zero character adds nothing, so that the length stays the text's length.
    if (n <= 0 || c == 0)
        return *this;
    std::string units(static_cast<size_t>(n), c);
    return append(StringRef(units.data(), n), -1);
}

String& String::append(char16 c, int32 n)
{
    if (n <= 0 || c == 0)
        return *this;
    std::u16string units(static_cast<size_t>(n), c);
    return append(StringRef(units.data(), n), -1);
}

String& String::insertAt(int32 index, const StringRef& other, int32 n)
{
    if (index < 0 || index > (isEmpty() ? 0 : length()) || other.isEmpty() || n == 0)
        return *this;
    const uint32 count = n < 0 ? other.rawLength() : std::min(static_cast<uint32>(n), other.rawLength());
    if (isEmpty() && index == 0) {
        // Into an empty string the text comes in its own width, as with assign.
        std::string saved(static_cast<const char*>(other.buffer), count * (other.isWide() ? 2 : 1));
        setUnits(saved.data(), count, other.isWide());
        return *this;
    }
    if (!matchWidthFor(other.isWide()))
        return *this;
    if (isWide() == other.isWide()) {
        insertUnits(static_cast<uint32>(index), 0, other.buffer, count, isWide());
        return *this;
    }
    // A narrow text into a wide string goes through a wide copy.
    bool ok = true;
    const std::u16string wide = wideCopy(other.narrowBuffer(), count, ok);
    if (ok && !wide.empty())
        insertUnits(static_cast<uint32>(index), 0, wide.data(), static_cast<uint32>(wide.size()), true);
    return *this;
}

String& String::insertAt(int32 index, const char8* text, int32 n)
{
    return insertAt(index, StringRef(text), n);
}

String& String::insertAt(int32 index, const char16* text, int32 n)
{
    return insertAt(index, StringRef(text), n);
}

String& String::replace(int32 index, int32 count, const StringRef& other, int32 n)
{
    const uint32 length = isEmpty() ? 0 : rawLength();
    if (index < 0 || static_cast<uint32>(index) > length || count == 0 || !other.buffer)
        return *this;
    const uint32 rest = length - static_cast<uint32>(index);
    const uint32 removeCount = count < 0 ? rest : std::min(static_cast<uint32>(count), rest);
    const uint32 available = other.isEmpty() ? 0 : other.rawLength();
    const uint32 insertCount = n < 0 ? available : std::min(static_cast<uint32>(n), available);
    if (insertCount == 0) {
        insertUnits(static_cast<uint32>(index), removeCount, nullptr, 0, isWide());
        return *this;
    }
    if (!matchWidthFor(other.isWide()))
        return *this;
    if (isWide() == other.isWide()) {
        insertUnits(static_cast<uint32>(index), removeCount, other.buffer, insertCount, isWide());
        return *this;
    }
    bool ok = true;
    const std::u16string wide = wideCopy(other.narrowBuffer(), insertCount, ok);
    if (ok)
        insertUnits(static_cast<uint32>(index), removeCount, wide.data(), static_cast<uint32>(wide.size()), true);
    return *this;
}

String& String::replace(int32 index, int32 count, const char8* text, int32 n)
{
    if (!text)
        return *this;
    return replace(index, count, StringRef(text), n);
}

String& String::replace(int32 index, int32 count, const char16* text, int32 n)
{
    if (!text)
        return *this;
    return replace(index, count, StringRef(text), n);
}

namespace {

// Both texts in the string's width: a narrow string meeting wide texts becomes
// wide, narrow texts meeting a wide string are widened.
template <class C>
int32 replaceAll(String& s, const C* from, const C* to, bool all, bool ignoreCase)
{
    if (!from || !to)
        return 0;
    constexpr bool kWideTexts = sizeof(C) == 2;
    if (kWideTexts && !s.isWide() && !s.makeWide(kCodePageAnsi))
        return 0;
    WideOperand wideFrom;
    WideOperand wideTo;
    StringRef sought(from);
    StringRef replacement(to);
    if (!kWideTexts && s.isWide()) {
        wideFrom = asWide(sought);
        wideTo = asWide(replacement);
        if (!wideFrom.ok || !wideTo.ok)
            return 0;
        sought = StringRef(wideFrom.units(), static_cast<int32>(wideFrom.length));
        replacement = StringRef(wideTo.units(), static_cast<int32>(wideTo.length));
    }
    // The texts may lie inside the string's own buffer.
    const String soughtCopy(sought);
    const String replacementCopy(replacement);
    int32 count = 0;
    int32 start = 0;
    for (;;) {
        const int32 found = s.findForward(start, soughtCopy, -1, ignoreCase, -1);
        if (found < 0)
            break;
        s.remove(found, soughtCopy.length());
        s.insertAt(found, replacementCopy, -1);
        ++count;
        if (!all)
            break;
        start = found + replacementCopy.length();
    }
    return count;
}

} // namespace

int32 String::replaceText(const char8* from, const char8* to, bool all, bool ignoreCase)
{
    return replaceAll(*this, from, to, all, ignoreCase);
}

int32 String::replaceText(const char16* from, const char16* to, bool all, bool ignoreCase)
{
    return replaceAll(*this, from, to, all, ignoreCase);
}

String& String::remove(int32 index, int32 n)
{
    if (isEmpty() || index < 0 || index >= length() || n == 0)
        return *this;
    const uint32 rest = rawLength() - static_cast<uint32>(index);
    const uint32 count = n < 0 ? rest : std::min(static_cast<uint32>(n), rest);
    insertUnits(static_cast<uint32>(index), count, nullptr, 0, isWide());
    return *this;
}

bool String::removeSubstring(const StringRef& other, bool all)
{
    if (isEmpty() || other.isEmpty() || !matchWidthFor(other.isWide()))
        return false;
    const WideOperand wideOther = isWide() && !other.isWide() ? asWide(other) : WideOperand {};
    if (!wideOther.ok)
        return false;
    const StringRef sought = isWide() && !other.isWide()
        ? StringRef(wideOther.units(), static_cast<int32>(wideOther.length))
        : other;
    bool removed = false;
    for (;;) {
        const int32 found = findForward(0, sought, -1, false, -1);
        if (found < 0)
            break;
        remove(found, sought.length());
        removed = true;
        if (!all)
            break;
    }
    return removed;
}

namespace {

template <class C>
bool unitInSet(C unit, const std::basic_string<C>& set)
{
    return set.find(unit) != std::basic_string<C>::npos;
}

template <class C>
bool replaceUnitsIn(C* units, uint32 length, const std::basic_string<C>& set, C by)
{
    bool replaced = false;
    for (uint32 i = 0; i < length; ++i) {
        if (unitInSet(units[i], set)) {
            units[i] = by;
            replaced = true;
        }
    }
    return replaced;
}

// Keeps the units for which keep() is true; returns whether any was dropped.
template <class C, class Keep>
bool filterUnits(C* units, uint32 length, uint32& newLength, Keep keep)
{
    uint32 out = 0;
    for (uint32 i = 0; i < length; ++i)
        if (keep(units[i]))
            units[out++] = units[i];
    newLength = out;
    return out != length;
}

} // namespace

bool String::removeCharsOf(const char8* set)
{
    if (!set || isEmpty())
        return true;
    std::u16string wideSet;
    if (isWide()) {
        bool ok = true;
        wideSet = wideCopy(set, unitLength(set), ok);
        if (!ok)
            return false;
    }
    uint32 newLength = 0;
    bool changed = false;
    if (isWide())
        changed = filterUnits(static_cast<char16*>(buffer), rawLength(), newLength,
                              [&wideSet](char16 u) { return !unitInSet(u, wideSet); });
    else {
        const std::string narrowSet(set);
        changed = filterUnits(static_cast<char8*>(buffer), rawLength(), newLength,
                              [&narrowSet](char8 u) { return !unitInSet(u, narrowSet); });
    }
    if (changed)
        resize(newLength, isWide());
    return true;
}

bool String::removeCharsOf(const char16* set)
{
    if (!set || isEmpty())
        return true;
    // A narrow string is made wide, so that no multi-byte character is split.
    if (!matchWidthFor(true))
        return false;
    const std::u16string wideSet(set);
    uint32 newLength = 0;
    if (filterUnits(static_cast<char16*>(buffer), rawLength(), newLength,
                    [&wideSet](char16 u) { return !unitInSet(u, wideSet); }))
        resize(newLength, true);
    return true;
}

void String::removeGroup(int32 group)
{
    if (isEmpty() || group < 0 || group > 2)
        return;
    uint32 newLength = 0;
    bool changed = false;
    if (isWide())
        changed = filterUnits(static_cast<char16*>(buffer), rawLength(), newLength,
                              [group](char16 u) { return !isGroupChar(u, group); });
    else
        changed = filterUnits(static_cast<char8*>(buffer), rawLength(), newLength,
                              [group](char8 u) { return !isGroupChar(u, group); });
    if (changed)
        resize(newLength, isWide());
}

bool String::trim(int32 group)
{
    if (isEmpty() || group < 0 || group > 2)
        return false;
    const uint32 length = rawLength();
    auto inGroup = [this, group](uint32 i) {
        return isWide() ? isGroupChar(wideBuffer()[i], group) : isGroupChar(narrowBuffer()[i], group);
    };
    uint32 first = 0;
    while (first < length && inGroup(first))
        ++first;
    uint32 end = length;
    while (end > first && inGroup(end - 1))
        --end;
    if (first == 0 && end == length)
        return false;
    insertUnits(end, length - end, nullptr, 0, isWide());
    insertUnits(0, first, nullptr, 0, isWide());
    return true;
}

bool String::replaceCharsOf(const char8* set, char8 by)
{
    if (!set || isEmpty())
        return false;
    if (isWide()) {
        // Mixed widths: a replacement that does not convert replaces nothing.
        char16 wideBy = 0;
        bool ok = true;
        const std::u16string wideSet = wideCopy(set, unitLength(set), ok);
        if (!ok || !widenChar(by, wideBy))
            return false;
        return replaceUnitsIn(static_cast<char16*>(buffer), rawLength(), wideSet, wideBy);
    }
    return replaceUnitsIn(static_cast<char8*>(buffer), rawLength(), std::string(set), by ? by : ' ');
}

bool String::replaceCharsOf(const char16* set, char16 by)
{
    if (!set || isEmpty())
        return false;
    if (!isWide()) {
        // Mixed widths: the set must become at most one narrow character.
        bool ok = true;
        const std::string narrowSet = narrowCopy(set, unitLength(set), ok);
        if (!ok || narrowSet.size() > 1)
            return false;
        char8 narrowBy = ' ';
        if (by != 0 && !narrowChar(by, narrowBy))
            return false;
        return replaceCharsOf(narrowSet.c_str(), narrowBy);
    }
    return replaceUnitsIn(static_cast<char16*>(buffer), rawLength(), std::u16string(set), by ? by : u' ');
}

void String::toLower()
{
    for (int32 i = 0; i < (isEmpty() ? 0 : length()); ++i)
        toLowerAt(i);
}

void String::toUpper()
{
    for (int32 i = 0; i < (isEmpty() ? 0 : length()); ++i)
        toUpperAt(i);
}

void String::toLowerAt(int32 index)
{
    if (isEmpty() || index < 0 || index >= length())
        return;
    if (isWide())
        static_cast<char16*>(buffer)[index] = toLowerChar(wideBuffer()[index]);
    else
        static_cast<char8*>(buffer)[index] = toLowerChar(narrowBuffer()[index]);
}

void String::toUpperAt(int32 index)
{
    if (isEmpty() || index < 0 || index >= length())
        return;
    if (isWide())
        static_cast<char16*>(buffer)[index] = toUpperChar(wideBuffer()[index]);
    else
        static_cast<char8*>(buffer)[index] = toUpperChar(narrowBuffer()[index]);
}

// Writes a unit of the string's width (C), growing the string with spaces when
// the index lies past its end; a zero cuts the string there.
template <class C>
bool String::setUnitAt(int32 index, C c)
{
    constexpr bool kWide = sizeof(C) == 2;
    if (index < 0)
        return false;
    const auto at = static_cast<uint32>(index);
    const uint32 length = isEmpty() ? 0 : rawLength();
    if (c == 0 && at == length)
        return true;
    if (at >= length) {
        const uint32 newLength = c == 0 ? at : at + 1;
        if (!resize(newLength, kWide))
            return false;
        std::fill(static_cast<C*>(buffer) + length, static_cast<C*>(buffer) + newLength, C(' '));
        if (c == 0)
            return true;
    }
    static_cast<C*>(buffer)[at] = c;
    if (c == 0)
        recountLength();
    return true;
}

bool String::setCharAt(int32 index, char8 c)
{
    if (!isWide())
        return setUnitAt(index, c);
    if (index < 0)
        return false;
    char16 wide = 0;
    if (c == 0 || widenChar(c, wide))
        return setUnitAt(index, wide);
    // The character does not convert: the grown string stays.
    if (index >= (isEmpty() ? 0 : length()))
        setUnitAt(index, u' ');
    return true;
}

bool String::setCharAt(int32 index, char16 c)
{
    if (isWide())
        return setUnitAt(index, c);
    char8 narrowed = 0;
    if (c != 0 && !narrowChar(c, narrowed))
        return false;
    return setUnitAt(index, narrowed);
}

// --- conversions ------------------------------------------------------------------------

bool String::makeWide(uint32 codePage)
{
    if (isWide())
        return true;
    if (isEmpty()) {
        clearToEmpty();
        setWideFlag(true);
        return true;
    }
    if (narrowBuffer()[0] == 0)
        return false;
    char16* wide = convertToHeap(convertNarrowToWide, codePage, narrowBuffer(), rawLength());
    if (!wide)
        return false;
    adoptBuffer(wide, true);
    return true;
}

bool String::makeNarrow(uint32 codePage)
{
    if (!isWide()) {
        if (codePage == kCodePageAnsi)
            return true;
        // Narrow text is re-encoded through the wide form.
        if (!makeWide(kCodePageAnsi))
            return false;
    }
    if (isEmpty()) {
        clearToEmpty();
        setWideFlag(false);
        return true;
    }
    char8* narrowed = convertToHeap(convertWideToNarrow, codePage, wideBuffer(), rawLength());
    if (!narrowed)
        return false;
    adoptBuffer(narrowed, false);
    return true;
}

bool String::compose(int32 form)
{
    if (!isWide() || form != 0)
        return false;
    if (isEmpty())
        return true;
    const QString composed = QString::fromUtf16(wideBuffer(), length()).normalized(QString::NormalizationForm_C);
    return setUnits(composed.utf16(), static_cast<uint32>(composed.size()), true);
}

// --- formatting ---------------------------------------------------------------------------

String& String::format(const char8* formatText, ...)
{
    va_list args;
    va_start(args, formatText);
    formatList(formatText, args);
    va_end(args);
    return *this;
}

String& String::format(const char16* formatText, ...)
{
    va_list args;
    va_start(args, formatText);
    formatList(formatText, args);
    va_end(args);
    return *this;
}

String& String::formatList(const char8* formatText, va_list args)
{
    char8 local[kFormatLimit];
    const int32 written = formatNarrowList(local, kFormatLimit, formatText, args);
    setUnits(local, written > 0 ? static_cast<uint32>(written) : 0, false);
    return *this;
}

String& String::formatList(const char16* formatText, va_list args)
{
    char16 local[kFormatLimit];
    const int32 written = formatWideList(local, kFormatLimit, formatText, args);
    setUnits(local, written > 0 ? static_cast<uint32>(written) : 0, true);
    return *this;
}

namespace {

// ASCII text into a string of the given width.
void setAscii(String& s, const std::string& text, bool wide)
{
    if (wide) {
        const std::u16string units(text.begin(), text.end());
        s.assign(units.c_str(), static_cast<int32>(units.size()), false);
    } else {
        s.assign(text.c_str(), static_cast<int32>(text.size()), false);
    }
}

std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...)
{
    char local[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(local, sizeof(local), format, args);
    va_end(args);
    if (n < 0)
        return {};
    if (static_cast<size_t>(n) < sizeof(local))
        return std::string(local, static_cast<size_t>(n));
    std::string large(static_cast<size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(large.data(), large.size(), format, args);
    va_end(args);
    large.resize(static_cast<size_t>(n));
    return large;
}

} // namespace

void String::setInt64(int64 value)
{
    setAscii(*this, printed("%" PRId64, value), isWide());
}

void String::setDouble(double value, uint32 maxPrecision)
{
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (value >= -kTwoTo63 && value < kTwoTo63 && (maxPrecision == 0 || std::round(value) == value)) {
        setInt64(static_cast<int64>(value));
        return;
    }
    uint32 precision = maxPrecision;
    const double magnitude = std::fabs(value);
    if (std::isfinite(magnitude) && magnitude > 0) {
        const double digits = magnitude >= 1 ? std::log10(magnitude) : 1 - std::log10(magnitude);
        // Compared as unsigned: a negative precision always yields maxPrecision.
        const auto p = static_cast<int32>(16 - static_cast<int64>(digits));
        if (maxPrecision >= static_cast<uint32>(p))
            precision = static_cast<uint32>(p);
    }
    std::string text = printed("%.*f", static_cast<int>(std::min<uint32>(precision, 1000)), value);
    const size_t point = text.find('.');
    if (point != std::string::npos) {
        while (text.size() > point + 1 && text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    setAscii(*this, text, isWide());
}

bool String::bumpTrailingNumber(int32 width, char16 separator, uint32 minNumber, bool keepNumber)
{
    if (width > 32)
        return false;
    if (width < 0)
        width = 0;
    uint64 number = 1;
    int32 cut = isEmpty() ? 0 : length();
    const int32 digits = trailingDigitsStart(0);
    if (digits >= 0) {
        int64 read = 0;
        if (parseInt64(read, digits, false))
            number = static_cast<uint64>(read);
        if (!keepNumber)
            ++number;
        cut = digits;
        if (separator != 0 && cut > 0 && isCharAt(cut - 1, separator))
            --cut;
    }
    remove(cut, -1);
    number = std::max<uint64>(number, minNumber);
    const auto printedNumber = static_cast<uint32>(number);
    std::string tail;
    if (separator != 0 && !isEmpty()) {
        tail = printed("%0*u", width, printedNumber);
        char8 narrowSeparator = 0;
        if (isWide() || !narrowChar(separator, narrowSeparator)) {
            std::u16string wide(1, separator);
            wide.append(tail.begin(), tail.end());
            append(StringRef(wide.data(), static_cast<int32>(wide.size())), -1);
            return true;
        }
        tail.insert(tail.begin(), narrowSeparator);
    } else {
        tail = printed("%0*u", width, printedNumber);
    }
    if (isEmpty()) {
        setAscii(*this, tail, isWide());
        return true;
    }
    if (isWide()) {
        const std::u16string wide(tail.begin(), tail.end());
        append(wide.c_str(), -1);
    } else {
        append(tail.c_str(), -1);
    }
    return true;
}

// --- tagged values and attribute stores ------------------------------------------------

bool String::fromTaggedValue(const TaggedValue& value)
{
    switch (value.typeWithoutOwnership()) {
    case TaggedValue::kInteger:
        setInt64(value.value.integer);
        return true;
    case TaggedValue::kFloat:
        setDouble(value.value.number, 6);
        return true;
    case TaggedValue::kNarrowText:
        assign(value.value.narrow);
        return true;
    case TaggedValue::kWideText:
        assign(value.value.wide);
        return true;
    default:
        clearToEmpty();
        return false;
    }
}

bool String::loadAttribute(IAttributeStore* store, const char8* id)
{
    if (!store)
        return false;
    TaggedValue value;
    bool loaded = false;
    if (store->getValue(id, value) == 0)
        loaded = fromTaggedValue(value);
    value.clear();
    return loaded;
}

bool String::storeAttribute(IAttributeStore* store, const char8* id) const
{
    if (!store)
        return false;
    TaggedValue value;
    toTaggedValue(value);
    const bool stored = store->setValue(id, value) == 0;
    value.clear();
    return stored;
}

void String::moveIntoValue(TaggedValue& value)
{
    if (isEmpty()) {
        if (isWide())
            value.setWideText(kEmptyWide, false);
        else
            value.setNarrowText(kEmptyNarrow, false);
        clearToEmpty();
        return;
    }
    if (isWide())
        value.setWideText(static_cast<const char16*>(buffer), true);
    else
        value.setNarrowText(static_cast<const char8*>(buffer), true);
    buffer = nullptr;
    setRawLength(0);
}

void String::adoptBuffer(void* newBuffer, bool wide)
{
    if (newBuffer != buffer)
        std::free(buffer);
    buffer = newBuffer;
    setWideFlag(wide);
    recountLength();
}

void String::takeFrom(String& other)
{
    if (&other == this)
        return;
    std::free(buffer);
    buffer = other.buffer;
    lengthAndFlags = (lengthAndFlags & kUnusedFlag) | (other.lengthAndFlags & (kLengthMask | kWideFlag));
    other.buffer = nullptr;
    other.setRawLength(0);
}

void* String::detachBuffer()
{
    void* detached = buffer;
    buffer = nullptr;
    setRawLength(0);
    return detached;
}

void String::swap(String& other)
{
    std::swap(buffer, other.buffer);
    const uint32 mine = lengthAndFlags & (kLengthMask | kWideFlag);
    const uint32 theirs = other.lengthAndFlags & (kLengthMask | kWideFlag);
    lengthAndFlags = (lengthAndFlags & kUnusedFlag) | theirs;
    other.lengthAndFlags = (other.lengthAndFlags & kUnusedFlag) | mine;
}

void String::toLengthPrefixed(uint8* out) const
{
    if (!out)
        return;
    const std::string text = asNarrow(*this);
    out[0] = static_cast<uint8>(std::min<size_t>(text.size(), 255));
    if (text.empty())
        return;
    if (text.size() < 256)
        std::memcpy(out + 1, text.c_str(), text.size() + 1);
    else
        std::memcpy(out + 1, text.data(), 256);
}

void String::fromLengthPrefixed(const uint8* in)
{
    if (!in) {
        setUnits(nullptr, 0, false);
        return;
    }
    setUnits(in + 1, in[0], false);
}

void String::recountLength()
{
    if (!buffer) {
        setRawLength(0);
        return;
    }
    const size_t length = isWide() ? unitLength(wideBuffer()) : unitLength(narrowBuffer());
    setRawLength(static_cast<uint32>(std::min<size_t>(length, kLengthMask)));
}

void String::freeBuffer()
{
    std::free(buffer);
    buffer = nullptr;
}

// === free functions ======================================================================

uint32 hashText(const char8* text, uint32 modulus)
{
    if (!text || modulus == 0)
        return 0;
    uint32 hash = 0;
    for (; *text; ++text)
        hash = (hash * 64 + static_cast<uint32>(static_cast<int32>(*text))) % modulus;
    return hash;
}

uint32 hashText(const char16* text, uint32 modulus)
{
    if (!text || modulus == 0)
        return 0;
    uint32 hash = 0;
    for (; *text; ++text)
        hash = (hash * 64 + *text) % modulus;
    return hash;
}

int32 narrowToWide(char16* out, const char8* in, int32 capacity, uint32 codePage)
{
    if (!in || !*in) {
        if (out && capacity > 0)
            out[0] = 0;
        return 0;
    }
    return convertNarrowToWide(codePage, in, -1, out, out ? capacity : 0);
}

int32 wideToNarrow(char8* out, const char16* in, int32 capacity, uint32 codePage)
{
    if (!in || !*in) {
        if (out && capacity > 0)
            out[0] = 0;
        return 0;
    }
    return convertWideToNarrow(codePage, in, -1, out, out ? capacity : 0);
}

bool isSpaceChar(char8 c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isAlphaChar(char8 c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool isAlnumChar(char8 c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

bool isDigitChar(char8 c)
{
    return c >= '0' && c <= '9';
}

bool isSpaceChar(char16 c)
{
    return c == 0x0020 || c == 0x00A0 || (c >= 0x2002 && c <= 0x200B) || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

bool isAlphaChar(char16 c)
{
    return QChar(c).isLetter();
}

bool isAlnumChar(char16 c)
{
    return QChar(c).isLetterOrNumber();
}

bool isDigitChar(char16 c)
{
    return QChar(c).isDigit();
}

bool isAsciiChar(char8 c)
{
    return static_cast<uint8>(c) < 128;
}

bool isAsciiChar(char16 c)
{
    return c < 128;
}

bool isUpperChar(char8 c)
{
    if (c >= 'a' && c <= 'z')
        return false;
    return toUpperChar(c) == c;
}

bool isLowerChar(char8 c)
{
    if (c >= 'A' && c <= 'Z')
        return false;
    return toLowerChar(c) == c;
}

bool isUpperChar(char16 c)
{
    return toUpperChar(c) == c;
}

bool isLowerChar(char16 c)
{
    return toLowerChar(c) == c;
}

char8 toLowerChar(char8 c)
{
    // Bytes outside ASCII are parts of multi-byte characters here and stay as they are.
    return c >= 'A' && c <= 'Z' ? static_cast<char8>(c + 32) : c;
}

char8 toUpperChar(char8 c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char8>(c - 32) : c;
}

char16 toLowerChar(char16 c)
{
    if (QChar::isSurrogate(c))
        return c;
    const char32_t lowered = QChar::toLower(static_cast<char32_t>(c));
    return lowered <= 0xFFFF ? static_cast<char16>(lowered) : c;
}

char16 toUpperChar(char16 c)
{
    if (QChar::isSurrogate(c))
        return c;
    const char32_t raised = QChar::toUpper(static_cast<char32_t>(c));
    return raised <= 0xFFFF ? static_cast<char16>(raised) : c;
}

bool parseInt64(const char8* text, int64& out, bool scanAnywhere)
{
    return text && scanInt64(text, out, scanAnywhere);
}

bool parseInt64(const char16* text, int64& out, bool scanAnywhere)
{
    return text && StringRef(text).parseInt64(out, 0, scanAnywhere);
}

bool parseUInt64(const char8* text, uint64& out, bool scanAnywhere)
{
    return text && scanUInt64(text, out, scanAnywhere);
}

bool parseUInt64(const char16* text, uint64& out, bool scanAnywhere)
{
    return text && StringRef(text).parseUInt64(out, 0, scanAnywhere);
}

bool parseHexByte(const char8* text, uint8& out, bool scanAnywhere)
{
    return text && scanHexByte(text, out, scanAnywhere);
}

bool parseHexByte(const char16* text, uint8& out, bool scanAnywhere)
{
    return text && StringRef(text).parseHexByte(out, 0, scanAnywhere);
}

namespace {

inline int32 signedUnit(char8 c)
{
    return static_cast<int32>(static_cast<signed char>(c));
}
inline int32 signedUnit(char16 c)
{
    return static_cast<int32>(c);
}
inline bool isNaturalDigit(char8 c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
inline bool isNaturalDigit(char16 c)
{
    return isDigitChar(c);
}
inline int32 upperUnit(int32 u)
{
    return u >= 'a' && u <= 'z' ? u - 32 : u;
}

template <class C>
int32 naturalCompare(const C* a, const C* b, bool caseSensitive)
{
    if (!a)
        return b ? -1 : 0;
    if (!b)
        return 1;
    while (*a && *b) {
        if (!isNaturalDigit(*a) || !isNaturalDigit(*b)) {
            int32 ua = signedUnit(*a);
            int32 ub = signedUnit(*b);
            if (!caseSensitive) {
                ua = upperUnit(ua);
                ub = upperUnit(ub);
            }
            if (ua != ub)
                return ua - ub;
            ++a;
            ++b;
            continue;
        }
        int32 zerosA = 0;
        int32 zerosB = 0;
        while (*a == C('0')) {
            ++a;
            ++zerosA;
        }
        while (*b == C('0')) {
            ++b;
            ++zerosB;
        }
        int32 lengthA = 0;
        int32 lengthB = 0;
        while (isNaturalDigit(a[lengthA]))
            ++lengthA;
        while (isNaturalDigit(b[lengthB]))
            ++lengthB;
        if (lengthA != lengthB)
            return lengthA - lengthB;
        for (int32 i = 0; i < lengthA; ++i)
            if (a[i] != b[i])
                return signedUnit(a[i]) - signedUnit(b[i]);
        if (zerosA != zerosB)
            return zerosA - zerosB;
        a += lengthA;
        b += lengthB;
    }
    if (!*a && !*b)
        return 0;
    return !*a ? -1 : 1;
}

} // namespace

int32 compareNatural(const char8* a, const char8* b, bool caseSensitive)
{
    return naturalCompare(a, b, caseSensitive);
}

int32 compareNatural(const char16* a, const char16* b, bool caseSensitive)
{
    return naturalCompare(a, b, caseSensitive);
}

int32 compareWideN(const char16* a, const char16* b, int32 n)
{
    if (n <= 0)
        return 0;
    const char16* pa = a ? a : kEmptyWide;
    const char16* pb = b ? b : kEmptyWide;
    for (int32 i = 0; i < n; ++i) {
        if (!pa[i] && !pb[i])
            return 0;
        if (!pa[i])
            return -1;
        if (!pb[i])
            return 1;
        if (pa[i] != pb[i])
            return static_cast<int32>(pa[i]) - static_cast<int32>(pb[i]);
    }
    return 0;
}

int32 formatWide(char16* out, int32 capacity, const char16* format, ...)
{
    va_list args;
    va_start(args, format);
    const int32 written = formatWideList(out, capacity, format, args);
    va_end(args);
    return written;
}

std::string wideToUtf8(const std::u16string& text)
{
    return wideToNarrowText(kCodePageUtf8, text.data(), text.size());
}

std::u16string utf8ToWide(const std::string& text)
{
    return narrowToWideText(kCodePageUtf8, text.data(), text.size());
}

} // namespace Halvorn
