// Saving an audio-file document: the plain save with its shortcut for
// changes of markers alone, the write in the foreground or on the saving
// thread, the proposed format and name, and the written file taking the
// place of the document's root file.

#include "source/wave/wave.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/markers/marker_file.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_saving.h"

#include "foundation/paths/path.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/dialogs/settings/scoped_state_tags.h"
#include "source/wave/wave_transaction_kinds.h"
#include "foundation/paths/path_suffix.h"
#include "lib.qtx/source/application/message_box.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutexLocker>

namespace {

// Loop markers (types 6 and 7) are kept in the audio file itself.
constexpr uint32_t kWaveLoopMarkerTypes = 192;

bool WaveHasMarkerTypes(const TMarkerSequence* markers, uint32_t mask)
{
    if (!markers)
        return false;
    for (qsizetype i = 0; i < markers->count(); ++i) {
        if (MarkerTypeBit(markers->at(i).type()) & mask)
            return true;
    }
    return false;
}

// Modes whose written file becomes the document's file.
bool WaveSaveAdoptsFile(int32_t mode)
{
    return mode == 1 || mode == 2 || mode == 3 || mode == 6 || mode == 9;
}

} // namespace

bool TWave::doc_syncSaveOnClose()
{
    return !Wave::Preferences().backgroundFileSaving;
}

bool TWave::doc_save(QWidget* parent, const QString& helpToken, bool wait)
{
    const TRetainPtr<TWaveModel> version = currentModel();
    const bool decoded = isDecoded();
    // Only WAV is written here: a decoded file of another type needs a new name.
    const bool writable = version->metadata.kind == kFileTypeWave;
    if ((decoded && !writable) || (isDualMono() && decoded) || version->metadata.kind == 0)
        return !doc_letUserSelectNameAndOptionsForLaterSaving(parent, wait, TSaveRequest(2), {}, {}, helpToken)
                    .isEmpty();
    if (!decoded && hasFilePath()) {
        const TChannelLists onDisk =
            TWaveModel::SegmentListsFromRootFiles(version->rootFiles, version->audioFormat.channelLayout.channelCount);
        const Wave::TPreferences& preferences = Wave::Preferences();
        const bool markersInFile = (preferences.writeRiffMarkers || preferences.writeBwfMarkers)
                                   && version->metadata.kind == kFileTypeWave;
        if (ChannelListsEqual(onDisk, version->channelLists)
            && !WaveHasMarkerTypes(version->markers.get(), kWaveLoopMarkerTypes) && !markersInFile) {
            if (preferences.writeMrkMarkers && version->markers
                && !WriteMarkerFile(*version->markers, TDocument::filePath(0)))
                return false;
            emit signalSaved();
            m_versions.markCurrentAsSaved();
            emit signalHistoryCursorChange();
            resetChangeStatus();
            return true;
        }
    }
    return TAudioObject::doc_save(parent, helpToken, wait);
}

bool TWave::doc_adjustPathForFormat(QString* path, const TFileFormatPtr& format)
{
    if (const auto* config = dynamic_cast<const TAudioFileFormatConfig*>(format.get()); config && path)
        *path = config->pathWithExtension(*path);
    return true;
}

TFileFormatPtr TWave::doc_defaultFileFormat(const TSaveRequest& request, const QString&)
{
    if (m_saveFormat && request.mode != 1)
        return m_saveFormat;
    const TRetainPtr<TWaveModel> version = currentModel();
    auto format = std::make_shared<TAudioFileFormatConfig>(version->audioFormat, 0);
    format->fileType = version->metadata.kind != 0 ? version->metadata.kind : kFileTypeWave;
    if (format->fileType == kFileTypeWave) {
        format->audioFormat = kFileTypeWave;
        format->fileExt = hasFilePath() ? ExtractFileSuffix(TDocument::filePath(0), AllSuffixes).toUtf8() : QByteArray();
    }
    format->sampleRate = version->audioFormat.sampleRate;
    if (isDualMono())
        format->channelMode = kChannelsDualMono;
    return format;
}

