// Writing the audio of a document into one file: the samples through the
// streaming reader into a new temporary file beside the target, the marker
// chunks, and the swap that renames it over the target while every version
// keeps reading the old samples from the file renamed aside.

#include "source/wave/wave.h"

#include "source/audio_engine/read_map/read_map.h"
#include "source/audio_files/audio_file.h"
#include "source/audio_files/output_formats/audio_file_creation.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/metadata/marker_chunks/bwf_marker_chunks.h"
#include "source/metadata/chunks/sampler_chunks.h"
#include "source/metadata/marker_chunks/riff_marker_chunks.h"
#include "source/wave/wave_companion_files.h"
#include "source/wave/wave_input_streamer.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_saving.h"
#include "source/audio_files/opening/audio_file_opener.h"

#include "dsp/interleaved_conversion.h"
#include "foundation/files/file.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/paths/path.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/dialogs/progress/scoped_progress_bar.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>

#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <shared_mutex>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kWaveWriteBlockFrames = 4096;

QString WaveWriteText(const char* text)
{
    return QCoreApplication::translate("TWave", text);
}

QString WaveWriteFailure(const QString& path)
{
    return WaveWriteText("An error has occurred. The file could not be written successfully.")
           + QStringLiteral("\n\n\"") + TPath::nativeText(path) + u'"';
}

QByteArray WaveWriteBytes(const QString& systemPath)
{
    return QFile::encodeName(systemPath);
}

