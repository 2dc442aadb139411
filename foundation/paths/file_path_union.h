#pragma once

// TFilePathUnion: files in one folder that the program treats as one item,
// such as the two halves of a dual-mono pair; one file is the common case.
// Batch task lists, project file items and file tabs hold them, store them in
// archives and use them as hash keys.
//
// Equality compares the folder and the names with the letter case that
// decides whether two paths name the same file here (case-sensitive), so two
// files differing only in case stay two items; the title, a display text,
// is compared without regard to case. The hash ignores the case of the
// folder and the title, so equal unions always hash alike.

#include "foundation/paths/path.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>

class QUrl;
class TArchiveDeserializer;
class TArchiveSerializer;
class TMarkupArchive;
struct TArchiveKey;

class TFilePathUnion
{
public:
    TFilePathUnion() = default;
    // The path's folder, its file name as the one name and the title.
    explicit TFilePathUnion(const QString& path);
    // The first path's folder (the others' folders are not looked at), every
    // file name in order, and as title the beginning that all names share,
    // letters compared ignoring case and kept as the first name writes them.
    explicit TFilePathUnion(const QStringList& paths);

    // A bare name: no folder.
    static TFilePathUnion fromFileName(const QString& name);

    bool operator==(const TFilePathUnion& other) const;
    bool operator!=(const TFilePathUnion& other) const { return !(*this == other); }
    uint64_t hash() const;

    // A section under the key: "Tit" with the index for every name, "Mod"
    // for the title and "ipa" for the folder, written relative to the
    // archive's scope folder when there is one.
    void write(TArchiveSerializer& writer, const TArchiveKey& key) const;
    // Also reads the older keys "tit" and "mod". False, and nothing changes,
    // when the section is absent.
    bool read(TArchiveDeserializer& reader, const TArchiveKey& key);

    // At least one name, and every one an existing file.
    bool allFilesExist() const;
    QStringList filePaths() const;
    QList<TPath> nativeFilePaths() const;
    QList<QUrl> urls() const;
    // Empty for an index outside the names.
    QString filePath(qsizetype index) const;

    QString folder;
    QStringList names;
    QString title;
};

inline size_t qHash(const TFilePathUnion& key, size_t seed = 0) noexcept
{
    return size_t(seed ^ key.hash());
}

QList<TFilePathUnion> FilePathUnionsFromPaths(const QStringList& paths);

// The folder on the innermost entry of the archive's scope stack, when that
// entry holds a TPath.
std::optional<TPath> ArchiveScopePath(const TMarkupArchive& archive);
