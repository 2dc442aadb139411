#pragma once

// The fields of TFIO_FileProperties under the names the codec entries use.
// The record's layout is fixed by the file layer (plug-ins are built against
// it); these accessors name its slots by their meaning for the entries.

#include "source/audio_files/formats/file_properties.h"

// Length of the coded data in bytes.
inline int64_t& DataSize(TFIO_FileProperties& p) { return p.alternativeFrameCount; }
inline int64_t DataSize(const TFIO_FileProperties& p) { return p.alternativeFrameCount; }
// Length in sample frames. The file layer reads a decoded file's length from
// the record's first frame-count slot, so entries fill both.
inline void SetFrameCount(TFIO_FileProperties& p, int64_t frames)
{
    p.frameCount = frames;
    p.decodedFrameCount = frames;
}
inline int64_t FrameCount(const TFIO_FileProperties& p) { return p.decodedFrameCount; }
// Bit rate in bits per second (information only).
inline int32_t& BitRate(TFIO_FileProperties& p) { return p.formatValues[0]; }
inline int32_t BitRate(const TFIO_FileProperties& p) { return p.formatValues[0]; }
// The word behind the bit rate; the MP3 reader keeps the decoder's flag there.
inline int32_t& DecoderFlag(TFIO_FileProperties& p) { return p.formatValues[1]; }
// The fifth word after the bit rate slot group (the MP3 reader stores 2).
inline int32_t& FifthFormatWord(TFIO_FileProperties& p) { return p.formatValues[4]; }
inline QByteArray& Settings(TFIO_FileProperties& p) { return p.encoderSettings; }
inline const QByteArray& Settings(const TFIO_FileProperties& p) { return p.encoderSettings; }
inline QByteArray& Metadata(TFIO_FileProperties& p) { return p.attributeBytes; }
inline const QByteArray& Metadata(const TFIO_FileProperties& p) { return p.attributeBytes; }
inline QByteArray& Metadata2(TFIO_FileProperties& p) { return p.extraBytes; }
inline bool ExternalDecoder(const TFIO_FileProperties& p) { return p.decodesToFile != 0; }
inline void SetExternalDecoder(TFIO_FileProperties& p, bool on) { p.decodesToFile = on ? 1 : 0; }
