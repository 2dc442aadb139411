#pragma once

// Texts of bit depths, and the rules that pick a format word for a file
// type. File types are the ids of the file layer's type enumeration (1 and 2
// raw little- and big-endian, 3 WAVE, 4 AIFF, 5 AU, 15 mu-law, 17 A-law ...).
// The descriptions of a whole pattern are members of TSamplePattern.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

// "8 bit", "20 bit", "24 bit", "32 bit", "32 bit float", "64 bit float",
// and "16 bit" for every other signed bit depth.
QString BitDepthName(int32_t signedBitDepth);

// "wav", "aiff" ...; types outside the fixed table are asked of the file
// layer's registry of file types; "???" when it has no name for the id.
QByteArray FileTypeShortName(int32_t fileType);
// The file layer installs its registry's look-up at start: the short name
// of its first entry with the id, or an empty text. Null removes it.
using TFileTypeNameLookup = QByteArray (*)(int32_t fileType);
void SetFileTypeNameLookup(TFileTypeNameLookup lookup);

// The word for writing a file type at a signed bit depth. Depths a
// container does not take give the 16-bit default, warned once.
int32_t SelectSampleFormat(int32_t fileType, int32_t signedBitDepth);
// The word of a depth reported by a file reader.
int32_t GetSampleFormatFromDescription(int32_t signedBitDepth, bool bigEndian, bool unsigned8Bit);

bool IsPcmFileType(int32_t fileType) noexcept;
bool IsBigEndianFileType(int32_t fileType) noexcept;
// Only 8-bit WAVE files hold unsigned samples.
bool IsUnsignedByteFormat(int32_t fileType, int32_t signedBitDepth) noexcept;
