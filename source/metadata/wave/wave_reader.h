#pragma once

// The WAV and RF64 header reader: the sample format from "fmt ", where the
// audio starts and how long it is ("data", "fact", "ds64"), the sampler
// chunks, and every other chunk kept as a chunk record, whose metadata
// chunks then move into the file's metadata chunk list. No samples are read.
//
// Runs on the thread that opens or creates the file; no shared state.

#include "source/audio_files/formats/wave_format_header.h"

#include <QtCore/QString>

#include <cstdint>

class TAudioFile;
class TChunkRecords;
class TRiffReader;
struct TChunkInfo;

// Thrown with stopAtOverrun when a chunk runs past its parent; the caller
// that asked for it catches it, and nothing is shown.
struct TWaveReadStopped
{
};

// Errors are TExceptions with the user's message (see the .cpp for which).
//   strict       a format IsSupportedWaveFormat rejects is an error (re-reading a file just created)
//   format       when given, receives a copy of the "fmt " record bounded by its payload; null without one
//   stopAtOverrun  a chunk past its parent throws TWaveReadStopped
//   keepFormat   the file's format fields stay: "fmt " and "data" are skipped and not required
//   id3Position  when given, -1, then the file position of the data of the last ID3 chunk
// After an error the file has no chunk records and no sampler data.
void ReadWaveInfo(TAudioFile& file, const QString& path, bool strict, TWaveFormatHeaderPtr* format,
                  bool stopAtOverrun, bool keepFormat, int64_t* id3Position);

// Walks the chunks inside parent into file and records; depth counts the
// nesting (1 inside the RIFF form).
void ReadSubChunks(TAudioFile& file, TChunkRecords& records, const QString& path, TRiffReader& reader,
                   TChunkInfo& parent, bool strict, TWaveFormatHeaderPtr* format, bool stopAtOverrun,
                   bool keepFormat, int* depth, int64_t* id3Position);

// The file layer's WAV reader hook: opening a file, stopping at an overrun
// when option is not 0.
void ReadWaveInfoForFileLayer(TAudioFile& file, const QString& path, TWaveFormatHeaderPtr& header, uint8_t option);

// Payloads above this are not read into memory; the chunk is skipped.
inline constexpr uint64_t kMaxChunkPayload = 524288000;
