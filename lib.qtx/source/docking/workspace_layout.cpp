#include "lib.qtx/source/docking/workspace_layout.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

TWorkspaceLayout::TWorkspaceLayout()
{
    dockSiteLayout.id = QUuid::createUuid();
}

bool TWorkspaceLayout::operator==(const TWorkspaceLayout& other) const
{
    return key == other.key && mainWindowState == other.mainWindowState && dockSiteLayout == other.dockSiteLayout
           && hidden == other.hidden;
}

void TWorkspaceLayout::write(TArchiveSerializer& writer, const TArchiveKey& sectionKey) const
{
    const TArchiveWriteSection section(writer, sectionKey);
    writer.writeCString(key, TArchiveKey("key"));
    mainWindowState.write(writer, "mai");
    dockSiteLayout.write(writer, TArchiveKey("Dsl"));
    writer.writeBool(hidden, TArchiveKey("hid"));
}

bool TWorkspaceLayout::read(TArchiveDeserializer& reader, const TArchiveKey& sectionKey)
{
    const TArchiveReadSection section(reader, sectionKey);
    if (!section.exists())
        return false;
    // Read into a copy: a damaged dock tree must not leave half a record.
    TWorkspaceLayout result = *this;
    result.key = reader.readCString(result.key, TArchiveKey("key"));
    (void)result.mainWindowState.read(reader, "mai");
    if (reader.hasKey(TArchiveKey("Dsl")) && !result.dockSiteLayout.read(reader, TArchiveKey("Dsl")))
        return false;
    result.hidden = reader.readBool(result.hidden, TArchiveKey("hid"));
    *this = std::move(result);
    return true;
}
