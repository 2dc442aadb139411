#include "foundation/folders/folder_tree.h"

#include "foundation/system/exception.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/system/system_error.h"
#include "foundation/paths/system_path_linux.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace {

enum class EFolderTreeOp {
    Copy,
    DeleteEverything, // files and folders
    DeleteFiles,      // folders stay
    RemoveEmptyFolders,
};

struct TFolderWalk
{
    EFolderTreeOp op;
    bool recursive;
    bool excludeMatches;
    bool force;
};

void RaiseDeleteError()
{
    RaiseException(TErrorPolicy{}, QFile::tr("An error occurred. The file could not be deleted."), LastSystemError());
}

void RaiseCopyError(int64_t code)
{
    RaiseException(TErrorPolicy{}, QFile::tr("An error occurred. The file could not be copied."), code);
}

// The walks accept every name with the one pattern "*.*"; the exclude flag
// turns that into accepting none.
bool Admitted(const TFolderWalk& walk)
{
    const bool matches = true;
    return matches != walk.excludeMatches;
}

// Recreates a symbolic link at target, replacing a file or link there.
void CopyLink(const QFileInfo& link, const TPath& target)
{
    const QByteArray to = SystemPathBytes(target);
    QByteArray destination(4096, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlink(QFile::encodeName(link.filePath()).constData(), destination.data(),
                                          size_t(destination.size()));
        if (length < 0)
            RaiseCopyError(LastSystemError());
        if (length < destination.size()) {
            destination.truncate(length);
            break;
        }
        destination.resize(destination.size() * 2);
    }
    struct stat status;
    if (::lstat(to.constData(), &status) == 0 && !S_ISDIR(status.st_mode))
        ::unlink(to.constData());
    if (::symlink(destination.constData(), to.constData()) != 0)
        RaiseCopyError(LastSystemError());
}

void RemoveFolder(const TPath& folder, bool link)
{
    const QByteArray bytes = SystemPathBytes(folder);
    if ((link ? ::unlink(bytes.constData()) : ::rmdir(bytes.constData())) != 0)
        RaiseDeleteError();
}

// One folder of the walk; returns whether something was left in it.
bool ProcessFolderTree(const TFolderWalk& walk, const TPath& folder, bool removeItself, const TPath& target)
{
    const QDir dir(folder.toSystemPath());
    const QFileInfoList entries = dir.entryInfoList(
        QDir::Dirs | QDir::Files | QDir::Drives | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    bool left = false;
    bool targetFolderMade = false;
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const TPath source(folder.text(), name);
        const TPath entryTarget = walk.op == EFolderTreeOp::Copy ? TPath(target.text(), name) : TPath();
        const bool link = entry.isSymLink();
        if (entry.isDir() && !link) {
            if (walk.recursive && ProcessFolderTree(walk, source, true, entryTarget))
                left = true;
            continue;
        }
        if (walk.op == EFolderTreeOp::RemoveEmptyFolders || !Admitted(walk)) {
            left = true;
            continue;
        }
        if (walk.op == EFolderTreeOp::Copy) {
            if (!targetFolderMade) {
                CreateDirectoryWithMessage(target, true);
                targetFolderMade = true;
            }
            if (link && !entry.isFile())
                CopyLink(entry, entryTarget);
            else
                CopyFileWithMessage(source, entryTarget, true, walk.force ? 1 : 0, true);
            continue;
        }
        // A link has no write permission of its own; removing it leaves its
        // destination alone.
        if (!link && IsReadOnly(source)) {
            if (!walk.force) {
                left = true;
                continue;
            }
            SetReadOnly(source, false);
        }
        if (!DeleteFileWithMessage(source, false, 1))
            RaiseDeleteError();
    }
    const bool removesFolders =
        walk.op == EFolderTreeOp::DeleteEverything || walk.op == EFolderTreeOp::RemoveEmptyFolders;
    if (removesFolders && removeItself) {
        const bool link = QFileInfo(folder.toSystemPath()).isSymLink();
        if (left || (!link && !walk.force && IsReadOnly(folder))) {
            left = true;
        } else {
            if (!link && IsReadOnly(folder))
                SetReadOnly(folder, false);
            RemoveFolder(folder, link);
        }
    }
    return left;
}

// The folder a tree operation works on: a wildcard name stands for its
// parent; trailing separators go, the root folder "\" stays.
TPath TreeFolder(const TPath& folder)
{
    TPath result = folder;
    result.stripWildcardName();
    if (result.size() > 1)
        result.trimTrailingSeparators();
    if (result.isEmpty() && !folder.isEmpty())
        result = TPath(QStringLiteral("\\"));
    return result;
}

// The absolute form with links resolved, for a path that may not exist yet.
QString CanonicalForm(const TPath& path)
{
    const auto [ancestor, rest] = FindExistingAncestor(path);
    const QString existing = ancestor.isEmpty() ? QDir::currentPath()
                                                : QFileInfo(ancestor.toSystemPath()).canonicalFilePath();
    return QDir::cleanPath(existing + TPath(rest).toSystemPath());
}

} // namespace

void CopyFolder(const TPath& source, bool intoSubfolder, const TPath& target, bool recursive, bool excludeMatches)
{
    const TPath from = TreeFolder(source);
    TPath to = TreeFolder(target);
    if (intoSubfolder)
        to.append(TPath::fileName(from));
    // A copy inside its own source would find its own copies and never end.
    const QString canonicalSource = CanonicalForm(from);
    const QString canonicalTarget = CanonicalForm(to);
    if (canonicalTarget == canonicalSource || canonicalTarget.startsWith(canonicalSource + u'/')
        || canonicalSource == u'/')
        RaiseCopyError(kErrorInvalidParameter);
    ProcessFolderTree({EFolderTreeOp::Copy, recursive, excludeMatches, true}, from, false, to);
}

bool DeleteFolder(const TPath& folder, bool removeItself, bool recursive, bool force, bool deleteSubfolders)
{
    const TPath dir = TreeFolder(folder);
    if (!PathExists(dir, kPathFolder))
        return true;
    const EFolderTreeOp op = deleteSubfolders ? EFolderTreeOp::DeleteEverything : EFolderTreeOp::DeleteFiles;
    return !ProcessFolderTree({op, recursive, false, force}, dir, removeItself, TPath());
}

bool RemoveEmptyFolders(const TPath& folder, bool removeItself)
{
    const TPath dir = TreeFolder(folder);
    if (!PathExists(dir, kPathFolder))
        return true;
    return !ProcessFolderTree({EFolderTreeOp::RemoveEmptyFolders, true, false, true}, dir, removeItself, TPath());
}
