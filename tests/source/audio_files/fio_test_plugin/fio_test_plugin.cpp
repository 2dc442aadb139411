// The test file I/O plug-in (see fio_test_plugin.h). Only the module build
// defines KZ_FIO_TEST_PLUGIN; inside the test program the file is empty.
#ifdef KZ_FIO_TEST_PLUGIN

#include "source/audio_files/formats/fio_interface.h"
#include "tests/source/audio_files/fio_test_plugin/fio_test_plugin.h"

#include <cstring>

using namespace FioTestPlugin;

namespace {

// The host record lives only during the init call: the plug-in keeps a copy.
FIO_THostInfo g_host;

uint64_t Le(const uint8_t* bytes, int size)
{
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

bool HasMagic(const uint8_t* header, int32_t size, const char* magic)
{
    return header && size >= kHeaderSize && std::memcmp(header, magic, 8) == 0;
}

int32_t ProbePcm(FIO_HostFile*, const uint8_t* header, int32_t size, const char*)
{
    return HasMagic(header, size, kPcmMagic) ? 1 : 0;
}

int32_t ProbeEncoded(FIO_HostFile*, const uint8_t* header, int32_t size, const char*)
{
    return HasMagic(header, size, kEncodedMagic) ? 1 : 0;
}

// Reads the header through the host, as a real plug-in does.
int32_t ReadProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const char* magic)
{
    uint8_t header[kHeaderSize];
    if (!g_host.readFile || g_host.readFile(file, 0, header, kHeaderSize) != 0)
        return 1;
    if (std::memcmp(header, magic, 8) != 0)
        return 2;
    properties->channels = int32_t(Le(header + 8, 2));
    properties->sampleRate = int32_t(Le(header + 10, 4));
    properties->bitsPerSample = int16_t(Le(header + 14, 2));
    properties->frameCount = int64_t(Le(header + 16, 8));
    properties->dataOffset = kHeaderSize;
    return 0;
}

int32_t ReadPcmProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const FIO_TReadOptions*)
{
    return ReadProperties(file, properties, kPcmMagic);
}

int32_t ReadEncodedProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const FIO_TReadOptions*)
{
    return ReadProperties(file, properties, kEncodedMagic);
}

uint32_t PcmCapabilities(const TFIO_FileProperties* properties)
{
    uint32_t flags = kFioCanRead | kFioCanWrite | kFioLossless;
    if (properties->bitsPerSample == 16 || properties->bitsPerSample == 24)
        flags |= kFioReadInPlace;
    return flags;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t FIO_InitPlugin(int32_t index, const FIO_THostInfo* host,
                                                                          FIO_TFormatInfo* format)
{
    if (!host || !format)
        return 0;
    g_host = *host;
    switch (index) {
    case 0:
        format->flags = kFioCanRead | kFioCanWrite | kFioLossless;
        format->bitDepthMask = 0x2 | 0x8;
        format->declaredValue = 2;
        format->typeId = kPcmType;
        format->key = QByteArray("kzpcm");
        format->name = QString::fromUtf8("Korvane Test PCM");
        format->shortName = QString::fromUtf8("Test PCM");
        format->readSuffixes = QString::fromUtf8(" wav ; kzp||");
        format->writeSuffixes = QString::fromUtf8("kzp");
        format->defaultSuffix = QString::fromUtf8("kzp");
        format->capabilityQuery = &PcmCapabilities;
        format->probe = &ProbePcm;
        format->readProperties = &ReadPcmProperties;
        return 1;
    case 1:
        format->flags = kFioCanRead | kFioCanWrite | kFioCompressed | kFioNotInSaveFilter;
        format->bitDepthMask = 0x40;
        format->typeId = kEncodedType;
        format->key = QByteArray("kzenc");
        format->name = QString::fromUtf8("Korvane Test Encoded");
        format->readSuffixes = QString::fromUtf8("kze");
        format->writeSuffixes = QString::fromUtf8("kze");
        format->writeDescriptionExtra = QString::fromUtf8("(lossy)");
        format->probe = &ProbeEncoded;
        format->readProperties = &ReadEncodedProperties;
        return 1;
    default:
        return 0;
    }
}

#endif
