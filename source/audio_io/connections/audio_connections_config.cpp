#include "source/audio_io/connections/audio_connections_config.h"

#include "audio_types/audio_texts.h"
#include "audio_types/channel_layout.h"
#include "audio_types/layout_names.h"
#include "audio_types/layout_registry.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_qt_values.h"
#include "foundation/archives/archive_scope.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/archives/archive_text_values.h"
#include "foundation/containers/any.h"
#include "foundation/containers/object_id.h"
#include "foundation/logging/log_categories.h"
#include "foundation/numbers/powers.h"
#include "foundation/settings/auto_setting.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kMaxStoredBuses = 65536;

// The two generic drivers, by name.
constexpr const char* kGenericDriverNames[] = {"Generic Low Latency ASIO Driver", "Korvane Built-in ASIO Driver"};

IAudioConnectionsPresetStore* installedStore = nullptr;
IAudioConnectionsQuestions* installedQuestions = nullptr;
std::unique_ptr<TAudioConnectionsConfig> currentConfig;
// Set when the user chose to go on with too few ports; cleared when the bus fits again.
bool continueChosen = false;
bool noExchange = false;

bool ChannelInLayout(int32_t layout, uint8_t channel)
{
    return LayoutContainsSpeaker(layout, ESpeaker(channel));
}

QString DefaultBusName(int index)
{
    return index == 0 ? AudioText("Stereo") : AudioText("Bus #%1").arg(index + 1);
}

// Reads a bus list; Read(reader, bus, index) fills one bus inside its section.
template <typename Bus, typename Read>
void ReadBusList(TBusList<Bus>& list, TArchiveDeserializer& reader, const char* key, Read read)
{
    list.clear();
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return;
    const int32_t count = std::clamp(reader.readInt(0, "cnt"), 0, kMaxStoredBuses);
    for (int32_t i = 0; i < count; ++i) {
        const int64_t id = reader.readInt64(0, TArchiveKey("key", i));
        TArchiveReadSection value(reader, TArchiveKey("val", i));
        if (!value.exists())
            continue;
        Bus bus;
        read(bus, i);
        list.insertOrAssign(id, bus);
    }
}

template <typename Bus, typename Write>
void WriteBusList(const TBusList<Bus>& list, TArchiveSerializer& writer, const char* key, Write write)
{
    if (list.isEmpty())
        return;
    TArchiveWriteSection section(writer, key);
    writer.writeInt(list.size(), "cnt");
    for (int i = 0; i < list.size(); ++i) {
        writer.writeInt64(list.at(i).first, TArchiveKey("key", i));
        TArchiveWriteSection value(writer, TArchiveKey("val", i));
        write(list.at(i).second);
    }
}

// Keeps the bus with the main id and valid object ids, in list order.
template <typename Bus>
void KeepValidIds(TBusList<Bus>& list, int64_t mainId)
{
    if (!list.contains(mainId)) {
        list.clear();
        return;
    }
    const int64_t minimum = ReferenceObjectId();
    TBusList<Bus> kept;
    for (const auto& [id, bus] : list) {
        if (id == mainId || id >= minimum)
            kept.append(id, bus);
    }
    list = kept;
}

void LogPorts(const TChannelPortMap& ports)
{
    for (const TChannelPort& entry : ports)
        qCInfo(LogAudioConnections, "chan: %d -> port: %d", int(entry.channel), int(entry.port));
}

} // namespace

void SetNoExchangeStartupSwitch(bool on)
{
    noExchange = on;
}

bool NoExchangeStartupSwitch()
{
    return noExchange;
}

void TAudioConnectionsConfig::applyLayoutToPorts(TChannelPortMap& ports, int32_t layout)
{
    ports.removeIf([layout](const TChannelPort& entry) { return !ChannelInLayout(layout, entry.channel); });
}

