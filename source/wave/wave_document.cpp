// The audio file as a document of the framework: its names, its info text,
// renaming its files with their companions, the files that go with it when
// it is deleted, reverting, closing without saving and its mementos.

#include "source/wave/wave.h"

#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_files/audio_file.h"
#include "source/markers/marker_file.h"
#include "source/wave/wave_document_paths.h"
#include "source/wave/wave_memento.h"

#include "audio_types/sample_format_text.h"
#include "foundation/files/file.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_suffix.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/documents/meta_document.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutexLocker>

#include <exception>

namespace {

Q_LOGGING_CATEGORY(LogWaveDocument, "kz.wave.document")

void WaveDocumentLogError(const TException& error)
{
    if (TApplication* application = TheApplication())
        application->logErrorRecord(error, false);
    else
        qCWarning(LogWaveDocument).noquote() << error.message;
}

QString WaveBaseName(const QString& path)
{
    return TPath::fileName(path, false);
}

} // namespace

bool TWave::isDecoded() const
{
    const TRetainPtr<TWaveModel> version = currentModel();
    return !version->rootFiles.isEmpty() && version->rootFiles.front() && version->rootFiles.front()->shadowCopy;
}

bool TWave::isDualMono() const
{
    return currentModel()->rootFiles.size() == 2;
}

// --- mementos ---

TDocMementoPtr TWave::doc_createMemento()
{
    auto memento = std::make_shared<TWaveMemento>(*this);
    m_lastMemento = memento;
    return memento;
}

bool TWave::doc_restoreMemento(const TDocMementoPtr& memento)
{
    TScopedWaveMutationTracker use(*this, true);
    m_lastMemento = memento;
    const auto* wave = dynamic_cast<const TWaveMemento*>(memento.get());
    if (!wave)
        return false;
    int64_t first = wave->selectionFirst;
    int64_t last = wave->selectionLast;
    int64_t cursor = wave->cursor;
    const TRetainPtr<TWaveModel> model = currentModel();
    const uint64_t fileChannels = model->channelMask();
    // While the document is still being built it has no channels and no
    // length to compare with; afterwards a stored range outside the file
    // (the file changed since) is dropped.
    if (fileChannels != 0) {
        const int64_t length = model->length();
        if (first < 0 || last >= length || last < first) {
            first = 0;
            last = -1;
        }
        if (cursor < 0 || cursor > length)
            cursor = 0;
    }
    m_editState.selectionFirst = first;
    m_editState.selectionLast = last;
    // Channels the file no longer has are dropped; none left: all of them.
    uint64_t channels = wave->editChannelMask;
    if (fileChannels != 0)
        channels = (channels & fileChannels) != 0 ? channels & fileChannels : fileChannels;
    const bool newChannels = channels != m_editState.focusedChannels;
    m_editState.focusedChannels = channels;
    if (newChannels)
        emit signalNewEditCursorChannel();
    m_editState.cursor = cursor;
    return true;
}

// --- names ---

QString TWave::doc_displayName(unsigned flags)
{
    QString name;
    if (isDualMono()) {
        const TRetainPtr<TWaveModel> version = currentModel();
        const std::shared_ptr<TAudioFile> first = version->rootFiles.front();
        if ((flags & kNameDualMonoCommon) && first && !first->pathText().isEmpty() && hasFilePath()) {
            QString common = WaveBaseName(filePaths().front());
            for (qsizetype i = 1; i < filePaths().size(); ++i) {
                const QString other = WaveBaseName(filePaths()[i]);
                qsizetype n = 0;
                while (n < common.size() && n < other.size() && common[n] == other[n])
                    ++n;
                common.truncate(n);
            }
            return common;
        }
        QStringList parts;
        for (const std::shared_ptr<TAudioFile>& file : version->rootFiles) {
            const QString path = file ? file->pathText() : QString();
            if (!path.isEmpty())
                parts.append(TPath::fileName(path, (flags & kNameWithExtension) != 0));
            else if (!untitledDisplayName().isEmpty())
                parts.append(untitledDisplayName());
            else
                parts.append((type() ? type()->displayName() : QString()) + u' ' + QString::number(untitledNumber()));
        }
        name = parts.join(QStringLiteral(" | "));
        if ((flags & kNameDecorations) && isDecoded())
            name += tr(" [Decoded]");
    } else {
        name = TAudioObject::doc_displayName((flags | kNameDecorations) & ~unsigned(kNameModifiedMark));
        if ((flags & kNameDecorations) && isDecoded())
            name += tr(" [Decoded]");
    }
    if ((flags & kNameModifiedMark) && !m_suppressModifiedMark && doc_isModified())
        name += QStringLiteral(" *");
    if ((flags & kNameDecorations) && m_stateWord == 2)
        name += tr(" [LOCKED WHILE SAVING]");
    return name;
}

