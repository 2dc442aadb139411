#include "source/metadata/wave/wave_reader.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/chunk_records.h"
#include "source/metadata/chunks/sampler_chunks.h"
#include "source/metadata/metadata_hooks.h"
#include "source/metadata/wave/riff_reader.h"
#include "source/metadata/wave/wave_exceptions.h"
#include "source/metadata/wave/wave_format.h"
#include "source/audio_files/audio_file.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "audio_types/layout_names.h"
#include "audio_types/layout_registry.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"
#include "foundation/system/exception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxChannels = 6;

QString DamagedDataText()
{
    return QCoreApplication::translate(
        "Audio", "This Audio File seems to contain corrupted or damaged data. It can not be opened. Most probably, "
                 "the application that created this file is responsible. For security reasons, $APP_NAME$ will not "
                 "open a file that is not perfectly formatted.");
}

QString WrongFormatText()
{
    return QCoreApplication::translate(
        "Audio", "There seems to be something wrong with the format of this WAVE file. It can not be opened. Most "
                 "probably, the application that created this file is responsible. For security reasons, $APP_NAME$ "
                 "will not open a file that is not perfectly formatted.");
}

QString NotRecognisedText(const QString& path)
{
    return QCoreApplication::translate("Audio",
                                       "This audio format is not recognized by $APP_NAME$. The file can not be "
                                       "opened.\n\n(%1)")
        .arg(TPath(path).toNativeText());
}

void WarnMalformedHeader()
{
    const TMetaDataHooks& hooks = MetaDataHooks();
    if (!hooks.warnOnMalformedHeader.load(std::memory_order_relaxed))
        return;
    const QString text = QCoreApplication::translate(
        "Audio", "This file has an invalid setting in its header. The application that created this file is "
                 "probably responsible for this. $APP_NAME$ will try to open the file anyway.");
    if (hooks.showHeaderWarning)
        hooks.showHeaderWarning(text);
    else
        qCWarning(LogRiff).noquote() << text;
}

bool HasFormatAndData(const TAudioFile& file)
{
    return file.samplePattern.channelLayout.channelCount != 0 && file.dataOffset != 0;
}

void SetFixedFormat(TAudioFile& file, int32_t word, int32_t encoding)
{
    file.samplePattern.sampleFormat = word;
    file.samplePattern.setSizeFromFormat();
    file.formatSpec.encodingType = encoding;
}

