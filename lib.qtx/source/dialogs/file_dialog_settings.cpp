#include "lib.qtx/source/dialogs/file_dialog_settings.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

#include <memory>

namespace {

constexpr char kFileDialogStateKey[] = "FileDialogState";
constexpr char kFileDialogGeometryKey[] = "FileDialogGeometry";

std::unique_ptr<QByteArray>& FileDialogStateBytes()
{
    static std::unique_ptr<QByteArray> bytes;
    return bytes;
}

std::unique_ptr<QByteArray>& FileDialogGeometryBytes()
{
    static std::unique_ptr<QByteArray> bytes;
    return bytes;
}

// A new byte array, filled from the settings file when there is one.
void* ReadFileDialogBytes(std::unique_ptr<QByteArray>& place, const char* key, TArchiveDeserializer* reader)
{
    place = std::make_unique<QByteArray>();
    if (reader)
        *place = reader->readBytes(QByteArray(), TArchiveKey(key));
    return place.get();
}

// Written, then released: the next load makes a new one.
void WriteFileDialogBytes(std::unique_ptr<QByteArray>& place, const char* key, TArchiveSerializer* writer)
{
    if (place && writer)
        writer->writeBytes(*place, TArchiveKey(key));
    place.reset();
}

} // namespace

QByteArray* FileDialogState()
{
    return FileDialogStateBytes().get();
}

QByteArray* FileDialogGeometry()
{
    return FileDialogGeometryBytes().get();
}

TAutoSetting& FileDialogStateGroup()
{
    static TAutoSetting group(
        102, kFileDialogStateKey,
        [](void*, TArchiveDeserializer* reader) {
            return ReadFileDialogBytes(FileDialogStateBytes(), kFileDialogStateKey, reader);
        },
        [](void*, TArchiveSerializer* writer) {
            WriteFileDialogBytes(FileDialogStateBytes(), kFileDialogStateKey, writer);
        },
        nullptr);
    return group;
}

TAutoSetting& FileDialogGeometryGroup()
{
    static TAutoSetting group(
        102, kFileDialogGeometryKey,
        [](void*, TArchiveDeserializer* reader) {
            return ReadFileDialogBytes(FileDialogGeometryBytes(), kFileDialogGeometryKey, reader);
        },
        [](void*, TArchiveSerializer* writer) {
            WriteFileDialogBytes(FileDialogGeometryBytes(), kFileDialogGeometryKey, writer);
        },
        nullptr);
    return group;
}

namespace {

[[maybe_unused]] TAutoSetting& gFileDialogStateGroup = FileDialogStateGroup();
[[maybe_unused]] TAutoSetting& gFileDialogGeometryGroup = FileDialogGeometryGroup();

} // namespace