void TAudioConnectionsConfig::fixBusLayout(TChannelPortMap& ports, int32_t& layout)
{
    if (layout != -1 && layout != kLayoutUnspecified)
        return;
    const QList<int32_t> codes = LayoutCodesOfSpeakerMap(*ports.speakerMap());
    layout = codes.isEmpty() ? -1 : codes.first();
    if (layout == -1) {
        layout = kLayoutStereo;
        applyLayoutToPorts(ports, layout);
    }
}

TAudioConnectionsConfig::TAudioConnectionsConfig()
{
    setDefaultValues();
}

std::unique_ptr<TAudioConnectionsConfig> TAudioConnectionsConfig::clone() const
{
    return std::make_unique<TAudioConnectionsConfig>(*this);
}

std::unique_ptr<TAudioConnectionsConfig> TAudioConnectionsConfig::createDefault()
{
    return std::make_unique<TAudioConnectionsConfig>();
}

void TAudioConnectionsConfig::setDefaultValues()
{
    outputDeviceId.clear();
    outputDeviceName.clear();
    inputPortNames.clear();
    outputPortNames.clear();
    playbackBuses.clear();
    recordingBuses.clear();
    externalFxBuses.clear();
    preferredSampleRate = 44100;
    sampleRateTimeout = 1000;
    recordingLatency = 0;
    adjustRecordingLatency = true;
    asioGuardMs = 75;
    releaseDriverPolicy = NoExchangeStartupSwitch() ? 0 : 2;
    playbackFadeIn = true;
    playbackFadeOut = true;
}

bool TAudioConnectionsConfig::differs(const TAudioConnectionsConfig& other) const
{
    return routingDiffers(other) || inputPortNames != other.inputPortNames || outputPortNames != other.outputPortNames
        || preferredSampleRate != other.preferredSampleRate || sampleRateTimeout != other.sampleRateTimeout
        || recordingLatency != other.recordingLatency || adjustRecordingLatency != other.adjustRecordingLatency
        || asioGuardMs != other.asioGuardMs || releaseDriverPolicy != other.releaseDriverPolicy;
}

bool TAudioConnectionsConfig::routingDiffers(const TAudioConnectionsConfig& other) const
{
    return outputDeviceId != other.outputDeviceId || outputDeviceName != other.outputDeviceName
        || !(playbackBuses == other.playbackBuses) || !(recordingBuses == other.recordingBuses)
        || !(externalFxBuses == other.externalFxBuses) || playbackFadeIn != other.playbackFadeIn
        || playbackFadeOut != other.playbackFadeOut;
}

void TAudioConnectionsConfig::writeTo(TArchiveSerializer& writer, const TArchiveKey& key) const
{
    const std::vector<TAny>& scopes = writer.scopeStack();
    const int* marked = scopes.empty() ? nullptr : scopes.back().get<int>();
    if (marked != nullptr && *marked != 0) {
        writeFields(writer, key);
        return;
    }
    TAudioConnectionsConfig normalised(*this);
    normalised.normalize();
    TArchiveScopeGuard guard = PushArchiveScope(writer, TAny(int(1)));
    normalised.writeTo(writer, key);
}

void TAudioConnectionsConfig::writeFields(TArchiveSerializer& writer, const TArchiveKey& key) const
{
    TArchiveWriteSection section(writer, key);
    if (installedStore != nullptr) {
        installedStore->writeCommon(*this, writer, key.extra);
    } else {
        TArchiveWriteSection common(writer, TArchiveKey("bas", key.extra));
    }
    writer.writeBool(playbackFadeIn, "fad");
    writer.writeBool(playbackFadeOut, "fut");
    writer.writeInt(releaseDriverPolicy, "Rdp");
    writer.writeInt(preferredSampleRate, "psr");
    writer.writeInt(sampleRateTimeout, "srt");
    writer.writeInt(recordingLatency, "rls");
    writer.writeBool(adjustRecordingLatency, "alt");
    writer.writeInt64(asioGuardMs, "agd");
    ArchiveWriteTextBytes(outputDeviceId, writer, "Oid");
    writer.writeString(outputDeviceName, "Odn");
    ArchiveWriteStringList(inputPortNames, writer, "Inp");
    ArchiveWriteStringList(outputPortNames, writer, "Out");
    WriteBusList(playbackBuses, writer, "pc", [&writer](const TPlaybackBus& bus) {
        bus.ports.writeTo(writer, "ch");
        writer.writeInt(bus.category, "cat");
        writer.writeInt(bus.layout, "lay");
        writer.writeString(bus.name, "N");
    });
    WriteBusList(recordingBuses, writer, "rc", [&writer](const TRecordingBus& bus) {
        bus.ports.writeTo(writer, "ch");
        writer.writeInt(bus.layout, "lay");
        writer.writeString(bus.name, "N");
    });
    WriteBusList(externalFxBuses, writer, "xc", [&writer](const TExternalFxBus& bus) {
        bus.sends.writeTo(writer, "sen");
        bus.returns.writeTo(writer, "ret");
        writer.writeInt(bus.latency, "lat");
        writer.writeString(bus.name, "N");
        writer.writeString(bus.secondName, "Pn");
    });
}