// The "fmt " chunk into the file's pattern and encoding.
void ReadFormatChunk(TAudioFile& file, TChunkRecords& records, const QString& path, const QByteArray& payload,
                     bool strict, TWaveFormatHeaderPtr* formatOut)
{
    if (payload.size() < 16)
        Raise(DamagedDataText());
    // The extra bytes are bounded by the payload, whatever cbSize claims.
    TWaveFormatHeaderPtr format = CopyWaveFormatHeader(payload.constData(), size_t(payload.size()));
    const TWaveFormatHeader& record = *format;

    if (!IsSupportedWaveFormat(&record, nullptr, true) && strict)
        Raise(QCoreApplication::translate("Audio", "This file format cannot be opened by $APP_NAME$."));

    const int channels = record.channels;
    qCInfo(LogRiff) << "Channel Number" << channels;
    if (channels > kMaxChannels)
        Raise(QCoreApplication::translate("Audio", "This audio file has too many channels (%1) to be opened by "
                                                   "$APP_NAME$.\n\n(%2)")
                  .arg(channels)
                  .arg(TPath(path).toNativeText()));

    TChannelLayout& layout = file.samplePattern.channelLayout;
    const uint32_t mask = WaveChannelMask(record);
    if (record.formatTag == kWaveFormatExtensible && mask != 0) {
        qCInfo(LogRiff).noquote() << "Channel Mask" << QString::number(mask, 2);
        const int32_t code = LayoutFromWaveChannelMask(mask);
        if (code >= 0)
            qCInfo(LogRiff).noquote() << "Channel Layout" << LayoutName(code);
        if (code >= 0 && LayoutChannelCount(code) == channels) {
            layout.setLayoutCode(code);
        } else if (const int32_t guessed = BestSurroundLayoutForWave(channels, mask); guessed >= 0) {
            qCInfo(LogRiff).noquote() << "Guessed Channel Layout" << channels << mask << LayoutName(guessed);
            layout.setLayoutCode(guessed);
        } else {
            qCInfo(LogRiff) << "NO KNOWN Channel Layout" << channels << mask;
            layout.setChannelCount(channels, false);
        }
    } else {
        layout.setChannelCount(channels, false);
    }

    qCInfo(LogRiff) << "Sample Rate" << record.samplesPerSecond;
    file.samplePattern.setSampleRate(int32_t(std::min<uint32_t>(record.samplesPerSecond, INT32_MAX)));

    TWaveGuid guid{};
    const bool extensible = WaveSubFormat(record, guid);
    const auto is = [&](uint16_t tag, const TWaveGuid& subtype) {
        return record.formatTag == tag || (extensible && guid == subtype);
    };
    const uint16_t tag = record.formatTag;
    if (is(kWaveFormatMuLaw, kSubtypeMuLaw)) {
        SetFixedFormat(file, kFormatMuLaw, kFileTypeMuLaw);
    } else if (is(kWaveFormatALaw, kSubtypeALaw)) {
        SetFixedFormat(file, kFormatALaw, kFileTypeALaw);
    } else if (is(kWaveFormatMsAdpcm, kSubtypeAdpcm)) {
        SetFixedFormat(file, kFormatInt16, kFileTypeMsAdpcm);
    } else if (tag == kWaveFormatOkiAdpcm) {
        qCInfo(LogRiff) << "WAVE_FORMAT_DIALOGIC_OKI_ADPCM";
        SetFixedFormat(file, kFormatInt16, kFileTypeDialogicVox);
    } else if (tag == kWaveFormatAac) {
        qCInfo(LogRiff) << "WAVE_FORMAT_MPEG_HEAAC";
        SetFixedFormat(file, kFormatInt16, kFileTypeAac);
    } else if (tag == kWaveFormatMpegLayer3) {
        qCInfo(LogRiff) << "WAVE_FORMAT_MPEGLAYER3";
        SetFixedFormat(file, kFormatInt16, kFileTypeMpegLayer3);
    } else if (tag == kWaveFormatMpeg) {
        const uint16_t layer = WaveHeaderLayerField(record);
        if (layer == 4) {
            qCInfo(LogRiff) << "ACM_MPEG_LAYER3";
            SetFixedFormat(file, kFormatInt16, kFileTypeMpegLayer3);
        } else if (layer == 1 || layer == 2) {
            qCInfo(LogRiff) << "ACM_MPEG_LAYER1";
            SetFixedFormat(file, kFormatInt16, kFileTypeMpegLayer2);
        } else {
            qCInfo(LogRiff) << "WAVE_FORMAT_MPEG ???";
            Raise(NotRecognisedText(path));
        }
    } else if (record.bitsPerSample != 0) {
        const int bits = record.bitsPerSample;
        file.samplePattern.setFormatFromBits(IsIntegerPcmFormat(&record) ? bits : -bits, kLittleEndian);
        records.ambisonicRead = IsAmbisonicFormat(&record) ? 1 : 0;
    } else {
        qCInfo(LogRiff) << "format->wBitsPerSample == 0";
        Raise(NotRecognisedText(path));
    }

    if (formatOut)
        *formatOut = std::move(format);
}

