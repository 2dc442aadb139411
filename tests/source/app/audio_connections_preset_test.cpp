#include "source/app/audio_connections_preset.h"

#include "audio_types/layout_registry.h"
#include "audio_types/speaker_map.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/containers/object_id.h"
#include "foundation/paths/path.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <vector>

namespace {

// The store over a preset root of the test's own, installed as the program
// installs its store; the settings group's read and write stand in for the
// start and the exit of the program.
class AudioConnectionsPresets : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        InstallAudioConnectionsPresetStore(&m_store);
    }
    void TearDown() override
    {
        InstallAudioConnectionsPresetStore(nullptr);
        SetCurrentAudioConnectionsConfig(nullptr);
    }

    QString currentStatePath() const
    {
        TAudioConnectionsPreset preset;
        preset.setCustomRoot(m_root.path());
        return TPath(preset.lastStatePath(QString())).toSystemPath();
    }

    // What the settings group leaves current when the program starts.
    static TAudioConnectionsConfig StartProgram()
    {
        TArchiveDeserializer settings(0, true);
        ReadAudioStreamingSettings(settings);
        const TAudioConnectionsConfig* config = CurrentAudioConnectionsConfig();
        EXPECT_NE(config, nullptr);
        return config ? *config : TAudioConnectionsConfig();
    }
    static void QuitProgram()
    {
        TArchiveSerializer settings(0, "GlobalObjects");
        WriteAudioStreamingSettings(settings);
    }

    // A configuration far from the defaults, normalised as a stored one is.
    static TAudioConnectionsConfig Changed()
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
        config.playbackBuses.insertOrAssign(ReferenceObjectId() + 1001, reference);
        TRecordingBus mono;
        mono.ports.insert(kSpeakerMono, 4);
        mono.layout = 0;
        mono.name = QStringLiteral("Mic Mono 1");
        config.recordingBuses.insertOrAssign(ReferenceObjectId() + 1002, mono);
        TExternalFxBus outboard;
        outboard.sends = TChannelPortMap{{0, 6}, {1, 7}};
        outboard.returns = TChannelPortMap{{0, 2}, {1, 3}};
        outboard.name = QStringLiteral("Compressor");
        outboard.latency = 64;
        config.externalFxBuses.insertOrAssign(ReferenceObjectId() + 1003, outboard);
        config.preferredSampleRate = 96000;
        config.sampleRateTimeout = 2500;
        config.recordingLatency = 37;
        config.adjustRecordingLatency = false;
        config.asioGuardMs = 120;
        config.releaseDriverPolicy = 1;
        config.playbackFadeIn = false;
        config.playbackFadeOut = false;
        config.normalize();
        return config;
    }

    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_root;
    TAudioConnectionsPresetStore m_store{m_root.path()};
};

TEST_F(AudioConnectionsPresets, AStoredConfigurationIsCurrentAgainAtTheNextStart)
{
    EXPECT_FALSE(StartProgram().differs(*TAudioConnectionsConfig::createDefault()));

    const TAudioConnectionsConfig changed = Changed();
    *CurrentAudioConnectionsConfig() = changed;
    ASSERT_TRUE(m_store.saveUnderDefaultName(*CurrentAudioConnectionsConfig()));
    ASSERT_TRUE(QFileInfo::exists(currentStatePath()));
    QuitProgram();
    EXPECT_EQ(CurrentAudioConnectionsConfig(), nullptr);

    const TAudioConnectionsConfig first = StartProgram();
    EXPECT_FALSE(first.differs(changed));
    QuitProgram();
    // Starting and quitting again neither loses nor changes it.
    EXPECT_FALSE(StartProgram().differs(changed));

    TAudioConnectionsConfig fresh;
    ASSERT_TRUE(m_store.loadCurrentState(fresh));
    EXPECT_FALSE(fresh.differs(changed));
    EXPECT_FALSE(fresh.routingDiffers(changed));
}

TEST_F(AudioConnectionsPresets, TheFileIsAPresetOfItsClassWithItsCommonFields)
{
    ASSERT_TRUE(m_store.saveUnderDefaultName(Changed()));
    TArchiveDeserializer reader(0, currentStatePath(), true, true);
    EXPECT_EQ(reader.archiveName(), QByteArray(kAudioConnectionsPresetKey));
    TArchiveReadSection preset(reader, "pre");
    ASSERT_TRUE(preset.exists());
    TArchiveReadSection common(reader, "bas");
    EXPECT_TRUE(common.exists());

    // A preset of the class reads the file like any other preset file.
    TAudioConnectionsPreset loaded;
    loaded.setCustomRoot(m_root.path());
    ASSERT_TRUE(loaded.loadLastState(true, QString()));
    EXPECT_FALSE(loaded.differs(Changed()));
}

TEST_F(AudioConnectionsPresets, AConfigurationWrittenOutsideAPresetStillReadsBack)
{
    // Copies of the configuration in other archives carry empty common fields.
    const TAudioConnectionsConfig changed = Changed();
    TArchiveSerializer writer(0, "Test");
    changed.writeTo(writer, "cfg");
    TAudioConnectionsConfig read;
    TArchiveDeserializer reader(0, writer.data(), false, false);
    ASSERT_TRUE(read.readFrom(reader, "cfg"));
    EXPECT_FALSE(read.differs(changed));
}

TEST_F(AudioConnectionsPresets, ADamagedOrForeignStoredStateLeavesTheDefaults)
{
    const QByteArray valid = [] {
        TAudioConnectionsPreset preset(Changed());
        QByteArray bytes;
        EXPECT_TRUE(preset.ap_save(nullptr, QString(), kLoadByUser, false, &bytes));
        return bytes;
    }();
    ASSERT_GT(valid.size(), 16);
    const QByteArray foreign = [] {
        TArchiveSerializer writer(0, "MultiAudioFileFormat");
        {
            TArchiveWriteSection section(writer, "pre");
            writer.writeInt(48000, "psr");
        }
        return writer.data();
    }();

    struct TCase
    {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<TCase> cases = {
        {"empty file", QByteArray()},
        {"text", QByteArray("not an archive at all\n")},
        {"zeros", QByteArray(512, '\0')},
        {"cut after the header", valid.left(12)},
        {"cut in the middle", valid.left(valid.size() / 2)},
        {"another class", foreign},
    };
    const TAudioConnectionsConfig defaults = *TAudioConnectionsConfig::createDefault();
    for (const TCase& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        WriteFile(currentStatePath(), damaged.bytes);
        ASSERT_TRUE(QFileInfo::exists(currentStatePath()));

        EXPECT_FALSE(StartProgram().differs(defaults));
        QuitProgram();
        TAudioConnectionsConfig config = Changed();
        EXPECT_FALSE(m_store.loadCurrentState(config));
        EXPECT_FALSE(config.differs(Changed())) << "a failed load changed the configuration";
        // The file is left for the user; nothing removes it.
        EXPECT_EQ(ReadFile(currentStatePath()), damaged.bytes);
    }

    // A later save replaces the damaged file with a good one.
    ASSERT_TRUE(m_store.saveUnderDefaultName(Changed()));
    EXPECT_FALSE(StartProgram().differs(Changed()));
}

} // namespace
