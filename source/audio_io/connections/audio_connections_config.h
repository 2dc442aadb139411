#pragma once

// TAudioConnectionsConfig: how the program's audio reaches the hardware -
// the output device, the user's names of its ports, the playback, recording
// and external-effect buses, the preferred sample rate and the driver and
// streaming settings. One instance is current from the loading of the
// settings until their saving at exit; the device layer applies it, the
// patch bay and the output stream read it, the dialogs edit it.
//
// The configuration is a preset kept below "Presets/Audio Connections" with
// the key "AudioStreaming". The preset files and the preset's common fields
// belong to the dialogs layer, which installs an IAudioConnectionsPresetStore
// at start-up; without one the configuration keeps its values in memory only.
//
// Main thread: the configuration has no lock of its own.

#include "source/audio_io/connections/bus_types.h"
#include "source/audio_io/connections/tolvex_device.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>

class TArchiveDeserializer;
class TArchiveSerializer;
class TChannelLayout;
struct TArchiveKey;

inline constexpr int64_t kMainPlaybackBusId = 1;
inline constexpr int64_t kMainRecordingBusId = 1000;
// Offered in choices for "Master Section Playback Processing"; no bus has it.
inline constexpr int64_t kMasterSectionPlaybackBusId = 100;

inline constexpr char kAudioConnectionsPresetKey[] = "AudioStreaming";
inline constexpr char kAudioConnectionsPresetFolder[] = "Presets/Audio Connections";

// How the queue hands blocks to the device at a rate and device block size.
struct TStreamingBlockLayout
{
    int32_t queueBlockSize = 0; // frames per queue block, a power of two
    int32_t guardBlocks = 0; // queue length in device blocks
};

class TAudioConnectionsConfig
{
public:
    TAudioConnectionsConfig();

    std::unique_ptr<TAudioConnectionsConfig> clone() const;
    static std::unique_ptr<TAudioConnectionsConfig> createDefault();
    void setDefaultValues();

    // Any field differs (bus lists entry by entry; the second name of an
    // external-effect bus is not compared).
    bool differs(const TAudioConnectionsConfig& other) const;
    // The device, the three bus lists or a fade flag differ.
    bool routingDiffers(const TAudioConnectionsConfig& other) const;

    // The section under key. A configuration that is not normalised is
    // written as its normalised copy; this one stays unchanged.
    void writeTo(TArchiveSerializer& writer, const TArchiveKey& key) const;
    // False, and nothing changed, when the section is missing. Normalises.
    bool readFrom(TArchiveDeserializer& reader, const TArchiveKey& key);

    // Main buses first, their categories right, invalid ids dropped, ports
    // outside a bus's layout removed, each main category held once.
    void normalize();
    bool ensureMainBuses();
    // True when the main playback bus was (re)made: missing or below two ports.
    bool ensureMainPlaybackBus();
    // True when the main recording bus was (re)made: missing or without ports.
    bool ensureMainRecordingBus();
    void resetMainPlaybackBus();
    void resetMainRecordingBus();
    // Removes port entries outside 0 .. count - 1.
    void limitBusPorts(int32_t outputPorts, int32_t inputPorts);

    // The user's name, else the device's, else empty.
    QString portName(const TTolvexDevice& device, bool output, int32_t port) const;
    void dumpToLog() const;

    QString playbackBusName(int64_t id) const;
    QString recordingBusName(int64_t id) const;
    // (1, main name) when withMainBus, (100, master section) when
    // withMasterSection, then the buses of the category (none for -1000).
    QList<QPair<int64_t, QString>> playbackBusChoices(int32_t category, bool withMainBus, bool withMasterSection) const;
    // Buses with at least minimumChannels ports when that is above 0.
    QList<QPair<int64_t, QString>> recordingBusChoices(int32_t minimumChannels) const;
    // Removes the ids no playback bus has; the number removed.
    int removeUnknownPlaybackBusIds(QList<int64_t>& ids) const;
    bool hasRecordingBus(int64_t id) const { return recordingBuses.contains(id); }
    int32_t recordingBusChannelCount(int64_t id) const;
    // First of the three reference-listen ids next to base (1: 2 to 4, 100: 101
    // to 103) that no track uses; 0 when all are used or base is another id.
    static int64_t nextFreeReferenceListenBusId(const QList<int64_t>& usedIds, int64_t base);
    // Sorted device ports of every external-effect send / of the main playback bus.
    std::set<int16_t> externalFxSendPorts() const;
    std::set<int16_t> mainPlaybackBusPorts() const;
    // The first recording bus (not excluded) of exactly that many channels
    // whose every port is assigned; 0 when none.
    int64_t findRecordingBusForChannels(int32_t channels, const std::set<int64_t>& excludedIds) const;
    TStreamingBlockLayout streamingBlockLayout(int32_t sampleRate, int32_t deviceBlockSize) const;
    // Whether a stream of that layout may start on the main playback bus;
    // asks the user (through the installed interface) when the bus has too
    // few ports.
    bool checkMainPlaybackBusForStream(const TChannelLayout& layout);
    // Takes the new device when the configured one is not a known device.
    void replaceMissingOutputDevice(const TTolvexDevice& newDevice);
    // The known device (the cached device list) with exactly that id, or null.
    static const TTolvexDevice* findKnownDevice(const QByteArray& deviceId) { return FindKnownDevice(deviceId); }
    // The speakers of a bus's port map in channel order, or ordered by device port.
    static TSpeakerMap::Ptr speakerMapOfBus(const TChannelPortMap& ports) { return ports.speakerMap(); }
    static TSpeakerMap::Ptr speakerMapInPortOrder(const TChannelPortMap& ports) { return ports.speakerMapInPortOrder(); }
    // Whether the name is one of the two generic drivers (letter case ignored).
    static bool isGenericAsioDriverName(const QByteArray& name);
    // findRecordingBusForChannels of the current configuration; the main
    // recording bus (1000) without one or when no bus fits.
    static int64_t recordingBusForChannels(int32_t channels, const std::set<int64_t>& excludedIds);

