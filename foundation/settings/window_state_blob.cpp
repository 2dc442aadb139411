#include "foundation/settings/window_state_blob.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

void TWindowStateBlob::writeState(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    writer.writeInt(version, "Ver");
    writer.writeInt(ownVersion, "myv");
    writer.writeUuid(id, "id");
    writer.writeBytes(stateBytes, "byt");
}

bool TWindowStateBlob::readState(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    version = reader.readInt(version, "Ver");
    ownVersion = reader.readInt(ownVersion, "myv");
    id = reader.readUuid(id, "id");
    if (!reader.hasKey("byt"))
        return false;
    stateBytes = reader.readBytes(stateBytes, "byt");
    return true;
}
