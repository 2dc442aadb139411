#include "lib.qtx/source/dialogs/file_selector.h"

#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"

#include <QtWidgets/QFileDialog>

namespace {

bool SystemDialog(TFileSelector& selector)
{
    QStringList descriptions;
    const QString filterText = selector.filters.dialogString(&descriptions);
    QString selected = descriptions.value(selector.selectedFilter);
    // A proposed name without a folder goes into the initial folder.
    TPath start(selector.initialFolder);
    if (!selector.proposedPath.isEmpty())
        start = TPath::hasRoot(selector.proposedPath) ? TPath(selector.proposedPath)
                                                      : TPath(selector.initialFolder, selector.proposedPath);
    const QString startPath = start.toSystemPath();
    QStringList chosen;
    if (selector.kind == TFileSelector::kSave) {
        const QFileDialog::Options options = selector.confirmOverwrite ? QFileDialog::Options()
                                                                       : QFileDialog::DontConfirmOverwrite;
        const QString path =
            QFileDialog::getSaveFileName(selector.parent, selector.caption, startPath, filterText, &selected, options);
        if (!path.isEmpty())
            chosen.append(path);
    } else if (selector.severalFiles) {
        chosen = QFileDialog::getOpenFileNames(selector.parent, selector.caption, startPath, filterText, &selected);
    } else {
        const QString path =
            QFileDialog::getOpenFileName(selector.parent, selector.caption, startPath, filterText, &selected);
        if (!path.isEmpty())
            chosen.append(path);
    }
    if (chosen.isEmpty())
        return false;
    for (const QString& path : std::as_const(chosen))
        selector.chosenPaths.append(TPath(path).text());
    selector.chosenFilter = int32_t(descriptions.indexOf(selected));
    return true;
}

TFileSelector::TBackend& Backend()
{
    static TFileSelector::TBackend backend;
    return backend;
}

} // namespace

bool TFileSelector::Select(TFileSelector& selector, TSpecialFileSelector* special)
{
    selector.chosenPaths.clear();
    selector.chosenFolder.clear();
    selector.chosenFilter = selector.selectedFilter;
    bool accepted = false;
    if (selector.kind == kSave && special) {
        QString path;
        accepted = special->selectPath(&path);
        path = path.trimmed();
        accepted = accepted && !path.isEmpty();
        if (accepted)
            selector.chosenPaths.append(TPath(path).text());
    } else {
        const TBackend& backend = Backend();
        accepted = backend ? backend(selector) : SystemDialog(selector);
    }
    if (!accepted || selector.chosenPaths.isEmpty())
        return false;
    selector.chosenFolder = TPath::parentPath(selector.chosenPaths.first()).text();
    // A folder that does not exist yet is made for the chosen file.
    if (selector.createFolder && selector.createFolderAllowed)
        CreateDirectoryWithMessage(TPath(selector.chosenFolder), false);
    return true;
}

void TFileSelector::SetBackend(TBackend backend)
{
    Backend() = std::move(backend);
}
