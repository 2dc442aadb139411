#pragma once

// Conversions between UTF-16 and UTF-8 with status codes and a counting
// mode. Neither reads outside [source, sourceEnd) nor writes outside
// [target, targetEnd).

#include <QtCore/QtGlobal>

enum EUtfConversionResult : int {
    UtfConversionDone = 0,
    UtfSourceCut = 1, // the source ends inside a character
    UtfTargetFull = 2, // the next character does not fit; nothing of it was written
    UtfIllegalSequence = 3, // illegal UTF-8
};

// With a counter nothing is written (target may be null): the counter
// receives the number of target units the conversion produces up to where
// it stops. A surrogate pair becomes one 4-byte sequence, an unpaired
// surrogate the 3-byte form of its own value; a high surrogate as the last
// unit stops with UtfSourceCut.
int ConvertUtf16ToUtf8(const char16_t* source, const char16_t* sourceEnd, char* target, char* targetEnd,
                       qint64* counter = nullptr);

// Stops with UtfSourceCut at a sequence cut off by the end and with
// UtfIllegalSequence at a bad lead or continuation byte, an overlong form,
// an encoded surrogate or a value above U+10FFFF. Characters above U+FFFF
// become surrogate pairs.
int ConvertUtf8ToUtf16(const char* source, const char* sourceEnd, char16_t* target, char16_t* targetEnd,
                       qint64* counter = nullptr);
