#include "source/codecs/codec_entry.h"

#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"

#include <algorithm>
#include <cstring>

// The names of the protocol and the file layer's bits must stay one set.
static_assert(uint32_t(EFioFlag::FIO_CanRead) == kFioCanRead);
static_assert(uint32_t(EFioFlag::FIO_CanWrite) == kFioCanWrite);
static_assert(uint32_t(EFioFlag::FIO_ReadsByPath) == kFioDecoderOpensPath);
static_assert(uint32_t(EFioFlag::FIO_WritesByPath) == kFioEncoderWritesPath);
static_assert(uint32_t(EFioFlag::FIO_PcmBitDepth) == kFioReadInPlace);
static_assert(uint32_t(EFioFlag::FIO_BigEndian) == kFioFormatBigEndian);
static_assert(uint32_t(EFioFlag::FIO_Lossless) == kFioLossless);
static_assert(uint32_t(EFioFlag::FIO_Unsigned8Bit) == kFioFormatUnsigned8);
static_assert(uint32_t(EFioFlag::FIO_Compressed) == kFioCompressed);
static_assert(uint32_t(EFioFlag::FIO_Hidden) == kFioNotInSaveFilter);

namespace {

// Casting one function pointer type to another and back gives the original
// pointer, so each typed slot survives its stay in a placeholder slot (the
// detour through void (*)() tells the compiler the cast is meant).
template <typename To, typename From>
To SlotCast(From from)
{
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(from));
}

constexpr uint32_t kPerRecordBits = uint32_t(EFioFlag::FIO_WritesByPath) | uint32_t(EFioFlag::FIO_PcmBitDepth)
    | uint32_t(EFioFlag::FIO_BigEndian) | uint32_t(EFioFlag::FIO_Unsigned8Bit);
constexpr uint32_t kLosslessBit = uint32_t(EFioFlag::FIO_Lossless);

} // namespace

bool IsOwnHandle(const void* handle)
{
    if (!handle)
        return false;
    uint64_t tag = 0;
    std::memcpy(&tag, handle, sizeof(tag));
    return tag == kOwnHandleTag;
}

void SetAdjustFormat(TFIO_PluginInfo& info, FioSlot::AdjustFormat slot)
{
    info.valueHook = slot;
}

void SetEditMetadata(TFIO_PluginInfo& info, FioSlot::EditMetadata slot)
{
    info.metadataFunction = SlotCast<FIO_MetadataFunction>(slot);
}

void SetRead(TFIO_PluginInfo& info, FioSlot::Read slot)
{
    info.readDecoded = SlotCast<FIO_ReadDecoded>(slot);
}

void SetCloseRead(TFIO_PluginInfo& info, FioSlot::CloseRead slot)
{
    info.closeDecoder = SlotCast<FIO_CloseDecoder>(slot);
}

void SetWrite(TFIO_PluginInfo& info, FioSlot::Write slot)
{
    info.encode = SlotCast<FIO_Encode>(slot);
}

void SetFinishWrite(TFIO_PluginInfo& info, FioSlot::FinishWrite slot)
{
    info.encoderOperation12 = SlotCast<FIO_EncoderOperation>(slot);
}

void SetMakeWaveFormat(TFIO_PluginInfo& info, FioSlot::MakeWaveFormat slot)
{
    info.encoderOperation13 = SlotCast<FIO_EncoderOperation>(slot);
}

void SetFinishExternal(TFIO_PluginInfo& info, FioSlot::FinishExternal slot)
{
    info.furtherEncoderOperation = SlotCast<FIO_EncoderOperation>(slot);
}

FioSlot::AdjustFormat AdjustFormatSlot(const TFIO_PluginInfo& info)
{
    return info.valueHook;
}

FioSlot::EditMetadata EditMetadataSlot(const TFIO_PluginInfo& info)
{
    return SlotCast<FioSlot::EditMetadata>(info.metadataFunction);
}

FioSlot::Read ReadSlot(const TFIO_PluginInfo& info)
{
    return SlotCast<FioSlot::Read>(info.readDecoded);
}

FioSlot::CloseRead CloseReadSlot(const TFIO_PluginInfo& info)
{
    return SlotCast<FioSlot::CloseRead>(info.closeDecoder);
}

FioSlot::Write WriteSlot(const TFIO_PluginInfo& info)
{
    return SlotCast<FioSlot::Write>(info.encode);
}

