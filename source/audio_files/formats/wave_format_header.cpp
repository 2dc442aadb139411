#include "source/audio_files/formats/wave_format_header.h"

#include "audio_types/sample_pattern.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The extensible record: valid bits (2), channel mask (4), sub-format GUID
// whose first two bytes are the plain format tag.
constexpr std::size_t kExtensibleExtra = 22;
constexpr std::size_t kSubFormatOffset = sizeof(TWaveFormatHeader) + 6;

const uint8_t* ExtraBytes(const TWaveFormatHeader& header)
{
    return reinterpret_cast<const uint8_t*>(&header) + sizeof(TWaveFormatHeader);
}

uint16_t ReadLe16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | (bytes[1] << 8));
}

// The plain tag, looking through the extensible record; 0 when that record is short.
uint16_t EffectiveTag(const TWaveFormatHeader& header)
{
    if (header.formatTag != kWaveFormatExtensible)
        return header.formatTag;
    if (header.extraSize < kExtensibleExtra)
        return 0;
    return ReadLe16(reinterpret_cast<const uint8_t*>(&header) + kSubFormatOffset);
}

uint16_t ValidBits(const TWaveFormatHeader& header)
{
    if (header.formatTag == kWaveFormatExtensible && header.extraSize >= 2) {
        const uint16_t valid = ReadLe16(ExtraBytes(header));
        if (valid != 0)
            return valid;
    }
    return header.bitsPerSample;
}

} // namespace

TWaveFormatHeaderPtr CopyWaveFormatHeader(const void* bytes, std::size_t size)
{
    if (!bytes || size < 16)
        return {};
    std::size_t extra = 0;
    if (size >= sizeof(TWaveFormatHeader)) {
        uint16_t declared = 0;
        std::memcpy(&declared, static_cast<const uint8_t*>(bytes) + 16, sizeof(declared));
        extra = std::min<std::size_t>(declared, size - sizeof(TWaveFormatHeader));
    }
    auto* header = static_cast<TWaveFormatHeader*>(std::calloc(1, sizeof(TWaveFormatHeader) + extra));
    if (!header)
        throw std::bad_alloc();
    std::memcpy(header, bytes, std::min<std::size_t>(size, 16));
    header->extraSize = uint16_t(extra);
    if (extra)
        std::memcpy(header + 1, static_cast<const uint8_t*>(bytes) + sizeof(TWaveFormatHeader), extra);
    return TWaveFormatHeaderPtr(header);
}

std::size_t WaveFormatHeaderSize(const TWaveFormatHeader& header)
{
    return sizeof(TWaveFormatHeader) + header.extraSize;
}

TWaveFormatHeaderPtr CloneWaveFormatHeader(const TWaveFormatHeader* header)
{
    if (!header)
        return {};
    return CopyWaveFormatHeader(header, WaveFormatHeaderSize(*header));
}

uint16_t WaveHeaderLayerField(const TWaveFormatHeader& header)
{
    return header.extraSize >= 2 ? ReadLe16(ExtraBytes(header)) : 0;
}

bool IsNativeWaveFormat(const TWaveFormatHeader& header)
{
    switch (EffectiveTag(header)) {
    case kWaveFormatPcm:
    case kWaveFormatFloat:
    case kWaveFormatALaw:
    case kWaveFormatMuLaw:
        return true;
    default:
        return false;
    }
}

int32_t SampleFormatOfWaveHeader(const TWaveFormatHeader& header)
{
    if (header.channels == 0 || header.blockAlign == 0 || header.blockAlign % header.channels != 0)
        return 0;
    const int container = header.blockAlign / header.channels;
    const int valid = ValidBits(header);
    switch (EffectiveTag(header)) {
    case kWaveFormatPcm:
        switch (container) {
        case 1:
            return kFormatUInt8;
        case 2:
            return kFormatInt16;
        case 3:
            return valid <= 20 && valid > 16 ? kFormatInt20 : kFormatInt24;
        case 4:
            return valid > 16 && valid <= 24 ? kFormatInt24In32High : kFormatInt32;
        default:
            return 0;
        }
    case kWaveFormatFloat:
        return container == 4 ? kFormatFloat32 : container == 8 ? kFormatFloat64 : 0;
    case kWaveFormatALaw:
        return container == 1 ? kFormatALaw : 0;
    case kWaveFormatMuLaw:
        return container == 1 ? kFormatMuLaw : 0;
    default:
        return 0;
    }
}
