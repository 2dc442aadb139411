#include "source/audio_io/connections/audio_connections_config.h"

#include "audio_types/channel_layout.h"
#include "audio_types/layout_registry.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_qt_values.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/archives/archive_text_values.h"
#include "foundation/containers/object_id.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

class AudioConnectionsConfig : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }

    // A valid bus id, as the dialog makes them.
    static int64_t ObjectId(int64_t offset) { return ReferenceObjectId() + 1000 + offset; }

    static QByteArray Written(const TAudioConnectionsConfig& config)
    {
        TArchiveSerializer writer(0, "Test");
        config.writeTo(writer, "cfg");
        return writer.data();
    }
    static TAudioConnectionsConfig ReadBack(const QByteArray& bytes, bool* found = nullptr)
    {
        TAudioConnectionsConfig config;
        TArchiveDeserializer reader(0, bytes, false, false);
        const bool exists = config.readFrom(reader, "cfg");
        if (found)
            *found = exists;
        return config;
    }
    // An archive written key by key, as older versions or damage leave them.
    static QByteArray Handmade(const std::function<void(TArchiveSerializer&)>& body)
    {
        TArchiveSerializer writer(0, "Test");
        {
            TArchiveWriteSection section(writer, "cfg");
            body(writer);
        }
        return writer.data();
    }
    // A playback bus list of the given (id, category, ports) entries, with names.
    static void WritePlaybackList(TArchiveSerializer& writer,
                                  const std::vector<std::tuple<int64_t, int32_t, int32_t>>& buses)
    {
        TArchiveWriteSection list(writer, "pc");
        writer.writeInt(int32_t(buses.size()), "cnt");
        for (int i = 0; i < int(buses.size()); ++i) {
            writer.writeInt64(std::get<0>(buses[std::size_t(i)]), TArchiveKey("key", i));
            TArchiveWriteSection bus(writer, TArchiveKey("val", i));
            TChannelPortMap ports{{0, 0}, {1, 1}};
            ports.writeTo(writer, "ch");
            writer.writeInt(std::get<1>(buses[std::size_t(i)]), "cat");
            writer.writeInt(std::get<2>(buses[std::size_t(i)]), "lay");
            writer.writeString(QStringLiteral("bus %1").arg(i), "N");
        }
    }
};

TEST_F(AudioConnectionsConfig, EnsuringTheMainBusesMakesTheDefaultStereoBusesOnce)
{
    TAudioConnectionsConfig config;
    EXPECT_TRUE(config.playbackBuses.isEmpty());
    EXPECT_TRUE(config.recordingBuses.isEmpty());
    EXPECT_TRUE(config.ensureMainBuses());
    const TPlaybackBus* playback = config.playbackBuses.find(kMainPlaybackBusId);
    ASSERT_NE(playback, nullptr);
    EXPECT_EQ(playback->ports, (TChannelPortMap{{0, 0}, {1, 1}}));
    EXPECT_EQ(playback->name, QStringLiteral("Main Playback Bus"));
    EXPECT_EQ(PlaybackBusCategoryText(playback->category), QStringLiteral("Main"));
    EXPECT_EQ(playback->layout, 1);
    const TRecordingBus* recording = config.recordingBuses.find(kMainRecordingBusId);
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(recording->ports, (TChannelPortMap{{0, 0}, {1, 1}}));
    EXPECT_EQ(recording->name, QStringLiteral("Main Recording Bus"));
    EXPECT_FALSE(config.ensureMainBuses());
}