bool TAudioConnectionsConfig::readFrom(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    if (installedStore != nullptr)
        installedStore->readCommon(*this, reader, key.extra);
    playbackFadeIn = reader.readBool(playbackFadeIn, "fad");
    playbackFadeOut = reader.readBool(playbackFadeOut, "fut");
    releaseDriverPolicy = reader.readInt(releaseDriverPolicy, "Rdp");
    preferredSampleRate = reader.readInt(preferredSampleRate, "psr");
    sampleRateTimeout = reader.readInt(sampleRateTimeout, "srt");
    recordingLatency = reader.readInt(recordingLatency, "rls");
    adjustRecordingLatency = reader.readBool(adjustRecordingLatency, "alt");
    asioGuardMs = reader.readInt64(asioGuardMs, "agd");
    QByteArray id;
    if (!ArchiveReadTextBytes(id, reader, "Oid") || id.isEmpty())
        id = reader.readBytes(outputDeviceId, "oid");
    outputDeviceId = id;
    outputDeviceName = reader.readStringOrLegacy(outputDeviceName, "Odn", "odn");
    ArchiveReadStringList(inputPortNames, reader, "Inp");
    ArchiveReadStringList(outputPortNames, reader, "Out");
    ReadBusList(playbackBuses, reader, "pc", [&reader](TPlaybackBus& bus, int index) {
        bus.ports.readFrom(reader, "ch");
        bus.category = reader.readInt(PlaybackBusCategory::kUnused, "cat");
        bus.layout = reader.readInt(-1, "lay");
        fixBusLayout(bus.ports, bus.layout);
        bus.name = reader.readStringOrLegacy(QString(), "N", "n");
        if (bus.name.isEmpty())
            bus.name = DefaultBusName(index);
    });
    ReadBusList(recordingBuses, reader, "rc", [&reader](TRecordingBus& bus, int index) {
        bus.ports.readFrom(reader, "ch");
        bus.name = reader.readStringOrLegacy(QString(), "N", "n");
        bus.layout = reader.readInt(-1, "lay");
        fixBusLayout(bus.ports, bus.layout);
        if (bus.name.isEmpty())
            bus.name = DefaultBusName(index);
    });
    ReadBusList(externalFxBuses, reader, "xc", [&reader](TExternalFxBus& bus, int index) {
        bus.sends.readFrom(reader, "sen");
        bus.returns.readFrom(reader, "ret");
        bus.latency = reader.readInt(0, "lat");
        bus.name = reader.readStringOrLegacy(QString(), "N", "n");
        bus.secondName = reader.readStringOrLegacy(QString(), "Pn", "pn");
        if (bus.name.isEmpty())
            bus.name = AudioText("External FX #%1").arg(index + 1);
    });
    normalize();
    return true;
}