bool TWave::doc_isModified()
{
    return isDataChanged() || m_versions.isModified();
}

QString TWave::doc_closeQuestion(unsigned)
{
    return tr("%1\nDo you want to save this Audio File before closing it?").arg(doc_displayName(kNameWithExtension));
}

QString TWave::doc_infoText()
{
    const TRetainPtr<TWaveModel> version = currentModel();
    QString text = TAudioObject::doc_infoText() + QStringLiteral("\n\n");
    text += QString::fromLatin1(FileTypeShortName(version->metadata.kind)).toUpper();
    text += u'\n';
    const std::shared_ptr<TAudioFile> first = version->rootFiles.isEmpty() ? nullptr : version->rootFiles.front();
    const TSamplePattern& format = first ? first->samplePattern : version->audioFormat;
    text += format.description(false) + QStringLiteral(", ") + format.sampleRateText(true);
    if (first && first->shadowCopy)
        text += QStringLiteral("\n\n") + tr("Cached file: \"%1\"").arg(TPath::nativeText(first->pathText()));
    return text;
}

// --- files ---

bool TWave::doc_isFile(const QString& path)
{
    if (TAudioObject::doc_isFile(path))
        return true;
    // Linux names: case counts, and links resolve to the same file.
    const QString canonical = QFileInfo(TPath(path).toSystemPath()).canonicalFilePath();
    const TRetainPtr<TWaveModel> version = currentModel();
    const qsizetype count = isDualMono() ? 2 : 1;
    for (qsizetype i = 0; i < count && i < version->rootFiles.size(); ++i) {
        const std::shared_ptr<TAudioFile>& file = version->rootFiles[i];
        if (!file || file->pathText().isEmpty())
            continue;
        const QString own = QFileInfo(TPath(file->pathText()).toSystemPath()).canonicalFilePath();
        if (!own.isEmpty() && own == canonical)
            return true;
    }
    return false;
}

bool TWave::doc_savedFilePaths(bool verbose, QStringList* paths)
{
    if (!TAudioObject::doc_savedFilePaths(verbose, paths))
        return false;
    if (!paths)
        return true;
    const QStringList files = *paths;
    for (const QString& path : files) {
        if (type() && !type()->acceptsFile(path, 0))
            continue;
        const QString markers = MarkerFilePathFor(path);
        if (!markers.isEmpty() && PathExists(TPath(markers), kPathFile))
            paths->append(markers);
    }
    return true;
}

bool TWave::doc_setFilePaths(const QStringList& paths)
{
    if (!isDualMono())
        return TAudioObject::doc_setFilePaths(paths);
    QStringList own;
    for (const std::shared_ptr<TAudioFile>& file : currentModel()->rootFiles)
        own.append(file ? TPath(file->pathText()).toNativeText() : QString());
    return TAudioObject::doc_setFilePaths(own);
}

bool TWave::doc_isNewLocation(const QStringList& paths)
{
    if (!isDualMono())
        return TAudioObject::doc_isNewLocation(paths);
    const TRetainPtr<TWaveModel> version = currentModel();
    for (qsizetype i = 0; i < std::min<qsizetype>(2, paths.size()); ++i) {
        const std::shared_ptr<TAudioFile>& file = i < version->rootFiles.size() ? version->rootFiles[i] : nullptr;
        if (file && TPath(paths[i]).text() == TPath(file->pathText()).text())
            return false;
    }
    return true;
}

bool TWave::doc_canDelete(bool verbose, QStringList* paths)
{
    if (!TAudioObject::doc_canDelete(verbose, paths))
        return false;
    if (!paths)
        return true;
    QStringList result;
    for (const QString& path : std::as_const(*paths)) {
        result.append(path);
        for (const int32_t kind : {kWavePeakImageKind, kWaveRainbowImageKind}) {
            const QString image = WaveImageFilePathForExisting(path, kind);
            if (!image.isEmpty())
                result.append(image);
        }
        result.append(MarkerFilePathFor(path));
    }
    *paths = result;
    return true;
}

// --- renaming ---

bool TWave::doc_canRenameTo(const QString& path, QString* existing)
{
    if (!PathExists(TPath(path), kPathFile) && !PathExists(TPath(path), kPathFolder))
        return true;
    if (existing)
        *existing = path;
    return false;
}

bool TWave::doc_prepareRename()
{
    const TApplication* application = TheApplication();
    const QStringList tasks = application ? application->runningBackgroundTaskNames() : QStringList();
    if (!tasks.isEmpty()) {
        const QString running = tasks.size() == 1
            ? tr("The following background process is currently running:") + u' ' + tasks.front()
            : tr("The following background processes are currently running:") + u'\n' + tasks.join(u'\n');
        ShowCriticalMessage(running + QStringLiteral("\n\n") + tr("Renaming is currently not possible."));
        return false;
    }
    if (isBeingPlayed())
        StopPlayback(true);
    return true;
}