TEST_F(AudioConnectionsConfig, AMainPlaybackBusOfOnePortIsReplacedAMainRecordingBusOfOneIsKept)
{
    TAudioConnectionsConfig config;
    TPlaybackBus thin;
    thin.ports.insert(0, 5);
    config.playbackBuses.insertOrAssign(kMainPlaybackBusId, thin);
    TRecordingBus mono;
    mono.ports.insert(33, 3);
    mono.layout = 0;
    config.recordingBuses.insertOrAssign(kMainRecordingBusId, mono);
    EXPECT_TRUE(config.ensureMainPlaybackBus());
    EXPECT_EQ(config.playbackBuses.find(kMainPlaybackBusId)->ports.size(), 2);
    EXPECT_FALSE(config.ensureMainRecordingBus());
    EXPECT_EQ(config.recordingBuses.find(kMainRecordingBusId)->ports, (TChannelPortMap{{33, 3}}));
}

TEST_F(AudioConnectionsConfig, AWrittenConfigurationReadsBackEqual)
{
    TAudioConnectionsConfig config;
    config.ensureMainBuses();
    config.outputDeviceId = QByteArray("loopback-7");
    config.outputDeviceName = QStringLiteral("Loopback ü");
    config.inputPortNames = {QStringLiteral("Mic"), QString(), QStringLiteral("Line")};
    config.outputPortNames = {QStringLiteral("Monitors L")};
    TPlaybackBus reference;
    reference.ports = TChannelPortMap{{0, 2}, {1, 3}};
    reference.name = QStringLiteral("Reference");
    reference.category = PlaybackBusCategory::kReferenceTrack;
    config.playbackBuses.insertOrAssign(ObjectId(1), reference);
    TRecordingBus mono;
    mono.ports.insert(kSpeakerMono, 4);
    mono.layout = 0;
    mono.name = QStringLiteral("Mic Mono 1");
    config.recordingBuses.insertOrAssign(ObjectId(2), mono);
    TExternalFxBus outboard;
    outboard.sends = TChannelPortMap{{0, 6}, {1, 7}};
    outboard.returns = TChannelPortMap{{0, 2}, {1, 3}};
    outboard.name = QStringLiteral("Compressor");
    outboard.secondName = QStringLiteral("Rack 2");
    outboard.latency = 64;
    config.externalFxBuses.insertOrAssign(ObjectId(3), outboard);
    config.preferredSampleRate = 96000;
    config.sampleRateTimeout = 2500;
    config.recordingLatency = 37;
    config.adjustRecordingLatency = false;
    config.asioGuardMs = 120;
    config.releaseDriverPolicy = 1;
    config.playbackFadeIn = false;
    config.playbackFadeOut = false;

    bool found = false;
    const TAudioConnectionsConfig read = ReadBack(Written(config), &found);
    EXPECT_TRUE(found);
    EXPECT_FALSE(read.differs(config));
    EXPECT_EQ(read.outputDeviceId, config.outputDeviceId);
    EXPECT_EQ(read.externalFxBuses.find(ObjectId(3))->secondName, QStringLiteral("Rack 2"));
}

TEST_F(AudioConnectionsConfig, AMissingSectionLeavesTheConfigurationAsItWas)
{
    TAudioConnectionsConfig config;
    config.preferredSampleRate = 48000;
    TArchiveSerializer writer(0, "Test");
    const QByteArray bytes = writer.data();
    TArchiveDeserializer reader(0, bytes, false, false);
    EXPECT_FALSE(config.readFrom(reader, "cfg"));
    EXPECT_EQ(config.preferredSampleRate, 48000);
}

