#pragma once

// TFileLocation: names an output file (render settings, recording dialogs,
// documents and their undo mementos): a location key with its path, the
// folder and the file name.

#include <QtCore/QByteArray>
#include <QtCore/QString>

class TArchiveDeserializer;
class TArchiveSerializer;
struct TArchiveKey;

class TFileLocation
{
public:
    TFileLocation() = default;
    // A folder; the title stays empty.
    explicit TFileLocation(const QString& folder);
    TFileLocation(const QString& folder, const QString& title);
    // Folder and title split from a full path.
    static TFileLocation fromFilePath(const QString& path);

    void setFromPath(const QString& path);
    // Takes the location and the folder of other and keeps this title.
    void assignLocationAndFolder(const TFileLocation& other);

    // A section under the key: "tit", "Path", then the section "lf" with
    // the location ("Lrt", "sfd").
    void write(TArchiveSerializer& writer, TArchiveKey key) const;
    // Reads only when the section exists (the title also under the older
    // "Title"); returns whether it did.
    bool read(TArchiveDeserializer& reader, TArchiveKey key);

    friend bool operator==(const TFileLocation& a, const TFileLocation& b) = default;

    QByteArray locationKey;
    QString locationPath;
    QString folder;
    QString title;
};
