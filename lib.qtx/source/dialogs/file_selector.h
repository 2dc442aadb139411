#pragma once

// TFileSelector: what a file dialog is asked (open files, a save name or a
// folder, the filters with the one selected, the file and the folder to
// start in, the caption) and what the user chose (the folder, the paths, the
// filter he ended with). Select runs it: in save mode through a special
// selector (the program's own save-as dialog) when one is given, otherwise
// through the backend, the system's file dialog unless a test replaces it.
// A selector with a folder context remembers the chosen folder in the folder
// path registry. Main thread only.

#include "foundation/containers/any.h"
#include "foundation/paths/file_dialog_filter.h"
#include "lib.qtx/source/dialogs/folder_path_registry.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>

class TPath;

// A dialog that chooses the path of a save in place of the system dialog.
class TSpecialFileSelector
{
public:
    virtual ~TSpecialFileSelector() = default;
    // False when the user cancelled.
    virtual bool selectPath(QString* path) = 0;
};

// What the backend shows: one of the static file dialogs of Qt.
struct TFileDialogRequest
{
    int32_t mode = 0; // TFileSelector::EFileSelectorMode
    QWidget* parent = nullptr;
    QString caption;
    // The folder or file to start in, in native separators.
    QString location;
    // Display texts joined by ";;"; empty when choosing a folder.
    QString filter;
    bool severalFiles = false;
    bool confirmOverwrite = false;
};

class TFileSelector : public QObject
{
    Q_OBJECT

public:
    enum EFileSelectorMode : int32_t {
        kOpenFile = 0,
        // The name is trimmed and gets the default suffix.
        kSaveFile = 1,
        // An open dialog whose result gets the default suffix.
        kOpenFileWithSuffix = 2,
        kChooseFolder = 3,
    };
    // The chosen paths, empty when cancelled; selectedFilter in and out is the
    // display text of the filter.
    using TBackend = std::function<QStringList(const TFileDialogRequest& request, QString* selectedFilter)>;

    TFileSelector();
    ~TFileSelector() override;

    // --- set by the callers ---
    EFileSelectorMode mode = kOpenFile;
    QPointer<QWidget> parent;
    // The document the selection is for.
    QPointer<QObject> document;
    bool severalFiles = false;
    QIcon icon;
    TFileDialogFilter filters;
    // In: the entry to preselect, -1 to choose it by the default suffix.
    // Out: the entry whose display text the user left selected.
    int32_t selectedFilter = 0;
    QByteArray selectedFilterKey;
    // A file to preselect.
    QString proposedPath;
    QString initialFolder;
    // Without its dot, such as wav.
    QString defaultSuffix;
    QString caption;
    // What the caller writes with, carried to the one who writes.
    TAny format;
    TAny options;
    // When false the save dialogs do not ask before replacing a file. On by
    // default: the program's save-as dialog asks only when it is set.
    bool confirmOverwrite = true;
    // Whether the selector may create the chosen folder, and whether it will.
    bool createFolderAllowed = true;
    bool createFolder = false;
    int32_t selectorOption = 0;
    QByteArray folderContextKey;
    EFolderContextKind folderContextKind = EFolderContextKind::Open;

    // --- the results ---
    // The chosen folder, or the folder of the first chosen file.
    QString chosenFolder;
    QStringList chosenPaths; // with backslash separators
    int32_t chosenFilter = -1;

    // True when at least one path was chosen; a cancel leaves the results of
    // an earlier call as they were. The special selector serves kSaveFile only.
    bool Select(TSpecialFileSelector* special = nullptr);
    // With a non-empty key a successful Select registers the chosen folder.
    void setFolderContext(const char* key, int kind);
    // The suffix of the first chosen file when a filter knows it, else empty.
    QString selectedSuffix() const;

    // An empty backend restores the system dialog.
    static void SetBackend(TBackend backend);

private slots:
    void _OnSelectedFilter(const QString& filter);
    void _OnCurrentFileChanged(const QString& path);
};

// The chosen folder, empty when cancelled.
TPath LetUserSelectFolder(QWidget* parent, const TPath& startFolder);

// Type bits of the picture selectors: bit 4 keeps both BMP and TIFF.
enum EImageFileType : int {
    kImagePng = 1,
    kImageJpeg = 2,
    kImageBmpTiff = 4,
    kImageGif = 8,
    kImageSvg = 0x20,
};
// GIF, SVG and TIFF are offered only when opening.
void SetupImageFileSelector(TFileSelector& selector, TFileSelector::EFileSelectorMode mode, QWidget* parent,
                            const QString& startFolder, const char* defaultSuffix, int typeBits);
void SetupApplicationFileSelector(TFileSelector& selector, QWidget* parent, const QString& startFolder);
// The chosen file or empty; the folder is remembered under the key
// ("TextFile" when empty).
QString SelectTextFileToOpen(QWidget* parent, QByteArray contextKey);
