// The device list's pure parts: port display and group names, the device a
// rebuilt list chooses, the default recording buses of a new device, and
// the device cache file with its older forms and damaged copies.

#include "audio_types/layout_registry.h"
#include "audio_types/channel_layout.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/containers/object_id.h"
#include "source/audio_io/connections/audio_connections_config.h"
#include "source/audio_io/device/device_list.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Halvorn;
using namespace Halvorn::Tolvex;

namespace {

// A port that only has a name.
class TNamedPort final : public IPort
{
public:
    explicit TNamedPort(const QString& name)
        : m_name(name)
    {
    }
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    bool isActive() override { return false; }
    tresult setActive(bool) override { return S_OK; }
    ITolvexBuffer* getBuffer() override { return nullptr; }
    const char16* getName() override { return reinterpret_cast<const char16*>(m_name.utf16()); }
    int32 getIndex() override { return 0; }
    int32 getDirection() override { return 0; }

private:
    QString m_name;
};

// A device whose ports have the given names.
class TNamedPortsDevice final : public IDevice
{
public:
    TNamedPortsDevice(const QStringList& inputs, const QStringList& outputs)
    {
        for (const QString& name : inputs)
            m_inputs.push_back(std::make_unique<TNamedPort>(name));
        for (const QString& name : outputs)
            m_outputs.push_back(std::make_unique<TNamedPort>(name));
    }
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    int32 countPorts(int32 direction) override { return int32(ports(direction).size()); }
    IPort* getPort(int32 direction, int32 index) override
    {
        auto& list = ports(direction);
        return index >= 0 && std::size_t(index) < list.size() ? list[std::size_t(index)].get() : nullptr;
    }
    tresult getLatencies(int32& input, int32& output) override
    {
        input = output = 0;
        return S_OK;
    }
    tresult getBlockSizeRange(int32& minimum, int32& maximum) override
    {
        minimum = maximum = 0;
        return S_OK;
    }
    uint32 supportedRateMask() override { return 0; }
    tresult getClock(int32& source, float& ratio) override
    {
        source = 0;
        ratio = 1.0f;
        return S_OK;
    }
    TDeviceUid getUid() override { return {}; }
    tresult openControlPanel() override { return S_OK; }

private:
    std::vector<std::unique_ptr<TNamedPort>>& ports(int32 direction) { return direction == kInput ? m_inputs : m_outputs; }

    std::vector<std::unique_ptr<TNamedPort>> m_inputs;
    std::vector<std::unique_ptr<TNamedPort>> m_outputs;
};

TEST(PortNames, DisplayNamesKeepRealNamesAndNumberTheOthers)
{
    struct TCase
    {
        QString name;
        int32_t index;
        EPortKind kind;
        QString expected;
    };
    const TCase cases[] = {
        {QStringLiteral("3"), 2, EPortKind::Input, QStringLiteral("In 3")},
        {QStringLiteral(" "), 0, EPortKind::Output, QStringLiteral("Out 1")},
        {QStringLiteral("  12 34 "), 5, EPortKind::Output, QStringLiteral("Out 6")},
        {QString(), 0, EPortKind::Input, QStringLiteral("In 1")},
        {QStringLiteral(" Analog 1/2 "), 7, EPortKind::Input, QStringLiteral("Analog 1/2")},
    };
    for (const TCase& c : cases) {
        TNamedPort port(c.name);
        EXPECT_EQ(PortDisplayName(&port, c.index, c.kind), c.expected) << c.name.toStdString();
    }
    EXPECT_EQ(PortDisplayName(nullptr, 3, EPortKind::Output), QStringLiteral("Out 4")) << "a missing port";
}

TEST(PortNames, GroupNamesDropNumbersSidesAndTrailingCounters)
{
    const QStringList names{QStringLiteral("Mic (1) Left"), QStringLiteral("Line In 3-4"), QStringLiteral("ADAT_7"),
                            QStringLiteral("Guitar RIGHT"), QStringLiteral("5")};
    const QStringList expected{QStringLiteral("Mic"), QStringLiteral("Line In"), QStringLiteral("ADAT"),
                               QStringLiteral("Guitar"), QStringLiteral("In")};
    TNamedPortsDevice device(names, {});
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(PortGroupName(&device, i), expected.at(i)) << names.at(i).toStdString();
}

TTolvexDevice Listed(const char* id, int inputs, int outputs)
{
    TTolvexDevice device;
    device.deviceId = id;
    device.name = QString::fromLatin1(id);
    for (int i = 0; i < inputs; ++i)
        device.inputPortNames.append(QStringLiteral("In %1").arg(i + 1));
    for (int i = 0; i < outputs; ++i)
        device.outputPortNames.append(QStringLiteral("Out %1").arg(i + 1));
    return device;
}

TEST(DeviceChoice, ADeviceWithInputsAndMoreOutputsWinsOverTheFirst)
{
    struct TCase
    {
        QList<TTolvexDevice> devices;
        QByteArray chosen;
    };
    const TCase cases[] = {
        {{Listed("A", 2, 2), Listed("B", 0, 8), Listed("C", 4, 4)}, "C"},
        {{Listed("A", 2, 2), Listed("B", 2, 2)}, "A"},
        {{Listed("A", 0, 2), Listed("B", 1, 1)}, "A"},
        {{Listed("A", 0, 0)}, "A"},
    };
    for (const TCase& c : cases) {
        const TTolvexDevice* chosen = PreferredDevice(c.devices);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->deviceId, c.chosen);
    }
    EXPECT_EQ(PreferredDevice({}), nullptr);
}