QString TWave::doc_defaultSaveName()
{
    if (isDualMono())
        return {};
    return TAudioObject::doc_defaultSaveName();
}

bool TWave::doc_writeToFile(QWidget*, const TFileFormatPtr& format, const QString& path,
                            const TSaveRequest& request, bool* adoptTarget, const TSaveOptionsPtr&, bool wait)
{
    if (doc_isBusy(true, 0))
        return false;
    std::shared_ptr<const TAudioFileFormatConfig> config =
        std::dynamic_pointer_cast<const TAudioFileFormatConfig>(format);
    if (!config)
        config = std::dynamic_pointer_cast<const TAudioFileFormatConfig>(doc_defaultFileFormat(request, path));

    if (!Wave::Preferences().backgroundFileSaving || wait) {
        // Edits and closing are refused until the save has ended.
        const TDocumentLocker locker(this);
        QElapsedTimer start;
        start.start();
        const int32_t rateBefore = currentModel()->audioFormat.sampleRate;
        TWaveWriteContext context;
        context.filesAtTarget = openFilesAt(path);
        context.documentMutex = &m_mutex;
        const TWaveWriteResult result = WriteWaveDocument(currentModel(), *config, path, context);
        context.filesAtTarget.clear();
        if (!result.written) {
            RaiseException(TErrorPolicy{true}, result.error, 0);
            return false;
        }
        if (WaveSaveAdoptsFile(request.mode))
            adoptWrittenFile(path);
        emit signalOperationDone(tr("File saved in %1").arg(ElapsedTimeText(start)), 4000, 0);
        if (Wave::Preferences().clearUndoAfterSavingWave)
            m_versions.clearHistory();
        if (currentModel()->audioFormat.sampleRate != rateBefore)
            emit signalUpdatedSampleRate();
        return true;
    }

    const QMutexLocker guard(&m_mutex);
    if (m_stateWord != 2) {
        auto* thread = new TAudioFileSavingThread(*this, currentModel(), config, path, request.mode);
        m_stateWord = 2;
        thread->startWithPriority(kNormalThreadPriority);
        emit signalUpdatedChangeStatus();
    }
    if (adoptTarget)
        *adoptTarget = false;
    return true;
}

void TWave::finishBackgroundSave(bool written, const QString& path, const QString& error, int32_t requestMode,
                                 const QString& elapsed)
{
    {
        const QMutexLocker guard(&m_mutex);
        m_stateWord = 1;
    }
    if (!written) {
        RaiseException(TErrorPolicy{true}, error, 0);
    } else {
        if (WaveSaveAdoptsFile(requestMode)) {
            const QStringList oldPaths = filePaths();
            adoptWrittenFile(path);
            doc_onWritten(TSaveRequest(requestMode), {}, {path}, oldPaths, {}, {});
        }
        emit signalOperationDone(tr("File saved in %1").arg(elapsed), 4000, 0);
    }
    emit signalUpdatedChangeStatus();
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

void TWave::adoptWrittenFile(const QString& path)
{
    TAudioFileOpenOptions options;
    options.path = path;
    const std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
    if (!file)
        return;
    {
        // The rewritten file is a version of its own, recorded as saved;
        // undo reaches the versions before it, which read the old file.
        const TScopedStateTag<kWaveSaveTransaction_tag> saving;
        TScopedWaveTransaction transaction(*this, WaveKinds::kAudioFileRewritten);
        transaction.setDescription(doc_displayName(0));
        {
            const QMutexLocker lock(&m_mutex);
            TWaveModel& version = transaction.writableModel();
            version.rootFiles = {file};
            version.channelLists = TWaveModel::SegmentListsFromRootFiles(version.rootFiles,
                                                                         file->samplePattern.channelLayout.channelCount);
            version.audioFormat = file->samplePattern;
            copyMetadataFromRootFile(*file);
            renewChangeStamp();
        }
        transaction.commitNow();
        m_versions.markCurrentAsSaved();
    }
    emit signalSaved();
}
