#pragma once

// The header side of AIFF and AIFC files, whose samples the audio file layer
// reads and writes itself: reading a file's header into its TAudioFile (the
// sample format and rate, the frame count clamped to the sound data, where
// the samples start, the loops of its INST and MARK chunks, and every chunk
// it does not interpret, kept for writing back), building and writing a new
// header up to the sound data, and updating a finished file's header in
// place. All numbers in the file are big-endian.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

class TAudioFile;
class TFile;
class TSamplePattern;
struct TSamplerMetaData;

// One loop of the sample attributes; positions in frames.
struct TSampleLoopPoints
{
    int32_t beginMarker = -1; // -1: none
    int32_t endMarker = -1;
    QString beginName;
    QString endName;
    int64_t begin = -1; // -1: none, and so no loop
    int64_t end = -1;
    int32_t mode = 0; // 0 none, 1 forward, 3 forward-backward

    bool present() const { return begin >= 0; }
    bool operator==(const TSampleLoopPoints&) const = default;
};

// The instrument values and loops an AIFF file carries in INST and MARK.
struct TSampleAttributes
{
    TSampleLoopPoints sustain;
    TSampleLoopPoints release;
    int32_t baseNote = 0;
    int32_t detune = 0;
    int32_t lowNote = 0;
    int32_t highNote = 0;
    int32_t lowVelocity = 0;
    int32_t highVelocity = 0;
    int32_t gain = 0; // dB

    bool operator==(const TSampleAttributes&) const = default;
};

// The file layer keeps sampler data; these carry the attributes over (the
// sustain loop as the first loop, the release loop as the second). A loop's
// end marker id is not kept: the writer numbers the markers anew.
TSamplerMetaData SamplerDataOf(const TSampleAttributes& attributes);
TSampleAttributes AttributesOf(const TSamplerMetaData& data);

// One chunk kept from a file: identifier, size without the pad byte, the
// form type of the file it came from, and the data.
struct TStoredChunk
{
    QByteArray id;
    uint32_t size = 0;
    QByteArray formType; // "AIFF" or "AIFC"
    QByteArray data; // size rounded up to even

    bool operator==(const TStoredChunk&) const = default;
};

enum class EStoredChunkKind : int32_t {
    None = 0,
    RiffWave = 3,
    Aiff = 4,
};

struct TStoredChunkSet
{
    EStoredChunkKind kind = EStoredChunkKind::None;
    QList<TStoredChunk> aiffChunks;

    // Another kind empties the AIFF list.
    void setKind(EStoredChunkKind newKind);
};

// The chunks an open AIFF file keeps (its metadata chunks, in the file
// layer's chunk form), and storing a set there.
TStoredChunkSet StoredChunksOf(const TAudioFile& file);
void StoreChunks(TAudioFile& file, const TStoredChunkSet& set);

// Fills the audio file or raises TException with the file layer's messages.
void ReadAiffHeader(TAudioFile& file, const QString& path);

// The header up to and including the sound data chunk's header, for
// frameCount frames; frameCountInTotalLengthOut becomes the length of the
// whole file. attributes (may be null) get the marker ids they are written
// with. Formats without an AIFF form (u-law, a-law) are refused with
// TException.
QByteArray BuildAiffHeader(const TSamplePattern& format, const TStoredChunkSet* source,
                           int64_t& frameCountInTotalLengthOut, TSampleAttributes* attributes);
// Creates the file and writes the header.
void WriteAiffHeader(const QString& path, const TSamplePattern& format, const TStoredChunkSet* source,
                     int64_t& frameCountInTotalLengthOut, TSampleAttributes* attributes);
// Writes the header again for sampleDataBytes of samples, from the audio
// file's format and kept chunks. False, and nothing written, when the new
// header would not end where the samples begin.
bool UpdateAiffHeader(const TAudioFile& file, TFile& open, int64_t sampleDataBytes, TSampleAttributes* attributes);
// The file layer's finish of a written AIFF file: its own header, read back
// from the file, written again with the real length.
bool FinishAiffFile(TFile& open, int64_t sampleDataBytes);
