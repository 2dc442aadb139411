#pragma once

// A device the device library knows, with the names of its ports, as the
// device list and the device cache keep it; and the process-wide list of the
// known devices (the cached device list). Main thread.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TArchiveDeserializer;
class TArchiveSerializer;
struct TArchiveKey;

struct TTolvexDevice
{
    QByteArray deviceId; // as the library reports it
    QString name;
    QStringList inputPortNames;
    QStringList outputPortNames;

    bool isEmpty() const { return deviceId.isEmpty(); }
    friend bool operator==(const TTolvexDevice&, const TTolvexDevice&) = default;

    // A section with "Nam", "Did" (the id as text bytes), "Inp" and "Out".
    void writeTo(TArchiveSerializer& writer, const TArchiveKey& key) const;
    // Older records: "nam", and "did" as binary data when "Did" gave nothing.
    // False when the section is missing.
    bool readFrom(TArchiveDeserializer& reader, const TArchiveKey& key);
};
Q_DECLARE_METATYPE(TTolvexDevice)

// The cached device list; empty until the device list is built or read.
const QList<TTolvexDevice>& KnownTolvexDevices();
void SetKnownTolvexDevices(const QList<TTolvexDevice>& devices);
// The first known device with exactly this id, or null.
const TTolvexDevice* FindKnownDevice(const QByteArray& deviceId);
