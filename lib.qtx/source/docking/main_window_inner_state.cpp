#include "lib.qtx/source/docking/main_window_inner_state.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

void TWindowInnerState::write(TArchiveSerializer& writer, const char* key) const
{
    const TArchiveWriteSection section(writer, key);
    writer.writeInt(version, "Ver");
    writer.writeInt(ownVersion, "myv");
    writer.writeUuid(id, "id");
    writer.writeBytes(bytes, "byt");
}

bool TWindowInnerState::read(TArchiveDeserializer& reader, const char* key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    version = reader.readInt(kCurrentVersion, "Ver");
    ownVersion = reader.readInt(0, "myv");
    id = reader.readUuid(QUuid(), "id");
    bytes = reader.readBytes(QByteArray(), "byt");
    return true;
}
