#pragma once

// The WAV header writer, in two steps around the audio data: WriteWaveHeader
// creates the file with "RIFF"/"WAVE", an optional RF64 placeholder ("JUNK"),
// "fmt ", an optional "fact", the caller's chunk records and the "data"
// header; after the audio, FinishWaveHeader appends the trailing chunks and
// rewrites the sizes, turning the file into RF64 when it outgrew 32-bit
// sizes and room for that was reserved.
//
// Runs on the thread that writes the file; the only shared state read is
// the "Riff-64" preference (once per call).

#include "source/audio_files/formats/wave_format_header.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

class TAudioFile;
class TChunkRecords;
class TFile;
class TRiffWriter;
class TSamplePattern;
struct TChunkRecord;

// The format record the writer makes for a pattern: 16, 18 or 40 bytes
// (extensible for 3 channels or more with a WAVE channel mask, or with the
// ambisonic sub-types).
QByteArray MakeWaveFormatRecord(const TSamplePattern& pattern, bool ambisonic);

// frames: in, the frames the data chunk is to hold; out, the data offset
// plus the data length rounded up to even. dataSizePosition receives the
// offset of the "data" size field; factPosition, when given, asks for a
// "fact" chunk and receives the offset of its count. formatOverride, when
// given, is written as it is (18 + extraSize bytes). The caller's records are
// emptied; the ambisonic request 255 is decided by the extension "amb".
// Errors are TExceptions; the file is then deleted.
void WriteWaveHeader(const QString& path, TChunkRecords& records, const TSamplePattern& pattern, int64_t* frames,
                     int64_t* dataSizePosition, int64_t* factPosition, const TWaveFormatHeader* formatOverride);

// Writes records from *index on; levels say the nesting (a "RIFF" record
// encloses the records after it). dataPosition accumulates where the audio
// starts.
void WriteChunkRecords(TRiffWriter& writer, const QList<TChunkRecord>& records, int64_t& dataPosition,
                       int64_t* dataSizePosition, int64_t* factPosition, int* index);

// Appends trailing, then rewrites the header of an open WAV file whose data
// size field and "fact" count (0: none) are at the given offsets. A file of
// odd length (odd audio) first gets its pad byte, counted in the RIFF or
// RF64 size; the data size stays dataBytes. margin is
// what the caller will still append later. RF64 when the file reaches
// 2^31 - 1 - margin bytes and has "JUNK" at 12; false, with the too-large
// message through the error hook, beyond 4 GiB without it.
[[nodiscard]] bool FinishWaveHeader(TFile& file, int64_t dataSizeFieldPosition, int64_t factFieldPosition,
                                    uint64_t dataBytes, uint64_t frames, const QByteArray& trailing, int64_t margin);
// The same with the positions the audio file keeps.
[[nodiscard]] bool FinishWaveHeader(const TAudioFile& audioFile, TFile& file, uint64_t dataBytes, uint64_t frames,
                                    const QByteArray& trailing, int64_t margin);
// The file layer's hook, which names no audio file: the positions are found
// by walking the header. False when it has no "data" chunk.
bool FinishWaveHeaderForFileLayer(TFile& file, int64_t dataBytes, int64_t frameCount, const QByteArray& trailing,
                                  int64_t reserve);
