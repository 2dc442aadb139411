#include "foundation/archives/archive_values.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/paths/path.h"

void ArchiveWriteBytesAndPath(const TBytesAndPath& value, TArchiveSerializer& writer, TArchiveKey key)
{
    const TArchiveWriteSection section(writer, key);
    writer.writeCString(value.first, "Lrt");
    writer.writeString(value.second, "sfd");
}

bool ArchiveReadBytesAndPath(TBytesAndPath& value, TArchiveDeserializer& reader, TArchiveKey key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    value.first = reader.readCString(QByteArray(), "Lrt");
    value.second = reader.readPath(TPath(value.second), "sfd").text();
    return true;
}

void ArchiveReadInt64InPlace(int64_t& value, TArchiveDeserializer& reader, TArchiveKey key)
{
    value = reader.readInt64(value, key);
}