void TAudioConnectionsConfig::normalize()
{
    KeepValidIds(playbackBuses, kMainPlaybackBusId);
    bool heldCategory[PlaybackBusCategory::kLastMain + 1] = {};
    for (auto& [id, bus] : playbackBuses.entries()) {
        if (id == kMainPlaybackBusId)
            bus.category = PlaybackBusCategory::kMain;
        applyLayoutToPorts(bus.ports, bus.layout);
    }
    for (auto& [id, bus] : playbackBuses.entries()) {
        if (!IsMainPlaybackBusCategory(bus.category))
            continue;
        if (heldCategory[bus.category])
            bus.category = PlaybackBusCategory::kUnused;
        else
            heldCategory[bus.category] = true;
    }
    playbackBuses.moveToFront(kMainPlaybackBusId);

    KeepValidIds(recordingBuses, kMainRecordingBusId);
    for (auto& [id, bus] : recordingBuses.entries())
        applyLayoutToPorts(bus.ports, bus.layout);
    recordingBuses.moveToFront(kMainRecordingBusId);

    if (TPlaybackBus* main = playbackBuses.find(kMainPlaybackBusId))
        main->category = PlaybackBusCategory::kMain;
}

bool TAudioConnectionsConfig::ensureMainPlaybackBus()
{
    const TPlaybackBus* main = playbackBuses.find(kMainPlaybackBusId);
    if (main != nullptr && main->ports.size() >= 2)
        return false;
    resetMainPlaybackBus();
    return true;
}

bool TAudioConnectionsConfig::ensureMainRecordingBus()
{
    const TRecordingBus* main = recordingBuses.find(kMainRecordingBusId);
    if (main != nullptr && !main->ports.isEmpty())
        return false;
    resetMainRecordingBus();
    return true;
}

bool TAudioConnectionsConfig::ensureMainBuses()
{
    const bool playback = ensureMainPlaybackBus();
    const bool recording = ensureMainRecordingBus();
    return playback || recording;
}

void TAudioConnectionsConfig::resetMainPlaybackBus()
{
    TPlaybackBus bus;
    bus.ports = TChannelPortMap{{kSpeakerLeft, 0}, {kSpeakerRight, 1}};
    bus.name = AudioText("Main Playback Bus");
    bus.category = PlaybackBusCategory::kMain;
    bus.layout = kLayoutStereo;
    playbackBuses.insertOrAssign(kMainPlaybackBusId, bus);
}

void TAudioConnectionsConfig::resetMainRecordingBus()
{
    TRecordingBus bus;
    bus.ports = TChannelPortMap{{kSpeakerLeft, 0}, {kSpeakerRight, 1}};
    bus.name = AudioText("Main Recording Bus");
    bus.layout = kLayoutStereo;
    recordingBuses.insertOrAssign(kMainRecordingBusId, bus);
}

void TAudioConnectionsConfig::limitBusPorts(int32_t outputPorts, int32_t inputPorts)
{
    auto outside = [](int32_t count) {
        return [count](const TChannelPort& entry) { return entry.port < 0 || entry.port >= count; };
    };
    for (auto& [id, bus] : playbackBuses.entries())
        bus.ports.removeIf(outside(outputPorts));
    for (auto& [id, bus] : recordingBuses.entries())
        bus.ports.removeIf(outside(inputPorts));
    for (auto& [id, bus] : externalFxBuses.entries()) {
        bus.sends.removeIf(outside(outputPorts));
        bus.returns.removeIf(outside(inputPorts));
    }
}

QString TAudioConnectionsConfig::portName(const TTolvexDevice& device, bool output, int32_t port) const
{
    const QStringList& userNames = output ? outputPortNames : inputPortNames;
    if (port >= 0 && port < userNames.size() && !userNames.at(port).isEmpty())
        return userNames.at(port);
    const QStringList& deviceNames = output ? device.outputPortNames : device.inputPortNames;
    if (port >= 0 && port < deviceNames.size())
        return deviceNames.at(port);
    return {};
}

