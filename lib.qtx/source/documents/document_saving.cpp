// The generic save, rename and delete procedures of every document: saving
// to its own file or to a chosen name with the overwrite policy and the
// backup of the old file, the bookkeeping after a write, templates, saving
// lists of documents, renaming and deleting the document's files.

#include "lib.qtx/source/documents/document.h"

#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_forms.h"
#include "foundation/paths/path_validity.h"
#include "foundation/paths/unique_path_search.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/doc_view.h"
#include "lib.qtx/source/documents/document_log.h"
#include "lib.qtx/source/documents/document_texts.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/file_in_use.h"
#include "lib.qtx/source/documents/meta_document.h"

#include <QtCore/QStorageInfo>

#include <algorithm>
#include <exception>

namespace {

void LogFileError(const TException& error)
{
    if (TApplication* application = TheApplication())
        application->logErrorRecord(error, false);
    else
        qCWarning(LogDocManager).noquote() << error.message;
}

// The root of the file system that holds the path, or would hold it.
QString VolumeOf(const QString& path)
{
    const TPath existing = PathExists(TPath(path), kPathFileOrFolder) ? TPath(path)
                                                                      : FindExistingAncestor(TPath(path)).first;
    if (existing.isEmpty())
        return {};
    return QStorageInfo(existing.toSystemPath()).rootPath();
}

// A file that is being written elsewhere, or that may not be written, is
// refused before anything happens to it; asking never opens it for writing.
bool CanOverwrite(const QString& path)
{
    return !IsFileInUse(path) && MayWriteFile(path);
}

} // namespace

// --- save ---

bool TDocument::doc_save(QWidget* parent, const QString& helpToken, bool wait)
{
    if (!doc_canSave(true))
        return false;
    if (!hasFilePath())
        return !doc_letUserSelectNameAndOptionsForLaterSaving(parent, wait, TSaveRequest(helpToken), {}, {}, {})
                    .isEmpty();
    const bool allValid = std::all_of(m_filePaths.cbegin(), m_filePaths.cend(), [](const QString& path) {
        return IsValidPath(TPath(path).toSystemPath(), false, false);
    });
    if (!allValid)
        return !doc_letUserSelectNameAndOptionsForLaterSaving(parent, wait, TSaveRequest(2), {}, {}, {}).isEmpty();
    const TSaveRequest request(1);
    const QString path = filePath(0);
    return saveTo(parent, doc_defaultFileFormat(request, path), path, request, {}, {0, 0}, wait);
}

bool TDocument::saveTo(QWidget* parent, const TFileFormatPtr& format, const QString& path, const TSaveRequest& request,
                       const TSaveOptionsPtr& options, TOverwritePolicy policy, bool wait)
{
    try {
        const bool newLocation = doc_isNewLocation({path});
        TOverwritePolicy effective = policy;
        if (request.mode == 6) {
            effective = {1, 1};
        } else if (policy.first == 0) {
            effective = {1, 1};
            if (request.mode != 9 && m_type) {
                const TOverwritePolicy own = m_type->overwritePolicy();
                if (m_type->testFlag(TMetaDocument::EFlag::BackupOnSave) && request.mode != 2 && request.mode != 3)
                    effective = {1, 2};
                else if (own.first >= 2 && own.first <= 4 && (newLocation || request.mode != 1))
                    effective = own;
            }
        }

        const QString target = doc_prepareSaveTarget(path, format, options, effective, newLocation);
        if (target.isEmpty())
            return false;
        const QStringList oldPaths = m_filePaths;
        const QString oldDisplayName = isUntitled() ? doc_displayName(0) : QString();

        if (request.mode == 5)
            return doc_writeSpecial(parent, target, options);

        emit signalAboutToSave();
        bool adopt = true;
        if (!doc_writeToFile(parent, format, target, request, &adopt, options, wait))
            return false;
        if (adopt)
            doc_onWritten(request, format, {target}, oldPaths, oldDisplayName, options);
        return true;
    } catch (const TException& error) {
        LogFileError(error);
        return false;
    }
}

