#include "source/wave/wave_saving.h"

#include "source/audio_files/output_formats/audio_file_creation.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/audio_engine/read_map/read_map.h"
#include "source/markers/marker_file.h"
#include "source/wave/wave.h"
#include "source/wave/wave_input_streamer.h"

#include "dsp/interleaved_conversion.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/system/exception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QMetaObject>

#include <cstdio>
#include <vector>

namespace {

QString WaveSavingText(const char* text)
{
    return QCoreApplication::translate("TWave", text);
}

QString WaveSavingFailure(const QString& path)
{
    return WaveSavingText("An error has occurred. The file could not be written successfully.") + QStringLiteral("\n\n\"")
           + TPath::nativeText(path) + u'"';
}

// Writes the frames after the header; false on a short write.
bool WriteWaveFrames(const TRetainPtr<TWaveVersion>& version, const TSamplePattern& pattern, QFile& out)
{
    constexpr int32_t kBlock = 8192;
    const int64_t length = version->length();
    const int32_t channels = pattern.channelLayout.channelCount;
    TWaveInputStreamer<double> streamer(version, version->channelMask(), TWaveInputStreamer<double>::DefaultReadSpec(),
                                        TReadMapSystem(0, std::max<int64_t>(length, 1)));
    std::vector<std::vector<double>> samples(static_cast<size_t>(channels), std::vector<double>(kBlock));
    std::vector<double*> pointers;
    for (std::vector<double>& channel : samples)
        pointers.push_back(channel.data());
    QByteArray bytes(qsizetype(pattern.bytesForFrames(kBlock)), Qt::Uninitialized);
    for (int64_t done = 0; done < length;) {
        const int32_t wanted = int32_t(std::min<int64_t>(kBlock, length - done));
        TReadBlockRequest request;
        const int32_t got = streamer.readBlock(pointers.data(), 0, wanted, request);
        if (got <= 0)
            return false;
        EncodeDoubleToInterleaved(pointers.data(), 0, channels, got, bytes.data(), 0, pattern.sampleFormat);
        const qint64 size = pattern.bytesForFrames(got);
        if (out.write(bytes.constData(), size) != size)
            return false;
        done += got;
    }
    return true;
}

} // namespace

TWaveWriteResult WriteWaveDocument(const TRetainPtr<TWaveVersion>& version, const TAudioFileFormatConfig& format,
                                   const QString& path)
{
    TWaveWriteResult result;
    if (!version || path.isEmpty()) {
        result.error = WaveSavingFailure(path);
        return result;
    }
    if (format.fileType != kFileTypeWave || format.audioFormat != kFileTypeWave) {
        result.error = WaveSavingText("This file type cannot be written here. Please save as WAV.");
        return result;
    }
    TSamplePattern pattern = version->audioFormat;
    if (!format.sampleRateAsSource && format.sampleRate != 0 && format.sampleRate != pattern.sampleRate) {
        result.error = WaveSavingText("The sample rate cannot be changed while saving.");
        return result;
    }
    if (!format.bitDepthAsSource && format.bitDepth != 0)
        pattern.setFormatFromBits(format.bitDepth, kLittleEndian);
    pattern.setLittleEndian();

    const QString target = TPath(path).toSystemPath();
    const QString temporary = target + QStringLiteral(".kzsave~");
    try {
        QFile::remove(temporary);
        TMetadataChunkList chunks;
        if (format.metadataPolicy == kMetadataInherit && version->metadata.kind == kFileTypeWave)
            chunks = version->metadata.chunks;
        int64_t size = version->length();
        WritePlainWaveHeader(temporary, pattern, chunks, size, nullptr);
        QFile out(temporary);
        bool written = out.open(QIODevice::Append) && WriteWaveFrames(version, pattern, out);
        written = out.flush() && written;
        out.close();
        // rename() replaces the target in one step; readers that still
        // hold the old file keep reading it.
        if (!written || std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
            QFile::remove(temporary);
            result.error = WaveSavingFailure(path);
            return result;
        }
    } catch (const TException& error) {
        QFile::remove(temporary);
        result.error = error.message.isEmpty() ? WaveSavingFailure(path) : error.message;
        return result;
    }
    result.written = true;
    const TMarkerSequence* markers = version->markers.get();
    if (markers && markers->count() > 0)
        (void)WriteMarkerFile(*markers, path);
    else
        DeleteMarkerFile(path);
    return result;
}

TAudioFileSavingThread::TAudioFileSavingThread(TWave& wave, TRetainPtr<TWaveVersion> version,
                                               std::shared_ptr<const TAudioFileFormatConfig> format,
                                               const QString& path, int32_t requestMode)
    : TThread(QByteArrayLiteral("AudioFileSaving"))
    , m_wave(&wave)
    , m_version(std::move(version))
    , m_format(std::move(format))
    , m_path(path)
    , m_requestMode(requestMode)
{
    setDeleteAfterRun(true);
    setEntryFunction(nullptr, [this] { save(); });
}

TAudioFileSavingThread::~TAudioFileSavingThread() = default;

void TAudioFileSavingThread::save()
{
    TWaveWriteResult result;
    try {
        result = WriteWaveDocument(m_version, *m_format, m_path);
    } catch (...) {
        result.error = WaveSavingFailure(m_path);
    }
    // The version may be the document's last reference to old audio: it
    // goes on the main thread too.
    QMetaObject::invokeMethod(
        qApp,
        [wave = m_wave, version = std::move(m_version), result, path = m_path, mode = m_requestMode]() mutable {
            version = nullptr;
            if (wave)
                wave->finishBackgroundSave(result.written, path, result.error, mode);
        },
        Qt::QueuedConnection);
}
