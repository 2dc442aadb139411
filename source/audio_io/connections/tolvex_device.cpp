#include "source/audio_io/connections/tolvex_device.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_qt_values.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/archives/archive_text_values.h"

namespace {

QList<TTolvexDevice>& KnownDevices()
{
    static QList<TTolvexDevice> devices;
    return devices;
}

} // namespace

void TTolvexDevice::writeTo(TArchiveSerializer& writer, const TArchiveKey& key) const
{
    TArchiveWriteSection section(writer, key);
    writer.writeString(name, "Nam");
    ArchiveWriteTextBytes(deviceId, writer, "Did");
    ArchiveWriteStringList(inputPortNames, writer, "Inp");
    ArchiveWriteStringList(outputPortNames, writer, "Out");
}

bool TTolvexDevice::readFrom(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    name = reader.readString(QString(), "Nam");
    if (name.isEmpty())
        name = reader.readString(QString(), "nam");
    QByteArray id;
    if (!ArchiveReadTextBytes(id, reader, "Did") || id.isEmpty())
        id = reader.readBytes(QByteArray(), "did");
    deviceId = id;
    ArchiveReadStringList(inputPortNames, reader, "Inp");
    ArchiveReadStringList(outputPortNames, reader, "Out");
    return true;
}

const QList<TTolvexDevice>& KnownTolvexDevices()
{
    return KnownDevices();
}

void SetKnownTolvexDevices(const QList<TTolvexDevice>& devices)
{
    KnownDevices() = devices;
}

const TTolvexDevice* FindKnownDevice(const QByteArray& deviceId)
{
    for (const TTolvexDevice& device : KnownDevices()) {
        if (device.deviceId == deviceId)
            return &device;
    }
    return nullptr;
}