QString TDocument::doc_prepareSaveTarget(const QString& path, const TFileFormatPtr&, const TSaveOptionsPtr&,
                                         TOverwritePolicy policy, bool)
{
    if (!PathExists(TPath(path), kPathFile))
        return path;
    if (!CanOverwrite(path)) {
        ShowMessageBox(nullptr, QMessageBox::Critical, DocumentText("Error"),
                       DocumentText("This file cannot be overwritten because it is already in use. Please use another name."),
                       QMessageBox::Ok);
        return {};
    }
    const QString suffix = m_type && m_type->backupSuffix() ? QString::fromLatin1(m_type->backupSuffix()) : QString();
    int answer = kOverwriteReplace;
    if (policy == TOverwritePolicy{1, 2}) {
        answer = kOverwriteKeepOld;
    } else if (!suffix.isEmpty() && policy.first != 1) {
        const auto& ask = DocumentUiHooks().askFileOverwrite;
        answer = ask ? ask(path, policy.first, policy.second) : kOverwriteCancel;
    }

    switch (answer) {
    case kOverwriteCancel:
        return {};
    case kOverwriteKeepOld: {
        // Without a suffix there is no name for the old file; it is replaced.
        if (suffix.isEmpty())
            return path;
        // Named as the overwrite question tells the user: ".bak" for "~".
        TPath backup(path);
        BackupFileName(backup, m_type->backupSuffix());
        // The old file must be safe before the new one is written.
        if (!DeleteFileWithMessage(backup, true, 1) || !RenameWithMessage(TPath(path), backup, true, true))
            return {};
        return path;
    }
    case kOverwriteUniqueName: {
        // The old file stays: the new one goes beside it under a free name.
        const TPath unique = UniquePathSearch(TPath::parentPath(path).text(), TPath::fileName(path),
                                              [](const TPath& candidate) { return !PathExists(candidate, kPathFileOrFolder); });
        return unique.text();
    }
    default:
        return path;
    }
}

void TDocument::doc_onWritten(const TSaveRequest& request, const TFileFormatPtr&, const QStringList& newPaths,
                              const QStringList& oldPaths, const QString&, const TSaveOptionsPtr& options)
{
    m_untitledNameIsGeneric = false;
    const bool newLocation = doc_isNewLocation(newPaths);
    const QByteArray typeKey = m_type ? m_type->key() : QByteArray();
    const QDateTime now = QDateTime::currentDateTime();

    switch (request.mode) {
    case 1:
    case 2:
    case 3:
    case 8:
    case 9:
        if (newLocation && request.mode != 8 && doc_setFilePaths(newPaths)) {
            m_untitledNumber = 0;
            m_fileOnDisk = true;
            if (m_manager)
                m_manager->notifyFileRenamed(oldPaths, newPaths, this);
            m_sourceId = TDocSessionId();
            resetChangeStatus();
            refreshViewTitles();
            doc_refreshAfterSave(false);
            // The file left behind under its old name is a recent file.
            if (!oldPaths.isEmpty() && m_recordInRecentFiles && doc_isRecentFileCandidate(oldPaths) && m_manager)
                m_manager->history().addRecentFile(oldPaths.join(u'|'), typeKey, now, QDateTime(),
                                                   TFilePathHistory::EContext::ClosingFile);
        } else {
            if (!(newLocation && request.mode == 8))
                resetChangeStatus();
            refreshViewTitles();
            doc_refreshAfterSave(!newLocation && request.mode == 8);
        }
        break;
    case 4:
    case 5:
        if (doc_isRecentFileCandidate(newPaths) && m_manager)
            m_manager->history().addRecentFile(newPaths.join(u'|'), typeKey, QDateTime(), now,
                                               TFilePathHistory::EContext::ClosingFile);
        break;
    default:
        break;
    }

    emit signalSaved();

    const bool keepsItsPath = request.mode == 4 || request.mode == 5 || request.mode == 7;
    if (newLocation && !keepsItsPath && !filePath(0).isEmpty() && m_filePaths != newPaths)
        doc_onNewFilePath();
    if (options && options->completion)
        options->completion(true);
}

QString TDocument::doc_letUserSelectNameAndOptionsForLaterSaving(QWidget* parent, bool wait,
                                                                 const TSaveRequest& request,
                                                                 const TFileFormatPtr& format,
                                                                 const TSaveOptionsPtr& options,
                                                                 const QString& helpToken)
{
    if (!doc_canSave(true))
        return {};
    const auto& select = DocumentUiHooks().selectNameAndSave;
    if (!select) {
        qCInfo(LogDocManager).noquote() << "No name selection for" << doc_displayName(kNameWithExtension);
        return {};
    }
    return select(this, parent, wait, request, format, options, helpToken);
}

