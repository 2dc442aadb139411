#pragma once

// The reading side of the Windows Media binding: a file's audio properties,
// length and attributes, and the decoded PCM of its first audio stream, read
// through FFmpeg's ASF demuxer and WMA decoders (standing in for the
// runtime's synchronous reader).

#include "source/codecs/codec_hooks.h"

#include <QtCore/QString>

#include <cstdint>
#include <span>

struct TFIO_FileProperties;
struct TWmReaderContext;

// Channels, rate, the file's size, the bit rate, the length estimated from
// them and the one the file declares, 16-bit decoded samples, and the text
// attributes of the table's rows as the tag list in metadata. False when the
// file cannot be opened or has no audio stream.
bool WmReadFileInfo(const QString& path, TFIO_FileProperties* properties, std::span<const TTagFieldRow> attributes);
// A reader of the first audio stream delivering interleaved samples of the
// properties' bits per sample and channels; null on failure.
TWmReaderContext* WmOpenReader(const QString& path, const TFIO_FileProperties& properties);
// At most the rest of one decoded block, whole frames within capacity bytes
// (callers loop): the frames copied, 0 at the end, -1 on failure.
int32_t WmReadFrames(TWmReaderContext* context, void* destination, int32_t capacity);
// Null allowed; answers 0.
int32_t WmCloseReader(TWmReaderContext* context);
