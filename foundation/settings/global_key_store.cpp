#include "foundation/settings/global_key_store.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/archives/archive_text_values.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>

namespace {

// A map exists only after its first insertion; an absent map reads as empty
// and is not written.
template <typename T>
using TGlobalMap = std::unique_ptr<QHash<QByteArray, T>>;

// Released at process exit by their destructors.
TGlobalMap<bool> globalBools;
TGlobalMap<qint32> globalInts;
TGlobalMap<double> globalDoubles;
TGlobalMap<QString> globalStrings;

constexpr const char* kCountKey = "cnt";
constexpr const char* kEntryKey = "key";
constexpr const char* kStoredValueKey = "val";

void WriteValue(TArchiveSerializer& writer, bool value, TArchiveKey key)
{
    writer.writeBool(value, key);
}
void WriteValue(TArchiveSerializer& writer, qint32 value, TArchiveKey key)
{
    writer.writeInt(value, key);
}
void WriteValue(TArchiveSerializer& writer, double value, TArchiveKey key)
{
    writer.writeDouble(value, key);
}
void WriteValue(TArchiveSerializer& writer, const QString& value, TArchiveKey key)
{
    ArchiveWriteUtf8String(value, writer, key);
}

void ReadValue(TArchiveDeserializer& reader, bool& value, TArchiveKey key)
{
    value = reader.readBool(false, key);
}
void ReadValue(TArchiveDeserializer& reader, qint32& value, TArchiveKey key)
{
    value = reader.readInt(0, key);
}
void ReadValue(TArchiveDeserializer& reader, double& value, TArchiveKey key)
{
    value = reader.readDouble(0.0, key);
}
void ReadValue(TArchiveDeserializer& reader, QString& value, TArchiveKey key)
{
    value.clear();
    ArchiveReadUtf8String(value, reader, key);
}

template <typename T>
void WriteMap(TArchiveSerializer& writer, const TGlobalMap<T>& map, const char* sectionName)
{
    if (!map || map->isEmpty())
        return;
    TArchiveWriteSection section(writer, sectionName);
    writer.writeInt(qint32(map->size()), kCountKey);
    qint32 i = 0;
    for (auto entry = map->cbegin(); entry != map->cend(); ++entry, ++i) {
        ArchiveWriteTextBytes(entry.key(), writer, TArchiveKey(kEntryKey, i));
        WriteValue(writer, entry.value(), TArchiveKey(kStoredValueKey, i));
    }
}

template <typename T>
void ReadMap(TArchiveDeserializer& reader, TGlobalMap<T>& map, const char* sectionName)
{
    // Emptied whether or not the file holds the section.
    map.reset();
    TArchiveReadSection section(reader, sectionName);
    if (!section.exists())
        return;
    const qint32 count = reader.readInt(0, kCountKey);
    for (qint32 i = 0; i < count; ++i) {
        QByteArray key;
        ArchiveReadTextBytes(key, reader, TArchiveKey(kEntryKey, i));
        T value{};
        ReadValue(reader, value, TArchiveKey(kStoredValueKey, i));
        if (!map)
            map = std::make_unique<QHash<QByteArray, T>>();
        // Of duplicate keys the later entry wins.
        map->insert(key, value);
    }
}

} // namespace

bool GetGlobalBool(const QByteArray& key)
{
    return globalBools ? globalBools->value(key, false) : false;
}

void SetGlobalBool(const QByteArray& key, bool value)
{
    if (!globalBools)
        globalBools = std::make_unique<QHash<QByteArray, bool>>();
    globalBools->insert(key, value);
}

TAutoSetting___GlobalMap__::TAutoSetting___GlobalMap__()
    : TAutoSetting(100, "__GlobalMap__", 7)
{
}

void TAutoSetting___GlobalMap__::read(TArchiveDeserializer& reader)
{
    ReadMap(reader, globalBools, "__globalBools");
    ReadMap(reader, globalInts, "__globalInts");
    ReadMap(reader, globalDoubles, "__globalDoubles");
    ReadMap(reader, globalStrings, "__globalStrings");
}

void TAutoSetting___GlobalMap__::write(TArchiveSerializer& writer)
{
    WriteMap(writer, globalBools, "__globalBools");
    WriteMap(writer, globalInts, "__globalInts");
    WriteMap(writer, globalDoubles, "__globalDoubles");
    WriteMap(writer, globalStrings, "__globalStrings");
}

namespace {

// After the maps, so that it is destroyed before them.
TAutoSetting___GlobalMap__ globalMapGroup;

} // namespace
