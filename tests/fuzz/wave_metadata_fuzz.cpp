// Feeds arbitrary bytes to the WAV chunk reader, as a file, and to the
// ID3v2 container, then reads through whatever metadata they found. Any read
// outside the data is caught by the sanitizers.
#include "source/metadata/chunks/bext_chunk.h"
#include "source/metadata/chunks/cart_chunk.h"
#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/chunk_records.h"
#include "source/metadata/chunks/info_list.h"
#include "source/metadata/chunks/sampler_chunks.h"
#include "source/metadata/id3/id3_frame_body.h"
#include "source/metadata/id3/id3_tag.h"
#include "source/metadata/metadata_hooks.h"
#include "source/metadata/wave/wave_reader.h"
#include "source/audio_files/audio_file.h"
#include "foundation/system/exception.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace {

void Silent(QtMsgType, const QMessageLogContext&, const QString&)
{
}

void NoWarning(const QString&)
{
}

// One in-memory file, rewritten for every input.
int memoryFile = -1;

void ReadMetaData(const QByteArray& list)
{
    TInfoMap info;
    ParseInfoList(info, FindChunk(list, "LIST", "INFO"));
    MakeInfoList(info);
    TBextHeader bext;
    const QByteArray bextData = FindChunk(list, "bext");
    ParseBext(bextData, bext);
    GetCodingHistory(bextData);
    TCartHeader cart;
    const QByteArray cartData = FindChunk(list, "cart");
    ParseCart(cartData, cart);
    GetCartTagText(cartData);
    QByteArray changed = list;
    SetChunk("x", changed, "iXML");
    SetTimeReference(changed, 5);
    MakeMetaDataSnapshot(changed);
}

void ReadId3(const QByteArray& bytes)
{
    const Id3FrameMap frames = ExtractId3Frames(bytes);
    for (auto it = frames.cbegin(); it != frames.cend(); ++it) {
        QString description;
        Id3FrameValue(it.key(), it.value(), &description);
    }
    BuildId3v2Tag(frames, {});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(Silent);
    MetaDataHooks().showHeaderWarning = &NoWarning;
    memoryFile = memfd_create("wave", 0);
    return memoryFile >= 0 ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    if (ftruncate(memoryFile, 0) != 0 || pwrite(memoryFile, data, size, 0) != ssize_t(size))
        return 0;
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(memoryFile);
    for (const bool keepFormat : {false, true}) {
        TAudioFile file;
        int64_t id3Position = -1;
        try {
            ReadWaveInfo(file, path, false, &file.waveHeader, keepFormat, keepFormat, &id3Position);
        } catch (const TException&) {
        } catch (const TWaveReadStopped&) {
        }
        ReadMetaData(file.formatSpec.properties.attributeBytes);
        for (const TChunkRecord& record : ChunkRecordsOf(file).riffChunks)
            MakeChunkFromRecord(record);
        if (file.samplerData)
            MakeSamplerChunks(*file.samplerData, file.samplePattern.sampleRate);
    }

    ReadMetaData(bytes);
    ReadId3(bytes);
    ReadSmplChunk(nullptr, bytes);
    ReadInstChunk(nullptr, bytes);
    return 0;
}
