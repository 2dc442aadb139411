#include "lib.qtx/source/document_ui/save_name_selection.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/file_selector.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/document_texts.h"
#include "lib.qtx/source/documents/meta_document.h"

#include <QtCore/QFileInfo>

namespace {

bool FileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(TPath(path).toSystemPath()).isFile();
}

bool FolderExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(TPath(path).toSystemPath()).isDir();
}

TFileFormatPtr FormatOf(const TFileSelector& selector, const TFileFormatPtr& fallback)
{
    const TFileFormatPtr* format = selector.format.get<TFileFormatPtr>();
    return format && *format ? *format : fallback;
}

TSaveOptionsPtr OptionsOf(const TFileSelector& selector, const TSaveOptionsPtr& fallback)
{
    const TSaveOptionsPtr* options = selector.options.get<TSaveOptionsPtr>();
    return options && *options ? *options : fallback;
}

// Checks the chosen path and writes; the path written or empty.
QString WriteToChosenPath(TDocument* document, QWidget* parent, bool wait, TFileSelector& selector, QString path,
                          const TSaveRequest& request, const TFileFormatPtr& format, const TSaveOptionsPtr& options,
                          bool rememberFolder)
{
    if (path.isEmpty())
        return {};
    if ((request.mode == 4 || request.mode == 5) && document->doc_isFile(path)) {
        ShowWarningMessage(DocumentText("The name you have specified is used by a file which is currently open. Please close "
                              "that file or use another name."),
                           {}, parent);
        return {};
    }
    TMetaDocument* type = document->type();
    const TFileFormatPtr chosenFormat = FormatOf(selector, format);
    const TSaveOptionsPtr chosenOptions = OptionsOf(selector, options);
    if (!document->doc_adjustPathForFormat(&path, chosenFormat))
        return {};
    if (type && request.mode != 1 && rememberFolder) {
        type->updateSavePathHistory(TPath::parentPath(path).text(), false);
        const TFileDialogFilter filters = type->saveFilter(request, chosenFormat, chosenOptions);
        if (selector.chosenFilter >= 0 && selector.chosenFilter < filters.count())
            type->setLastUsedSaveFilter(filters.keyAt(selector.chosenFilter));
    }
    if (!document->saveTo(parent, chosenFormat, path, request, chosenOptions, {0, 0}, wait))
        return {};
    return path;
}

} // namespace

