#pragma once

#include "base/text_codec.h"
#include "base/types.h"

#include <cstdarg>
#include <string>

// The component base's own text, independent of QString: narrow (8-bit units, the
// ANSI code page unless a conversion names another) or wide (UTF-16). Lengths,
// indexes and counts are in code units; a negative count means "the rest"; index
// results are 0-based with -1 for "not found"; a null text counts as empty.
namespace Halvorn {

class String;
class IStringResult;
class IStringHolder;
class IAttributeStore;
struct TaggedValue;

// Read-only view of text that it does not own.
class StringRef
{
public:
    StringRef() = default;
    // n < 0 takes the text's length (0 for null).
    StringRef(const char8* text, int32 n = -1);
    StringRef(const char16* text, int32 n = -1);
    // View of part of another string, in its width.
    StringRef(const StringRef& other, int32 offset, int32 n);
    // Views the value's text when it holds narrow or wide text; otherwise empty.
    explicit StringRef(const TaggedValue& value);
    StringRef(const StringRef&) = default;
    StringRef& operator=(const StringRef&) = default;
    virtual ~StringRef() = default;

    virtual int32 length() const;
    virtual const char8* narrowText() const;
    virtual const char16* wideText() const;
    virtual const char16* text() const;
    virtual const void* data() const;
    virtual char8 narrowCharAt(int32 index) const;
    virtual char16 wideCharAt(int32 index) const;

    bool isEmpty() const { return !buffer || rawLength() == 0; }
    bool isWide() const { return (lengthAndFlags & kWideFlag) != 0; }

    bool isCharAt(int32 index, char8 c) const;
    bool isCharAt(int32 index, char16 c) const;

    // The part in this string's width; false when empty or index >= length.
    bool extractTo(String& result, int32 index, int32 n) const;
    // Zero-terminated copy into out (n + 1 units); returns the units copied.
    int32 copyNarrowTo(char8* out, int32 index, int32 n) const;
    int32 copyWideTo(char16* out, int32 index, int32 n) const;
    int32 copyTo(char16* out, int32 index, int32 n) const { return copyWideTo(out, index, n); }
    void copyToResult(IStringResult* result) const;
    void copyToHolder(IStringHolder& holder) const;

    // Negative, zero or positive (not normalised). n = 0 gives 0.
    int32 compare(const StringRef& other, int32 n, bool ignoreCase) const;
    int32 compare(const StringRef& other, bool ignoreCase) const { return compare(other, -1, ignoreCase); }
    int32 compareAt(int32 index, const StringRef& other, int32 n, bool ignoreCase) const;
    // Numbers compare by value: "file2" < "file10", "7" < "007".
    int32 compareNatural(const StringRef& other, bool ignoreCase) const;
    // A non-empty string neither starts nor ends with the empty string.
    bool startsWith(const StringRef& other, bool ignoreCase) const;
    bool endsWith(const StringRef& other, bool ignoreCase) const;
    bool contains(const StringRef& other, bool ignoreCase) const;

    // Positions up to endIndex (inclusive) when 0 <= endIndex < length.
    int32 findForward(int32 start, const StringRef& other, int32 n, bool ignoreCase, int32 endIndex) const;
    int32 findForward(int32 start, char8 c, bool ignoreCase, int32 endIndex) const;
    int32 findForward(int32 start, char16 c, bool ignoreCase, int32 endIndex) const;
    // start < 0 or past the end begins at the last character.
    int32 findBackward(int32 start, const StringRef& other, int32 n, bool ignoreCase) const;
    int32 findBackward(int32 start, char8 c, bool ignoreCase) const;
    int32 findBackward(int32 start, char16 c, bool ignoreCase) const;
    // -1 when c cannot be converted to this string's width.
    int32 countChar(char8 c, int32 start, bool ignoreCase) const;
    int32 countChar(char16 c, int32 start, bool ignoreCase) const;
    int32 firstDifference(const StringRef& other, bool ignoreCase) const;
    bool isDigitAt(int32 index) const;

    // Reads a number at offset; with scanAnywhere each failure moves one unit on.
    bool parseDouble(double& out, int32 offset, bool scanAnywhere) const;
    bool parseInt64(int64& out, int32 offset, bool scanAnywhere) const;
    bool parseUInt64(uint64& out, int32 offset, bool scanAnywhere) const;
    bool parseInt32(int32& out, int32 offset, bool scanAnywhere) const;
    bool parseUInt32(uint32& out, int32 offset, bool scanAnywhere) const;
    bool parseHexByte(uint8& out, int32 offset, bool scanAnywhere) const;
    // Index of the run of decimal digits that ends the string, or -1.
    int32 trailingDigitsStart(int32 width) const;
    int64 trailingNumber(int64 fallback) const;

