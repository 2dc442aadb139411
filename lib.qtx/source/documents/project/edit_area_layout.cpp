#include "lib.qtx/source/documents/project/edit_area_layout.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

TEditAreaLayout::TEditAreaLayout()
    : id(QUuid::createUuid())
{
}

void TEditAreaLayout::write(TArchiveSerializer& writer, const TArchiveKey& key) const
{
    const TArchiveWriteSection section(writer, key);
    writer.writeUuid(id, "uid");
    if (!arrangement.isEmpty())
        writer.writeBytes(arrangement, "arr");
}

bool TEditAreaLayout::read(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    id = reader.readUuid(id, "uid");
    arrangement = reader.readBytes(QByteArray(), "arr");
    return true;
}