class DefaultRecordingBuses : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }
    void SetUp() override { (void)TakeDevicesWithDefaultBuses(); }
};

TEST_F(DefaultRecordingBuses, FourPortsOfOneGroupMakeTwoStereoAndFourMonoBuses)
{
    TNamedPortsDevice device({"1", "2", "3", "4"}, {"Out L", "Out R"});
    TAudioConnectionsConfig config;
    config.outputDeviceId = "dev";
    config.outputDeviceName = QStringLiteral("Device");
    ASSERT_TRUE(BuildDefaultRecordingBuses(config, &device));

    ASSERT_EQ(config.recordingBuses.size(), 6);
    const auto& first = config.recordingBuses.at(0);
    EXPECT_EQ(first.first, kMainRecordingBusId);
    EXPECT_EQ(first.second.name, QStringLiteral("In Stereo 1"));
    EXPECT_EQ(first.second.ports, (TChannelPortMap{{kSpeakerLeft, 0}, {kSpeakerRight, 1}}));
    const auto& second = config.recordingBuses.at(1);
    EXPECT_GE(second.first, ReferenceObjectId()) << "a new object id";
    EXPECT_EQ(second.second.name, QStringLiteral("In Stereo 2"));
    EXPECT_EQ(second.second.ports, (TChannelPortMap{{kSpeakerLeft, 2}, {kSpeakerRight, 3}}));
    for (int i = 0; i < 4; ++i) {
        const auto& mono = config.recordingBuses.at(2 + i);
        EXPECT_EQ(mono.second.name, QStringLiteral("In Mono %1").arg(i + 1));
        EXPECT_EQ(mono.second.ports, (TChannelPortMap{{kSpeakerMono, int16_t(i)}}));
        EXPECT_EQ(mono.second.layout, kLayoutMono);
    }
    ASSERT_NE(config.playbackBuses.find(kMainPlaybackBusId), nullptr) << "the main playback bus is made too";
    const auto given = TakeDevicesWithDefaultBuses();
    ASSERT_EQ(given.size(), 1);
    EXPECT_EQ(given.front().first, QByteArray("dev"));
    EXPECT_TRUE(TakeDevicesWithDefaultBuses().isEmpty()) << "taking empties the list";
}

TEST_F(DefaultRecordingBuses, GroupsHaveTheirOwnBusesAndTwoPortGroupsNoNumber)
{
    TNamedPortsDevice device({"Mic 1", "Mic 2", "Line 1", "Line 2", "Line 3"}, {"L", "R"});
    TAudioConnectionsConfig config;
    ASSERT_TRUE(BuildDefaultRecordingBuses(config, &device));
    QStringList names;
    for (const auto& [id, bus] : config.recordingBuses)
        names.append(bus.name);
    EXPECT_EQ(names, (QStringList{"Mic Stereo", "Line Stereo 1", "Line Stereo 2", "Mic Mono 1", "Mic Mono 2",
                                  "Line Mono 1", "Line Mono 2", "Line Mono 3"}));
    const TRecordingBus* odd = config.recordingBuses.find(config.recordingBuses.at(2).first);
    EXPECT_EQ(odd->ports, (TChannelPortMap{{kSpeakerLeft, 4}})) << "the group's odd port";
}

TEST_F(DefaultRecordingBuses, AMainRecordingBusWithPortsIsLeftAlone)
{
    TNamedPortsDevice device({"1", "2"}, {"1", "2"});
    TAudioConnectionsConfig config;
    config.ensureMainBuses();
    EXPECT_FALSE(BuildDefaultRecordingBuses(config, &device));
    EXPECT_EQ(config.recordingBuses.size(), 1);
    EXPECT_TRUE(TakeDevicesWithDefaultBuses().isEmpty());

    TNamedPortsDevice silent({}, {"1", "2"});
    TAudioConnectionsConfig empty;
    EXPECT_TRUE(BuildDefaultRecordingBuses(empty, &silent));
    EXPECT_NE(empty.recordingBuses.find(kMainRecordingBusId), nullptr) << "without inputs: the main recording bus";
}