TEST_F(AudioConnectionsConfig, ReadingNormalisesTheBusLists)
{
    struct TCase
    {
        const char* name;
        std::vector<std::tuple<int64_t, int32_t, int32_t>> stored; // id, category, layout
        std::vector<std::pair<int64_t, int32_t>> expected; // id, category, in list order
    };
    const std::vector<TCase> cases = {
        {"no main bus empties the list", {{ObjectId(1), 0, 1}}, {}},
        {"an id below the minimum object id is dropped", {{1, 0, 1}, {5, -1, 1}}, {{1, 0}}},
        {"a main category is held once", {{1, 0, 1}, {ObjectId(1), 1, 1}, {ObjectId(2), 1, 1}},
         {{1, 0}, {ObjectId(1), 1}, {ObjectId(2), PlaybackBusCategory::kUnused}}},
        {"the main bus is always Main", {{1, PlaybackBusCategory::kReferenceTrack, 1}}, {{1, 0}}},
        {"the main bus moves to the front", {{ObjectId(1), -1, 1}, {1, 0, 1}}, {{1, 0}, {ObjectId(1), -1}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TAudioConnectionsConfig read = ReadBack(Handmade([&](TArchiveSerializer& writer) {
            WritePlaybackList(writer, c.stored);
        }));
        std::vector<std::pair<int64_t, int32_t>> got;
        for (const auto& [id, bus] : read.playbackBuses)
            got.emplace_back(id, bus.category);
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(AudioConnectionsConfig, ABusWithoutLayoutGetsTheLayoutOfItsChannelsAndUnnamedBusesGetNames)
{
    const TAudioConnectionsConfig read = ReadBack(Handmade([](TArchiveSerializer& writer) {
        TArchiveWriteSection list(writer, "pc");
        writer.writeInt(3, "cnt");
        const int64_t ids[] = {1, ObjectId(1), ObjectId(2)};
        for (int i = 0; i < 3; ++i) {
            writer.writeInt64(ids[i], TArchiveKey("key", i));
            TArchiveWriteSection bus(writer, TArchiveKey("val", i));
            TChannelPortMap{{0, 0}, {1, 1}}.writeTo(writer, "ch");
            writer.writeInt(i == 0 ? 0 : -1, "cat");
        }
    }));
    ASSERT_EQ(read.playbackBuses.size(), 3);
    EXPECT_EQ(read.playbackBuses.at(0).second.layout, kLayoutStereo);
    EXPECT_EQ(read.playbackBuses.at(0).second.name, QStringLiteral("Stereo"));
    EXPECT_EQ(read.playbackBuses.at(2).second.name, QStringLiteral("Bus #3"));
}

TEST_F(AudioConnectionsConfig, PortsOutsideABussLayoutAreRemoved)
{
    TAudioConnectionsConfig config;
    config.ensureMainBuses();
    TPlaybackBus bus;
    bus.ports = TChannelPortMap{{0, 0}, {1, 1}, {kSpeakerCenter, 2}};
    bus.layout = kLayoutStereo;
    config.playbackBuses.insertOrAssign(ObjectId(1), bus);
    config.normalize();
    EXPECT_EQ(config.playbackBuses.find(ObjectId(1))->ports, (TChannelPortMap{{0, 0}, {1, 1}}));
}

TEST_F(AudioConnectionsConfig, WritingStoresTheNormalisedFormAndLeavesTheObjectUnchanged)
{
    TAudioConnectionsConfig config;
    TPlaybackBus stray;
    stray.ports = TChannelPortMap{{0, 0}, {1, 1}};
    config.playbackBuses.insertOrAssign(ObjectId(1), stray); // no main bus: not normalised
    const QByteArray bytes = Written(config);
    EXPECT_EQ(config.playbackBuses.size(), 1) << "the object written keeps its buses";
    TArchiveDeserializer reader(0, bytes, false, false);
    TArchiveReadSection section(reader, "cfg");
    ASSERT_TRUE(section.exists());
    EXPECT_FALSE(reader.hasKey("pc")) << "the stored list is the normalised, empty one";
}

TEST_F(AudioConnectionsConfig, OlderDeviceTagsAreRead)
{
    const TAudioConnectionsConfig read = ReadBack(Handmade([](TArchiveSerializer& writer) {
        writer.writeBytes(QByteArray("old-id"), "oid");
        ArchiveWriteUtf8String(QStringLiteral("Old Name ä"), writer, "odn");
    }));
    EXPECT_EQ(read.outputDeviceId, QByteArray("old-id"));
    EXPECT_EQ(read.outputDeviceName, QStringLiteral("Old Name ä"));
    const TAudioConnectionsConfig newer = ReadBack(Handmade([](TArchiveSerializer& writer) {
        ArchiveWriteTextBytes("new-id", writer, "Oid");
        writer.writeBytes(QByteArray("old-id"), "oid");
        writer.writeString(QStringLiteral("New"), "Odn");
    }));
    EXPECT_EQ(newer.outputDeviceId, QByteArray("new-id"));
    EXPECT_EQ(newer.outputDeviceName, QStringLiteral("New"));
}

TEST_F(AudioConnectionsConfig, DamagedArchivesNeverCrashTheReader)
{
    TAudioConnectionsConfig config;
    config.ensureMainBuses();
    const QByteArray good = Written(config);
    // A lying count: more entries announced than there are.
    const TAudioConnectionsConfig lying = ReadBack(Handmade([](TArchiveSerializer& writer) {
        TArchiveWriteSection list(writer, "pc");
        writer.writeInt(0x7FFFFFFF, "cnt");
        writer.writeInt64(1, "key");
        TArchiveWriteSection bus(writer, "val");
        TChannelPortMap{{0, 0}, {1, 1}}.writeTo(writer, "ch");
    }));
    EXPECT_EQ(lying.playbackBuses.size(), 1);
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        QByteArray damaged = good;
        if (round % 2 == 0)
            damaged.truncate(int(random() % uint32_t(good.size())));
        for (int flips = 0; flips < 4 && !damaged.isEmpty(); ++flips)
            damaged[int(random() % uint32_t(damaged.size()))] = char(random());
        ReadBack(damaged); // must neither crash nor read out of bounds
    }
}

TEST_F(AudioConnectionsConfig, StreamingBlockLayoutFollowsRateAndDeviceBlock)
{
    struct TCase
    {
        int32_t rate;
        int32_t block;
        int64_t guardMs;
        int32_t queueBlock;
        int32_t guardBlocks;
    };
    const TCase cases[] = {
        {44100, 64, 75, 256, 52},
        {192000, 512, 75, 1024, 28},
        {1000000, 64, 75, 4096, 1172},
        {48000, 256, 1, 256, 3},
        {8000, 32, 75, 128, 19},
        {44100, 1024, 75, 1024, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.rate);
        TAudioConnectionsConfig config;
        config.asioGuardMs = c.guardMs;
        const TStreamingBlockLayout layout = config.streamingBlockLayout(c.rate, c.block);
        EXPECT_EQ(layout.queueBlockSize, c.queueBlock);
        EXPECT_EQ(layout.guardBlocks, c.guardBlocks);
    }
}

TEST_F(AudioConnectionsConfig, RoutingDiffersOnlyForDeviceBusesAndFades)
{
    struct TCase
    {
        const char* name;
        std::function<void(TAudioConnectionsConfig&)> change;
        bool routing;
    };
    const std::vector<TCase> cases = {
        {"device", [](TAudioConnectionsConfig& c) { c.outputDeviceId = "other"; }, true},
        {"fade-in", [](TAudioConnectionsConfig& c) { c.playbackFadeIn = false; }, true},
        {"bus port", [](TAudioConnectionsConfig& c) { c.playbackBuses.find(1)->ports.insert(0, 9); }, true},
        {"port name", [](TAudioConnectionsConfig& c) { c.outputPortNames = {QStringLiteral("x")}; }, false},
        {"rate", [](TAudioConnectionsConfig& c) { c.preferredSampleRate = 48000; }, false},
        {"guard", [](TAudioConnectionsConfig& c) { c.asioGuardMs = 10; }, false},
        {"second name", [](TAudioConnectionsConfig& c) { c.externalFxBuses.find(7)->secondName = "y"; }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TAudioConnectionsConfig base;
        base.ensureMainBuses();
        base.externalFxBuses.insertOrAssign(7, TExternalFxBus());
        TAudioConnectionsConfig changed(base);
        c.change(changed);
        EXPECT_EQ(changed.routingDiffers(base), c.routing);
        EXPECT_EQ(changed.differs(base), std::string(c.name) != "second name");
    }
}

TEST_F(AudioConnectionsConfig, PortNamesFallBackToTheDevicesNames)
{
    TAudioConnectionsConfig config;
    config.outputPortNames = {QStringLiteral("Monitor L"), QString()};
    TTolvexDevice device;
    device.outputPortNames = {QStringLiteral("Out 1"), QStringLiteral("Out 2"), QStringLiteral("Out 3")};
    EXPECT_EQ(config.portName(device, true, 0), QStringLiteral("Monitor L"));
    EXPECT_EQ(config.portName(device, true, 1), QStringLiteral("Out 2"));
    EXPECT_EQ(config.portName(device, true, 2), QStringLiteral("Out 3"));
    EXPECT_EQ(config.portName(device, true, 3), QString());
    EXPECT_EQ(config.portName(device, false, 0), QString());
}

TEST_F(AudioConnectionsConfig, ChoicesAndLookUpsOfBuses)
{
    TAudioConnectionsConfig config;
    config.ensureMainBuses();
    TPlaybackBus reference;
    reference.name = QStringLiteral("Ref");
    reference.category = PlaybackBusCategory::kReferenceTrack;
    config.playbackBuses.insertOrAssign(ObjectId(1), reference);
    using TChoices = QList<QPair<int64_t, QString>>;
    EXPECT_EQ(config.playbackBusChoices(PlaybackBusCategory::kReferenceTrack, true, true),
              (TChoices{{1, QStringLiteral("Main Playback Bus")},
                        {100, QStringLiteral("Master Section Playback Processing")},
                        {ObjectId(1), QStringLiteral("Ref")}}));
    EXPECT_EQ(config.playbackBusChoices(-1000, false, false), TChoices{});
    EXPECT_EQ(config.playbackBusChoices(PlaybackBusCategory::kMain, false, false), TChoices{})
        << "the main bus comes only through withMainBus";

    TRecordingBus mono;
    mono.ports.insert(kSpeakerMono, 3);
    mono.layout = 0;
    mono.name = QStringLiteral("Mono");
    config.recordingBuses.insertOrAssign(ObjectId(2), mono);
    EXPECT_EQ(config.recordingBusChoices(2).size(), 1);
    EXPECT_EQ(config.recordingBusChoices(0).size(), 2);
    EXPECT_EQ(config.findRecordingBusForChannels(1, {}), ObjectId(2));
    EXPECT_EQ(config.findRecordingBusForChannels(1, {ObjectId(2)}), 0);
    EXPECT_EQ(config.findRecordingBusForChannels(2, {}), kMainRecordingBusId);
    EXPECT_EQ(config.recordingBusChannelCount(ObjectId(2)), 1);
    EXPECT_EQ(config.recordingBusChannelCount(ObjectId(9)), 0);

    QList<int64_t> ids{5, 1, ObjectId(1), 77};
    EXPECT_EQ(config.removeUnknownPlaybackBusIds(ids), 2);
    EXPECT_EQ(ids, (QList<int64_t>{1, ObjectId(1)}));
}

TEST_F(AudioConnectionsConfig, TheNextFreeReferenceListenBusIdIsTheFirstUnusedOfThree)
{
    struct TCase
    {
        QList<int64_t> used;
        int64_t base;
        int64_t expected;
    };
    const TCase cases[] = {
        {{}, 1, 2}, {{2, 3}, 1, 4}, {{2, 3, 4}, 1, 0}, {{101}, 100, 102}, {{}, 7, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TAudioConnectionsConfig::nextFreeReferenceListenBusId(c.used, c.base), c.expected);
}

TEST_F(AudioConnectionsConfig, LimitingBusPortsDropsPortsTheDeviceLacks)
{
    TAudioConnectionsConfig config;
    TPlaybackBus bus;
    bus.ports = TChannelPortMap{{0, 0}, {1, 4}, {2, -1}};
    config.playbackBuses.insertOrAssign(1, bus);
    TExternalFxBus outboard;
    outboard.sends = TChannelPortMap{{0, 3}};
    outboard.returns = TChannelPortMap{{0, 3}};
    config.externalFxBuses.insertOrAssign(ObjectId(1), outboard);
    config.limitBusPorts(4, 2);
    EXPECT_EQ(config.playbackBuses.find(1)->ports, (TChannelPortMap{{0, 0}}));
    EXPECT_EQ(config.externalFxBuses.find(ObjectId(1))->sends.size(), 1);
    EXPECT_EQ(config.externalFxBuses.find(ObjectId(1))->returns.size(), 0);
    EXPECT_EQ(config.externalFxSendPorts(), (std::set<int16_t>{3}));
}

TEST_F(AudioConnectionsConfig, AMissingOutputDeviceIsReplacedByTheNewOne)
{
    TTolvexDevice known;
    known.deviceId = "known";
    known.name = QStringLiteral("Known");
    SetKnownTolvexDevices({known});
    TAudioConnectionsConfig config;
    config.outputDeviceId = "known";
    TTolvexDevice other;
    other.deviceId = "other";
    other.name = QStringLiteral("Other");
    config.replaceMissingOutputDevice(other);
    EXPECT_EQ(config.outputDeviceId, QByteArray("known"));
    config.outputDeviceId = "gone";
    config.replaceMissingOutputDevice(other);
    EXPECT_EQ(config.outputDeviceId, QByteArray("other"));
    EXPECT_EQ(config.outputDeviceName, QStringLiteral("Other"));
    SetKnownTolvexDevices({});
}

TEST_F(AudioConnectionsConfig, AStreamOfMoreChannelsThanTheMainBusHasAsksOnce)
{
    struct TQuestions final : IAudioConnectionsQuestions
    {
        int32_t masterSectionRouting() const override { return routing; }
        int32_t askMonoStereoRouting(int32_t) override
        {
            ++asked;
            return answer;
        }
        void openAudioConnectionsDialog() override { ++dialogs; }
        void mixToStereoAndPlay() override { ++mixes; }
        void suppressErrorReports() override { ++suppressed; }
        int32_t routing = 0;
        int32_t answer = 1;
        int asked = 0;
        int dialogs = 0;
        int mixes = 0;
        int suppressed = 0;
    } questions;
    InstallAudioConnectionsQuestions(&questions);
    TAudioConnectionsConfig config;
    config.ensureMainBuses();
    const TChannelLayout six(kLayout5_1);
    EXPECT_TRUE(config.checkMainPlaybackBusForStream(TChannelLayout(kLayoutStereo)));
    EXPECT_EQ(questions.asked, 0);
    questions.answer = 2;
    EXPECT_FALSE(config.checkMainPlaybackBusForStream(six));
    EXPECT_EQ(questions.dialogs, 1);
    EXPECT_EQ(questions.suppressed, 1);
    questions.answer = 3;
    EXPECT_FALSE(config.checkMainPlaybackBusForStream(six));
    EXPECT_EQ(questions.mixes, 1);
    questions.answer = 1;
    EXPECT_TRUE(config.checkMainPlaybackBusForStream(six));
    EXPECT_TRUE(config.checkMainPlaybackBusForStream(six));
    EXPECT_EQ(questions.asked, 3) << "continue is remembered";
    EXPECT_TRUE(config.checkMainPlaybackBusForStream(TChannelLayout(kLayoutStereo)));
    questions.answer = 2;
    EXPECT_FALSE(config.checkMainPlaybackBusForStream(six)) << "a fitting stream forgets the choice";
    questions.routing = 6;
    EXPECT_TRUE(config.checkMainPlaybackBusForStream(six)) << "the master section routes it itself";
    InstallAudioConnectionsQuestions(nullptr);
}

TEST_F(AudioConnectionsConfig, TheSettingsGroupReadsTheStreamingValuesAndDropsTheConfigurationAtExit)
{
    {
        TArchiveSerializer writer(0, "Settings");
        writer.writeBool(false, "MSPlay");
        writer.writeInt(2, "isp");
        TArchiveWriteSection gain(writer, "spg");
        writer.writeDouble(0.5, "itm");
        const QByteArray bytes = writer.data();
        TArchiveDeserializer reader(0, bytes, false, false);
        ReadAudioStreamingSettings(reader);
    }
    ASSERT_NE(CurrentAudioConnectionsConfig(), nullptr);
    EXPECT_FALSE(AudioStreamingSettings().masterSectionPlayback);
    EXPECT_EQ(AudioStreamingSettings().selectedSpeakerIndex, 2);
    EXPECT_EQ(AudioStreamingSettings().speakerGain, 0.5);
    {
        TArchiveSerializer writer(0, "Settings");
        const QByteArray bytes = writer.data();
        TArchiveDeserializer reader(0, bytes, false, false);
        ReadAudioStreamingSettings(reader);
    }
    EXPECT_TRUE(AudioStreamingSettings().masterSectionPlayback);
    EXPECT_EQ(AudioStreamingSettings().speakerGain, 1.0) << "a missing gain reads as 0, which means 1";
    TArchiveSerializer writer(0, "Settings");
    WriteAudioStreamingSettings(writer);
    EXPECT_EQ(CurrentAudioConnectionsConfig(), nullptr);
    EXPECT_EQ(TAudioConnectionsConfig::recordingBusForChannels(2, {}), kMainRecordingBusId);
}

TEST(TolvexDeviceRecord, RoundTripAndOlderTags)
{
    TTolvexDevice device;
    device.deviceId = "id-1";
    device.name = QStringLiteral("Card");
    device.inputPortNames = {QStringLiteral("In 1")};
    device.outputPortNames = {QStringLiteral("Out 1"), QStringLiteral("Out 2")};
    TArchiveSerializer writer(0, "Test");
    device.writeTo(writer, "dev");
    {
        TArchiveWriteSection old(writer, "old");
        writer.writeString(QStringLiteral("Older"), "nam");
        writer.writeBytes(QByteArray("bin-id"), "did");
    }
    const QByteArray bytes = writer.data();
    TArchiveDeserializer reader(0, bytes, false, false);
    TTolvexDevice read;
    ASSERT_TRUE(read.readFrom(reader, "dev"));
    EXPECT_EQ(read, device);
    TTolvexDevice older;
    ASSERT_TRUE(older.readFrom(reader, "old"));
    EXPECT_EQ(older.name, QStringLiteral("Older"));
    EXPECT_EQ(older.deviceId, QByteArray("bin-id"));
    EXPECT_FALSE(older.readFrom(reader, "none"));
}

TEST(PlaybackBusCategories, HaveTheirTexts)
{
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Main"}, {1, "Main 2"}, {7, "Main 8"}, {-1, "ReferenceTrack"}, {-2, "BeforeArc"}, {-3, "Unused"},
        {8, "???"}, {-4, "???"},
    };
    for (const auto& [category, text] : cases)
        EXPECT_EQ(PlaybackBusCategoryText(category), QString::fromLatin1(text));
}

TEST(GenericDriverNames, AreRecognisedIgnoringCase)
{
    EXPECT_TRUE(TAudioConnectionsConfig::isGenericAsioDriverName("generic low latency asio driver"));
    EXPECT_FALSE(TAudioConnectionsConfig::isGenericAsioDriverName("Some Card"));
}

} // namespace