// The "data" chunk: frame count and where the samples start.
void ReadDataChunk(TAudioFile& file, const TChunkInfo& chunk, uint64_t ds64DataSize, int64_t& frameCount,
                   int64_t& declaredFrames, const TWaveFormatHeader* format)
{
    if (file.samplePattern.channelLayout.channelCount == 0)
        Raise(WrongFormatText());
    if (ds64DataSize == 0) {
        const uint32_t size = uint32_t(chunk.size);
        const uint32_t channels = uint32_t(file.samplePattern.channelLayout.channelCount);
        const uint32_t bytesPerSample = uint32_t(std::max(file.samplePattern.bytesPerSample(), 1));
        frameCount = size / channels / bytesPerSample;
        bool byteCount = false;
        if (format) {
            switch (format->formatTag) {
            case kWaveFormatPcm:
            case kWaveFormatFloat:
            case kWaveFormatALaw:
            case kWaveFormatMuLaw:
            case kWaveFormatExtensible:
                break;
            default:
                // For the decoder: the data's length in bytes.
                frameCount = size;
                byteCount = true;
            }
        }
        if (declaredFrames == 0 && !byteCount)
            declaredFrames = frameCount;
    } else if (frameCount == 0) {
        const int64_t frameSize = file.samplePattern.bytesPerFrame();
        if (frameSize != 0)
            frameCount = int64_t(ds64DataSize) / frameSize;
    }
    file.dataOffset = int64_t(chunk.dataOffset);
    file.dataSizeFieldPosition = file.dataOffset - 4;
}

QByteArray ReadPayload(TRiffReader& reader, uint64_t size)
{
    // Never more than the file holds, whatever the size field claims.
    const int64_t wanted = std::min<int64_t>(int64_t(size + (size & 1)),
                                             std::max<int64_t>(reader.fileLength() - reader.position(), 0));
    QByteArray payload(qsizetype(wanted), Qt::Uninitialized);
    const int64_t got = wanted > 0 ? reader.read(payload.data(), wanted) : 0;
    payload.truncate(qsizetype(got));
    return payload;
}

} // namespace

void ReadSubChunks(TAudioFile& file, TChunkRecords& records, const QString& path, TRiffReader& reader,
                   TChunkInfo& parent, bool strict, TWaveFormatHeaderPtr* format, bool stopAtOverrun,
                   bool keepFormat, int* depth, int64_t* id3Position)
{
    qCInfo(LogRiff) << "ReadSubChunks";
    uint64_t ds64DataSize = 0;
    int64_t frameCount = file.frameCount();
    int64_t declaredFrames = file.declaredFrameCount();
    const auto storeCounts = [&] {
        if (keepFormat)
            return;
        file.setReadFrameCount(frameCount);
        file.setDeclaredFrameCount(declaredFrames);
    };

    TChunkInfo chunk;
    if (reader.descend(chunk, &parent) != 0)
        return;
    for (;;) {
        char idBytes[4];
        qToLittleEndian<quint32>(chunk.id, idBytes);
        if (!IsPrintableFourCC(idBytes)) {
            if (HasFormatAndData(file))
                break; // trailing garbage
            Raise(DamagedDataText());
        }
        if (ds64DataSize != 0 && chunk.id == ChunkId("data"))
            chunk.size = ds64DataSize;

        if (chunk.end() > parent.end()) {
            const uint64_t beyond = chunk.end() - parent.end();
            if (stopAtOverrun)
                throw TWaveReadStopped();
            if (HasFormatAndData(file)) {
                if (beyond != 8)
                    break;
                WarnMalformedHeader();
            } else if (file.dataOffset != 0) {
                Raise(DamagedDataText());
            } else if (beyond == 12 || chunk.id == ChunkId("data")) {
                WarnMalformedHeader();
            } else {
                Raise(DamagedDataText());
            }
        }

        qCInfo(LogRiff).noquote() << "Chunk" << ChunkIdText(chunk.id) << "size" << chunk.size << "offset"
                                  << chunk.dataOffset << ChunkIdText(chunk.listType) << "flags" << chunk.flags;

        TChunkRecord record;
        record.size = uint32_t(chunk.size);
        record.id = chunk.id;
        record.listType = chunk.listType;
        record.level = uint16_t(*depth);
        ++*depth;
        if (chunk.id == ChunkId("LIST"))
            reader.seek(-4, true);

        const uint32_t id = chunk.id;
        if (id == ChunkId("JUNK") || id == ChunkId("PAD ") || id == ChunkId("ADGD") || id == ChunkId("levl")) {
            // Padding and peak-level data: nothing to keep.
        } else if (id == ChunkId("ds64")) {
            char ds64[28] = {};
            reader.read(ds64, std::min<int64_t>(int64_t(chunk.size), int64_t(sizeof(ds64))));
            frameCount = qFromLittleEndian<qint64>(ds64 + 16);
            declaredFrames = frameCount;
            ds64DataSize = qFromLittleEndian<quint64>(ds64 + 8);
            parent.size = qFromLittleEndian<quint64>(ds64);
        } else if (id == ChunkId("data")) {
            if (!keepFormat) {
                ReadDataChunk(file, chunk, ds64DataSize, frameCount, declaredFrames,
                              format ? format->get() : nullptr);
                storeCounts();
            }
        } else if (id == ChunkId("fact")) {
            char fact[4] = {};
            reader.read(fact, std::min<int64_t>(int64_t(chunk.size), int64_t(sizeof(fact))));
            declaredFrames = qFromLittleEndian<qint32>(fact);
        } else {
            QByteArray payload;
            if (chunk.size > kMaxChunkPayload) {
                qCInfo(LogRiff) << "Chunk Too Large, error?" << chunk.size;
                record = TChunkRecord();
            } else if (chunk.size != 0) {
                if (id3Position && IsId3ChunkId(idBytes))
                    *id3Position = reader.position();
                payload = ReadPayload(reader, chunk.size);
                if (payload.isEmpty())
                    Raise(DamagedDataText());
                // A file cut short keeps what it holds; the record says so.
                if (uint64_t(payload.size()) < chunk.size)
                    record.size = uint32_t(payload.size());
                if (payload.size() & 1)
                    payload.append('\0');
                record.data = payload;
            }
            if (record.id == 0) {
                // Too large: skipped.
            } else if (id == ChunkId("fmt ")) {
                if (!keepFormat)
                    ReadFormatChunk(file, records, path, payload.left(qsizetype(record.size)), strict, format);
            } else if (id == ChunkId("smpl")) {
                file.samplerData = ReadSmplChunk(file.samplerData, payload.left(qsizetype(record.size)));
            } else if (id == ChunkId("inst")) {
                file.samplerData = ReadInstChunk(file.samplerData, payload.left(qsizetype(record.size)));
            } else if (record.size > 0) {
                records.riffChunks.append(record);
            }
        }

        if (reader.ascend(chunk))
            Raise(DamagedDataText());
        --*depth;
        if (reader.descend(chunk, &parent) != 0)
            break;
    }
    storeCounts();
}

