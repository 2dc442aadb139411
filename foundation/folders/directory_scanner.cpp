#include "foundation/folders/directory_scanner.h"

#include "foundation/paths/file_name_match.h"
#include "foundation/paths/path.h"
#include "foundation/text/string_split.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>

namespace {

constexpr const char16_t* kWildcardSeparators = u",;|";

QStringList SplitWildcards(const QString& text)
{
    return SplitToStrings(reinterpret_cast<const char16_t*>(text.utf16()), kWildcardSeparators, true, false);
}

bool HasWildcardSeparator(const QString& text)
{
    return text.contains(u',') || text.contains(u';') || text.contains(u'|');
}

int32_t Sign(int64_t difference)
{
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

} // namespace

// --- TFoundFile ---

TFoundFile::TFoundFile(const QString& path, const QFileInfo& info)
    : path(path)
    , info(info)
{
}

TFoundFile::~TFoundFile() = default;

int32_t TFoundFile::obj_compare(const TObject& other, int64_t kind) const
{
    const auto& that = static_cast<const TFoundFile&>(other);
    const bool thisIsFolder = info.isDir();
    const bool thatIsFolder = that.info.isDir();
    if (thisIsFolder != thatIsFolder)
        return thisIsFolder ? -1 : 1;
    switch (kind) {
    case 1:
        return Sign(QString::compare(info.fileName(), that.info.fileName(), Qt::CaseInsensitive));
    case 2:
        return Sign(info.size() - that.info.size());
    case 3:
        return Sign(info.lastModified().toMSecsSinceEpoch() - that.info.lastModified().toMSecsSinceEpoch());
    default:
        return Sign(QString::compare(path, that.path, Qt::CaseInsensitive));
    }
}

// --- TDirectoryScanner ---

TDirectoryScanner::TDirectoryScanner(const QString& folder, const QString& wildcardText, bool collect,
                                     bool recursive)
    : collect(collect)
    , roots{folder}
    , recursive(recursive)
{
    if (!wildcardText.isNull()) {
        wildcards.clear();
        addWildcards(wildcardText);
    }
}

TDirectoryScanner::TDirectoryScanner(const QStringList& folders, bool collect, bool recursive)
    : collect(collect)
    , roots(folders)
    , recursive(recursive)
{
}

TDirectoryScanner::~TDirectoryScanner() = default;

bool TDirectoryScanner::isCancelled()
{
    return false;
}

bool TDirectoryScanner::onFileFound(const QString&, const QFileInfo&, int32_t)
{
    return true;
}

void TDirectoryScanner::enteringFolder(QString&) {}

bool TDirectoryScanner::acceptFile(const QString&, const QFileInfo&)
{
    return true;
}

void TDirectoryScanner::addWildcards(const QString& text)
{
    if (!HasWildcardSeparator(text)) {
        addWildcard(text);
        return;
    }
    for (const QString& part : SplitWildcards(text))
        addWildcard(part);
}

void TDirectoryScanner::addWildcard(const QString& text)
{
    wildcards.append(text);
}

void TDirectoryScanner::scan()
{
    callbackIndex = 0;
    for (const QString& root : std::as_const(roots)) {
        if (!wildcards.isEmpty()) {
            ++depth;
            scanFolder(root);
            --depth;
            continue;
        }
        const QStringList parts = SplitWildcards(root);
        if (parts.isEmpty())
            continue;
        const QString firstName = TPath::fileName(parts.first());
        if (firstName.isEmpty())
            continue;
        wildcards.append(firstName);
        for (qsizetype i = 1; i < parts.size(); ++i)
            wildcards.append(parts[i]);
        ++depth;
        scanFolder(TPath::parentPath(parts.first()));
        --depth;
        wildcards.clear();
    }

    if (collect) {
        for (TFoundFile* found = foundFiles.head(); found; found = foundFiles.next(found)) {
            if (!onFileFound(found->path, found->info, callbackIndex++))
                break;
        }
    }
}

bool TDirectoryScanner::reportFile(const QString& path, const QFileInfo& info)
{
    if (recordDepth)
        depthByPath.insert(path, depth);
    if (!acceptFile(path, info))
        return true;
    totalBytes += uint64_t(info.size());
    ++matchedCount;
    if (resultSink)
        resultSink->append(path);
    else if (collect)
        foundFiles.append(new TFoundFile(path, info));
    else if (!onFileFound(path, info, callbackIndex++))
        return false;
    return true;
}

bool TDirectoryScanner::scanFolder(const QString& folderText)
{
    if (folderText.isEmpty() || folderText.front() == QChar(0))
        return false;
    QString folder = folderText;
    enteringFolder(folder);
    if (!TPath::endsWithSeparator(folder))
        folder += u'\\';
    const QString systemFolder = TPath(folder).toSystemPath();

    // A folder reached again through a link further down is not read twice
    // on one chain: that would never end.
    const QString resolved = QFileInfo(systemFolder).canonicalFilePath();
    if (resolved.isEmpty() || m_openFolders.contains(resolved))
        return true;
    m_openFolders.append(resolved);
    struct TPop
    {
        QStringList& folders;
        ~TPop() { folders.removeLast(); }
    } pop{m_openFolders};

    const QFileInfoList entries = QDir(systemFolder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);

    QStringList subfolders;
    qsizetype firstWildcard = 0; // the one that matched last in this folder
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (entry.isDir()) {
            subfolders.append(TPath(folder, name).text());
        } else if (!wildcards.isEmpty()) {
            const qsizetype count = wildcards.size();
            for (qsizetype tried = 0; tried < count; ++tried) {
                const qsizetype index = (firstWildcard + tried) % count;
                if (!MatchesFilePattern(wildcards[index], name))
                    continue;
                firstWildcard = index;
                if (!reportFile(TPath(folder, name).text(), entry))
                    return false;
                break;
            }
        }
        if (isCancelled())
            return false;
    }

    if (recursive) {
        for (const QString& subfolder : std::as_const(subfolders)) {
            if (isCancelled())
                return false;
            ++depth;
            const bool goOn = scanFolder(subfolder);
            --depth;
            if (!goOn)
                return false;
        }
    }
    return true;
}

// --- one-call forms ---

QStringList FindFiles(const QString& folder, bool recursive, const QString& wildcardText)
{
    TDirectoryScanner scanner(folder, QString(), false, recursive);
    scanner.wildcards = SplitWildcards(wildcardText);
    // Without wildcards a root would be read as a folder-and-pattern text,
    // which searches the parent folder instead.
    if (scanner.wildcards.isEmpty())
        return {};
    TChunkedList<QString> paths;
    scanner.resultSink = &paths;
    scanner.scan();
    QStringList result;
    result.reserve(qsizetype(paths.size()));
    paths.forEach([&result](const QString& path) { result.append(path); });
    return result;
}

QString FindFolderUpwards(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return {};
    QString current = QDir::cleanPath(QDir(TPath(folder).toSystemPath()).absolutePath());
    for (;;) {
        if (QFileInfo(QDir(current).filePath(name)).isDir())
            return TPath(current, name).text();
        const QString parent = QFileInfo(current).path();
        if (parent == current || parent.isEmpty())
            return {};
        current = parent;
    }
}

QStringList ListFolderEntries(const QString& folder, bool absolute)
{
    const QString systemFolder = TPath(folder).toSystemPath();
    const QStringList names = QDir(systemFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                                           QDir::NoSort);
    if (!absolute)
        return names;
    const QString base = QDir(systemFolder).absolutePath();
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : names)
        paths.append(TPath(base, name).text());
    return paths;
}
