#include "lib.qtx/source/dialogs/file_selector.h"

#include "foundation/folders/file_operations.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/scoped_log.h"
#include "foundation/paths/path.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

#include <memory>

namespace {

TFileSelector::TBackend& Backend()
{
    static TFileSelector::TBackend backend;
    return backend;
}

QStringList SystemDialog(const TFileDialogRequest& request, QString* selectedFilter)
{
    switch (request.mode) {
    case TFileSelector::kSaveFile: {
        const QFileDialog::Options options =
            request.confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
        const QString path = QFileDialog::getSaveFileName(request.parent, request.caption, request.location,
                                                          request.filter, selectedFilter, options);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    case TFileSelector::kChooseFolder: {
        const QString path = QFileDialog::getExistingDirectory(request.parent, request.caption, request.location,
                                                               QFileDialog::ShowDirsOnly);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    default:
        if (request.severalFiles)
            return QFileDialog::getOpenFileNames(request.parent, request.caption, request.location, request.filter,
                                                 selectedFilter);
        const QString path = QFileDialog::getOpenFileName(request.parent, request.caption, request.location,
                                                          request.filter, selectedFilter);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
}

// The text after the last dot of the file name, empty without one.
QString SuffixOf(const QString& path)
{
    const QString name = TPath::fileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// The suffixes of all patterns; wildcard suffixes ("*.*") name none.
bool IsFilterSuffix(const TFileDialogFilter& filters, const QString& suffix)
{
    if (suffix.isEmpty())
        return false;
    for (int i = 0; i < filters.count(); ++i) {
        for (const QString& pattern : filters.entryAt(i).patterns) {
            const QString known = pattern.mid(pattern.lastIndexOf(u'.') + 1);
            if (!known.contains(u'*') && !known.contains(u'?') && known.compare(suffix, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

// A name without a known suffix gets the default one: mix -> mix.wav,
// "mix." -> mix.wav, take1.aiff -> take1.aiff.wav.
QString WithDefaultSuffix(const QString& path, const QString& defaultSuffix)
{
    QString result = path;
    while (result.endsWith(u'.'))
        result.chop(1);
    if (SuffixOf(result).compare(defaultSuffix, Qt::CaseInsensitive) == 0)
        result.chop(defaultSuffix.size() + 1);
    return result + u'.' + defaultSuffix;
}

// Keeps the dialog in front of the program's windows when its parent is
// missing or not modal; deleted with the scope.
std::unique_ptr<QWidget> MakeAnchorWindow(QWidget* parent)
{
    if (parent && parent->window()->isModal())
        return nullptr;
    auto anchor = std::make_unique<QWidget>(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    anchor->resize(1, 1);
    anchor->show();
    return anchor;
}

// The application's active window and focus widget come back when the
// dialog is gone.
class TScopedFocusRestore
{
public:
    TScopedFocusRestore()
        : m_window(QApplication::activeWindow())
        , m_focus(QApplication::focusWidget())
    {
    }
    ~TScopedFocusRestore()
    {
        if (m_window)
            m_window->activateWindow();
        if (m_focus)
            m_focus->setFocus();
    }

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};

} // namespace

TFileSelector::TFileSelector() = default;

TFileSelector::~TFileSelector() = default;

bool TFileSelector::Select(TSpecialFileSelector* special)
{
    const TScopedLogMarker marker(LogPaths(), "TFileSelector::Select");
    const TScopedFocusRestore restoreFocus;
    if (mode != kSaveFile)
        special = nullptr;

    TFileDialogRequest request;
    request.mode = mode;
    request.caption = caption;
    request.severalFiles = severalFiles;
    request.confirmOverwrite = confirmOverwrite;
    std::unique_ptr<QWidget> anchor = special ? nullptr : MakeAnchorWindow(parent);
    request.parent = anchor ? anchor.get() : parent.data();

    if (mode == kSaveFile) {
        // A name without a folder goes into the start folder.
        QString location = initialFolder;
        if (!proposedPath.isEmpty())
            location = TPath::hasRoot(proposedPath) || initialFolder.isEmpty()
                           ? proposedPath
                           : TPath(initialFolder, proposedPath).text();
        request.location = TPath(location).toSystemPath();
    } else {
        if (initialFolder.isEmpty() && TPath::hasRoot(proposedPath))
            initialFolder = TPath::parentPath(proposedPath).text();
        const bool fileExists = mode != kChooseFolder && !proposedPath.isEmpty()
                                && PathExists(TPath(proposedPath), kPathFile);
        request.location = TPath(fileExists ? proposedPath : initialFolder).toSystemPath();
    }

    QStringList displayTexts;
    QString dialogFilter;
    if (mode != kChooseFolder) {
        request.filter = filters.dialogString(&displayTexts);
        qCInfo(LogPaths) << "Filters" << request.filter;
        int32_t preselected = selectedFilter;
        if (preselected < 0 && !defaultSuffix.isEmpty())
            preselected = filters.bestEntryForExtension(defaultSuffix);
        if (preselected >= 0 && preselected < displayTexts.size())
            dialogFilter = displayTexts[preselected];
    }

    QStringList chosen;
    if (special) {
        QString path;
        if (special->selectPath(&path) && !path.trimmed().isEmpty())
            chosen.append(path.trimmed());
    } else {
        qCInfo(LogPaths) << (mode == kSaveFile       ? "getSaveFilePath"
                             : mode == kChooseFolder ? "getExistingDirectory"
                             : severalFiles          ? "getOpenFileNames"
                                                     : "getOpenFileName")
                         << request.location;
        const TBackend& backend = Backend();
        chosen = backend ? backend(request, &dialogFilter) : SystemDialog(request, &dialogFilter);
        if (mode == kSaveFile && chosen.size() == 1 && chosen.first().trimmed().isEmpty())
            chosen.clear();
    }
    if (chosen.isEmpty())
        return false;

    chosenPaths.clear();
    for (const QString& path : std::as_const(chosen)) {
        TPath selected(path);
        if (mode == kSaveFile)
            selected = TPath::withFileName(selected, TPath::fileName(selected).trimmed(), false);
        chosenPaths.append(selected.text());
    }

    if (mode == kChooseFolder) {
        chosenFolder = chosenPaths.first();
    } else {
        if (const qsizetype index = displayTexts.indexOf(dialogFilter); index >= 0)
            selectedFilter = int32_t(index);
        if (!defaultSuffix.isEmpty() && mode != kOpenFile
            && !IsFilterSuffix(filters, SuffixOf(chosenPaths.first())))
            chosenPaths.first() = WithDefaultSuffix(chosenPaths.first(), defaultSuffix);
        chosenFilter = selectedFilter < 0 ? 0 : selectedFilter;
        chosenFolder = TPath::parentPath(chosenPaths.first()).text();
    }
    // A folder that does not exist yet is made for the chosen file.
    if (createFolder && createFolderAllowed && mode != kChooseFolder)
        CreateDirectoryWithMessage(TPath(chosenFolder), false);

    qCInfo(LogPaths) << "Selected Path" << chosenFolder;
    if (!folderContextKey.isEmpty())
        RegisterFolderPath(folderContextKey.constData(), int(folderContextKind), chosenFolder);
    return true;
}

void TFileSelector::setFolderContext(const char* key, int kind)
{
    folderContextKey = QByteArray(key ? key : "");
    folderContextKind = EFolderContextKind(kind);
}

QString TFileSelector::selectedSuffix() const
{
    if (chosenPaths.isEmpty())
        return QString();
    const QString suffix = SuffixOf(chosenPaths.first());
    return IsFilterSuffix(filters, suffix) ? suffix : QString();
}

void TFileSelector::SetBackend(TBackend backend)
{
    Backend() = std::move(backend);
}

void TFileSelector::_OnSelectedFilter(const QString& filter)
{
    selectedFilter = filters.indexOfDescription(filter);
}

void TFileSelector::_OnCurrentFileChanged(const QString&)
{
}

TPath LetUserSelectFolder(QWidget* parent, const TPath& startFolder)
{
    const TScopedLogMarker marker(LogFlow(), "TPath LetUserSelectFolder(QWidget*, const TPath&)");
    TFileSelector selector;
    selector.mode = TFileSelector::kChooseFolder;
    selector.parent = parent;
    selector.initialFolder = startFolder.text();
    if (!selector.Select())
        return TPath();
    return TPath(selector.chosenFolder);
}

void SetupImageFileSelector(TFileSelector& selector, TFileSelector::EFileSelectorMode mode, QWidget* parent,
                            const QString& startFolder, const char* defaultSuffix, int typeBits)
{
    selector.mode = mode;
    selector.severalFiles = false;
    selector.parent = parent;
    struct TRecord
    {
        int bit;
        const char* text;
        bool openOnly;
    };
    static constexpr TRecord kRecords[] = {
        {kImageJpeg, QT_TRANSLATE_NOOP("QFile", "{jpg}JPG/JPEG - JPEG Files|*.jpg;*.jpeg"), false},
        {kImagePng, QT_TRANSLATE_NOOP("QFile", "{png}PNG - Portable Network Graphics|*.png"), false},
        {kImageBmpTiff, QT_TRANSLATE_NOOP("QFile", "{bmp}BMP - Bitmap Files|*.bmp"), false},
        {kImageSvg, QT_TRANSLATE_NOOP("QFile", "{svg}SVG - Scalable Vector Graphics|*.svg"), true},
        {kImageGif, QT_TRANSLATE_NOOP("QFile", "{gif}GIF - Graphics Interchange Format|*.gif"), true},
        {kImageBmpTiff, QT_TRANSLATE_NOOP("QFile", "{tif}TIF/TIFF - Tagged Image File Format|*.tif;*.tiff"), true},
    };
    QString text;
    for (const TRecord& record : kRecords) {
        if ((typeBits & record.bit) && (!record.openOnly || mode == TFileSelector::kOpenFile))
            text += QCoreApplication::translate("QFile", record.text) + u'|';
    }
    if (text.endsWith(u'|'))
        text.chop(1);
    selector.filters = TFileDialogFilter(text, QString(), QString(), true);
    const bool severalTypes = (uint32_t(typeBits) & (uint32_t(typeBits) - 1)) != 0;
    if (mode == TFileSelector::kOpenFile && severalTypes) {
        // Added after sorting, so that it stays last.
        selector.filters.addAllSupported(QStringLiteral("{all}")
                                         + QCoreApplication::translate("QFile", "All supported file types"));
    }
    if (defaultSuffix) {
        selector.defaultSuffix = QString::fromLatin1(defaultSuffix);
        selector.selectedFilter = -1;
    } else if (mode == TFileSelector::kOpenFile) {
        selector.selectedFilter = selector.filters.indexOfAllEntry();
    }
    selector.initialFolder = startFolder;
}

void SetupApplicationFileSelector(TFileSelector& selector, QWidget* parent, const QString& startFolder)
{
    selector.mode = TFileSelector::kOpenFile;
    selector.severalFiles = false;
    selector.parent = parent;
    selector.defaultSuffix = QStringLiteral("exe");
    selector.filters = TFileDialogFilter(QCoreApplication::translate("QFile", "{exe}Applications (*.exe)|*.exe"),
                                         QString(), QCoreApplication::translate("QFile", "All files (*.*)"), true);
    selector.selectedFilter = -1;
    selector.initialFolder = startFolder;
}

QString SelectTextFileToOpen(QWidget* parent, QByteArray contextKey)
{
    if (contextKey.isEmpty())
        contextKey = QByteArrayLiteral("TextFile");
    TFileSelector selector;
    selector.mode = TFileSelector::kOpenFile;
    selector.severalFiles = false;
    selector.parent = parent;
    selector.filters =
        TFileDialogFilter(QCoreApplication::translate("QFile", "{txt}Text file (%1)|%1|Other (*.*)|*.*")
                              .arg(QStringLiteral("*.txt;*.csv")),
                          QString(), QString(), true);
    selector.selectedFilter = selector.filters.indexOfKey(QByteArrayLiteral("txt"));
    constexpr int kind = int(EFolderContextKind::OpenSave);
    selector.initialFolder = GetRegisteredFolderPathOrDocuments(contextKey.constData(), kind);
    if (!selector.Select())
        return QString();
    RegisterFolderPath(contextKey.constData(), kind, selector.chosenFolder);
    return selector.chosenPaths.first();
}
