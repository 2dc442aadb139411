#include "source/audio_io/device/device_list.h"

#include "audio_types/audio_texts.h"
#include "audio_types/channel_layout.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/containers/object_id.h"
#include "foundation/folders/file_operations.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/settings/settings_folder.h"
#include "foundation/system/exception.h"
#include "source/audio_io/connections/audio_connections_config.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <utility>

using namespace Halvorn;
using namespace Halvorn::Tolvex;

namespace {

constexpr char kCacheRoot[] = "TolvexDevices3";
// A cache file never lists more devices than this; a larger count is damage.
constexpr int32_t kMaxCachedDevices = 4096;

struct TDeviceListState
{
    QList<QPair<QByteArray, QString>> devicesWithDefaultBuses;
    TTolvexDevice chosen;
    bool dirty = false;
    bool cacheVerified = false;
};

TDeviceListState& State()
{
    static TDeviceListState state;
    return state;
}

void ForEachActivePort(IDevice* device, int32_t direction, const TPortBufferVisit& visit)
{
    if (device == nullptr || !visit)
        return;
    const int32 count = device->countPorts(direction);
    for (int32 i = 0; i < count; ++i) {
        IPort* port = device->getPort(direction, i);
        if (port == nullptr || !port->isActive())
            continue;
        ITolvexBuffer* buffer = port->getBuffer();
        if (double* samples = buffer ? buffer->data() : nullptr)
            visit(int16_t(i), samples);
    }
}

// Reads the device records of the open list section; count from "cnt", or
// from "Siz" with items "E" in older files.
QList<TTolvexDevice> ReadDeviceRecords(TArchiveDeserializer& reader)
{
    QList<TTolvexDevice> devices;
    int32_t count = reader.readInt(0, "cnt");
    const char* itemKey = "itm";
    if (count <= 0) {
        count = reader.readInt(0, "Siz");
        itemKey = "E";
    }
    count = std::clamp(count, 0, kMaxCachedDevices);
    for (int32_t i = 0; i < count; ++i) {
        TTolvexDevice device;
        if (device.readFrom(reader, TArchiveKey(itemKey, i)))
            devices.append(device);
    }
    return devices;
}

// The settings group whose load hook reads the device cache at start.
class TAutoSetting_AudioDevice final : public TAutoSetting
{
public:
    TAutoSetting_AudioDevice()
        : TAutoSetting(200, "AudioDevice", 4)
    {
    }
    void loadHook(TArchiveDeserializer*) override { ReadDeviceCache(); }
    void saveHook(bool, TArchiveSerializer*) override {}
};

TAutoSetting_AudioDevice audioDeviceGroup;

} // namespace

QString PortDisplayName(IPort* port, int32_t index, EPortKind kind)
{
    QString name;
    if (port != nullptr) {
        if (const char16* text = port->getName())
            name = QString::fromUtf16(text).trimmed();
    }
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    if (!QString(name).remove(digits).trimmed().isEmpty())
        return name;
    const QString pattern = kind == EPortKind::Input ? AudioText("In %1") : AudioText("Out %1");
    return pattern.arg(index + 1);
}

QString PortGroupName(IDevice* device, int32_t inputIndex)
{
    IPort* port = device ? device->getPort(kInput, inputIndex) : nullptr;
    QString name = PortDisplayName(port, inputIndex, EPortKind::Input);
    static const QRegularExpression numbered(QStringLiteral("\\([0-9]+\\)"));
    name.remove(numbered);
    name = name.trimmed();
    for (const char* side : {"Left", "Right", "Center"}) {
        name.remove(QLatin1String(side), Qt::CaseInsensitive);
        name = name.trimmed();
    }
    qsizetype end = name.size();
    while (end > 0) {
        const QChar c = name.at(end - 1);
        if (!c.isDigit() && c != u' ' && c != u'_' && c != u'-')
            break;
        --end;
    }
    name.truncate(end);
    return name;
}

QPair<int32_t, int32_t> FillTolvexDevice(TTolvexDevice& record, IDevice* device)
{
    record.inputPortNames.clear();
    record.outputPortNames.clear();
    if (device == nullptr)
        return {0, 0};
    const int32 inputs = device->countPorts(kInput);
    for (int32 i = 0; i < inputs; ++i)
        record.inputPortNames.append(PortDisplayName(device->getPort(kInput, i), i, EPortKind::Input));
    const int32 outputs = device->countPorts(kOutput);
    for (int32 i = 0; i < outputs; ++i)
        record.outputPortNames.append(PortDisplayName(device->getPort(kOutput, i), i, EPortKind::Output));
    return {std::max<int32_t>(inputs, 0), std::max<int32_t>(outputs, 0)};
}

const TTolvexDevice* PreferredDevice(const QList<TTolvexDevice>& devices)
{
    const TTolvexDevice* choice = nullptr;
    for (const TTolvexDevice& device : devices) {
        if (choice == nullptr
            || (!device.inputPortNames.isEmpty() && device.outputPortNames.size() > choice->outputPortNames.size()))
            choice = &device;
    }
    return choice;
}

void ForEachActiveInputPortBuffer(IDevice* device, const TPortBufferVisit& visit)
{
    ForEachActivePort(device, kInput, visit);
}

void ForEachActiveOutputPortBuffer(IDevice* device, const TPortBufferVisit& visit)
{
    ForEachActivePort(device, kOutput, visit);
}

