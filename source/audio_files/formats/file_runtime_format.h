#pragma once

// TFileFormatSpec: the run-time format of an audio file: its container (file
// type), the encoding inside it, the registered entry that serves the
// encoding, the properties record exchanged with that entry, the format key
// and the metadata options. Every open audio file holds one.

#include "source/audio_files/formats/file_properties.h"
#include "source/audio_files/formats/metadata_chunks.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayList>

#include <cstdint>

class TAudioFile;
class TAudioFileFormatConfig;
class TSamplePattern;
struct TFileFormatEntry;

class TFileFormatSpec
{
public:
    // The entry registered under the encoding type (none for 0), the key, the
    // byte-order flag and the default metadata options.
    TFileFormatSpec(int32_t fileType, int32_t encodingType);
    // A WAV container around the entry's encoding.
    explicit TFileFormatSpec(const TFileFormatEntry* entry);
    // The format a preset writes (its chunks kept).
    explicit TFileFormatSpec(const TAudioFileFormatConfig& preset);
    TFileFormatSpec(const TFileFormatSpec& other) = default;
    TFileFormatSpec& operator=(const TFileFormatSpec& other) = default;

    // Types, entry, properties (rate, channels of the channel mode, depth,
    // the three byte strings, the last two emptied with clearChunks) and
    // metadata options from the preset.
    void assignFromPreset(const TAudioFileFormatConfig& preset, bool clearChunks);
    // The entry's read extensions (which 1), write extensions (2) or both,
    // through the type's extension rules; whether the list is not empty.
    bool fileExtensions(QByteArrayList& list, int which) const;
    // key = TypeKey (entry, encoding type).
    void updateKey();
    // Only without an entry: big-endian for encoding types 2, 4, 5 and 12.
    void updateByteOrderFlag();
    // Channels, rate and signed bit depth (8 bits for u-law and a-law); the
    // unsigned flag for 8-bit WAV data.
    void setPropertiesFromPattern(const TSamplePattern& pattern, bool bigEndian);
    // The "iXML" chunk of the attribute bytes for WAV and Wave64; else empty.
    QByteArray iXmlChunk() const;
    // Types, attribute bytes, extra bytes and metadata options; the entry,
    // the property numbers and the encoder settings do not count.
    friend bool operator==(const TFileFormatSpec& a, const TFileFormatSpec& b);

    int32_t fileType = 0;
    int32_t encodingType = 0;
    const TFileFormatEntry* entry = nullptr;
    TFIO_FileProperties properties;
    QByteArray key;
    TMetadataOptions metadataOptions;
};

// The format context of an open audio file.
void AssignFormatSpecOf(TFileFormatSpec& spec, const TAudioFile& file);