void TAudioConnectionsConfig::dumpToLog() const
{
    qCInfo(LogAudioConnections) << "*** Configuration ***";
    qCInfo(LogAudioConnections).noquote() << outputDeviceId << outputDeviceName;
    qCInfo(LogAudioConnections, "asio guard: %d ms", int(asioGuardMs));
    qCInfo(LogAudioConnections, "release driver policy: %d", releaseDriverPolicy);
    qCInfo(LogAudioConnections, "playback fade-in: %d", int(playbackFadeIn));
    qCInfo(LogAudioConnections, "playback fade-out: %d", int(playbackFadeOut));
    qCInfo(LogAudioConnections, "preferred sample rate: %d", preferredSampleRate);
    qCInfo(LogAudioConnections, "sample rate timeout: %d", sampleRateTimeout);
    qCInfo(LogAudioConnections, "recording latency: %d", recordingLatency);
    qCInfo(LogAudioConnections, "adjust recording latency: %d", int(adjustRecordingLatency));
    qCInfo(LogAudioConnections, "*** Playback Buses *** (%d)", playbackBuses.size());
    for (const auto& [id, bus] : playbackBuses) {
        qCInfo(LogAudioConnections) << "id" << id;
        qCInfo(LogAudioConnections).noquote() << "name" << bus.name;
        qCInfo(LogAudioConnections).noquote() << "Category" << PlaybackBusCategoryText(bus.category);
        qCInfo(LogAudioConnections).noquote() << "layout" << LayoutName(bus.layout);
        qCInfo(LogAudioConnections, "Num Ports: %d", bus.ports.size());
        LogPorts(bus.ports);
    }
    qCInfo(LogAudioConnections, "*** Record Buses *** (%d)", recordingBuses.size());
    for (const auto& [id, bus] : recordingBuses) {
        qCInfo(LogAudioConnections) << "id" << id;
        qCInfo(LogAudioConnections).noquote() << "name" << bus.name;
        qCInfo(LogAudioConnections).noquote() << "layout" << LayoutName(bus.layout);
        qCInfo(LogAudioConnections, "Num Ports: %d", bus.ports.size());
        LogPorts(bus.ports);
    }
    qCInfo(LogAudioConnections, "*** External FX Buses *** (%d)", externalFxBuses.size());
    for (const auto& [id, bus] : externalFxBuses) {
        qCInfo(LogAudioConnections) << "id" << id;
        qCInfo(LogAudioConnections).noquote() << "name" << bus.name;
        qCInfo(LogAudioConnections, "latency %d", bus.latency);
        qCInfo(LogAudioConnections, "Send ports:  %d", bus.sends.size());
        LogPorts(bus.sends);
        qCInfo(LogAudioConnections, "Return ports: %d", bus.returns.size());
        LogPorts(bus.returns);
    }
}

QString TAudioConnectionsConfig::playbackBusName(int64_t id) const
{
    if (const TPlaybackBus* bus = playbackBuses.find(id))
        return bus->name;
    return id == kMainPlaybackBusId ? AudioText("Stereo") : QString();
}

QString TAudioConnectionsConfig::recordingBusName(int64_t id) const
{
    if (const TRecordingBus* bus = recordingBuses.find(id))
        return bus->name;
    return id == kMainRecordingBusId ? AudioText("Stereo") : QString();
}

QList<QPair<int64_t, QString>> TAudioConnectionsConfig::playbackBusChoices(int32_t category, bool withMainBus,
                                                                             bool withMasterSection) const
{
    QList<QPair<int64_t, QString>> choices;
    if (withMainBus)
        choices.append({kMainPlaybackBusId, playbackBusName(kMainPlaybackBusId)});
    if (withMasterSection)
        choices.append({kMasterSectionPlaybackBusId, AudioText("Master Section Playback Processing")});
    if (category == -1000)
        return choices;
    for (const auto& [id, bus] : playbackBuses) {
        if (bus.category == category && id != kMainPlaybackBusId && id != kMasterSectionPlaybackBusId)
            choices.append({id, bus.name});
    }
    return choices;
}

QList<QPair<int64_t, QString>> TAudioConnectionsConfig::recordingBusChoices(int32_t minimumChannels) const
{
    QList<QPair<int64_t, QString>> choices;
    for (const auto& [id, bus] : recordingBuses) {
        if (minimumChannels <= 0 || bus.ports.size() >= minimumChannels)
            choices.append({id, bus.name});
    }
    return choices;
}