    // Points the value at this text without ownership.
    void toTaggedValue(TaggedValue& value) const;
    bool isAscii() const;
    // Form 0 only, on wide strings: true when the composed form has the same length.
    bool isComposed(int32 form) const;

    static constexpr uint32 kLengthMask = 0x3FFFFFFF;
    static constexpr uint32 kWideFlag = 0x40000000;
    static constexpr uint32 kUnusedFlag = 0x80000000;

protected:
    uint32 rawLength() const { return lengthAndFlags & kLengthMask; }
    const char8* narrowBuffer() const { return static_cast<const char8*>(buffer); }
    const char16* wideBuffer() const { return static_cast<const char16*>(buffer); }
    void setRawLength(uint32 n) { lengthAndFlags = (lengthAndFlags & ~kLengthMask) | (n & kLengthMask); }
    void setWideFlag(bool wide) { lengthAndFlags = wide ? lengthAndFlags | kWideFlag : lengthAndFlags & ~kWideFlag; }

    // A String converts itself in place when read through the other width.
    mutable void* buffer = nullptr;
    mutable uint32 lengthAndFlags = 0;

    friend class String;
    friend struct StringLayout;
};

// Owned, changeable text on the C heap. A non-null buffer holds length + 1 units
// of the current width, the last a terminating zero. No operation throws: a failed
// allocation or conversion leaves the string as it was before the failed step.
class String : public StringRef
{
public:
    String();
    // Narrow text in `codePage`, converted to wide text.
    String(const char8* text, uint32 codePage, int32 n, bool terminated);
    String(const char8* text, int32 n = -1, bool terminated = true);
    String(const char16* text, int32 n = -1, bool terminated = true);
    String(const StringRef& other, int32 n = -1);
    String(const String& other);
    String(String&& other) noexcept;
    explicit String(const TaggedValue& value);
    explicit String(IStringHolder* holder);
    ~String() override;

    String& operator=(const String& other);
    String& operator=(const StringRef& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char8* text);
    String& operator=(const char16* text);

    const char8* narrowText() const override;
    const char16* wideText() const override;
    char8 narrowCharAt(int32 index) const override;
    char16 wideCharAt(int32 index) const override;

    String& assign(const StringRef& other, int32 n = -1);
    String& assign(const char8* text, int32 n = -1, bool terminated = true);
    String& assign(const char16* text, int32 n = -1, bool terminated = true);
    String& assign(char8 c, int32 n);
    String& assign(char16 c, int32 n);
    // UTF-8 to wide; false (and an empty narrow string) for invalid UTF-8.
    bool assignUtf8(const char8* text);

    String& append(const StringRef& other, int32 n = -1);
    String& append(const char8* text, int32 n = -1);
    String& append(const char16* text, int32 n = -1);
    String& append(char8 c, int32 n);
    String& append(char16 c, int32 n);
    String& insertAt(int32 index, const StringRef& other, int32 n = -1);
    String& insertAt(int32 index, const char8* text, int32 n = -1);
    String& insertAt(int32 index, const char16* text, int32 n = -1);
    // count 0 changes nothing; an empty replacement removes the range.
    String& replace(int32 index, int32 count, const StringRef& other, int32 n = -1);
    String& replace(int32 index, int32 count, const char8* text, int32 n = -1);
    String& replace(int32 index, int32 count, const char16* text, int32 n = -1);
    int32 replaceText(const char8* from, const char8* to, bool all, bool ignoreCase);
    int32 replaceText(const char16* from, const char16* to, bool all, bool ignoreCase);
    String& remove(int32 index = 0, int32 n = -1);
    bool removeSubstring(const StringRef& other, bool all);
    bool removeCharsOf(const char8* set);
    bool removeCharsOf(const char16* set);
    // Groups: 0 spaces, 1 not alphanumeric, 2 not alphabetic.
    void removeGroup(int32 group);
    bool trim(int32 group);
    bool replaceCharsOf(const char8* set, char8 by);
    bool replaceCharsOf(const char16* set, char16 by);
    void toLower();
    void toUpper();
    void toLowerAt(int32 index);
    void toUpperAt(int32 index);
    bool setCharAt(int32 index, char8 c);
    bool setCharAt(int32 index, char16 c);