// The folder's entries reach the disk: the rename survives a crash.
void WaveWriteSyncFolder(const QString& folder)
{
    const int fd = ::open(WaveWriteBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

bool WaveWriteRename(const QString& from, const QString& to)
{
    return std::rename(WaveWriteBytes(from).constData(), WaveWriteBytes(to).constData()) == 0;
}

// An open audio file moved away from the target, to be moved back on failure.
struct TWaveMovedFile
{
    std::shared_ptr<TAudioFile> file;
    TFileOpenMode mode;
};

bool WaveWriteReopenAt(TAudioFile& file, const QString& path, const TFileOpenMode& mode)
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
bool WaveWriteMoveFilesAside(const QList<std::shared_ptr<TAudioFile>>& files, const QString& target,
                             const QString& aside, std::vector<TWaveMovedFile>& moved)
{
    bool renamed = false;
    for (const std::shared_ptr<TAudioFile>& file : files) {
        if (!file || !file->diskFile())
            continue;
        const std::unique_lock lock(file->lock());
        const TFileOpenMode mode = file->diskFile()->flags();
        file->closeDiskFile(false);
        if (!renamed && !WaveWriteRename(target, aside)) {
            WaveWriteReopenAt(*file, target, mode);
            return false;
        }
        renamed = true;
        moved.push_back({file, mode});
        if (!WaveWriteReopenAt(*file, aside, mode))
            return false;
        file->diskFile()->setDeleteAfterClose();
    }
    return true;
}

void WaveWriteMoveFilesBack(std::vector<TWaveMovedFile>& moved, const QString& target, const QString& aside)
{
    if (moved.empty())
        return;
    (void)WaveWriteRename(aside, target);
    for (TWaveMovedFile& entry : moved) {
        const std::unique_lock lock(entry.file->lock());
        if (entry.file->diskFile())
            entry.file->diskFile()->takeDeleteAfterClose();
        entry.file->closeDiskFile(false);
        WaveWriteReopenAt(*entry.file, target, entry.mode);
    }
    moved.clear();
}

// Chunks that the written markers replace.
bool IsWaveMarkerChunk(const QByteArray& chunk)
{
    if (chunk.startsWith("cue ") || chunk.startsWith("r64m"))
        return true;
    return chunk.startsWith("LIST") && chunk.size() >= 12 && chunk.mid(8, 4) == "adtl";
}

bool IsWaveSamplerChunk(const QByteArray& chunk)
{
    return chunk.startsWith("smpl") || chunk.startsWith("inst");
}

} // namespace

TMetadataChunkList WaveModelFileChunks(const TWaveModel& model, int32_t sampleRate, bool inherited)
{
    TMetadataChunkList chunks;
    if (inherited) {
        for (const QByteArray& chunk : model.metadata.chunks.chunks) {
            if (!IsWaveMarkerChunk(chunk) && !IsWaveSamplerChunk(chunk))
                chunks.chunks.append(chunk);
        }
        chunks.value = model.metadata.chunks.value;
    }
    // The sampler attributes are the version's, edited or not: the file's
    // old chunks never stand in for them.
    if (model.samplerData) {
        const TSamplerChunks sampler = MakeSamplerChunks(*model.samplerData, sampleRate);
        chunks.chunks.append(sampler.smpl);
        chunks.chunks.append(sampler.inst);
    }
    return chunks;
}

// Every kind of request goes through a temporary file (a failure never
// touches the target), so the request changes nothing here.
bool TWave::writeAudioFile(QWidget* parent, const TAudioFileFormatConfig& format, const QString& target,
                           int32_t fileIndex, const TSaveRequest& /*request*/, IProgressObserver* observer,
                           QStringList& writtenPaths)
{
    const auto fail = [](const QString& message) {
        RaiseException(TErrorPolicy{true}, message, 0);
        return false;
    };
    if (const QString error = WaveWriteProtectionError(target); !error.isEmpty())
        return fail(error);

    TRetainPtr<TWaveModel> model;
    {
        const QMutexLocker lock(&m_mutex);
        model = currentModel();
    }
    const int32_t documentChannels = model->audioFormat.channelLayout.channelCount;
    if (target.isEmpty() || documentChannels <= 0 || fileIndex >= documentChannels)
        return fail(WaveWriteFailure(target));
    if (format.fileType != kFileTypeWave || format.audioFormat != kFileTypeWave)
        return fail(WaveWriteText("This file type cannot be written here. Please save as WAV."));
    // Frames are copied as they are; a new rate needs the resampling of the rendering layer.
    if (!format.sampleRateAsSource && format.sampleRate != 0 && format.sampleRate != model->audioFormat.sampleRate)
        return fail(WaveWriteText("The sample rate cannot be changed while saving."));

    // The output format: the whole document, or one of its channels.
    TSamplePattern pattern = model->audioFormat;
    uint64_t channels = model->channelMask();
    if (fileIndex >= 0) {
        pattern.channelLayout = TChannelLayout(1);
        channels = uint64_t(1) << fileIndex;
    }
    if (!format.bitDepthAsSource && format.bitDepth != 0)
        pattern.setFormatFromBits(format.bitDepth, kLittleEndian);
    pattern.setLittleEndian();
    // 8-bit WAV data is unsigned.
    if (pattern.signedBitDepth() == 8) {
        pattern.sampleFormat = kFormatUInt8;
        pattern.setSizeFromFormat();
    }

    // The file's own metadata (of its first file), when the format keeps it,
    // and the markers when the preferences put them into the file.
    TMetadataChunkList chunks;
    if (fileIndex <= 0) {
        const bool inherited = format.metadataPolicy == kMetadataInherit && model->metadata.kind == kFileTypeWave;
        chunks = WaveModelFileChunks(*model, pattern.sampleRate, inherited);
    }
    const Wave::TPreferences& preferences = Wave::Preferences();
    if (model->markers && model->markers->count() > 0
        && (preferences.writeRiffMarkers || preferences.writeBwfMarkers)) {
        const TMarkerSequence& markers = *model->markers;
        if (preferences.writeRiffMarkers)
            chunks.chunks.append(WriteRiffMarkerChunks(markers));
        if (preferences.writeBwfMarkers)
            chunks.chunks.append(WriteBwfMarkerChunk(markers));
    }

    // Always a new file beside the target: a failure never touches the target.
    const QString systemTarget = TPath(target).toSystemPath();
    const QFileInfo targetInfo(systemTarget);
    const QString folder = targetInfo.absolutePath();
    const QString output = GetTempFilePath(TPath(folder), targetInfo.fileName() + QStringLiteral(".kzsave")).toSystemPath();
    const int64_t length = model->length();
    bool cancelled = false;
    try {
        int64_t size = length;
        WritePlainWaveHeader(output, pattern, chunks, size, nullptr);
        QFile out(output);
        bool written = out.open(QIODevice::Append);
        if (written) {
            std::unique_ptr<TScopedProgressBar> bar;
            if (!observer) {
                bar = std::make_unique<TScopedProgressBar>(
                    parent, length, WaveWriteText("Writing file: %1").arg(targetInfo.fileName()), 1, 500, false);
            }
            QElapsedTimer refresh;
            refresh.start();
            const int64_t done = WriteModelFrames(model, channels, pattern, 0, length, out, [&](int64_t framesDone) {
                if (observer)
                    return observer->progress(double(framesDone) / double(length)) != 1;
                if (refresh.elapsed() < 500)
                    return true;
                refresh.restart();
                return bar->setProgress(framesDone);
            });
            written = done >= 0;
            cancelled = written && done < length;
        }
        written = out.flush() && written && !cancelled;
        // On the disk before it takes the target's name.
        written = written && ::fsync(out.handle()) == 0;
        out.close();
        if (!written) {
            QFile::remove(output);
            return cancelled ? false : fail(WaveWriteFailure(target));
        }
    } catch (const TException& error) {
        QFile::remove(output);
        return fail(error.message.isEmpty() ? WaveWriteFailure(target) : error.message);
    }

    // The swap: files that versions read at the target move aside first.
    {
        const QMutexLocker lock(&m_mutex);
        std::vector<TWaveMovedFile> moved;
        const QList<std::shared_ptr<TAudioFile>> atTarget = openFilesAt(target);
        const QString aside = GetTempFilePath(TPath(folder), targetInfo.fileName() + QStringLiteral(".kzold")).toSystemPath();
        const bool replacing = QFileInfo::exists(systemTarget);
        const QString targetPeak = TPath(CompanionDisplayFile(0, systemTarget, kCompanionWhereToWrite)).toSystemPath();
        QString asidePeak;
        bool swapped = WaveWriteMoveFilesAside(atTarget, systemTarget, aside, moved);
        // The old samples keep their peak file; the new ones get their own.
        if (swapped && !moved.empty() && !targetPeak.isEmpty() && QFileInfo::exists(targetPeak)) {
            asidePeak = TPath(CompanionDisplayFile(0, aside, kCompanionWhereToWrite)).toSystemPath();
            if (asidePeak.isEmpty() || !WaveWriteRename(targetPeak, asidePeak))
                asidePeak.clear();
        }
        swapped = swapped && WaveWriteRename(output, systemTarget);
        if (!swapped) {
            if (!asidePeak.isEmpty())
                (void)WaveWriteRename(asidePeak, targetPeak);
            WaveWriteMoveFilesBack(moved, systemTarget, aside);
            QFile::remove(output);
            return fail(WaveWriteFailure(target));
        }
        // A replaced file's peaks describe samples that are gone.
        if (replacing && asidePeak.isEmpty() && !targetPeak.isEmpty())
            QFile::remove(targetPeak);
        WaveWriteSyncFolder(folder);
        writtenPaths.append(target);
        m_writtenFiles.append({fileIndex, target});
    }
    return true;
}

void TWave::adoptWrittenFiles(TScopedWaveTransaction* transaction)
{
    QList<TWrittenFile> written;
    {
        const QMutexLocker lock(&m_mutex);
        written.swap(m_writtenFiles);
    }
    if (written.isEmpty() || !transaction)
        return;
    const QMutexLocker lock(&m_mutex);
    TWaveModel& version = transaction->writableModel();
    for (const TWrittenFile& entry : std::as_const(written)) {
        TAudioFileOpenOptions options;
        options.path = entry.path;
        const std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
        if (!file)
            continue;
        if (entry.fileIndex < 0) {
            // The written file is the document's: the audio stays as it is.
            version.rootFiles = {file};
            version.channelLists =
                TWaveModel::SegmentListsFromRootFiles(version.rootFiles, file->samplePattern.channelLayout.channelCount);
            version.audioFormat = file->samplePattern;
            copyMetadataFromRootFile(*file);
        } else if (entry.fileIndex < version.rootFiles.size()) {
            version.rootFiles[entry.fileIndex] = file;
            const TChannelLists lists = TWaveModel::SegmentListsFromRootFiles(version.rootFiles, int32_t(version.rootFiles.size()));
            if (entry.fileIndex < lists.size() && entry.fileIndex < version.channelLists.size())
                version.channelLists[entry.fileIndex] = lists[entry.fileIndex];
            // Two mono files make one two-channel format.
            const int32_t count = version.audioFormat.channelLayout.channelCount;
            version.audioFormat.sampleFormat = file->samplePattern.sampleFormat;
            version.audioFormat.setSizeFromFormat();
            version.audioFormat.channelLayout = TChannelLayout(count);
        }
    }
    renewChangeStamp();
}

QList<std::shared_ptr<TAudioFile>> TWave::openFilesAt(const QString& path) const
{
    const QString target = TPath(path).toSystemPath();
    QList<std::shared_ptr<TAudioFile>> found;
    const auto take = [&found, &target](const QList<std::shared_ptr<TAudioFile>>& files) {
        for (const std::shared_ptr<TAudioFile>& file : files) {
            if (file && file->diskFile() && !found.contains(file) && TPath(file->pathText()).toSystemPath() == target)
                found.append(file);
        }
    };
    take(currentModel()->rootFiles);
    for (const TWaveHistoryEntry& entry : m_versions.history()) {
        if (entry.version)
            take(entry.version->backingFiles);
    }
    return found;
}

int64_t WriteModelFrames(const TRetainPtr<TWaveModel>& model, uint64_t channels, const TSamplePattern& pattern,
                         int64_t first, int64_t length, QFile& out, const std::function<bool(int64_t done)>& proceed)
{
    const int32_t outputChannels = pattern.channelLayout.channelCount;
    TWaveInputStreamer<double> streamer(model, channels, TWaveInputStreamer<double>::DefaultReadSpec(),
                                        TReadMapSystem(first, first + std::max<int64_t>(length, 1)));
    std::vector<std::vector<double>> samples(static_cast<size_t>(outputChannels),
                                             std::vector<double>(static_cast<size_t>(kWaveWriteBlockFrames)));
    std::vector<double*> pointers;
    for (std::vector<double>& channel : samples)
        pointers.push_back(channel.data());
    QByteArray bytes(qsizetype(pattern.bytesForFrames(kWaveWriteBlockFrames)), Qt::Uninitialized);
    int64_t done = 0;
    while (done < length) {
        if (proceed && !proceed(done))
            break;
        const int32_t wanted = int32_t(std::min<int64_t>(kWaveWriteBlockFrames, length - done));
        TReadBlockRequest block;
        const int32_t got = streamer.readBlock(pointers.data(), 0, wanted, block);
        if (got <= 0)
            return -1;
        EncodeDoubleToInterleaved(pointers.data(), 0, outputChannels, got, bytes.data(), 0, pattern.sampleFormat);
        const qint64 blockBytes = pattern.bytesForFrames(got);
        if (out.write(bytes.constData(), blockBytes) != blockBytes)
            return -1;
        done += got;
    }
    return done;
}