    QByteArray outputDeviceId;
    QString outputDeviceName;
    QStringList inputPortNames;
    QStringList outputPortNames;
    TPlaybackBusList playbackBuses;
    TRecordingBusList recordingBuses;
    TExternalFxBusList externalFxBuses;
    int32_t preferredSampleRate = 44100;
    int32_t sampleRateTimeout = 1000; // milliseconds
    int32_t recordingLatency = 0; // frames
    bool adjustRecordingLatency = true;
    int64_t asioGuardMs = 75;
    int32_t releaseDriverPolicy = 2;
    bool playbackFadeIn = true;
    bool playbackFadeOut = true;

private:
    void writeFields(TArchiveSerializer& writer, const TArchiveKey& key) const;
    // Removes the ports whose channel the layout lacks.
    static void applyLayoutToPorts(TChannelPortMap& ports, int32_t layout);
    // A bus read without a usable layout gets the layout of its channels.
    static void fixBusLayout(TChannelPortMap& ports, int32_t& layout);
};

// The start-up switch "NoExchange" (no link with the companion sequencer),
// set by the application when it reads its start-up settings; a new
// configuration then does not release its driver (policy 0 instead of 2).
void SetNoExchangeStartupSwitch(bool on);
bool NoExchangeStartupSwitch();

// The preset side of the configuration, installed by the dialogs layer.
class IAudioConnectionsPresetStore
{
public:
    virtual ~IAudioConnectionsPresetStore() = default;
    // The preset's common fields in the section "bas" of the configuration.
    virtual void writeCommon(const TAudioConnectionsConfig& config, TArchiveSerializer& writer, int32_t extra) = 0;
    virtual void readCommon(TAudioConnectionsConfig& config, TArchiveDeserializer& reader, int32_t extra) = 0;
    // Loads the stored current state; false leaves the defaults.
    virtual bool loadCurrentState(TAudioConnectionsConfig& config) = 0;
    virtual bool saveUnderDefaultName(const TAudioConnectionsConfig& config) = 0;
};
// Null restores none. Main thread, at start-up.
void InstallAudioConnectionsPresetStore(IAudioConnectionsPresetStore* store);
IAudioConnectionsPresetStore* AudioConnectionsPresetStore();

// What the playback start asks of the user interface when the main
// playback bus has too few ports; installed by the user interface.
class IAudioConnectionsQuestions
{
public:
    virtual ~IAudioConnectionsQuestions() = default;
    // The master section's routing value; -1 without a master section.
    virtual int32_t masterSectionRouting() const = 0;
    // 1 continue, 2 open the audio connections, 3 mix to stereo, or a remembered answer.
    virtual int32_t askMonoStereoRouting(int32_t layoutCode) = 0;
    // Queued calls on the application object.
    virtual void openAudioConnectionsDialog() = 0;
    virtual void mixToStereoAndPlay() = 0;
    // Marks the calling thread's context so that the queue does not report the refused start.
    virtual void suppressErrorReports() = 0;
};
void InstallAudioConnectionsQuestions(IAudioConnectionsQuestions* questions);

// The current configuration: null before the settings are read and after
// they are written.
TAudioConnectionsConfig* CurrentAudioConnectionsConfig();
// Takes the configuration (null clears it).
void SetCurrentAudioConnectionsConfig(std::unique_ptr<TAudioConnectionsConfig> config);

// The streaming settings besides the configuration (group "AudioStreamingSettings").
struct TAudioStreamingSettings
{
    bool masterSectionPlayback = true; // "MSPlay"
    int32_t selectedSpeakerIndex = 0; // "isp"
    double speakerGain = 1.0; // "spg" / "itm"
};
TAudioStreamingSettings& AudioStreamingSettings();
// The group's read and write (also called by tests).
void ReadAudioStreamingSettings(TArchiveDeserializer& reader);
void WriteAudioStreamingSettings(TArchiveSerializer& writer);