    bool makeWide(uint32 codePage = kCodePageAnsi);
    bool makeNarrow(uint32 codePage = kCodePageAnsi);
    bool compose(int32 form);

    // printf-style; the result (cut to 4094 units) replaces the content.
    String& format(const char8* format, ...);
    String& format(const char16* format, ...);
    String& formatList(const char8* format, va_list args);
    String& formatList(const char16* format, va_list args);
    void setInt64(int64 value);
    void setDouble(double value, uint32 maxPrecision);
    // Appends or advances a counter at the end of a name: "Take_07" -> "Take_08".
    bool bumpTrailingNumber(int32 width, char16 separator, uint32 minNumber, bool keepNumber);

    bool fromTaggedValue(const TaggedValue& value);
    bool loadAttribute(IAttributeStore* store, const char8* id);
    bool storeAttribute(IAttributeStore* store, const char8* id) const;
    // Hands the buffer to the value with ownership; the string is left empty.
    void moveIntoValue(TaggedValue& value);
    void adoptBuffer(void* newBuffer, bool wide);
    void takeFrom(String& other);
    void* detachBuffer();
    void swap(String& other);
    // out[0] = min(length, 255), then the narrow text; out holds 257 bytes.
    void toLengthPrefixed(uint8* out) const;
    void fromLengthPrefixed(const uint8* in);
    void recountLength();
    void freeBuffer();

private:
    friend class StringRef;

    bool resize(uint32 newLength, bool wide);
    bool setUnits(const void* units, uint32 n, bool wide);
    bool insertUnits(uint32 index, uint32 removeCount, const void* units, uint32 n, bool wide);
    bool convertInPlace(bool toWide) const;
    void clearToEmpty();
    bool matchWidthFor(bool incomingWide);
    template <class C>
    bool setUnitAt(int32 index, C c);
    template <class C>
    String& assignRepeated(C c, int32 n);
};

// Free functions of the string module.

uint32 hashText(const char8* text, uint32 modulus);
uint32 hashText(const char16* text, uint32 modulus);

// Zero-terminated conversions; the result counts the terminating zero. An empty
// or null input writes a zero (when capacity > 0) and returns 0.
int32 narrowToWide(char16* out, const char8* in, int32 capacity, uint32 codePage);
int32 wideToNarrow(char8* out, const char16* in, int32 capacity, uint32 codePage);

bool isSpaceChar(char8 c);
bool isAlphaChar(char8 c);
bool isAlnumChar(char8 c);
bool isDigitChar(char8 c);
bool isSpaceChar(char16 c);
bool isAlphaChar(char16 c);
bool isAlnumChar(char16 c);
bool isDigitChar(char16 c);
bool isAsciiChar(char8 c);
bool isAsciiChar(char16 c);
bool isUpperChar(char8 c);
bool isLowerChar(char8 c);
bool isUpperChar(char16 c);
bool isLowerChar(char16 c);
char8 toLowerChar(char8 c);
char8 toUpperChar(char8 c);
char16 toLowerChar(char16 c);
char16 toUpperChar(char16 c);

bool parseInt64(const char8* text, int64& out, bool scanAnywhere);
bool parseInt64(const char16* text, int64& out, bool scanAnywhere);
bool parseUInt64(const char8* text, uint64& out, bool scanAnywhere);
bool parseUInt64(const char16* text, uint64& out, bool scanAnywhere);
bool parseHexByte(const char8* text, uint8& out, bool scanAnywhere);
bool parseHexByte(const char16* text, uint8& out, bool scanAnywhere);

int32 compareNatural(const char8* a, const char8* b, bool caseSensitive);
int32 compareNatural(const char16* a, const char16* b, bool caseSensitive);
int32 compareWideN(const char16* a, const char16* b, int32 n);

// printf-style wide formatting into out, cut to capacity - 1 units and always
// terminated; -1 on a format error, else the units written.
int32 formatWide(char16* out, int32 capacity, const char16* format, ...);

// UTF-8 forms; an empty or unconvertible text gives an empty result.
std::string wideToUtf8(const std::u16string& text);
std::u16string utf8ToWide(const std::string& text);

} // namespace Halvorn