void ReadWaveInfo(TAudioFile& file, const QString& path, bool strict, TWaveFormatHeaderPtr* format,
                  bool stopAtOverrun, bool keepFormat, int64_t* id3Position)
{
    qCInfo(LogRiff).noquote() << "ReadWaveInfo" << path;
    file.samplerData.reset();
    if (id3Position)
        *id3Position = -1;
    TChunkRecords records;
    records.setFileType(kFileTypeWave);
    if (format)
        format->reset();
    if (!keepFormat) {
        file.samplePattern.channelLayout.setChannelCount(0, false);
        file.dataOffset = 0;
        file.setReadFrameCount(0);
        file.setDeclaredFrameCount(0);
        file.formatSpec.fileType = kFileTypeWave;
        file.formatSpec.encodingType = kFileTypeWave;
    }

    try {
        TRiffReader reader;
        reader.open(path);
        TChunkInfo form;
        if (const int result = reader.descend(form, nullptr); result != 0)
            Raise(QCoreApplication::translate("Audio", "This seems to be a RIFF file, but not a WAVE file. It "
                                                       "does not contain any audio data."),
                  result);
        int depth = 1;
        ReadSubChunks(file, records, path, reader, form, strict, format, stopAtOverrun, keepFormat, &depth,
                      id3Position);
        file.formatSpec.properties.attributeBytes = CollectMetaDataChunks(records.riffChunks);
        StoreChunkRecords(file, records);
    } catch (...) {
        StoreChunkRecords(file, TChunkRecords());
        file.samplerData.reset();
        throw;
    }

    if (!keepFormat && !HasFormatAndData(file))
        Raise(WrongFormatText());
}

void ReadWaveInfoForFileLayer(TAudioFile& file, const QString& path, TWaveFormatHeaderPtr& header, uint8_t option)
{
    ReadWaveInfo(file, path, false, &header, option != 0, false, nullptr);
}
