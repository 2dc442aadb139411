#pragma once

// The header of AU/SND files (big-endian samples behind a short header):
// reading it into the opened TAudioFile, writing it for a known amount of
// data, and patching the data size of a finished file in place.

#include <QtCore/QString>

#include <cstdint>

class TAudioFile;
class TFile;
class TSamplePattern;

// The position of the data size field in the header.
inline constexpr int64_t kAuDataSizePosition = 8;

// Raises TException with the file layer's messages. With checkSize the data
// must lie inside the file.
void ReadAuHeader(TAudioFile& file, const QString& path, bool checkSize);
// The 32-byte header for frameCount frames: ".snd", offset 32, the data
// size, the encoding (1 u-law, 3 16-bit, 4 24-bit), rate, channels, 8 zero
// bytes. Other formats are refused with TException.
QByteArray BuildAuHeader(const TSamplePattern& format, int64_t frameCount);
// Creates the file with the header; frameCountInTotalLengthOut becomes the
// length of the whole file.
void WriteAuHeader(const QString& path, const TSamplePattern& format, int64_t& frameCountInTotalLengthOut);
// Stores the data size at its field; true.
bool UpdateAuHeader(const TAudioFile& file, TFile& open, int64_t dataSize);
// The same for the file layer's finish, which knows the file only.
bool FinishAuFile(TFile& open, int64_t dataSize);