int TAudioConnectionsConfig::removeUnknownPlaybackBusIds(QList<int64_t>& ids) const
{
    const qsizetype before = ids.size();
    ids.removeIf([this](int64_t id) { return !playbackBuses.contains(id); });
    return int(before - ids.size());
}

int32_t TAudioConnectionsConfig::recordingBusChannelCount(int64_t id) const
{
    const TRecordingBus* bus = recordingBuses.find(id);
    return bus ? bus->ports.size() : 0;
}

int64_t TAudioConnectionsConfig::nextFreeReferenceListenBusId(const QList<int64_t>& usedIds, int64_t base)
{
    if (base != kMainPlaybackBusId && base != kMasterSectionPlaybackBusId)
        return 0;
    for (int64_t id = base + 1; id <= base + 3; ++id) {
        if (!usedIds.contains(id))
            return id;
    }
    return 0;
}

std::set<int16_t> TAudioConnectionsConfig::externalFxSendPorts() const
{
    std::set<int16_t> ports;
    for (const auto& [id, bus] : externalFxBuses) {
        for (const TChannelPort& entry : bus.sends)
            ports.insert(entry.port);
    }
    return ports;
}

std::set<int16_t> TAudioConnectionsConfig::mainPlaybackBusPorts() const
{
    std::set<int16_t> ports;
    if (const TPlaybackBus* bus = playbackBuses.find(kMainPlaybackBusId)) {
        for (const TChannelPort& entry : bus->ports)
            ports.insert(entry.port);
    }
    return ports;
}

int64_t TAudioConnectionsConfig::findRecordingBusForChannels(int32_t channels, const std::set<int64_t>& excludedIds) const
{
    for (const auto& [id, bus] : recordingBuses) {
        if (excludedIds.count(id) != 0)
            continue;
        if (LayoutChannelCount(bus.layout) != channels || bus.ports.size() != channels)
            continue;
        const bool assigned = std::all_of(bus.ports.begin(), bus.ports.end(),
                                          [](const TChannelPort& entry) { return entry.port >= 0; });
        if (assigned)
            return id;
    }
    return 0;
}

TStreamingBlockLayout TAudioConnectionsConfig::streamingBlockLayout(int32_t sampleRate, int32_t deviceBlockSize) const
{
    TStreamingBlockLayout layout;
    int32_t queueBlock = std::max(sampleRate / 200, 128);
    queueBlock = std::max(queueBlock, deviceBlockSize);
    queueBlock = int32_t(std::min<uint64_t>(NextPowerOfTwo(uint32_t(queueBlock)), 4096));
    layout.queueBlockSize = queueBlock;
    // A device that reports no block size is measured in queue blocks.
    const int32_t divisor = deviceBlockSize > 0 ? deviceBlockSize : queueBlock;
    const double guardSamples = double(asioGuardMs) / 1000.0 * double(sampleRate);
    layout.guardBlocks = std::max(int32_t(std::lround(guardSamples / double(divisor))), 3);
    return layout;
}

bool TAudioConnectionsConfig::checkMainPlaybackBusForStream(const TChannelLayout& layout)
{
    const TPlaybackBus* main = playbackBuses.find(kMainPlaybackBusId);
    if (main != nullptr && main->ports.size() >= layout.channelCount) {
        continueChosen = false;
        return true;
    }
    if (continueChosen)
        return true;
    if (installedQuestions == nullptr) {
        // Without a user interface nobody can be asked: the stream plays on the ports there are.
        qCInfo(LogAudioConnections) << "the main playback bus has fewer ports than the stream has channels";
        return true;
    }
    if (installedQuestions->masterSectionRouting() == 6)
        return true;
    const int32_t answer = installedQuestions->askMonoStereoRouting(layout.layout);
    if (answer == 1) {
        continueChosen = true;
        return true;
    }
    installedQuestions->suppressErrorReports();
    if (answer == 2)
        installedQuestions->openAudioConnectionsDialog();
    else if (answer == 3)
        installedQuestions->mixToStereoAndPlay();
    return false;
}

