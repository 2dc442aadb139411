#pragma once

// The records exchanged with file I/O plug-ins and the built-in codecs at
// their init entry "FIO_InitPlugin" (index, host information, format out):
// FIO_TFormatInfo describes one format, FIO_THostInfo the host functions a
// format may call. Plug-ins are built against these offsets.

#include "source/audio_files/formats/file_properties.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <functional>

class AExecutor;
class QWidget;

// A host file (a TFile or TMemoryFile of the program) as plug-ins see it.
struct FIO_HostFile;
// An output stream of the rendering layer as plug-ins see it.
struct FIO_HostStream;

// The third argument of the read-properties function: a plain file is
// {0, -1, 0, null}, compressed data inside a WAV file {its data offset, its
// data length in bytes, its declared frame count, its WAVE header}.
struct FIO_TReadOptions
{
    int64_t dataOffset = 0;
    int64_t frameCount = -1; // -1: unknown
    int64_t declaredFrameCount = 0;
    const void* waveHeader = nullptr;
};
static_assert(sizeof(FIO_TReadOptions) == 32);

// Capability bits of FIO_TFormatInfo::flags.
enum EFioFormatFlag : uint32_t {
    kFioCanRead = 0x1,
    kFioCanWrite = 0x2,
    kFioDecoderOpensPath = 0x4, // the decoder gets the path in UTF-8 instead of a host file
    kFioEncoderWritesPath = 0x8, // the encoder gets the target path instead of a host stream
    kFioReadInPlace = 0x20, // plain PCM in the file, asked per bit depth
    kFioFormatBigEndian = 0x40,
    kFioLossless = 0x80,
    kFioFormatUnsigned8 = 0x100,
    kFioCompressed = 0x2000,
    kFioNotInSaveFilter = 0x4000,
};

// The function slots of a format, in slot order. Null means absent.
using FIO_ValueHook = int32_t (*)(int32_t* sampleRate, int32_t* channels);
using FIO_CapabilityQuery = uint32_t (*)(const TFIO_FileProperties* properties);
using FIO_Probe = int32_t (*)(FIO_HostFile* file, const uint8_t* header, int32_t headerSize, const char* suffix);
using FIO_ReadProperties = int32_t (*)(FIO_HostFile* file, TFIO_FileProperties* properties,
                                       const FIO_TReadOptions* options);
using FIO_EncodingSettings = int32_t (*)(QWidget* parent, TFIO_FileProperties* properties, int32_t selector,
                                         QString* text);
using FIO_EncoderQuery = double (*)(int32_t selector, const TFIO_FileProperties* properties);
using FIO_MetadataFunction = int32_t (*)(intptr_t windowId, TFIO_FileProperties* properties, int32_t selector,
                                         intptr_t, intptr_t);
using FIO_OpenDecoder = void* (*)(const void* pathOrFile, TFIO_FileProperties* properties, intptr_t);
using FIO_ReadDecoded = int64_t (*)(void* decoder, void* buffer, int64_t count, int32_t* status, int64_t limit);
using FIO_CloseDecoder = void (*)(void* decoder);
using FIO_OpenEncoder = void* (*)(const void* targetPathOrStream, TFIO_FileProperties* properties,
                                  QString* errorText, void* outputTask);
using FIO_Encode = int32_t (*)(void* encoder, const void* samples, int64_t frames, void* output1, void* output2,
                               QString* errorText);
// Encoder operations that only the file output task calls.
using FIO_EncoderOperation = intptr_t (*)(void* encoder, intptr_t, intptr_t);

// Decodes a whole file into another (source, target, executor, duration in
// seconds); true on success.
using FIO_FileDecoder = std::function<bool(const QString& source, const QString& target, AExecutor* executor,
                                           double durationSeconds)>;

struct FIO_TFormatInfo
{
    // Empty texts and key, no functions.
    FIO_TFormatInfo() = default;
    // The numbers, the key, the texts and the function slots; neither the
    // file decoder nor the further encoder operation.
    FIO_TFormatInfo(const FIO_TFormatInfo& other);
    FIO_TFormatInfo& operator=(const FIO_TFormatInfo& other);
    // A freshly constructed record.
    void reset() { *this = FIO_TFormatInfo(); fileDecoder = nullptr; furtherEncoderOperation = nullptr; }

