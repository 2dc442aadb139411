#pragma once

// TFileSelector: what a file dialog is asked (open or save, the filters
// with the one selected, the proposed path, the folder to start in, the
// caption) and what the user chose (the folder, the paths, the filter he
// ended with). Select runs it: in save mode through a special selector (the
// program's own save-as dialog) when one is given, otherwise through the
// backend, the system's file dialog unless a test or a layer above
// replaces it. Main thread only.

#include "foundation/containers/any.h"
#include "foundation/paths/file_dialog_filter.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>

// A dialog that chooses the path of a save in place of the system dialog.
class TSpecialFileSelector
{
public:
    virtual ~TSpecialFileSelector() = default;
    // False when the user cancelled.
    virtual bool selectPath(QString* path) = 0;
};

class TFileSelector
{
public:
    enum EKind : int32_t {
        kOpen = 0,
        kSave = 1,
    };
    // Fills the results and answers whether the user accepted.
    using TBackend = std::function<bool(TFileSelector& selector)>;

    // --- set by the callers ---
    EKind kind = kOpen;
    QPointer<QWidget> parent;
    // The document the selection is for.
    QPointer<QObject> document;
    bool severalFiles = false;
    QIcon icon;
    TFileDialogFilter filters;
    int32_t selectedFilter = -1;
    QByteArray selectedFilterKey;
    QString proposedPath;
    QString initialFolder;
    QString defaultSuffix;
    QString caption;
    // What the caller writes with, carried to the one who writes.
    TAny format;
    TAny options;
    bool confirmOverwrite = true;
    // Whether the selector may create the chosen folder, and whether it will.
    bool createFolderAllowed = true;
    bool createFolder = false;
    int32_t selectorOption = 0;

    // --- the results ---
    QString chosenFolder;
    QStringList chosenPaths; // with backslash separators
    int32_t chosenFilter = -1;

    // True when the user accepted.
    static bool Select(TFileSelector& selector, TSpecialFileSelector* special);
    // An empty backend restores the system dialog.
    static void SetBackend(TBackend backend);
};
