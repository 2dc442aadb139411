#pragma once

// The FLAC wrapper: the seven operations through which the FLAC entry reads
// and writes files, handed out as one table by "InitOrEndFlacWrapper". A
// library "Flac" in the program's "System" folder is taken when it is
// there; otherwise the program's own wrapper over libFLAC serves.
//
// Loading and unloading take the process-wide mutex; once loaded the table
// is only read.

#include <cstdint>

// What the entry and the wrapper exchange about a stream; the wrapper may
// change any field.
struct TFlacStreamFormat
{
    int32_t channels = 0;
    int32_t bitsPerSample = 0; // the wrapper reads and writes 8, 16, 24 or 32
    int32_t sampleRate = 0;
    int32_t reserved = 0;
    int64_t containerFrames = 0;
    int64_t frameCount = 0;
};
static_assert(sizeof(TFlacStreamFormat) == 32);

// Texts of the tag array: "name=value" in UTF-8, the array ended by null.
// Tag arrays the wrapper returns are allocated with malloc, each text and
// the array, and freed by the caller.
struct TFlacWrapperTable
{
    bool (*readProperties)(const char* path, TFlacStreamFormat* format, char*** tags);
    // Decodes into interleaved samples of bitsPerSample: 8-bit unsigned,
    // 16, 24 (three bytes) or 32-bit little-endian integers.
    void* (*openDecoder)(const char* path, int32_t channels, int32_t bitsPerSample);
    void (*closeDecoder)(void* decoder);
    int32_t (*decode)(void* decoder, void* buffer, int32_t frames, double* progress);
    void* (*openEncoder)(const char* path, TFlacStreamFormat* format, int32_t level, const char* const* tags);
    // The file size is -1 when the end of the stream did not reach the file.
    void (*closeEncoder)(void* encoder, int64_t totalFrames, int64_t* fileSize);
    // Interleaved 24-bit samples (three bytes, little-endian).
    bool (*encode)(void* encoder, const void* samples, int32_t frames, int32_t* framesDone);
};

// Fills the table pointer when it is null, clears it otherwise.
using TInitOrEndFlacWrapper = void (*)(const TFlacWrapperTable** table);

// True when a table is known (loading the wrapper on the first call).
bool EnsureFlacWrapper();
// Releases the table and unloads a loaded library (the application's
// de-initialisation).
void EndFlacWrapper();
// The table; null until EnsureFlacWrapper answered true.
const TFlacWrapperTable* FlacWrapper();

// The program's own wrapper over libFLAC.
void BuiltInInitOrEndFlacWrapper(const TFlacWrapperTable** table);
