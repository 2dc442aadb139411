#pragma once

// One number space for audio containers and encodings: the native types,
// the types the header probe recognises by itself, and the type ids of the
// registered format entries; and the small functions that map ids to keys,
// names and suffixes.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <cstdint>

struct TFileFormatEntry;
struct TWaveFormatHeader;

enum EAudioFileType : int32_t {
    kFileTypeUnknown = 0,
    kFileTypeRawLittleEndian = 1,
    kFileTypeRawBigEndian = 2,
    kFileTypeWave = 3, // as an encoding: PCM or float data
    kFileTypeAiff = 4,
    kFileTypeAu = 5,
    kFileTypeParis = 6,
    kFileTypeMpegLayer2 = 7,
    kFileTypeMpegLayer3 = 8,
    kFileTypeWindowsMedia = 10,
    kFileTypeAvi = 11,
    kFileTypeSoundDesigner2 = 12,
    kFileTypeOsq = 13,
    kFileTypeMuLaw = 15,
    kFileTypeOggVorbis = 16,
    kFileTypeALaw = 17,
    kFileTypeMsAdpcm = 18,
    kFileTypeDialogicVox = 20,
    kFileTypeWave64 = 22,
    kFileTypeWavPack = 25,
    kFileTypeAac = 27,
    kFileTypeAlac = 29,
    kFileTypeWindowsMediaVideo = 31,
    kFileTypeCoreAudio = 32,
    kFileTypeFlac = 33,
    kFileTypeAudioInVideo = 34,
    kFileTypeDescriptor = 35, // a 1024-byte descriptor beside a "$$$" data file
    kFileTypeOpus = 36,
    kFileTypeMatroska = 37,
    kFileTypeMontage = 10002,
};

// The entry's key when given; else "raw" (1, 2), "wav", "aiff", "au", "avi",
// "ulaw", "alaw", and empty for every other type.
QByteArray TypeKey(const TFileFormatEntry* entry, int32_t type);
// The key of a TFileFormatSpec of that file and encoding type.
QByteArray KeyForType(int32_t type);
// The entry's name when given; else the translated name of the native
// types, "Audio Montage", or "Unknown".
QString TypeName(int32_t type, const TFileFormatEntry* entry, const TWaveFormatHeader* waveHeader);
// By suffix, ignoring case; 0 for an unknown suffix.
int32_t TypeForSuffix(QStringView suffix);
// raw, pcm, $$$ and bin, ignoring case.
bool IsRawSuffix(QStringView suffix);
// The registered entry that decodes a compressed WAV header: "mp3" for
// MPEG Layer 3 (and MPEG with layer field 4), "mp2" for MPEG with layer
// field 1 or 2; null for native and any other header.
TFileFormatEntry* EntryForWaveHeader(const TWaveFormatHeader* header);
// Four bytes between 0x20 and 0x7E: a chunk id.
bool IsPrintableFourCC(const char* bytes);
// MPEG Layer 2 and 3, Ogg Vorbis, AAC: the types the format dialog offers
// when it is restricted to compressed formats.
bool IsCompressedType(int32_t type);
