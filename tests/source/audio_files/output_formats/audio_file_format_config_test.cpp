#include "source/audio_files/output_formats/audio_file_format_config.h"

#include "source/audio_files/formats/file_runtime_format.h"
#include "source/audio_files/output_formats/output_extensions.h"
#include "tests/source/audio_files/output_formats/format_test_entries.h"
#include "audio_types/layout_registry.h"
#include "audio_types/speaker_names.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "tests/support/qt_printers.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

namespace {

QByteArray Written(const TAudioFileFormatConfig& config)
{
    TArchiveSerializer writer(0, "Test");
    config.writeTo(writer, "cfg");
    return writer.data();
}

TAudioFileFormatConfig ReadBack(const QByteArray& bytes, bool* found = nullptr)
{
    TArchiveDeserializer reader(0, bytes, true, false);
    TAudioFileFormatConfig config;
    const bool exists = config.readFrom(reader, "cfg");
    if (found)
        *found = exists;
    return config;
}

TEST(AudioFileFormatConfigTest, DefaultIsWavePcmFollowingTheSource)
{
    const TAudioFileFormatConfig config;
    EXPECT_EQ(config.fileType, 3);
    EXPECT_EQ(config.audioFormat, 3);
    EXPECT_EQ(config.fileExt, QByteArray("wav"));
    EXPECT_EQ(config.channelMode, 0);
    EXPECT_EQ(config.sampleRate, 0);
    EXPECT_EQ(config.bitDepth, 0);
    EXPECT_EQ(config.metadataPolicy, kMetadataInherit);
    EXPECT_TRUE(config.channelsAsSource && config.sampleRateAsSource && config.bitDepthAsSource);
    TMetadataOptions onlyCueMarkers;
    onlyCueMarkers.flags = {};
    onlyCueMarkers.flags[TMetadataOptions::kCueMarkers] = true;
    EXPECT_EQ(config.metadataOptions, onlyCueMarkers);
    // Without a registered Wave entry the built-in text names the type.
    EXPECT_EQ(config.contentsToTitle(true, true), QStringLiteral("Wav (PCM)"));

    // A copy is a new object for its holders.
    TAudioFileFormatConfig shared;
    shared.retain();
    const TAudioFileFormatConfig copy(shared);
    EXPECT_EQ(copy.referenceCount(), 0);
}

TEST_F(WithFormatEntries, TitlesJoinTheirParts)
{
    TAudioFileFormatConfig config;
    EXPECT_EQ(config.contentsToTitle(true, true), QStringLiteral("Wave"));
    config.channelMode = kChannelsStereo;
    config.sampleRate = 44100;
    config.bitDepth = 24;
    EXPECT_EQ(config.contentsToTitle(true, true), QStringLiteral("Wave / Stereo / 44 100 Hz / 24 bit"));
    config.channelMode = kChannelsLeft;
    config.bitDepth = -32;
    EXPECT_EQ(config.contentsToTitle(true, true), QStringLiteral("Wave / L-channel / 44 100 Hz / 32 bit float"));
    config.fileType = kMatchSourceFileType;
    EXPECT_EQ(config.contentsToTitle(true, true), QStringLiteral("Match Source File"));
    config.audioFormat = 0;
    EXPECT_TRUE(config.contentsToTitle(true, true).isEmpty());
}

TEST(AudioFileFormatConfigTest, TitlesOfUnregisteredTypes)
{
    const struct
    {
        int32_t fileType;
        int32_t audioFormat;
        bool rawTexts;
        const char* title;
    } cases[] = {
        {10, 10, true, "WMA"},
        {15, 15, true, "Ulaw"},
        {4, 4, true, "Aiff"},
        {1, 1, true, "Raw Audio File format (little endian)"},
        {2, 2, false, ""},
        {3, 15, true, "Wav (Ulaw)"},
        {3, 17, true, "Wav (Alaw)"},
        {3, 18, true, "Wav ()"},
    };
    for (const auto& c : cases) {
        TAudioFileFormatConfig config;
        config.fileType = c.fileType;
        config.audioFormat = c.audioFormat;
        EXPECT_EQ(config.contentsToTitle(c.rawTexts, true), QString::fromUtf8(c.title)) << c.fileType;
    }
}

TEST(AudioFileFormatConfigTest, ArchiveRoundTripKeepsTheValue)
{
    TAudioFileFormatConfig config;
    config.fileType = 4;
    config.audioFormat = 4;
    config.channelMode = kChannelsMultiStereo;
    config.channelsAsSource = false;
    config.sampleRate = 96000;
    config.sampleRateAsSource = false;
    config.bitDepth = -32;
    config.bitDepthAsSource = false;
    config.metadataPolicy = kMetadataSpecific;
    config.encodingSettings = QByteArray("\x01\x00\x02", 3);
    config.metadataSettings = "LIST";
    config.fileExt = "aiff";
    config.contextName = "RenderWave";
    config.metadataOptions.flags[0] = true;
    config.metadataOptions.flags[8] = true;
    bool found = false;
    const TAudioFileFormatConfig read = ReadBack(Written(config), &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(read.differs(config), 0);
    EXPECT_EQ(read.encodingSettings, config.encodingSettings);
    EXPECT_EQ(read.metadataSettings, config.metadataSettings);
    EXPECT_EQ(read.contextName, config.contextName);
    EXPECT_EQ(read.fileExt, QByteArray("aiff"));
    EXPECT_EQ(read.metadataOptions, config.metadataOptions);
    EXPECT_FALSE(read.channelsAsSource);
}

TEST(AudioFileFormatConfigTest, ZeroValuesForceTheirAsSourceFlags)
{
    TArchiveSerializer writer(0, "Test");
    {
        TArchiveWriteSection section(writer, "cfg");
        writer.writeInt(0, "cha");
        writer.writeInt(0, "sr");
        writer.writeInt(0, "bit");
        writer.writeBool(false, "chm");
        writer.writeBool(false, "sri");
        writer.writeBool(false, "bai");
    }
    const TAudioFileFormatConfig read = ReadBack(writer.data());
    EXPECT_TRUE(read.channelsAsSource);
    EXPECT_TRUE(read.sampleRateAsSource);
    EXPECT_TRUE(read.bitDepthAsSource);
}

TEST(AudioFileFormatConfigTest, OldId3BlocksOfMp3PresetsBecomeAChunk)
{
    for (const int32_t format : {8, 3}) {
        TAudioFileFormatConfig config;
        config.fileType = format;
        config.audioFormat = format;
        config.metadataSettings = "TAGabc";
        const TAudioFileFormatConfig read = ReadBack(Written(config));
        if (format == 8) {
            EXPECT_EQ(read.metadataSettings, QByteArray("id31\x06\x00\x00\x00TAGabc", 14));
        } else {
            EXPECT_EQ(read.metadataSettings, QByteArray("TAGabc"));
        }
    }
}

TEST(AudioFileFormatConfigTest, MissingOrDamagedSectionsLeaveTheValue)
{
    TAudioFileFormatConfig config;
    config.sampleRate = 22050;
    TArchiveSerializer writer(0, "Test");
    writer.writeInt(1, "other");
    TArchiveDeserializer reader(0, writer.data(), true, false);
    EXPECT_FALSE(config.readFrom(reader, "cfg"));
    EXPECT_EQ(config.sampleRate, 22050);

    // Garbage and a cut archive read as empty, never past their end.
    QByteArray whole = Written(config);
    for (const QByteArray& bytes : {QByteArray(64, '\xEE'), whole.left(whole.size() / 2), QByteArray()}) {
        TArchiveDeserializer damaged(0, bytes, true, false);
        TAudioFileFormatConfig target;
        target.sampleRate = 8000;
        if (!target.readFrom(damaged, "cfg")) {
            EXPECT_EQ(target.sampleRate, 8000);
        }
    }
}

TEST_F(WithFormatEntries, DiffersRanksTypeChangesAboveOtherChanges)
{
    const struct
    {
        const char* what;
        void (*change)(TAudioFileFormatConfig&);
        int expected;
    } cases[] = {
        {"file type", [](TAudioFileFormatConfig& c) { c.fileType = 4; c.sampleRate = 1; }, 2},
        {"audio format", [](TAudioFileFormatConfig& c) { c.audioFormat = 8; }, 2},
        {"rate as source hides the value", [](TAudioFileFormatConfig& c) { c.sampleRate = 48000; }, 0},
        {"rate fixed", [](TAudioFileFormatConfig& c) { c.sampleRateAsSource = false; c.sampleRate = 48000; }, 1},
        {"depth fixed", [](TAudioFileFormatConfig& c) { c.bitDepthAsSource = false; c.bitDepth = 24; }, 1},
        {"mode fixed", [](TAudioFileFormatConfig& c) { c.channelsAsSource = false; c.channelMode = 6; }, 1},
        {"options", [](TAudioFileFormatConfig& c) { c.metadataOptions.flags[1] = true; }, 1},
        {"policy", [](TAudioFileFormatConfig& c) { c.metadataPolicy = kMetadataNothing; }, 1},
        {"inherited metadata", [](TAudioFileFormatConfig& c) { c.metadataSettings = "x"; }, 0},
        {"extension", [](TAudioFileFormatConfig& c) { c.fileExt = "bwf"; }, 1},
        {"encoding", [](TAudioFileFormatConfig& c) { c.encodingSettings = "e"; }, 1},
        {"not stored", [](TAudioFileFormatConfig& c) { c.resamplingQuality = 3; c.channelLayoutCode = 4; }, 0},
    };
    for (const auto& c : cases) {
        const TAudioFileFormatConfig base;
        TAudioFileFormatConfig changed;
        c.change(changed);
        EXPECT_EQ(changed.differs(base), c.expected) << c.what;
    }
    TAudioFileFormatConfig a;
    TAudioFileFormatConfig b;
    a.metadataPolicy = b.metadataPolicy = kMetadataSpecific;
    b.metadataSettings = "x";
    EXPECT_EQ(a.differs(b), 1);
}

TEST(AudioFileFormatConfigTest, DefaultExtensionsByType)
{
    const struct
    {
        const char* current;
        int32_t type;
        const char* expected;
    } cases[] = {
        {"BWF", 3, "BWF"}, {"WAV", 3, "wav"}, {"", 950, "wav"},  {"ambix", 3, "ambix"}, {"pcm", 1, "pcm"},
        {"wav", 2, "raw"}, {"snd", 4, "snd"}, {"wav", 4, "aif"}, {"snd", 5, "snd"},     {"x", 10, "wma"},
        {"vox", 15, "vox"}, {"x", 16, "ogg"}, {"x", 17, "alaw"}, {"xyz", 950, "xyz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultFileExtension(c.current, c.type, nullptr, {}), QByteArray(c.expected))
            << c.current << " " << c.type;
}

TEST_F(WithFormatEntries, EntryExtensionsWin)
{
    const TFileFormatEntry* mp3 = FindFileFormatEntry(8);
    ASSERT_NE(mp3, nullptr);
    EXPECT_EQ(DefaultFileExtension("wav", 8, mp3, {}), QByteArray("mp3"));
    EXPECT_EQ(DefaultFileExtension("MP3", 8, mp3, {}), QByteArray("MP3"));
    QByteArrayList list;
    EXPECT_TRUE(FileExtensionsForType(QStringLiteral("a|b;c,d"), 950, list, {}));
    EXPECT_EQ(list, QByteArrayList({"a", "b", "c", "d"}));
    EXPECT_TRUE(FileExtensionsForType(QString(), 3, list, {}));
    EXPECT_EQ(list, QByteArrayList({"wav", "bwf", "amb", "ambix"}));
    EXPECT_FALSE(FileExtensionsForType(QString(), 950, list, {}));
}

TEST_F(WithFormatEntries, PathsTakeTheExtensionUnlessTheyHaveAnAcceptedOne)
{
    TAudioFileFormatConfig wave;
    EXPECT_EQ(wave.pathWithExtension(QStringLiteral("out/a.BWF")), QStringLiteral("out/a.BWF"));
    EXPECT_EQ(wave.pathWithExtension(QStringLiteral("out/a.mp3")), QStringLiteral("out/a.wav"));
    EXPECT_EQ(wave.pathWithExtension(QStringLiteral("out.d/a")), QStringLiteral("out.d/a.wav"));
    TAudioFileFormatConfig mp3;
    mp3.fileType = mp3.audioFormat = 8;
    mp3.updateDerived();
    EXPECT_EQ(mp3.fileExt, QByteArray("mp3"));
    EXPECT_EQ(mp3.pathWithExtension(QStringLiteral("Out/Song.wav")), QStringLiteral("Out/Song.mp3"));
}

TEST(AudioFileFormatConfigTest, SampleFormatWordsByAudioFormat)
{
    const struct
    {
        int32_t format;
        int32_t bits;
        int32_t word;
    } cases[] = {
        {15, 16, kFormatMuLaw}, {17, 24, kFormatALaw}, {5, 8, kFormatMuLaw}, {5, 16, kFormatInt16BigEndian},
        {4, 24, kFormatInt24BigEndian}, {3, 24, kFormatInt24}, {3, 0, kFormatFloat32}, {1, -64, kFormatFloat64},
    };
    for (const auto& c : cases) {
        TAudioFileFormatConfig config;
        config.audioFormat = c.format;
        config.bitDepth = c.bits;
        EXPECT_EQ(config.sampleFormatWord(-32), c.word) << c.format << " " << c.bits;
    }
}

TEST(AudioFileFormatConfigTest, PatternConstructorsChooseTheContainer)
{
    const TSamplePattern little(kFormatInt24, 2, 48000);
    const TAudioFileFormatConfig wave(little, 0);
    EXPECT_EQ(wave.fileType, 3);
    EXPECT_EQ(wave.fileExt, QByteArray("wav"));
    EXPECT_EQ(wave.channelMode, kChannelsMultiChannel);
    EXPECT_EQ(wave.sampleRate, 48000);
    EXPECT_EQ(wave.bitDepth, 24);
    EXPECT_FALSE(wave.channelsAsSource || wave.sampleRateAsSource || wave.bitDepthAsSource);
    const TSamplePattern big(kFormatInt24BigEndian, 2, 48000);
    EXPECT_EQ(TAudioFileFormatConfig(big, 0).fileType, 4);
    EXPECT_EQ(TAudioFileFormatConfig(big, 0).fileExt, QByteArray("aif"));
    const TAudioFileFormatConfig temporary(big, 1);
    EXPECT_EQ(temporary.fileType, 3);
    EXPECT_EQ(temporary.bitDepth, NumBitsInTempFiles());

    TFileFormatSpec spec(4, 4);
    spec.properties.channels = 1;
    spec.properties.sampleRate = 22050;
    spec.properties.bitsPerSample = 16;
    spec.properties.attributeBytes = "meta";
    const TAudioFileFormatConfig fromSpec(spec);
    EXPECT_EQ(fromSpec.fileType, 4);
    EXPECT_EQ(fromSpec.channelMode, kChannelsMonoMix);
    EXPECT_EQ(fromSpec.sampleRate, 22050);
    EXPECT_EQ(fromSpec.metadataSettings, QByteArray("meta"));
}

TEST(AudioFileFormatConfigTest, ChannelCountsForModes)
{
    const struct
    {
        int32_t mode;
        int32_t perEncoder;
        int32_t rendered;
        int32_t perFile;
    } cases[] = {
        {1, 1, 1, 1}, {5, 1, 1, 1}, {6, 2, 2, 2}, {7, 1, 2, 1}, {8, -1, -1, 1},
        {9, -1, -1, 2}, {11, -1, -1, 2}, {0, 7, 7, 7}, {10, 7, 7, 7}, {42, 7, 7, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChannelCountForMode(c.mode, 7, kChannelsPerEncoder), c.perEncoder) << c.mode;
        EXPECT_EQ(ChannelCountForMode(c.mode, 7, kChannelsRendered), c.rendered) << c.mode;
        EXPECT_EQ(ChannelCountForMode(c.mode, 7, kChannelsPerFile), c.perFile) << c.mode;
    }
    EXPECT_TRUE(OutputsMonoFiles(0));
    EXPECT_TRUE(OutputsMonoFiles(12));
    EXPECT_FALSE(OutputsMonoFiles(kChannelsMultiStereo));
    EXPECT_TRUE(OutputsMonoFiles(kChannelsDualMono));
}

TEST(AudioFileFormatConfigTest, OutputFilesOfModes)
{
    const QString base = QStringLiteral("out/take.wav");
    const auto paths = [&](int32_t mode, int32_t channels) {
        return OutputFilePathsForMode(base, mode, TChannelLayout(channels)).paths;
    };
    EXPECT_EQ(paths(kChannelsMultiStereo, 2), QStringList({base}));
    EXPECT_EQ(paths(kChannelsMultiStereo, 6),
              QStringList({"out/take1.wav", "out/take2.wav", "out/take3.wav"}));
    // An odd count writes its last channel into a mono file of its own.
    EXPECT_EQ(paths(kChannelsMultiStereo, 5),
              QStringList({"out/take1.wav", "out/take2.wav", "out/take3.wav"}));
    int32_t mono = -1;
    EXPECT_EQ(OutputFileCountForMode(kChannelsMultiStereo, TChannelLayout(5), mono), 3);
    EXPECT_EQ(mono, 0);
    EXPECT_EQ(paths(kChannelsDualMono, 2), QStringList({"out/take_L.wav", "out/take_R.wav"}));
    EXPECT_EQ(OutputFileCountForMode(kChannelsDualMono, TChannelLayout(2), mono), 2);
    EXPECT_EQ(mono, 2);
    EXPECT_EQ(paths(kChannelsMultiMono, 1), QStringList({base}));
    QStringList multiMono = paths(kChannelsMultiMono, 6);
    EXPECT_EQ(multiMono.size(), 6);
    EXPECT_EQ(multiMono.removeDuplicates(), 0);
    EXPECT_EQ(paths(kChannelsStereo, 2), QStringList({base}));
    const TModeOutputPaths dual = OutputFilePathsForMode(base, kChannelsDualMono, TChannelLayout(2));
    EXPECT_EQ(dual.suffixOf(QStringLiteral("OUT/TAKE_R.WAV")), QStringLiteral("_R"));
    // A name that already ends with the suffix does not get it twice.
    EXPECT_EQ(OutputFilePathsForMode(QStringLiteral("a_L.wav"), kChannelsDualMono, TChannelLayout(2)).paths.first(),
              QStringLiteral("a_L.wav"));
}

TEST_F(WithFormatEntries, SizeEstimates)
{
    TAudioFileFormatConfig config;
    EXPECT_EQ(config.estimatedFileSize(0, 2), 0);
    config.bitDepth = 20; // counted as 24 bits
    EXPECT_EQ(config.framesForBytes(6000, 2, true), 1000);
    config.bitDepth = 0; // counted as 16 bits
    EXPECT_EQ(config.framesForBytes(4000, 2, true), 1000);
    EXPECT_EQ(config.estimatedFileSize(1000, 2), 4000);
    config.channelMode = kChannelsMonoMix;
    EXPECT_EQ(config.framesForBytes(4000, 2, false), 2000);
    // The encoder's compression ratio divides the frames.
    TAudioFileFormatConfig hooked;
    hooked.fileType = hooked.audioFormat = FormatTestEntries::kHookedType;
    hooked.bitDepth = 16;
    hooked.updateDerived();
    EXPECT_EQ(hooked.framesForBytes(4000, 2, true), 500);
    EXPECT_EQ(hooked.encoderChannelCount(2), 1);
    EXPECT_EQ(hooked.toFileProperties(2).channels, 1);
    EXPECT_EQ(config.encoderChannelCount(2), 0);
}

TEST(AudioFileFormatConfigTest, FilePropertiesWithoutEntries)
{
    TAudioFileFormatConfig config;
    config.bitDepth = 8;
    config.channelMode = kChannelsStereo;
    config.encodingSettings = "enc";
    TFIO_FileProperties properties = config.toFileProperties(6);
    EXPECT_EQ(properties.channels, 2);
    EXPECT_EQ(properties.flags, uint32_t(kFioPlainPcm | kFioUnsigned8));
    EXPECT_EQ(properties.encoderSettings, QByteArray("enc"));
    config.audioFormat = 4;
    config.bitDepth = 16;
    config.channelMode = kChannelsMultiMono;
    properties = config.toFileProperties(6);
    EXPECT_EQ(properties.channels, 6);
    EXPECT_EQ(properties.flags, uint32_t(kFioPlainPcm | kFioBigEndian));
}

TEST(AudioFileFormatConfigTest, ExtensionHelpers)
{
    EXPECT_TRUE(IsWaveFamilyExtension(QStringLiteral("AMBIX")));
    EXPECT_FALSE(IsWaveFamilyExtension(QStringLiteral("aif")));
    EXPECT_TRUE(IsAmbisonicsExtension(QStringLiteral("ambix"), 0));
    EXPECT_FALSE(IsAmbisonicsExtension(QStringLiteral("ambix"), 1));
    EXPECT_TRUE(HasAmbExtension(QStringLiteral("a/b.AMB")));
    EXPECT_EQ(FileExtensionOf(QStringLiteral("a.b/c")), QString());
    EXPECT_EQ(ForceWaveExtension(QStringLiteral("a/b.bwf")), QStringLiteral("a/b.bwf"));
    EXPECT_EQ(ForceWaveExtension(QStringLiteral("a/b.mp3")), QStringLiteral("a/b.wav"));
    EXPECT_TRUE(IsWaveFamilyEncoding(27));
    EXPECT_FALSE(IsWaveFamilyEncoding(7));
    EXPECT_EQ(SampleRateText(1234567), QStringLiteral("1 234 567 Hz"));
}

} // namespace

namespace {

TEST_F(WithFormatEntries, FormatSpecsFromPresets)
{
    TAudioFileFormatConfig preset;
    preset.fileType = preset.audioFormat = 8;
    preset.channelMode = kChannelsDualMono;
    preset.sampleRate = 32000;
    preset.bitDepth = 16;
    preset.encodingSettings = "enc";
    preset.metadataSettings = "att";
    preset.metadataOptions.flags[2] = true;
    TFileFormatSpec spec(preset);
    EXPECT_EQ(spec.fileType, 8);
    EXPECT_EQ(spec.encodingType, 8);
    ASSERT_NE(spec.entry, nullptr);
    EXPECT_EQ(spec.key, QByteArray("mp3"));
    EXPECT_EQ(spec.properties.channels, 2);
    EXPECT_EQ(spec.properties.sampleRate, 32000);
    EXPECT_EQ(spec.properties.attributeBytes, QByteArray("att"));
    EXPECT_EQ(spec.metadataOptions, preset.metadataOptions);
    spec.assignFromPreset(preset, true);
    EXPECT_TRUE(spec.properties.attributeBytes.isEmpty());
    EXPECT_EQ(spec.properties.encoderSettings, QByteArray("enc"));
    QByteArrayList list;
    EXPECT_TRUE(spec.fileExtensions(list, 2));
    EXPECT_EQ(list, QByteArrayList({"mp3"}));
    // A preset made from this format context gives the same format back.
    const TAudioFileFormatConfig back(spec);
    EXPECT_EQ(back.audioFormat, 8);
    EXPECT_EQ(back.metadataSettings, QByteArray());
}

} // namespace

namespace {

TEST(AudioFileFormatConfigTest, MultiStereoMonoFilesFollowTheLayoutGroups)
{
    // The start-up builds these before any audio.
    BuildSpeakerTables();
    BuildLayoutRegistry();
    const TChannelLayout surround(kLayout5_1);
    int32_t mono = -1;
    const int32_t files = OutputFileCountForMode(kChannelsMultiStereoMono, surround, mono);
    const TModeOutputPaths result = OutputFilePathsForMode(QStringLiteral("mix.wav"), kChannelsMultiStereoMono,
                                                           surround);
    // One file per speaker group: pairs stereo, the others mono.
    EXPECT_EQ(result.paths.size(), files);
    EXPECT_GT(files, 1);
    EXPECT_GT(mono, 0);
    EXPECT_LT(mono, files);
    QStringList unique = result.paths;
    EXPECT_EQ(unique.removeDuplicates(), 0);
    for (qsizetype i = 0; i < result.paths.size(); ++i) {
        EXPECT_FALSE(result.suffixes[i].isEmpty());
        EXPECT_EQ(result.paths[i], QStringLiteral("mix") + result.suffixes[i] + QStringLiteral(".wav"));
    }
    // A stereo layout is one group: the base path alone.
    EXPECT_EQ(OutputFilePathsForMode(QStringLiteral("mix.wav"), kChannelsMultiStereoMono, TChannelLayout(2)).paths,
              QStringList({QStringLiteral("mix.wav")}));
}

} // namespace