void TAudioConnectionsConfig::replaceMissingOutputDevice(const TTolvexDevice& newDevice)
{
    if (FindKnownDevice(outputDeviceId) != nullptr)
        return;
    if (LogAudioConnections().isInfoEnabled()) {
        const TTolvexDevice* replacement = FindKnownDevice(newDevice.deviceId);
        qCInfo(LogAudioConnections).noquote() << QStringLiteral("!!! Device %1 (not found) was replaced with %2")
                                                     .arg(outputDeviceName, replacement ? replacement->name : QStringLiteral("???"));
    }
    outputDeviceId = newDevice.deviceId;
    outputDeviceName = newDevice.name;
}

bool TAudioConnectionsConfig::isGenericAsioDriverName(const QByteArray& name)
{
    for (const char* generic : kGenericDriverNames) {
        if (name.compare(QByteArray(generic), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void InstallAudioConnectionsPresetStore(IAudioConnectionsPresetStore* store)
{
    installedStore = store;
}

IAudioConnectionsPresetStore* AudioConnectionsPresetStore()
{
    return installedStore;
}

void InstallAudioConnectionsQuestions(IAudioConnectionsQuestions* questions)
{
    installedQuestions = questions;
}

TAudioConnectionsConfig* CurrentAudioConnectionsConfig()
{
    return currentConfig.get();
}

void SetCurrentAudioConnectionsConfig(std::unique_ptr<TAudioConnectionsConfig> config)
{
    currentConfig = std::move(config);
}

int64_t TAudioConnectionsConfig::recordingBusForChannels(int32_t channels, const std::set<int64_t>& excludedIds)
{
    if (currentConfig == nullptr)
        return kMainRecordingBusId;
    const int64_t id = currentConfig->findRecordingBusForChannels(channels, excludedIds);
    return id != 0 ? id : kMainRecordingBusId;
}

// The settings group

TAudioStreamingSettings& AudioStreamingSettings()
{
    static TAudioStreamingSettings settings;
    return settings;
}

void ReadAudioStreamingSettings(TArchiveDeserializer& reader)
{
    auto config = TAudioConnectionsConfig::createDefault();
    if (installedStore != nullptr && !installedStore->loadCurrentState(*config))
        config->setDefaultValues();
    SetCurrentAudioConnectionsConfig(std::move(config));
    TAudioStreamingSettings& settings = AudioStreamingSettings();
    settings.masterSectionPlayback = reader.readBool(true, "MSPlay");
    settings.selectedSpeakerIndex = reader.readInt(settings.selectedSpeakerIndex, "isp");
    double gain = 0.0;
    {
        TArchiveReadSection section(reader, "spg");
        if (section.exists())
            gain = reader.readDouble(0.0, "itm");
    }
    settings.speakerGain = gain == 0.0 ? 1.0 : gain;
}

void WriteAudioStreamingSettings(TArchiveSerializer& writer)
{
    // The configuration lives in its preset storage, not in the settings file.
    SetCurrentAudioConnectionsConfig(nullptr);
    const TAudioStreamingSettings& settings = AudioStreamingSettings();
    writer.writeBool(settings.masterSectionPlayback, "MSPlay");
    writer.writeInt(settings.selectedSpeakerIndex, "isp");
    TArchiveWriteSection section(writer, "spg");
    writer.writeDouble(settings.speakerGain, "itm");
}

namespace {

class TAutoSetting_AudioStreamingSettings final : public TAutoSetting
{
public:
    TAutoSetting_AudioStreamingSettings()
        : TAutoSetting(200, "AudioStreamingSettings", 7)
    {
    }
    void read(TArchiveDeserializer& reader) override { ReadAudioStreamingSettings(reader); }
    void write(TArchiveSerializer& writer) override { WriteAudioStreamingSettings(writer); }
};

TAutoSetting_AudioStreamingSettings audioStreamingSettingsGroup;

} // namespace
