#pragma once

// The program's list of usable audio devices and what it keeps of them
// between runs: the display names of a device's ports and the groups they
// form, the default recording buses a newly used device receives, the
// device cache file "Cache/AudioDevices.dat" (read once at start by the
// settings group "AudioDevice"), and the process-wide state around them:
// the chosen device, the dirty flag that forces the next list update to
// rebuild, and the devices that received default buses. Loading and
// unloading devices is TTolvexSystem's. Main thread only.

#include "source/audio_io/connections/tolvex_device.h"
#include "source/audio_io/device_library/tolvex_interfaces.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>

class TAudioConnectionsConfig;

// One device the system holds loaded, with one reference on it.
struct TLoadedDevice
{
    QByteArray id;
    QString name;
    Halvorn::Tolvex::IDevice* device = nullptr;
    int64_t loadTime = 0; // milliseconds of the process-wide elapsed-time clock
};

// Port kinds of the display names.
enum class EPortKind : int32_t {
    Input = 1,
    Output = 2,
};

// The port's name, trimmed; a name of digits and blanks only (or none)
// becomes "In n" / "Out n" with n = index + 1.
QString PortDisplayName(Halvorn::Tolvex::IPort* port, int32_t index, EPortKind kind);
// The group an input port belongs to: its display name without "(n)",
// "Left", "Right" and "Center", and without trailing digits, blanks, "_"
// and "-" ("Mic (1) Left" gives "Mic", "ADAT_7" gives "ADAT").
QString PortGroupName(Halvorn::Tolvex::IDevice* device, int32_t inputIndex);
// The device's port names into the record; the input and output counts.
QPair<int32_t, int32_t> FillTolvexDevice(TTolvexDevice& record, Halvorn::Tolvex::IDevice* device);

// The device a rebuilt list chooses: the first, replaced by a later one
// that has an input and more outputs than the choice; null for an empty list.
const TTolvexDevice* PreferredDevice(const QList<TTolvexDevice>& devices);

// Walks the active ports of one direction that have a buffer, in index
// order, with (port index, samples).
using TPortBufferVisit = std::function<void(int16_t port, double* samples)>;
void ForEachActiveInputPortBuffer(Halvorn::Tolvex::IDevice* device, const TPortBufferVisit& visit);
void ForEachActiveOutputPortBuffer(Halvorn::Tolvex::IDevice* device, const TPortBufferVisit& visit);

// Completes the configuration for the device: the main playback bus, and,
// when the main recording bus has no ports, stereo and mono recording buses
// per port group. True when the configuration changed.
bool BuildDefaultRecordingBuses(TAudioConnectionsConfig& config, Halvorn::Tolvex::IDevice* device);
// The devices (id, name) that received default recording buses since the
// last call; the list is emptied (the audio connections client takes it).
QList<QPair<QByteArray, QString>> TakeDevicesWithDefaultBuses();

// Set when the configured device fails to load and by the messages that
// add or remove devices; the next device-list update rebuilds the list.
bool DeviceListDirty();
void SetDeviceListDirty(bool dirty);
// The device chosen by the last rebuild of the list.
const TTolvexDevice& ChosenTolvexDevice();
void SetChosenTolvexDevice(const TTolvexDevice& device);
// Whether the cached list was compared with the registered devices in this run.
bool DeviceCacheVerified();
void SetDeviceCacheVerified(bool verified);

// "Cache/AudioDevices.dat" below the program's cache folder.
QString DeviceCachePath();
// Root "TolvexDevices3"; a non-empty list in the section "sta" ("cnt" and
// one "itm" per device). The folder is made first. Failures are logged.
void WriteDeviceCache(const QList<TTolvexDevice>& devices, const QString& path = DeviceCachePath());
// The records of the file; empty when it is missing, damaged or foreign
// (also the older "cfg", "Siz"/"E", "nam"/"did" forms are read).
std::optional<QList<TTolvexDevice>> ReadDeviceCacheFile(const QString& path);
// At program start: the cached device list from the file, when there is one.
void ReadDeviceCache(const QString& path = DeviceCachePath());
