#include "source/wave/wave_saving.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/output_formats/audio_file_creation.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/audio_engine/read_map/read_map.h"
#include "source/markers/marker_file.h"
#include "source/wave/wave.h"
#include "source/wave/wave_companion_files.h"
#include "source/wave/wave_input_streamer.h"

#include "dsp/interleaved_conversion.h"
#include "foundation/files/file.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/numbers/time_text.h"
#include "foundation/paths/path.h"
#include "foundation/system/exception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtCore/QMutexLocker>
#include <QtCore/QRecursiveMutex>

#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <shared_mutex>
#include <unistd.h>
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

QByteArray WaveSavingBytes(const QString& systemPath)
{
    return QFile::encodeName(systemPath);
}

bool WaveSavingWritable(const QString& systemPath)
{
    return ::access(WaveSavingBytes(systemPath).constData(), W_OK) == 0;
}

// The folder's entries reach the disk: the rename survives a crash.
void WaveSavingSyncFolder(const QString& folder)
{
    const int fd = ::open(WaveSavingBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

bool WaveSavingRename(const QString& from, const QString& to)
{
    return std::rename(WaveSavingBytes(from).constData(), WaveSavingBytes(to).constData()) == 0;
}

// Writes the frames after the header; false on a short write.
bool WriteWaveFrames(const TRetainPtr<TWaveModel>& model, const TSamplePattern& pattern, QFile& out)
{
    constexpr int32_t kBlock = 8192;
    const int64_t length = model->length();
    const int32_t channels = pattern.channelLayout.channelCount;
    TWaveInputStreamer<double> streamer(model, model->channelMask(), TWaveInputStreamer<double>::DefaultReadSpec(),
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

// An open audio file moved away from the target, to be moved back on failure.
struct TWaveMovedFile
{
    std::shared_ptr<TAudioFile> file;
    TFileOpenMode mode;
};

bool WaveReopenAt(TAudioFile& file, const QString& path, const TFileOpenMode& mode)
{
    try {
        file.openDiskFile(file.storageMode(), path, mode, false);
        return file.diskFile() && file.diskFile()->isOpen();
    } catch (const TException&) {
        return false;
    }
}

// Renames the target aside and reopens every file object that read it at
// the new name, marked to go when its last reader closes it.
bool WaveMoveFilesAside(const QList<std::shared_ptr<TAudioFile>>& files, const QString& target, const QString& aside,
                        std::vector<TWaveMovedFile>& moved)
{
    bool renamed = false;
    for (const std::shared_ptr<TAudioFile>& file : files) {
        if (!file || !file->diskFile())
            continue;
        const std::unique_lock lock(file->lock());
        const TFileOpenMode mode = file->diskFile()->flags();
        file->closeDiskFile(false);
        if (!renamed && !WaveSavingRename(target, aside)) {
            WaveReopenAt(*file, target, mode);
            return false;
        }
        renamed = true;
        moved.push_back({file, mode});
        if (!WaveReopenAt(*file, aside, mode))
            return false;
        file->diskFile()->setDeleteAfterClose();
    }
    return true;
}

void WaveMoveFilesBack(std::vector<TWaveMovedFile>& moved, const QString& target, const QString& aside)
{
    if (moved.empty())
        return;
    (void)WaveSavingRename(aside, target);
    for (TWaveMovedFile& entry : moved) {
        const std::unique_lock lock(entry.file->lock());
        if (entry.file->diskFile())
            entry.file->diskFile()->takeDeleteAfterClose();
        entry.file->closeDiskFile(false);
        WaveReopenAt(*entry.file, target, entry.mode);
    }
    moved.clear();
}

} // namespace

QString WaveWriteProtectionError(const QString& target)
{
    const QString system = TPath(target).toSystemPath();
    const QFileInfo info(system);
    bool writeProtected = !WaveSavingWritable(info.absolutePath()) || (info.exists() && !WaveSavingWritable(system));
    if (!writeProtected) {
        const QString peak = TPath(CompanionDisplayFile(0, system, kCompanionWhereToWrite)).toSystemPath();
        writeProtected = !peak.isEmpty() && QFileInfo::exists(peak) && !WaveSavingWritable(peak);
    }
    if (!writeProtected)
        return {};
    return WaveSavingText("The file \"%1\" is write-protected. You can therefore not save the changes. Try saving the "
                          "file under another name.")
        .arg(TPath::nativeText(target));
}

TWaveWriteResult WriteWaveDocument(const TRetainPtr<TWaveModel>& model, const TAudioFileFormatConfig& format,
                                   const QString& path, const TWaveWriteContext& context)
{
    TWaveWriteResult result;
    if (!model || path.isEmpty()) {
        result.error = WaveSavingFailure(path);
        return result;
    }
    if (format.fileType != kFileTypeWave || format.audioFormat != kFileTypeWave) {
        result.error = WaveSavingText("This file type cannot be written here. Please save as WAV.");
        return result;
    }
    TSamplePattern pattern = model->audioFormat;
    if (!format.sampleRateAsSource && format.sampleRate != 0 && format.sampleRate != pattern.sampleRate) {
        result.error = WaveSavingText("The sample rate cannot be changed while saving.");
        return result;
    }
    if (!format.bitDepthAsSource && format.bitDepth != 0)
        pattern.setFormatFromBits(format.bitDepth, kLittleEndian);
    pattern.setLittleEndian();
    result.error = WaveWriteProtectionError(path);
    if (!result.error.isEmpty())
        return result;

    const QString target = TPath(path).toSystemPath();
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    const QString temporary = GetTempFilePath(TPath(folder), targetInfo.fileName() + QStringLiteral(".kzsave")).toSystemPath();
    try {
        TMetadataChunkList chunks;
        if (format.metadataPolicy == kMetadataInherit && model->metadata.kind == kFileTypeWave)
            chunks = model->metadata.chunks;
        int64_t size = model->length();
        WritePlainWaveHeader(temporary, pattern, chunks, size, nullptr);
        QFile out(temporary);
        bool written = out.open(QIODevice::Append) && WriteWaveFrames(model, pattern, out);
        written = out.flush() && written;
        // On the disk before it takes the target's name.
        written = written && ::fsync(out.handle()) == 0;
        out.close();
        if (!written) {
            QFile::remove(temporary);
            result.error = WaveSavingFailure(path);
            return result;
        }
        // The target backs a version: it moves aside and stays readable there.
        std::vector<TWaveMovedFile> moved;
        const QString aside = GetTempFilePath(TPath(folder), targetInfo.fileName() + QStringLiteral(".kzold")).toSystemPath();
        std::unique_ptr<QMutexLocker<QRecursiveMutex>> documentLock;
        if (context.documentMutex)
            documentLock = std::make_unique<QMutexLocker<QRecursiveMutex>>(context.documentMutex);
        const bool swapped = WaveMoveFilesAside(context.filesAtTarget, target, aside, moved)
                             && WaveSavingRename(temporary, target);
        if (!swapped) {
            WaveMoveFilesBack(moved, target, aside);
            QFile::remove(temporary);
            result.error = WaveSavingFailure(path);
            return result;
        }
        WaveSavingSyncFolder(folder);
    } catch (const TException& error) {
        QFile::remove(temporary);
        result.error = error.message.isEmpty() ? WaveSavingFailure(path) : error.message;
        return result;
    }
    result.written = true;
    const TMarkerSequence* markers = model->markers.get();
    if (markers && markers->count() > 0)
        (void)WriteMarkerFile(*markers, path);
    else
        DeleteMarkerFile(path);
    return result;
}

QString ElapsedTimeText(const QElapsedTimer& start)
{
    const int64_t milliseconds = start.isValid() ? start.elapsed() : 0;
    if (milliseconds >= 100)
        return MillisecondsToText(int32_t(std::min<int64_t>(milliseconds, INT32_MAX)));
    if (milliseconds >= 2)
        return QCoreApplication::translate("Audio", "%1 ms").arg(milliseconds);
    return QCoreApplication::translate("Audio", "1 ms");
}

TAudioFileSavingThread::TAudioFileSavingThread(TWave& wave, TRetainPtr<TWaveModel> model,
                                               std::shared_ptr<const TAudioFileFormatConfig> format,
                                               const QString& path, int32_t requestMode)
    : TThread(QByteArrayLiteral("AudioFileSaving"))
    , m_wave(&wave)
    , m_locker(std::make_shared<TDocumentLocker>(&wave))
    , m_model(std::move(model))
    , m_format(std::move(format))
    , m_path(path)
    , m_requestMode(requestMode)
{
    m_context.filesAtTarget = wave.openFilesAt(path);
    m_context.documentMutex = &wave.mutex();
    setDeleteAfterRun(true);
    setEntryFunction(nullptr, [this] { save(); });
}

TAudioFileSavingThread::~TAudioFileSavingThread() = default;

void TAudioFileSavingThread::save()
{
    QElapsedTimer start;
    start.start();
    TWaveWriteResult result;
    try {
        result = WriteWaveDocument(m_model, *m_format, m_path, m_context);
    } catch (...) {
        result.error = WaveSavingFailure(m_path);
    }
    const QString elapsed = ElapsedTimeText(start);
    // The model may hold the last reference to old audio, and the document's
    // last reference and lock must end on the main thread, after its
    // after-saving step.
    QMetaObject::invokeMethod(
        qApp,
        [wave = std::move(m_wave), locker = std::move(m_locker), model = std::move(m_model), files = m_context.filesAtTarget,
         result, path = m_path, mode = m_requestMode, elapsed]() mutable {
            model = nullptr;
            files.clear();
            wave->finishBackgroundSave(result.written, path, result.error, mode, elapsed);
            locker.reset();
        },
        Qt::QueuedConnection);
}
