// The tagged archive form of the object lists and of the hash maps built on
// them. The members write and read their own state; the list stores only
// their number and, per member, the id its element factory needs.

#include "foundation/containers/object_list.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_key.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/containers/flex_hash_map.h"
#include "foundation/containers/object_archive_keys.h"

void WriteStoredMember(TArchiveSerializer& writer, const TObject& member, int32_t index)
{
    int32_t typeNumber = 0;
    // A member that writes no text leaves it empty.
    char typeName[TObject::kTypeNameSize] = {};
    if (member.obj_getTypeId(&typeNumber, typeName)) {
        typeName[TObject::kTypeNameSize - 1] = '\0';
        if (typeName[0] != '\0')
            writer.writeCString(typeName, TArchiveKey(kObjectTypeNameKey, index));
        else
            writer.writeInt(typeNumber, TArchiveKey(kObjectTypeNumberKey, index));
    }
    member.obj_writeState(writer, TArchiveKey(kObjectElementKey, index));
}

void TDoubleList::writeToArchive(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    int32_t stored = 0;
    for (const TListElement* e = head; e; e = e->next) {
        if (e->obj_isStorable())
            ++stored;
    }
    writer.writeInt(stored, kObjectCountKey);

    int32_t n = 0;
    for (const TListElement* e = head; e; e = e->next) {
        if (!e->obj_isStorable())
            continue;
        WriteStoredMember(writer, *e, n);
        ++n;
    }
}

bool TDoubleList::readFromArchive(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    const int32_t stored = reader.readInt(0, kObjectCountKey);
    for (int32_t i = 0; i < stored; ++i) {
        // The member's own reading must not move this loop's lookups.
        TArchiveCursor cursor(reader);
        const QByteArray typeName = reader.readCString(QByteArray(), TArchiveKey(kObjectTypeNameKey, i));
        const int32_t typeNumber = reader.readInt(-1, TArchiveKey(kObjectTypeNumberKey, i));
        TObject* made = elementFactory ? elementFactory(reader.scope(), typeNumber, typeName.constData()) : nullptr;
        if (!made)
            break;
        // A list holds list elements only; anything else cannot be linked.
        auto* member = dynamic_cast<TListElement*>(made);
        bool restored = false;
        try {
            restored = member && member->obj_restoreState(reader, TArchiveKey(kObjectElementKey, i));
        } catch (...) {
            TObject::obj_delete(made);
            throw;
        }
        if (!restored) {
            TObject::obj_delete(made);
            break;
        }
        append(member);
    }
    return true;
}

void TFlexHashMapImp::writeState(TArchiveSerializer& writer, TArchiveKey key) const
{
    writeToArchive(writer, key);
}

bool TFlexHashMapImp::readState(TArchiveDeserializer& reader, TArchiveKey key)
{
    clear();
    bool exists = false;
    try {
        exists = readFromArchive(reader, key);
    } catch (...) {
        // The members read so far were linked without buckets.
        remap();
        throw;
    }
    if (exists)
        remap();
    return exists;
}