bool TWave::doc_canRename(bool interactive)
{
    if (!isDualMono())
        return true;
    if (interactive)
        ShowWarningMessage(tr("To rename these %1 files, you need to open each one in a separate window.").arg(2));
    return false;
}

bool TWave::doc_doRenameAs(const QString& newPathIn, QStringList* oldPathsOut, QStringList* newPathsOut, int index)
{
    if (index < 0)
        return TAudioObject::doc_doRenameAs(newPathIn, oldPathsOut, newPathsOut, index);
    try {
        const std::shared_ptr<TAudioFile> file = rootAudioFile(index);
        if (!file)
            return false;
        const bool decoded = file->shadowCopy || isDecoded();
        QString newPath = newPathIn;
        const QString newSuffix = ExtractFileSuffix(newPath, AllSuffixes);
        const QString oldPath = decoded && hasFilePath() ? TDocument::filePath(0) : file->pathText();
        const QString oldSuffix = ExtractFileSuffix(oldPath, AllSuffixes);
        const TFileOpenMode openMode = file->diskFile() ? file->diskFile()->flags() : TFileOpenMode(EOpenFlag::Read);
        const int32_t storage = file->storageMode();
        if (!decoded)
            file->closeDiskFile(false);

        QStringList oldPaths;
        QStringList newPaths;
        bool moved = false;
        try {
            MoveWaveCompanion({newSuffix, oldSuffix, newSuffix, false}, oldPath, newPath, oldPaths, newPaths);
            // The rule takes the new suffix for the source too: a new suffix
            // finds no file to move, and the document must not name one
            // that is not there.
            moved = !oldPaths.isEmpty();
        } catch (const TException& error) {
            WaveDocumentLogError(error);
            moved = false;
        } catch (...) {
            moved = false;
        }
        if (moved) {
            try {
                MoveWaveCompanion({QStringLiteral("mrk"), oldSuffix, newSuffix, true}, oldPath, newPath, oldPaths,
                                  newPaths);
                const QString vs = QStringLiteral("vs");
                MoveWaveCompanion({vs, vs, vs, true}, WaveSettingsFilePath(oldPath), WaveSettingsFilePath(newPath),
                                  oldPaths, newPaths);
                if (!decoded) {
                    for (const int32_t kind : {kWavePeakImageKind, kWaveRainbowImageKind}) {
                        const QString from = WaveImageFilePathForExisting(oldPath, kind);
                        const QString to = WaveImageFilePathForNew(newPath, kind);
                        if (from.isEmpty() || to.isEmpty())
                            continue;
                        const QString suffix = ExtractFileSuffix(to, AllSuffixes);
                        MoveWaveCompanion({suffix, suffix, suffix, true}, from, to, oldPaths, newPaths);
                    }
                }
            } catch (const TException& error) {
                WaveDocumentLogError(error);
                moved = false;
            } catch (...) {
                moved = false;
            }
        }
        if (!moved) {
            // Half a rename helps nobody: whatever moved goes back first.
            UndoWaveCompanionMoves(oldPaths, newPaths);
            oldPaths.clear();
            newPaths.clear();
            newPath = oldPath;
        }
        if (!decoded)
            file->openDiskFile(storage, newPath, openMode, true);
        if (moved) {
            if (index < filePaths().size()) {
                QStringList paths = filePaths();
                paths[index] = TPath(newPath).text();
                TAudioObject::doc_setFilePaths(paths);
            }
            doc_onNewFilePath();
        }
        if (oldPathsOut)
            oldPathsOut->append(oldPaths);
        if (newPathsOut)
            newPathsOut->append(newPaths);
        return moved;
    } catch (const std::exception& error) {
        static bool warned = false;
        if (!std::exchange(warned, true))
            qCWarning(LogWaveDocument).noquote() << "doc_doRenameAs" << error.what();
    } catch (...) {
        static bool warned = false;
        if (!std::exchange(warned, true))
            qCWarning(LogWaveDocument).noquote() << "doc_doRenameAs";
    }
    return false;
}

// --- reverting and closing ---

void TWave::doc_discardChanges()
{
    if (clientCount() == 0)
        return;
    replaceRootFiles(currentModel()->rootFiles);
}

void TWave::doc_revert(bool force)
{
    if (!isFileOnDisk()) {
        if (hasFilePath() && PathExists(TPath(TDocument::filePath(0)), kPathFile))
            TAudioObject::doc_revert(!force);
        return;
    }
    if (!force && !doc_isModified())
        return;
    if (!force
        && !AskYesNo(tr("This document contains unsaved changes. Are you sure you want to revert to the last saved version?")))
        return;
    replaceRootFiles(currentModel()->rootFiles);
    emit signalDataChanged();
}