void PrepareSaveAs(TDocument* document, TFileSelector* selector, const TSaveRequest& request,
                   const TFileFormatPtr& format, QByteArray* fileTypeKey, TFileFormatPtr* formatOut)
{
    TMetaDocument* type = document->type();
    const TSaveOptionsPtr noOptions;
    selector->mode = TFileSelector::kSaveFile;
    selector->document = document;
    if (type) {
        selector->icon = type->icon(nullptr);
        selector->filters = type->saveFilter(request, format, noOptions);
    }

    const bool hasPaths = document->hasFilePath();
    const QString firstPath = document->filePath(0);
    QString proposedName;
    if (hasPaths) {
        proposedName = document->doc_defaultSaveName();
        if (type && type->testFlag(TMetaDocument::EFlag::StripExtension))
            proposedName = TPath::baseName(proposedName);
        const QString folder = TPath::parentPath(firstPath).text();
        selector->proposedPath = TPath(folder, proposedName).text();
        if (!FileExists(firstPath) && !FolderExists(folder) && selector->createFolderAllowed)
            selector->createFolder = true;
    } else if (document->hasDefaultUntitledName() || document->isUntitledNameGeneric()) {
        proposedName = document->doc_displayName(0);
    } else {
        proposedName = document->untitledBaseName();
        selector->proposedPath = proposedName;
    }

    const TFileFormatPtr chosenFormat =
        format ? format : document->doc_defaultFileFormat(request, selector->proposedPath);
    const QString typeName = type ? type->displayName() : QString();
    if (request.mode == 7 && chosenFormat)
        selector->caption = DocumentText("Export %1 \"%2\" as %3")
                                .arg(typeName, proposedName, QString::fromLatin1(chosenFormat->formatKey));
    else if (request.mode == 3)
        selector->caption = DocumentText("Save %1").arg(typeName);
    else
        selector->caption = DocumentText("Save %1 \"%2\"").arg(typeName, proposedName);
    if (!request.path.isEmpty())
        selector->caption += QStringLiteral(" (") + request.path + u')';

    const QByteArray lastFilter = type ? type->lastUsedSaveFilter() : QByteArray();
    if (hasPaths && chosenFormat && !chosenFormat->formatKey.isEmpty()) {
        const QString suffix = TPath::splitName(selector->proposedPath).second;
        const QStringList known = selector->filters.plainExtensions(false).split(u'|', Qt::SkipEmptyParts);
        const bool unknownSuffix = !known.contains(suffix, Qt::CaseInsensitive);
        if (unknownSuffix || (!lastFilter.isEmpty() && lastFilter != chosenFormat->formatKey))
            selector->proposedPath = TPath::withFileName(selector->proposedPath,
                                                         TPath::splitName(selector->proposedPath).first, false)
                                         .text();
    }
    int32_t selected = chosenFormat ? selector->filters.indexOfKey(chosenFormat->formatKey) : -1;
    if (selected < 0 && !lastFilter.isEmpty())
        selected = selector->filters.indexOfKey(lastFilter);
    selector->selectedFilter = selected;
    selector->selectedFilterKey = selected >= 0 ? selector->filters.keyAt(selected) : QByteArray();

    QString folder;
    if (type && type->testFlag(TMetaDocument::EFlag::KeepLastSave) && FolderExists(type->lastSaveFolder()))
        folder = type->lastSaveFolder();
    else if (document->isUntitled())
        folder = document->folderOrDefault();
    if (folder.isEmpty()) {
        const QString lastSave = type ? type->lastSaveFolder() : QString();
        if (hasPaths)
            folder = TPath::parentPath(firstPath).text();
        else if (FolderExists(lastSave)
                 && (document->isUntitled() || type->testFlag(TMetaDocument::EFlag::KeepLastSave)))
            folder = lastSave;
        else if (FileExists(selector->proposedPath))
            folder = TPath::parentPath(selector->proposedPath).text();
        else if (type)
            folder = type->currentSaveFolder();
    }
    selector->initialFolder = folder;

    selector->defaultSuffix = type ? type->defaultExtension() : QString();
    selector->format = chosenFormat;
    if (fileTypeKey && type && type->testFlag(TMetaDocument::EFlag::StripExtension))
        // A format without a key of its own saves under the type's extension.
        *fileTypeKey = chosenFormat && !chosenFormat->formatKey.isEmpty() ? chosenFormat->formatKey
                                                                          : selector->defaultSuffix.toLatin1();
    if (formatOut)
        *formatOut = chosenFormat;
}

QString SelectNameAndSave(TDocument* document, QWidget* parent, bool wait, const TSaveRequest& request,
                          const TFileFormatPtr& format, const TSaveOptionsPtr& options, const QString& helpToken)
{
    if (document == nullptr || !document->doc_canSave(true))
        return {};
    TFileSelector selector;
    selector.parent = parent;
    QByteArray fileTypeKey;
    TFileFormatPtr chosenFormat;
    PrepareSaveAs(document, &selector, request, format, &fileTypeKey, &chosenFormat);
    QString settingsKey = QStringLiteral("SaveDialog_")
                          + (document->type() ? QString::fromLatin1(document->type()->key()) : QString());
    document->doc_saveDialogExtra(&settingsKey);
    const QByteArray key = settingsKey.toLatin1();

    QString path;
    TSaveRequest chosenRequest = request;
    if (request.mode == 1 || !helpToken.isEmpty()) {
        path = !helpToken.isEmpty() ? helpToken : request.path;
    } else {
        // Mode 3 always takes the base dialog, whatever the type shows.
        const char* settings = key.constData();
        const bool accepted =
            request.mode == 3 ? document->TDocument::doc_runSaveAsDialog(&selector, fileTypeKey, chosenRequest, true,
                                                                         options, settings)
                              : document->doc_runSaveAsDialog(&selector, fileTypeKey, chosenRequest, true, options,
                                                              settings);
        if (!accepted)
            return {};
        path = selector.chosenPaths.value(0);
    }
    return WriteToChosenPath(document, parent, wait, selector, path, chosenRequest, chosenFormat, options, true);
}

bool SaveNowFromSaveAsPage(TDocument* document, QWidget* parent, bool wait, TFileSelector* selector,
                           const TSaveRequest& request, const TFileFormatPtr& format, const TSaveOptionsPtr& options,
                           bool rememberFolder, QString* writtenPath)
{
    if (document == nullptr || selector == nullptr)
        return false;
    const QString written = WriteToChosenPath(document, parent, wait, *selector, selector->chosenPaths.value(0),
                                              request, format, options, rememberFolder);
    if (writtenPath)
        *writtenPath = written;
    return !written.isEmpty();
}
