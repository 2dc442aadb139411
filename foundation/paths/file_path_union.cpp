#include "foundation/paths/file_path_union.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/folders/file_operations.h"
#include "source/shared/no_case_string_set.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QUrl>

namespace {

// The first characters that both texts share, letters compared ignoring
// case; the result keeps the letters of a.
QString CommonBeginning(const QString& a, const QString& b)
{
    const qsizetype length = std::min(a.size(), b.size());
    qsizetype same = 0;
    while (same < length && a[same].toLower() == b[same].toLower())
        ++same;
    return a.left(same);
}

} // namespace

TFilePathUnion::TFilePathUnion(const QString& path)
    : folder(TPath::parentPath(path).text())
    , names{TPath::fileName(path)}
    , title(names.first())
{
}

TFilePathUnion::TFilePathUnion(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    folder = TPath::parentPath(paths.first()).text();
    names.reserve(paths.size());
    for (const QString& path : paths)
        names.append(TPath::fileName(path));
    title = names.first();
    for (qsizetype i = 1; i < names.size(); ++i)
        title = CommonBeginning(title, names[i]);
}

TFilePathUnion TFilePathUnion::fromFileName(const QString& name)
{
    TFilePathUnion result;
    result.names.append(name);
    result.title = name;
    return result;
}

bool TFilePathUnion::operator==(const TFilePathUnion& other) const
{
    if (QString::compare(folder, other.folder, kSameFileCase) != 0)
        return false;
    if (QString::compare(title, other.title, Qt::CaseInsensitive) != 0)
        return false;
    if (names.size() != other.names.size())
        return false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (QString::compare(names[i], other.names[i], kSameFileCase) != 0)
            return false;
    }
    return true;
}

uint64_t TFilePathUnion::hash() const
{
    uint64_t value = HashNoCase(folder);
    for (const QString& name : names)
        value ^= uint64_t(qHash(name, 0));
    // The title compares without regard to case, so it must hash that way
    // too, or equal unions would land in different buckets.
    value ^= HashNoCase(title);
    return value;
}

void TFilePathUnion::write(TArchiveSerializer& writer, const TArchiveKey& key) const
{
    TArchiveWriteSection section(writer, key);
    for (qsizetype i = 0; i < names.size(); ++i)
        writer.writeString(names[i], TArchiveKey("Tit", qint32(i)));
    writer.writeString(title, "Mod");
    if (const std::optional<TPath> base = ArchiveScopePath(writer))
        writer.writeRelocatablePath(folder, base->text(), "ipa");
    else
        writer.writeString(folder, "ipa");
}

bool TFilePathUnion::read(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    title = reader.readStringOrLegacy(QString(), "Mod", "mod");
    names.clear();
    for (qint32 i = 0;; ++i) {
        const TArchiveKey newer("Tit", i);
        const TArchiveKey older("tit", i);
        if (!reader.hasKey(newer) && !reader.hasKey(older))
            break;
        names.append(reader.readStringOrLegacy(QString(), newer, older));
    }
    // A folder written without a scope folder is plain text, with one a
    // section: either reads in either case.
    QString stored;
    if (const std::optional<TPath> base = ArchiveScopePath(reader))
        stored = reader.readRelocatablePath(base->text(), names.isEmpty() ? QString() : names.first(), "ipa");
    folder = stored.isEmpty() ? reader.readPath(TPath(), "ipa").text() : stored; // a missing key reads as empty
    if (folder.isEmpty())
        folder = reader.readRelocatablePath(QString(), QString(), "ipa");
    return true;
}

bool TFilePathUnion::allFilesExist() const
{
    if (names.isEmpty())
        return false;
    for (const QString& name : names) {
        if (!PathExists(TPath(folder, name), kPathFile))
            return false;
    }
    return true;
}

QStringList TFilePathUnion::filePaths() const
{
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : names)
        paths.append(TPath(folder, name).text());
    return paths;
}

QList<TPath> TFilePathUnion::nativeFilePaths() const
{
    QList<TPath> paths;
    paths.reserve(names.size());
    for (const QString& name : names)
        paths.append(TPath(folder, name).toNativeSeparators());
    return paths;
}

QList<QUrl> TFilePathUnion::urls() const
{
    QList<QUrl> result;
    result.reserve(names.size());
    for (const TPath& path : nativeFilePaths())
        result.append(QUrl::fromLocalFile(path.toSystemPath()));
    return result;
}

QString TFilePathUnion::filePath(qsizetype index) const
{
    if (index < 0 || index >= names.size())
        return {};
    return TPath(folder, names[index]).text();
}

QList<TFilePathUnion> FilePathUnionsFromPaths(const QStringList& paths)
{
    QList<TFilePathUnion> unions;
    unions.reserve(paths.size());
    for (const QString& path : paths)
        unions.append(TFilePathUnion(path));
    return unions;
}

std::optional<TPath> ArchiveScopePath(const TMarkupArchive& archive)
{
    if (const TPath* path = archive.scope().get<TPath>())
        return *path;
    return std::nullopt;
}
