#pragma once

// MP3 writing through the host's sink: openWrite sets up the chosen encoder
// back-end from the 44-byte settings and writes the ID3v2 tag, write
// encodes blocks of interleaved 32-bit floats, and CB_EndEncoding flushes
// what the encoder still holds, appends the ID3v1 tag for rendering tasks,
// rewrites the VBR header or LAME's tag frame in place and, for rendered
// files with loudness values, fills the ReplayGain values of the ID3v2 tag.

#include "source/audio_files/formats/file_properties.h"

#include <QtCore/QString>

#include <cstdint>

class IFioOutputStream;

void* Mp3OpenWrite(const void* sink, TFIO_FileProperties* properties, QString* error, void* outputTask);
// frames 0 with no frames-done pointer flushes the encoder.
int32_t Mp3Write(void* context, const void* samples, int32_t frames, int32_t* framesDone, int64_t* bytesSoFar,
                 QString* error);
// Frees the context in every case.
int32_t CB_EndEncoding(void* context, int64_t totalFrames, int64_t* bytesWritten, QString* error);

// Which sinks are rendering tasks: they get the ID3v1 tag and may ask for
// loudness tags. Installed by the rendering layer; empty: none is.
using TSinkIsOutputTask = bool (*)(IFioOutputStream* sink);
TSinkIsOutputTask& Mp3SinkIsOutputTask();