class DeviceCacheFile : public ::testing::Test
{
protected:
    QString path() const { return folder.filePath(QStringLiteral("Cache/AudioDevices.dat")); }
    void writeRaw(const QByteArray& bytes)
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir folder;
};

TEST_F(DeviceCacheFile, DevicesComeBackAsTheyWereWritten)
{
    const QList<TTolvexDevice> devices{Listed("null", 2, 4), Listed("alsa:hw:1,0", 8, 8)};
    WriteDeviceCache(devices, path());
    ASSERT_TRUE(QFile::exists(path())) << "the cache folder is made";
    const auto read = ReadDeviceCacheFile(path());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, devices);

    WriteDeviceCache({}, path());
    const auto empty = ReadDeviceCacheFile(path());
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}

TEST_F(DeviceCacheFile, OlderFilesAreReadAndForeignOrDamagedOnesGiveNothing)
{
    {
        // "cfg", "Siz" with items "E", and "nam"/"did" within the device.
        TArchiveSerializer writer(0, "TolvexDevices3");
        {
            TArchiveWriteSection section(writer, "cfg");
            writer.writeInt(1, "Siz");
            TArchiveWriteSection item(writer, TArchiveKey("E", 0));
            writer.writeString(QStringLiteral("Old Device"), "nam");
            writer.writeBytes(QByteArray("old-id"), "did");
        }
        ASSERT_TRUE(writer.saveAs(path()));
    }
    auto read = ReadDeviceCacheFile(path());
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 1);
    EXPECT_EQ(read->front().name, QStringLiteral("Old Device"));
    EXPECT_EQ(read->front().deviceId, QByteArray("old-id"));

    {
        TArchiveSerializer writer(0, "SomethingElse");
        TArchiveWriteSection section(writer, "sta");
        writer.writeInt(1, "cnt");
        Listed("x", 1, 1).writeTo(writer, TArchiveKey("itm", 0));
        ASSERT_TRUE(writer.saveAs(path()));
    }
    EXPECT_FALSE(ReadDeviceCacheFile(path()).has_value()) << "another root";

    TArchiveSerializer good(0, "TolvexDevices3");
    {
        TArchiveWriteSection section(good, "sta");
        good.writeInt(2, "cnt");
        Listed("a", 1, 1).writeTo(good, TArchiveKey("itm", 0));
        Listed("b", 1, 1).writeTo(good, TArchiveKey("itm", 1));
    }
    const QByteArray bytes = good.data();
    for (const QByteArray& damaged : {bytes.left(bytes.size() / 2), QByteArray("garbage that is no archive"),
                                      QByteArray(64, '\xff'), QByteArray()}) {
        writeRaw(damaged);
        const auto result = ReadDeviceCacheFile(path());
        EXPECT_TRUE(!result.has_value() || result->size() <= 2) << "damaged input never crashes";
    }
    EXPECT_FALSE(ReadDeviceCacheFile(folder.filePath(QStringLiteral("missing.dat"))).has_value());
}

TEST_F(DeviceCacheFile, ALyingCountReadsOnlyTheRecordsThatExist)
{
    {
        TArchiveSerializer writer(0, "TolvexDevices3");
        TArchiveWriteSection section(writer, "sta");
        writer.writeInt(2000000000, "cnt");
        Listed("only", 1, 1).writeTo(writer, TArchiveKey("itm", 0));
        ASSERT_TRUE(writer.saveAs(path()));
    }
    const auto read = ReadDeviceCacheFile(path());
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 1);
    EXPECT_EQ(read->front().deviceId, QByteArray("only"));
}

TEST_F(DeviceCacheFile, ReadingAtStartReplacesTheKnownDevices)
{
    SetKnownTolvexDevices({Listed("stale", 1, 1)});
    WriteDeviceCache({Listed("fresh", 2, 2)}, path());
    ReadDeviceCache(path());
    ASSERT_EQ(KnownTolvexDevices().size(), 1);
    EXPECT_EQ(KnownTolvexDevices().front().deviceId, QByteArray("fresh"));
    ReadDeviceCache(folder.filePath(QStringLiteral("none.dat")));
    EXPECT_EQ(KnownTolvexDevices().size(), 1) << "a missing file changes nothing";
    SetKnownTolvexDevices({});
}

} // namespace
