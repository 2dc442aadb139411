// Saving an audio-file document: the plain save with its shortcut for
// changes of markers alone, the choice between the foreground and the saving
// thread, the whole save (performSave) with its after-saving step, the
// proposed format and name, and the document's background tasks.

#include "source/wave/wave.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/audio_files/formats/file_properties.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/markers/marker_file.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_saving.h"
#include "source/wave/wave_transaction_kinds.h"

#include "foundation/paths/path.h"
#include "foundation/paths/path_suffix.h"
#include "foundation/system/exception.h"
#include "foundation/tasks/main_thread_message.h"
#include "lib.qtx/source/dialogs/settings/scoped_state_tags.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMutexLocker>
#include <QtCore/QScopeGuard>

#include <algorithm>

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

// The marker file beside a written file: the markers, or none when there
// are none. Opening reads markers from it, so it is kept in any case; with
// "WriteMrkMarkers2" its result is the save's.
bool WaveSaveMarkerFile(const TMarkerSequence* markers, const QString& audioPath)
{
    if (markers && markers->count() > 0)
        return WriteMarkerFile(*markers, audioPath);
    DeleteMarkerFile(audioPath);
    return true;
}

QString WaveSavingMessage(const char* text)
{
    return QCoreApplication::translate("TWave", text);
}