    uint32_t flags = 0; // EFioFormatFlag
    // Bits 0 to 4: 8, 16, 20, 24, 32-bit integers; 5 or 6: 32-bit float; 7: 64-bit float.
    uint32_t bitDepthMask = 0;
    int32_t declaredValue = 0; // the format's own number, not interpreted here
    int32_t typeId = 0;
    QByteArray key;
    QString name;
    QString shortName;
    QString readDescriptionExtra;
    QString writeDescriptionExtra;
    QString readSuffixes; // separated by '|' or ';'
    QString writeSuffixes;
    QString defaultSuffix;
    QString information;
    QString longName;

    FIO_ValueHook valueHook = nullptr;
    FIO_CapabilityQuery capabilityQuery = nullptr;
    FIO_Probe probe = nullptr;
    FIO_ReadProperties readProperties = nullptr;
    FIO_EncodingSettings encodingSettings = nullptr;
    FIO_EncoderQuery encoderQuery = nullptr;
    FIO_MetadataFunction metadataFunction = nullptr;
    FIO_OpenDecoder openDecoder = nullptr;
    FIO_ReadDecoded readDecoded = nullptr;
    FIO_CloseDecoder closeDecoder = nullptr;
    FIO_OpenEncoder openEncoder = nullptr;
    FIO_Encode encode = nullptr;
    FIO_EncoderOperation encoderOperation12 = nullptr;
    FIO_EncoderOperation encoderOperation13 = nullptr;

    FIO_FileDecoder fileDecoder;
    // std::function is 32 bytes here and 64 where the record was laid out.
    uint8_t functionPadding[64 - sizeof(FIO_FileDecoder)] = {};
    FIO_EncoderOperation furtherEncoderOperation = nullptr;
};
static_assert(sizeof(FIO_FileDecoder) <= 64);
static_assert(sizeof(FIO_TFormatInfo) == 440);

// The host's functions, valid only during the init call.
using FIO_HostRead = int32_t (*)(FIO_HostFile* file, int64_t position, void* buffer, int32_t count);
using FIO_HostWrite = int64_t (*)(FIO_HostStream* stream, int64_t position, const void* data, int64_t count);
using FIO_HostFlush = int64_t (*)(FIO_HostStream* stream, int64_t first, int64_t second);
using FIO_HostReadBack = int64_t (*)(FIO_HostStream* stream, int64_t position, void* buffer, int64_t count);
using FIO_HostText = void (*)(QString* text, const void* object, intptr_t ignored, int32_t number);
using FIO_HostAllocate = void* (*)(uint32_t size, int32_t zeroFill);
using FIO_HostReallocate = void* (*)(void* pointer, uint32_t size);
using FIO_HostRelease = void (*)(void* pointer);

struct FIO_THostInfo
{
    int32_t value0 = 12; // the first four values are passed as they are
    int32_t value1 = 0;
    int32_t value2 = 10;
    int32_t value3 = 556;
    FIO_HostRead readFile = nullptr;
    FIO_HostWrite writeStream = nullptr;
    FIO_HostFlush flushStream = nullptr;
    FIO_HostReadBack readBackStream = nullptr;
    FIO_HostReadBack readBackStreamUnchecked = nullptr; // -1 without a stream
    FIO_HostText textOf = nullptr;
    FIO_HostAllocate allocate = nullptr;
    FIO_HostReallocate reallocate = nullptr;
    FIO_HostRelease release = nullptr;
    int16_t language = 0; // QLocale::Language of the interface
};
static_assert(sizeof(FIO_THostInfo) == 96);

// The entry of every file I/O plug-in and the shape of every built-in init
// function: non-zero when the record for that index was filled.
using FIO_InitFunction = int32_t (*)(int32_t index, const FIO_THostInfo* host, FIO_TFormatInfo* format);

// How the host streams and text objects look from this side; the rendering
// layer implements them.
class IFioOutputStream
{
public:
    virtual int64_t write(int64_t position, const void* data, int64_t count) = 0;
    virtual int64_t readBack(int64_t position, void* buffer, int64_t count) = 0;
    virtual int64_t flush(int64_t first, int64_t second) = 0;

protected:
    ~IFioOutputStream() = default;
};

class IFioTextSource
{
public:
    virtual QString fioText(int32_t number) const = 0;

protected:
    ~IFioTextSource() = default;
};