bool BuildDefaultRecordingBuses(TAudioConnectionsConfig& config, IDevice* device)
{
    const bool changed = config.ensureMainPlaybackBus();
    if (const TRecordingBus* main = config.recordingBuses.find(kMainRecordingBusId); main && !main->ports.isEmpty())
        return changed;
    State().devicesWithDefaultBuses.append({config.outputDeviceId, config.outputDeviceName});

    // The groups in order of first appearance, with their port counts.
    const int32_t inputs = device ? std::max<int32_t>(device->countPorts(kInput), 0) : 0;
    struct TGroup
    {
        QString name;
        int32_t ports = 0;
        int32_t stereoLimit = 0;
        int32_t stereoBuses = 0;
        int32_t monoBuses = 0;
        int64_t lastBus = 0; // the group's newest stereo bus
    };
    QList<TGroup> groups;
    QList<int> groupOfPort;
    for (int32_t i = 0; i < inputs; ++i) {
        const QString name = PortGroupName(device, i);
        auto found = std::find_if(groups.begin(), groups.end(), [&](const TGroup& g) { return g.name == name; });
        if (found == groups.end()) {
            groups.append(TGroup{name});
            found = groups.end() - 1;
        }
        ++found->ports;
        groupOfPort.append(int(found - groups.begin()));
    }
    for (int g = 0; g < groups.size(); ++g)
        groups[g].stereoLimit = std::min(groups[g].ports, g == 0 ? 8 : 4);

    TRecordingBusList added;
    // Stereo buses: two following ports of one group each.
    int64_t current = 0;
    int32_t portsInCurrent = 0;
    for (int32_t i = 0; i < inputs; ++i) {
        TGroup& group = groups[groupOfPort[i]];
        if (current != 0 && portsInCurrent == 2 && group.stereoBuses >= group.stereoLimit)
            continue;
        const TRecordingBus* existing = current != 0 && group.lastBus == current ? added.find(current) : nullptr;
        if (current == 0 || existing == nullptr || existing->ports.size() >= 2) {
            current = current == 0 ? kMainRecordingBusId : GenerateObjectId();
            portsInCurrent = 0;
            ++group.stereoBuses;
            group.lastBus = current;
            TRecordingBus bus;
            bus.layout = kLayoutStereo;
            QString name = group.name + u' ' + AudioText("Stereo");
            if (group.stereoLimit > 2)
                name += u' ' + QString::number(group.stereoBuses);
            bus.name = name.trimmed();
            added.append(current, bus);
        }
        TRecordingBus* bus = added.find(current);
        bus->ports.insert(bus->ports.isEmpty() ? kSpeakerLeft : kSpeakerRight, int16_t(i));
        ++portsInCurrent;
    }
    // Mono buses: one per port.
    for (int32_t i = 0; i < inputs; ++i) {
        TGroup& group = groups[groupOfPort[i]];
        if (group.stereoBuses >= 3 * group.stereoLimit)
            continue;
        TRecordingBus bus;
        bus.layout = kLayoutMono;
        bus.ports.insert(kSpeakerMono, int16_t(i));
        bus.name = (group.name + u' ' + AudioText("Mono") + u' ' + QString::number(++group.monoBuses)).trimmed();
        added.append(GenerateObjectId(), bus);
    }
    for (const auto& [id, bus] : added)
        config.recordingBuses.insertOrAssign(id, bus);
    if (config.recordingBuses.isEmpty())
        config.ensureMainRecordingBus();
    return true;
}

QList<QPair<QByteArray, QString>> TakeDevicesWithDefaultBuses()
{
    return std::exchange(State().devicesWithDefaultBuses, {});
}

bool DeviceListDirty()
{
    return State().dirty;
}

void SetDeviceListDirty(bool dirty)
{
    State().dirty = dirty;
}

const TTolvexDevice& ChosenTolvexDevice()
{
    return State().chosen;
}

void SetChosenTolvexDevice(const TTolvexDevice& device)
{
    State().chosen = device;
}

bool DeviceCacheVerified()
{
    return State().cacheVerified;
}

void SetDeviceCacheVerified(bool verified)
{
    State().cacheVerified = verified;
}

QString DeviceCachePath()
{
    return TPath(ProgramCacheFolder().text(), "AudioDevices.dat").toSystemPath();
}

void WriteDeviceCache(const QList<TTolvexDevice>& devices, const QString& path)
{
    try {
        CreateDirectoryWithMessage(TPath::parentPath(path), false);
        TArchiveSerializer writer(0, kCacheRoot);
        if (!devices.isEmpty()) {
            TArchiveWriteSection section(writer, "sta");
            writer.writeInt(int32_t(devices.size()), "cnt");
            for (int i = 0; i < devices.size(); ++i)
                devices.at(i).writeTo(writer, TArchiveKey("itm", i));
        }
        writer.saveAs(TPath(path).toSystemPath());
    } catch (const TException&) {
        qCWarning(LogAudioConnections).noquote() << "Can't serialize to file" << path;
    }
    qCInfo(LogAudioConnections) << "Updated Tolvex device cache";
}

std::optional<QList<TTolvexDevice>> ReadDeviceCacheFile(const QString& path)
{
    if (!PathExists(TPath(path), 0))
        return std::nullopt;
    try {
        TArchiveDeserializer reader(0, TPath(path).toSystemPath(), true, false);
        if (reader.archiveName() != kCacheRoot)
            return std::nullopt;
        TArchiveReadSection state(reader, "sta");
        if (state.exists())
            return ReadDeviceRecords(reader);
        TArchiveReadSection older(reader, "cfg");
        if (older.exists())
            return ReadDeviceRecords(reader);
        return QList<TTolvexDevice>();
    } catch (const TException&) {
        qCWarning(LogAudioConnections).noquote() << "Can't stream from file" << path;
        return std::nullopt;
    }
}

void ReadDeviceCache(const QString& path)
{
    if (std::optional<QList<TTolvexDevice>> devices = ReadDeviceCacheFile(path))
        SetKnownTolvexDevices(*devices);
}
