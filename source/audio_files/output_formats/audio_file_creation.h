#pragma once

// New audio files that are not read from an existing file: a file created
// on disk for writing from a format preset, its header already written (the
// file output task of the rendering layer writes every rendered, recorded or
// converted file through it), and audio files made from sample buffers, in
// memory or in a temporary file, for the document's clipboard and processing
// steps.

#include "audio_types/sample_buffer.h"
#include "audio_types/sample_pattern.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

class TAudioFile;
class TAudioFileFormatConfig;
struct TMetadataChunkList;
struct TSamplerMetaData;

// What the header writers get besides path, preset and pattern.
struct TAudioFileCreation
{
    int64_t chunkValue = 0; // for the metadata chunk builder
    const TMetadataChunkList* sourceMetadata = nullptr; // chunks to take over; its value is copied
    QByteArray chunkText; // for the metadata chunk builder
    QByteArray headerBytes; // a complete WAV header written as it is
    int64_t size = 0; // in and out; see the .cpp per type
    std::shared_ptr<TSamplerMetaData> samplerData; // for the AIFF writer
    const void* variablesRegistry = nullptr; // text variables in chunks

    TAudioFileCreation& setHeaderBytes(QByteArray bytes) { headerBytes = std::move(bytes); return *this; }
    TAudioFileCreation& setSize(int64_t value) { size = value; return *this; }
    TAudioFileCreation& setSourceMetadata(const TMetadataChunkList* value) { sourceMetadata = value; return *this; }
};

// Creates the folder, the file and its header; throws TException (the
// half-written file deleted first).
std::shared_ptr<TAudioFile> CreateAudioFileForWriting(const QString& path, const TAudioFileFormatConfig& preset,
                                                      const TSamplePattern& pattern, TAudioFileCreation& creation);

// frames below 0: the buffer's whole length; more than the buffer holds are
// cut to it. Up to TAudioFile::kMaxMemoryScratchBytes in memory, else in a
// temporary file that goes when the file closes. Empty on failure.
std::shared_ptr<TAudioFile> MakeAudioFileFromFloatSamples(const TSampleBuffer<float>& buffer, int64_t frames,
                                                          const TSamplePattern& pattern);
std::shared_ptr<TAudioFile> MakeAudioFileFromDoubleSamples(const TSampleBuffer<double>& buffer, int64_t frames,
                                                           const TSamplePattern& pattern);

// The file layer's own WAV header writer (RIFF, "fmt ", "fact" for data that
// is not PCM, the chunks, "data"): size in is the number of frames the data
// chunk declares, size out the header's byte count. Returns the data-size
// field position; factPosition gets the "fact" sample count's position, or
// 0 when there is none. Throws TException.
int64_t WritePlainWaveHeader(const QString& path, const TSamplePattern& pattern, const TMetadataChunkList& chunks,
                             int64_t& size, int64_t* factPosition);