bool TDocument::doc_runSaveAsDialog(TFileSelector* selector, const QByteArray& fileTypeKey,
                                    TSaveRequest& request, bool remember, const TSaveOptionsPtr& options,
                                    const char* settingsKey)
{
    const auto& run = DocumentUiHooks().runSaveAsDialog;
    return run && run(this, selector, fileTypeKey, request, remember, options, settingsKey);
}

bool TDocument::doc_saveAsTemplate(QWidget* parent, const QString& name)
{
    try {
        QString templateName = name;
        bool fromDialog = false;
        const TRetainPtr<TDocument> templateDocument = doc_createTemplateDocument(parent, &templateName, &fromDialog);
        if (!templateDocument || !templateDocument->type())
            return false;
        const QString path = templateDocument->type()->templatePath(templateName);
        const TSaveRequest request(fromDialog ? 9 : 4);
        const bool saved = templateDocument->saveTo(parent, templateDocument->doc_defaultFileFormat(request, path), path,
                                                    request, {}, {2, 4}, true);
        templateDocument->doc_onTemplateSaved();
        return saved;
    } catch (const TException& error) {
        qCInfo(LogDocManager).noquote() << "Template not saved:" << error.message;
        return false;
    } catch (const std::exception& error) {
        qCInfo(LogDocManager) << "Template not saved:" << error.what();
        return false;
    }
}

bool TDocument::saveDocumentsInTypeOrder(QWidget* parent, const QList<TDocument*>& documents)
{
    if (documents.isEmpty())
        return true;
    QList<TDocument*> remaining;
    QList<TDocument*> projects;
    for (TDocument* document : documents) {
        if (document->type() && document->type()->key() == "Project")
            projects.append(document);
        else
            remaining.append(document);
    }
    const auto saveAll = [parent](const QList<TDocument*>& list) {
        return std::all_of(list.cbegin(), list.cend(),
                           [parent](TDocument* document) { return document->doc_save(parent, {}, true); });
    };
    if (const TDocManager* manager = GetDocManager()) {
        for (TMetaDocument* type : manager->metaDocuments()) {
            QList<TDocument*> ofType;
            for (TDocument* document : std::as_const(remaining)) {
                if (document->type() == type)
                    ofType.append(document);
            }
            if (ofType.isEmpty())
                continue;
            if (!saveAll(ofType))
                return false;
            remaining.removeIf([type](const TDocument* document) { return document->type() == type; });
        }
    }
    return saveAll(remaining) && saveAll(projects);
}

bool TDocument::askSaveUntitled(QWidget* parent, const QString& question)
{
    if (hasFilePath())
        return true;
    if (!question.isEmpty() && !AskOkCancel(question, 1, {}, parent))
        return false;
    doc_letUserSelectNameAndOptionsForLaterSaving(parent, true, TSaveRequest(2), {}, {}, {});
    return hasFilePath();
}

bool TDocument::doc_savedFilePaths(bool verbose, QStringList* paths)
{
    if (!checkSavedForOperation(verbose))
        return false;
    if (paths)
        *paths = m_filePaths;
    return true;
}

bool TDocument::checkSavedForOperation(bool verbose)
{
    if (hasFilePath() && !doc_isModified())
        return true;
    if (verbose)
        ShowWarningMessage(DocumentText("The active file is not saved. Please save it, then call this function again."));
    return false;
}

// --- rename ---

