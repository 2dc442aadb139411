#include "foundation/paths/file_location.h"

#include "foundation/archives/archive_values.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/paths/path.h"

TFileLocation::TFileLocation(const QString& folder)
    : folder(TPath(folder).text())
{
}

TFileLocation::TFileLocation(const QString& folder, const QString& title)
    : folder(TPath(folder).text())
    , title(title)
{
}

TFileLocation TFileLocation::fromFilePath(const QString& path)
{
    TFileLocation location;
    location.setFromPath(path);
    return location;
}

void TFileLocation::setFromPath(const QString& path)
{
    folder = TPath::parentPath(path).text();
    title = TPath::fileName(path);
}

void TFileLocation::assignLocationAndFolder(const TFileLocation& other)
{
    locationKey = other.locationKey;
    locationPath = other.locationPath;
    folder = other.folder;
}

void TFileLocation::write(TArchiveSerializer& writer, TArchiveKey key) const
{
    const TArchiveWriteSection section(writer, key);
    writer.writeString(title, "tit");
    writer.writeString(folder, "Path");
    ArchiveWriteBytesAndPath({locationKey, locationPath}, writer, "lf");
}

bool TFileLocation::read(TArchiveDeserializer& reader, TArchiveKey key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    title = reader.hasKey("tit") ? reader.readString(QString(), "tit") : reader.readString(QString(), "Title");
    folder = reader.readPath(TPath(), "Path").text();
    TBytesAndPath location{locationKey, locationPath};
    if (ArchiveReadBytesAndPath(location, reader, "lf")) {
        locationKey = location.first;
        locationPath = location.second;
    }
    return true;
}