// Whether the channel still reads its own root file from start to end.
bool WaveChannelIsUnedited(const TWaveModel& model, int32_t channel)
{
    const TChannelLists onDisk =
        TWaveModel::SegmentListsFromRootFiles(model.rootFiles, model.audioFormat.channelLayout.channelCount);
    if (channel >= onDisk.size() || channel >= model.channelLists.size())
        return false;
    return ChannelListsEqual({onDisk[channel]}, {model.channelLists[channel]});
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

bool TWave::doc_writeToFile(QWidget* parent, const TFileFormatPtr& format, const QString& path,
                            const TSaveRequest& request, bool* adoptTarget, const TSaveOptionsPtr& options, bool wait)
{
    if (doc_isBusy(true, 0))
        return false;
    std::shared_ptr<TAudioFileFormatConfig> config;
    if (const auto* given = dynamic_cast<const TAudioFileFormatConfig*>(format.get()))
        config = std::make_shared<TAudioFileFormatConfig>(*given);
    else if (const auto* own = dynamic_cast<const TAudioFileFormatConfig*>(doc_defaultFileFormat(request, path).get()))
        config = std::make_shared<TAudioFileFormatConfig>(*own);
    if (!config)
        return false;
    // A plain save asks the format's own options first (its encoder settings).
    if (request.mode == 1) {
        const TFileFormatEntry* entry = FindFileFormatEntry(config->audioFormat);
        if (entry && entry->info.encodingSettings) {
            TFIO_FileProperties properties = config->toFileProperties(audioFormat().channelLayout.channelCount);
            properties.encoderSettings = config->encodingSettings;
            if (entry->info.encodingSettings(parent, &properties, 0, nullptr) != 0)
                return false;
            config->encodingSettings = properties.encoderSettings;
        }
    }

    if (!Wave::Preferences().backgroundFileSaving || wait) {
        const int32_t rateBefore = currentModel()->audioFormat.sampleRate;
        TSaveRequest performed = request;
        if (!performSave(parent, config, path, performed, nullptr, false, true, nullptr))
            return false;
        // An encoded file is not the document's: the framework hears of the
        // kind of save it became.
        if (performed.mode != request.mode && adoptTarget) {
            *adoptTarget = false;
            doc_onWritten(performed, config, {path}, filePaths(), QString(), options);
        }
        if (Wave::Preferences().clearUndoAfterSavingWave)
            m_versions.clearHistory();
        if (currentModel()->audioFormat.sampleRate != rateBefore)
            emit signalUpdatedSampleRate();
        return true;
    }

    const QMutexLocker guard(&m_mutex);
    if (m_stateWord != 2) {
        auto* thread = new TAudioFileSavingThread(*this, sessionId(), config, path, request);
        setSavingState(2);
        thread->startTask();
    }
    if (adoptTarget)
        *adoptTarget = false;
    return true;
}

bool TWave::performSave(QWidget* parent, std::shared_ptr<TAudioFileFormatConfig> format, const QString& target,
                        TSaveRequest& request, IProgressObserver* observer, bool inBackground, bool reportErrors,
                        std::unique_ptr<TScopedWaveTransaction>* transactionSlot)
{
    // A version committed meanwhile is what the file holds.
    const TScopedStateTag<kWaveSaveTransaction_tag> saving;
    QElapsedTimer start;
    start.start();
    if (!format)
        return false;

    auto message = std::make_unique<TMessAfterFileSaving>(*this, request.mode, format);
    message->oldPaths = filePaths();
    if (!hasFilePath())
        message->displayName = doc_displayName(0);
    // In the background the message ends the save on the main thread; in
    // the foreground the framework does that work itself.
    const auto messageFate = qScopeGuard([&message, inBackground] {
        if (inBackground)
            PostMainThreadTaskMessage(message.release(), 1);
        message.reset();
    });
    {
        const QMutexLocker lock(&m_mutex);
        m_writtenFiles.clear();
    }

    const bool inPlace = isSaveKindCompatible(request.mode, *format);
    // The model changes only on the main thread: a background save opens
    // its transaction in the after-saving step.
    std::unique_ptr<TScopedWaveTransaction> transaction;
    if (inPlace && !inBackground) {
        transaction = std::make_unique<TScopedWaveTransaction>(*this, WaveKinds::kAudioFileRewritten);
        transaction->setDescription(doc_displayName(0));
    }
    const auto closeTransaction = qScopeGuard([&] {
        if (!transaction)
            return;
        if (message && message->result == 0)
            transaction->cancel();
        else if (transactionSlot)
            *transactionSlot = std::move(transaction);
        transaction.reset();
    });

    const TRetainPtr<TWaveModel> model = currentModel();
    const TFileFormatEntry* entry = FindFileFormatEntry(format->audioFormat);
    const int32_t resolution = format->bitDepthAsSource || format->bitDepth == 0
                                   ? model->audioFormat.signedBitDepth()
                                   : format->bitDepth;
    const bool writeMarkerFile = Wave::Preferences().writeMrkMarkers;
    const bool twoFiles = model->rootFiles.size() == 2;
    QStringList written;
    bool result = false;

    // A dual-mono pair saved in place: only the files whose channel changed.
    const auto rewriteEditedFiles = [&](TAudioFileFormatConfig& fileFormat) {
        for (int32_t index = 0; index < int32_t(model->rootFiles.size()); ++index) {
            if (WaveChannelIsUnedited(*model, index))
                continue;
            const std::shared_ptr<TAudioFile>& file = model->rootFiles[index];
            const QString filePath = file ? file->pathText() : QString();
            if (filePath.isEmpty() || !writeAudioFile(parent, fileFormat, filePath, index, request, observer, written))
                return false;
        }
        return true;
    };

    if (entry && entry->info.bitDepthMask != 0 && !entry->supportsBitDepth(resolution)) {
        if (reportErrors) {
            RaiseException(TErrorPolicy{true},
                           WaveSavingMessage("The file format \"%1\" does not support this resolution (\"%2\")")
                               .arg(entry->info.name, model->audioFormat.description(false)),
                           0);
        }
        return false;
    }
    if (entry && twoFiles && entry->isReadInPlace(resolution) && request.mode == 1) {
        TAudioFileFormatConfig monoFormat(*format);
        monoFormat.channelMode = kChannelsLeft;
        if (!rewriteEditedFiles(monoFormat))
            return false;
        result = true;
        if (writeMarkerFile)
            result = WaveSaveMarkerFile(model->markers.get(), TDocument::filePath(0));
    } else if (entry && entry->isReadInPlace(resolution)) {
        result = writeAudioFile(parent, *format, target, -1, request, observer, written);
        if (result)
            result = WaveSaveMarkerFile(model->markers.get(), target) || !writeMarkerFile;
    } else if (entry) {
        const QString title = WaveSavingMessage("Encoding file \"%1\"").arg(TPath::fileName(target, true));
        const auto& encode = WaveSavingHooks().encode;
        if (!encode) {
            if (reportErrors) {
                RaiseException(TErrorPolicy{true},
                               WaveSavingMessage("The file format \"%1\" cannot be encoded here.").arg(entry->info.name), 0);
            }
        } else if (encode(parent, *this, *format, target, title, written, observer, reportErrors)) {
            if (!written.contains(target))
                written.append(target);
            request.mode = 8;
            message->requestMode = 8;
            m_lastEncodedFormat = format;
            m_lastEncodedPath = target;
            result = true;
        }
    } else if (twoFiles && request.mode == 1) {
        format->channelMode = kChannelsLeft;
        if (!rewriteEditedFiles(*format))
            return false;
        result = true;
        if (writeMarkerFile)
            result = WaveSaveMarkerFile(model->markers.get(), TDocument::filePath(0));
    } else {
        const int32_t mode = format->channelMode;
        if (!twoFiles && (mode == kChannelsDualMono || mode == kChannelsMultiStereo || mode == kChannelsMultiMono))
            request.mode = 4;
        result = writeAudioFile(parent, *format, target, -1, request, observer, written);
        if (result)
            result = WaveSaveMarkerFile(model->markers.get(), target) || !writeMarkerFile;
    }

    // Closing steps.
    QStringList native;
    for (const QString& path : std::as_const(written))
        native.append(TPath::nativeText(path));
    message->writtenPathText = native.join(u'|');
    if (result) {
        if (inPlace && !inBackground) {
            adoptWrittenFiles(transaction.get());
        } else if (!inPlace) {
            {
                const QMutexLocker lock(&m_mutex);
                m_writtenFiles.clear();
            }
            if (!inBackground) {
                if (TDocManager* manager = GetDocManager(); manager && type())
                    manager->history().addRecentFile(TPath(target).text(), type()->key(), QDateTime(),
                                                      QDateTime::currentDateTime(),
                                                      TFilePathHistory::EContext::ClosingFile);
            }
        }
    }
    message->result = result ? 1 : 0;
    message->writtenPaths = written;
    message->entryFlag = entry && entry->info.bitDepthMask == 0 && (entry->info.flags & kFioLossless);
    if (result) {
        const QString text = tr("File saved in %1").arg(ElapsedTimeText(start));
        if (inBackground)
            QMetaObject::invokeMethod(this, [this, text] { emit signalOperationDone(text, 4000, 0); }, Qt::QueuedConnection);
        else
            emit signalOperationDone(text, 4000, 0);
    }
    return result;
}

void TWave::afterSaving(int32_t mode, const std::shared_ptr<TAudioFileFormatConfig>& format,
                        const QStringList& writtenPaths, const QStringList& oldPaths, const QString& displayName,
                        std::unique_ptr<TScopedWaveTransaction> transaction)
{
    const bool inPlace = format && isSaveKindCompatible(mode, *format) && !writtenPaths.isEmpty();
    {
        const TScopedStateTag<kWaveSaveTransaction_tag> saving;
        if (inPlace) {
            if (!transaction) {
                transaction = std::make_unique<TScopedWaveTransaction>(*this, WaveKinds::kAudioFileRewritten);
                transaction->setDescription(doc_displayName(0));
            }
            adoptWrittenFiles(transaction.get());
        } else {
            const QMutexLocker lock(&m_mutex);
            m_writtenFiles.clear();
        }
        transaction.reset();
    }
    if (inPlace) {
        m_versions.markCurrentAsSaved();
        doc_onWritten(TSaveRequest(mode), format, writtenPaths, oldPaths, displayName, {});
        emit signalHistoryCursorChange();
    }
    emit signalSaved();
}

bool TWave::saveIfModified(QWidget* parent)
{
    if (!doc_isModified())
        return true;
    return doc_save(parent, QString(), true);
}

void TWave::setSavingState(uint32_t state)
{
    {
        const QMutexLocker lock(&m_mutex);
        m_stateWord = state;
    }
    emit signalUpdatedChangeStatus();
    refreshViewTitles();
}

void TWave::setBackgroundTask(bool running, int32_t kind, int64_t id)
{
    const bool before = !m_backgroundTasks.empty();
    const std::pair<int32_t, int64_t> task{kind, id};
    const auto found = std::find(m_backgroundTasks.begin(), m_backgroundTasks.end(), task);
    if (running && found == m_backgroundTasks.end())
        m_backgroundTasks.push_back(task);
    else if (!running && found != m_backgroundTasks.end())
        m_backgroundTasks.erase(found);
    if (before != !m_backgroundTasks.empty())
        emit signalBackgroundTasks(!before);
}

bool TWave::hasBackgroundTask(int32_t kind, int64_t id) const
{
    return std::find(m_backgroundTasks.begin(), m_backgroundTasks.end(), std::pair<int32_t, int64_t>{kind, id})
           != m_backgroundTasks.end();
}
