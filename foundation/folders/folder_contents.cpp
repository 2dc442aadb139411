#include "foundation/folders/folder_contents.h"

#include "foundation/paths/path.h"
#include "foundation/folders/standard_location.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

bool DeleteFolderContents(const TPath& folder)
{
    if (folder.isEmpty())
        return false;
    const QDir dir(folder.toSystemPath());
    if (!dir.exists())
        return false;
    bool complete = true;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link to a folder is removed as a link: its target is not ours to empty.
        if (entry.isDir() && !entry.isSymLink()) {
            QDir sub(entry.absoluteFilePath());
            complete = sub.removeRecursively() && complete;
        } else {
            complete = QFile::remove(entry.absoluteFilePath()) && complete;
        }
    }
    return complete;
}

TPath DefaultTempFolder()
{
    const TPath appTemp(ESpecialLocation::ApplicationTempFolder);
    if (!appTemp.isEmpty() && QFileInfo(appTemp.toSystemPath()).isDir())
        return appTemp;
    return TPath(ESpecialLocation::SystemTempFolder);
}
