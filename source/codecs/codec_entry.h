#pragma once

// The file-format entry protocol as the codecs see it: the record an entry
// fills (TFIO_PluginInfo, the registry's FIO_TFormatInfo), its capability
// flags, the operation slots with the types the host calls them by, the
// flag queries, registration and look-up, and the tag that marks handles an
// entry makes for work it does itself.
//
// The record's layout belongs to the file layer (file I/O plug-ins are built
// against it). Slots whose declared type there is a generic placeholder are
// stored and read here through typed accessors, so that an entry and the
// host always meet on one signature.

#include "source/audio_files/formats/fio_interface.h"

#include <QtCore/QFlags>
#include <QtCore/QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

struct TFileFormatEntry;

using TFIO_PluginInfo = FIO_TFormatInfo;
// The stream record handed to getProperties: {0, -1, 0, null} for a file of
// the entry's own type, the "data" chunk and format block for a codec stream
// inside a RIFF/WAVE file.
using TRiffStreamInfo = FIO_TReadOptions;

enum class EFioFlag : uint32_t {
    FIO_CanRead = 0x1, // probed and listed in the open filter
    FIO_CanWrite = 0x2, // listed in the save filter
    FIO_ReadsByPath = 0x4, // openRead gets the UTF-8 path instead of a host file
    FIO_WritesByPath = 0x8, // openWrite gets the UTF-8 path instead of the host sink
    FIO_PcmBitDepth = 0x20, // bitsPerSample names a real PCM sample format
    FIO_BigEndian = 0x40,
    FIO_Lossless = 0x80,
    FIO_Unsigned8Bit = 0x100,
    FIO_NeedsMarkerFile = 0x400, // markers go to a companion "mrk" file
    FIO_Compressed = 0x2000,
    FIO_Hidden = 0x4000, // left out of the open and save filters
};
Q_DECLARE_FLAGS(FFioFlags, EFioFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(FFioFlags)

// The first 8 bytes of every handle an entry makes for its own work.
inline constexpr uint64_t kOwnHandleTag = 0x1234567890123456ull;

struct TOwnHandle
{
    uint64_t tag = kOwnHandleTag;
};

// True when the handle's first 8 bytes are the own-handle tag; false for null.
bool IsOwnHandle(const void* handle);

// The operation slots, in slot order, with the types the host calls them by.
namespace FioSlot {
using AdjustFormat = int32_t (*)(int32_t* sampleRate, int32_t* channels);
using GetFlags = FIO_CapabilityQuery;
using Probe = FIO_Probe;
using GetProperties = FIO_ReadProperties;
using EncoderSettings = FIO_EncodingSettings;
using Estimate = FIO_EncoderQuery;
using EditMetadata = int32_t (*)(intptr_t windowId, TFIO_FileProperties* properties, int32_t mode,
                                 const char* field, QString* text);
using OpenRead = FIO_OpenDecoder;
// Returns the frames delivered (0 at the end, negative on error) and the
// fraction decoded so far in *progress.
using Read = int32_t (*)(void* handle, char* buffer, uint32_t frames, double* progress, int32_t limit);
using CloseRead = int32_t (*)(void* handle);
using OpenWrite = FIO_OpenEncoder;
using Write = int32_t (*)(void* handle, const void* samples, int32_t frames, int32_t* framesDone,
                          int64_t* bytesSoFar, QString* error);
using FinishWrite = int32_t (*)(void* handle, int64_t totalFrames, int64_t* bytesWritten, QString* error);
// A format block allocated with the host's allocate.
using MakeWaveFormat = void* (*)(const TFIO_FileProperties* properties);
using FinishExternal = int32_t (*)(void* handle, void* progress);
} // namespace FioSlot

void SetAdjustFormat(TFIO_PluginInfo& info, FioSlot::AdjustFormat slot);
void SetEditMetadata(TFIO_PluginInfo& info, FioSlot::EditMetadata slot);
void SetRead(TFIO_PluginInfo& info, FioSlot::Read slot);
void SetCloseRead(TFIO_PluginInfo& info, FioSlot::CloseRead slot);
void SetWrite(TFIO_PluginInfo& info, FioSlot::Write slot);
void SetFinishWrite(TFIO_PluginInfo& info, FioSlot::FinishWrite slot);
void SetMakeWaveFormat(TFIO_PluginInfo& info, FioSlot::MakeWaveFormat slot);
void SetFinishExternal(TFIO_PluginInfo& info, FioSlot::FinishExternal slot);

FioSlot::AdjustFormat AdjustFormatSlot(const TFIO_PluginInfo& info);
FioSlot::EditMetadata EditMetadataSlot(const TFIO_PluginInfo& info);
FioSlot::Read ReadSlot(const TFIO_PluginInfo& info);
FioSlot::CloseRead CloseReadSlot(const TFIO_PluginInfo& info);
FioSlot::Write WriteSlot(const TFIO_PluginInfo& info);
FioSlot::FinishWrite FinishWriteSlot(const TFIO_PluginInfo& info);
FioSlot::MakeWaveFormat MakeWaveFormatSlot(const TFIO_PluginInfo& info);
FioSlot::FinishExternal FinishExternalSlot(const TFIO_PluginInfo& info);

// The flags of an entry for one concrete format. With a record and a
// getFlags slot, the bits of FIO_WritesByPath, FIO_PcmBitDepth,
// FIO_BigEndian and FIO_Unsigned8Bit come from getFlags, FIO_Lossless too
// when the record's bitsPerSample is not 0; every other bit (FIO_CanRead,
// FIO_CanWrite, FIO_ReadsByPath, FIO_Hidden among them) comes from flags.
FFioFlags EntryFlags(const TFileFormatEntry& entry, const TFIO_FileProperties* properties = nullptr);

bool FIO_CanRead(const TFileFormatEntry& entry);
bool FIO_CanWrite(const TFileFormatEntry& entry);
bool FIO_ReadsByPath(const TFileFormatEntry& entry);
bool FIO_WritesByPath(const TFileFormatEntry& entry, const TFIO_FileProperties* properties = nullptr);
// Asked with a record whose bitsPerSample is the depth in question.
bool FIO_PcmBitDepth(const TFileFormatEntry& entry, int32_t bitsPerSample);
bool FIO_BigEndian(const TFileFormatEntry& entry, const TFIO_FileProperties* properties = nullptr);
bool FIO_Lossless(const TFileFormatEntry& entry, const TFIO_FileProperties* properties = nullptr);
bool FIO_Unsigned8Bit(const TFileFormatEntry& entry, const TFIO_FileProperties* properties = nullptr);
// From sampleFormats for 8, 16, 20, 24, 32, -32 (bit 5 or 6) and -64; false
// for any other depth.
bool EntryWritesSampleFormat(const TFileFormatEntry& entry, int32_t bitsPerSample);

// The registration walk: index 0, 1, 2 ... until the entry function answers
// 0; every filled record becomes a registered entry with its filter texts.
// The first entry, or null when it answered nothing.
TFileFormatEntry* RegisterFileFormatEntries(FIO_InitFunction entryFunction,
                                            std::vector<TFileFormatEntry*>* entriesOut = nullptr);
// The first registered entry whose name equals the string byte for byte;
// null for a null string or no match.
TFileFormatEntry* FindFileFormatEntryByName(const char* name);

// What an entry does with the host record before it fills its own: keeps a
// copy of all 96 bytes for the life of the process.
void KeepHostInfo(FIO_THostInfo& kept, const FIO_THostInfo* host);

// The adjustFormat rule most entries follow: more channels than maxChannels
// become maxChannels and, when rates are given, any other rate becomes
// 44100. 1 when both values stay, else 0; a null pointer is left alone.
int32_t LimitChannelsAndRate(int32_t* sampleRate, int32_t* channels, int32_t maxChannels,
                             std::initializer_list<int32_t> rates = {});
// 1 when extension is the expected one in any letter case, 0 otherwise
// (a null extension included).
int32_t ProbeByExtension(const char* extension, const char* expected);