bool TDocument::rename(const QString& newPath, QStringList* oldPathsOut)
{
    const bool fileDocument = m_type && !m_type->testFlag(TMetaDocument::EFlag::NotAFile) && hasFilePath();
    const QString target = fileDocument ? TPath(newPath).text() : newPath;
    const QString current = fileDocument ? filePath(0) : m_untitledBaseName;

    if (fileDocument) {
        if (IsReadOnly(TPath(current))) {
            ShowWarningMessage(DocumentText("The file is set as \"read-only\". It cannot be modified."));
            return false;
        }
        if (VolumeOf(current) != VolumeOf(target)) {
            ShowWarningMessage(DocumentText("The file could not be renamed: it must remain on the same volume."));
            return false;
        }
        const TPath folder = TPath::parentPath(target);
        if (!PathExists(folder, kPathFolder)) {
            if (!AskYesNo(DocumentText("The following directory does not exist. Do you want to create it?\n\n\"%1\"")
                              .arg(folder.toNativeText())))
                return false;
            try {
                CreateDirectoryWithMessage(folder, true);
            } catch (const TException& error) {
                LogFileError(error);
                return false;
            }
        }
        // Names that differ only in case are different files here, so the
        // target is always checked.
        if (target != current) {
            QString existing;
            if (!doc_canRenameTo(target, &existing)) {
                ShowWarningMessage(DocumentText("The file could not be renamed because the following file already exists:\n\n\"%1\"")
                                       .arg(TPath::nativeText(existing)));
                return false;
            }
            if (!doc_prepareRename())
                return false;
        }
    } else if (target != current && !doc_prepareRename()) {
        return false;
    }

    QStringList oldPaths;
    QStringList newPaths;
    const bool renamed = fileDocument ? doc_doRenameAs(target, &oldPaths, &newPaths, 0)
                                      : TDocument::doc_doRenameAs(target, &oldPaths, &newPaths, -1);
    if (!renamed)
        return false;
    if (fileDocument)
        m_filePaths[0] = target;
    if (m_manager) {
        if (!oldPaths.isEmpty() && !newPaths.isEmpty())
            m_manager->notifyFileRenamed(oldPaths, newPaths, this);
        else
            emit m_manager->signalRenamedDocument(this);
    }
    if (oldPathsOut)
        *oldPathsOut = oldPaths;
    m_untitledNameIsGeneric = false;
    refreshViewTitles();
    return true;
}

bool TDocument::doc_doRenameAs(const QString& newPath, QStringList* oldPaths, QStringList* newPaths, int index)
{
    if (index < 0) {
        makeUntitledName({TPath::nativeText(newPath), false});
        return true;
    }
    const QString current = filePath(index);
    if (current.isEmpty() || current == newPath)
        return true;
    try {
        RenameWithMessage(TPath(current), TPath(newPath), true, true);
    } catch (const TException& error) {
        LogFileError(error);
        return false;
    }
    // The path changes before the signal, so that its receivers see the new one.
    m_filePaths[index] = TPath(newPath).text();
    doc_onNewFilePath();
    if (oldPaths)
        oldPaths->append(current);
    if (newPaths)
        newPaths->append(m_filePaths[index]);
    return true;
}

void TDocument::doc_renameWithDialog(QWidget* parent)
{
    if (!doc_canRename(true))
        return;
    const auto& dialog = DocumentUiHooks().renameDialog;
    const QString newPath = dialog ? dialog(this, parent) : QString();
    if (!newPath.isEmpty() && newPath != documentKey())
        rename(newPath, nullptr);
}

// --- delete ---

bool TDocument::doc_canDelete(bool verbose, QStringList* paths)
{
    if (!m_type || m_type->testFlag(TMetaDocument::EFlag::NotAFile) || doc_isSavingInBackground() || isUntitled()
        || !m_fileOnDisk || !PathExists(TPath(filePath(0)), kPathFile))
        return false;
    if (verbose) {
        // Views use the document through clients too; other clients are
        // documents that reference this one.
        const auto isViewClient = [this](const TClientOfDocumentsProxy* client) {
            return std::any_of(m_views.cbegin(), m_views.cend(),
                               [client](const IDocView* view) { return view->clientProxy() == client; });
        };
        const bool referenced = std::any_of(m_clients.cbegin(), m_clients.cend(),
                                            [&isViewClient](const TClientUse& use) { return !isViewClient(use.client); });
        if (referenced) {
            ShowCriticalMessage(DocumentText("Some open documents have a reference to this file. It is not possible to delete it."));
            return false;
        }
    }
    if (paths)
        *paths = m_filePaths;
    return true;
}

void TDocument::doc_deleteFile(bool)
{
    QStringList paths;
    if (!doc_canDelete(true, &paths))
        return;
    m_saveQuestionEnabled = false;
    m_recordInRecentFiles = false;
    // The document may be gone once it closed.
    TDocManager* manager = m_manager;
    if (close(nullptr, true) && manager)
        manager->deleteFilesLater(paths);
}

// --- revert ---

void TDocument::doc_revert(bool ask)
{
    const bool onDisk = (m_fileOnDisk && hasFilePath()) || PathExists(TPath(filePath(0)), kPathFile);
    if (onDisk && m_manager)
        m_manager->revertDocument(this, !ask);
}