FioSlot::FinishWrite FinishWriteSlot(const TFIO_PluginInfo& info)
{
    return SlotCast<FioSlot::FinishWrite>(info.encoderOperation12);
}

FioSlot::MakeWaveFormat MakeWaveFormatSlot(const TFIO_PluginInfo& info)
{
    return SlotCast<FioSlot::MakeWaveFormat>(info.encoderOperation13);
}

FioSlot::FinishExternal FinishExternalSlot(const TFIO_PluginInfo& info)
{
    return SlotCast<FioSlot::FinishExternal>(info.furtherEncoderOperation);
}

FFioFlags EntryFlags(const TFileFormatEntry& entry, const TFIO_FileProperties* properties)
{
    uint32_t flags = entry.info.flags;
    if (properties && entry.info.capabilityQuery) {
        const uint32_t answer = entry.info.capabilityQuery(properties);
        uint32_t fromAnswer = kPerRecordBits;
        if (properties->bitsPerSample != 0)
            fromAnswer |= kLosslessBit;
        flags = (flags & ~fromAnswer) | (answer & fromAnswer);
    }
    return FFioFlags::fromInt(flags);
}

bool FIO_CanRead(const TFileFormatEntry& entry)
{
    return EntryFlags(entry).testFlag(EFioFlag::FIO_CanRead);
}

bool FIO_CanWrite(const TFileFormatEntry& entry)
{
    return EntryFlags(entry).testFlag(EFioFlag::FIO_CanWrite);
}

bool FIO_ReadsByPath(const TFileFormatEntry& entry)
{
    return EntryFlags(entry).testFlag(EFioFlag::FIO_ReadsByPath);
}

bool FIO_WritesByPath(const TFileFormatEntry& entry, const TFIO_FileProperties* properties)
{
    return EntryFlags(entry, properties).testFlag(EFioFlag::FIO_WritesByPath);
}

bool FIO_PcmBitDepth(const TFileFormatEntry& entry, int32_t bitsPerSample)
{
    TFIO_FileProperties properties;
    properties.bitsPerSample = bitsPerSample;
    return EntryFlags(entry, &properties).testFlag(EFioFlag::FIO_PcmBitDepth);
}

bool FIO_BigEndian(const TFileFormatEntry& entry, const TFIO_FileProperties* properties)
{
    return EntryFlags(entry, properties).testFlag(EFioFlag::FIO_BigEndian);
}

bool FIO_Lossless(const TFileFormatEntry& entry, const TFIO_FileProperties* properties)
{
    return EntryFlags(entry, properties).testFlag(EFioFlag::FIO_Lossless);
}

bool FIO_Unsigned8Bit(const TFileFormatEntry& entry, const TFIO_FileProperties* properties)
{
    return EntryFlags(entry, properties).testFlag(EFioFlag::FIO_Unsigned8Bit);
}

bool EntryWritesSampleFormat(const TFileFormatEntry& entry, int32_t bitsPerSample)
{
    return entry.supportsBitDepth(bitsPerSample);
}

TFileFormatEntry* RegisterFileFormatEntries(FIO_InitFunction entryFunction, std::vector<TFileFormatEntry*>* entriesOut)
{
    return LoadFileFormatEntries(entryFunction, entriesOut);
}

TFileFormatEntry* FindFileFormatEntryByName(const char* name)
{
    return FindFileFormatEntryByKey(name);
}

void KeepHostInfo(FIO_THostInfo& kept, const FIO_THostInfo* host)
{
    if (host)
        std::memcpy(static_cast<void*>(&kept), host, sizeof(FIO_THostInfo));
}

int32_t LimitChannelsAndRate(int32_t* sampleRate, int32_t* channels, int32_t maxChannels,
                             std::initializer_list<int32_t> rates)
{
    int32_t result = 1;
    if (channels && *channels > maxChannels) {
        *channels = maxChannels;
        result = 0;
    }
    if (sampleRate && rates.size() > 0 && std::find(rates.begin(), rates.end(), *sampleRate) == rates.end()) {
        *sampleRate = 44100;
        result = 0;
    }
    return result;
}

int32_t ProbeByExtension(const char* extension, const char* expected)
{
    return extension && QString::fromUtf8(extension).compare(QLatin1String(expected), Qt::CaseInsensitive) == 0 ? 1 : 0;
}
