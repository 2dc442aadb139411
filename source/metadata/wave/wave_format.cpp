#include "source/metadata/wave/wave_format.h"

#include "foundation/logging/log_categories.h"

#include <QtCore/QtEndian>

#include <cstring>

namespace {

const uint8_t* ExtraBytes(const TWaveFormatHeader& format)
{
    return reinterpret_cast<const uint8_t*>(&format) + sizeof(TWaveFormatHeader);
}

bool IsExtensible(const TWaveFormatHeader& format)
{
    return format.formatTag == kWaveFormatExtensible && format.extraSize >= kExtensibleExtraSize;
}

bool HasSubFormat(const TWaveFormatHeader& format, const TWaveGuid& wanted)
{
    TWaveGuid guid;
    return WaveSubFormat(format, guid) && guid == wanted;
}

bool IsPcmBits(int bits)
{
    return bits == 8 || bits == 16 || bits == 20 || bits == 24 || bits == 32;
}

void LogVerdict(bool log, const char* name, int bits)
{
    if (log)
        qCInfo(LogRiff) << name << bits;
}

} // namespace

bool WaveSubFormat(const TWaveFormatHeader& format, TWaveGuid& guid)
{
    if (!IsExtensible(format))
        return false;
    std::memcpy(guid.data(), ExtraBytes(format) + 6, guid.size());
    return true;
}

uint32_t WaveChannelMask(const TWaveFormatHeader& format)
{
    if (format.formatTag != kWaveFormatExtensible || format.extraSize < 6)
        return 0;
    return qFromLittleEndian<quint32>(ExtraBytes(format) + 2);
}

bool IsSupportedWaveFormat(const TWaveFormatHeader* format, int* bits, bool log)
{
    if (bits)
        *bits = 0;
    if (!format)
        return false;
    const int depth = format->bitsPerSample;
    bool supported = false;
    switch (format->formatTag) {
    case kWaveFormatPcm:
        LogVerdict(log, "WAVE_FORMAT_PCM", depth);
        supported = IsPcmBits(depth);
        break;
    case kWaveFormatFloat:
        LogVerdict(log, "WAVE_FORMAT_IEEE_FLOAT", depth);
        supported = depth == 32 || depth == 64;
        break;
    case kWaveFormatALaw:
        LogVerdict(log, "WAVE_FORMAT_ALAW", depth);
        supported = depth == 8;
        break;
    case kWaveFormatMuLaw:
        LogVerdict(log, "WAVE_FORMAT_MULAW", depth);
        supported = depth == 8;
        break;
    case kWaveFormatExtensible: {
        if (log)
            qCInfo(LogRiff) << "WAVE_FORMAT_EXTENSIBLE";
        TWaveGuid guid;
        if (!WaveSubFormat(*format, guid)) {
            LogVerdict(log, "Unknown WAVEFORMATEX", depth);
        } else if (guid == kSubtypePcm) {
            LogVerdict(log, "KSDATAFORMAT_SUBTYPE_PCM", depth);
            supported = IsPcmBits(depth);
        } else if (guid == kSubtypeFloat) {
            LogVerdict(log, "KSDATAFORMAT_SUBTYPE_IEEE_FLOAT", depth);
            supported = depth == 32 || depth == 64;
        } else if (guid == kSubtypeALaw) {
            LogVerdict(log, "KSDATAFORMAT_SUBTYPE_ALAW", depth);
            supported = true;
        } else if (guid == kSubtypeMuLaw) {
            LogVerdict(log, "KSDATAFORMAT_SUBTYPE_MULAW", depth);
            supported = true;
        } else if (guid == kSubtypeAmbisonicPcm) {
            LogVerdict(log, "MSGUID_SUBTYPE_AMBISONIC_B_FORMAT_PCM", depth);
            supported = true;
        } else if (guid == kSubtypeAmbisonicFloat) {
            LogVerdict(log, "MSGUID_SUBTYPE_AMBISONIC_B_FORMAT_IEEE_FLOAT", depth);
            supported = true;
        } else {
            LogVerdict(log, "Unknown WAVEFORMATEX", depth);
        }
        break;
    }
    default:
        if (log)
            qCInfo(LogRiff) << "Unknown WAVEFORMATEX" << format->formatTag << depth;
        break;
    }
    if (supported && bits)
        *bits = depth;
    return supported;
}

bool IsAmbisonicFormat(const TWaveFormatHeader* format)
{
    return format && (HasSubFormat(*format, kSubtypeAmbisonicPcm) || HasSubFormat(*format, kSubtypeAmbisonicFloat));
}

bool IsIntegerPcmFormat(const TWaveFormatHeader* format)
{
    if (!format)
        return false;
    return format->formatTag == kWaveFormatPcm || HasSubFormat(*format, kSubtypePcm)
        || HasSubFormat(*format, kSubtypeAmbisonicPcm);
}

TWaveFormatHeaderPtr CopyWaveFormat(const TWaveFormatHeader* format)
{
    return CloneWaveFormatHeader(format);
}
