#include "source/audio_files/output_formats/format_choices.h"

#include "source/audio_files/audio_file_hooks.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_files/peaks/rainbow/rainbow_update_scope.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "tests/source/audio_files/output_formats/format_test_entries.h"
#include "foundation/tasks/task_scope.h"
#include "foundation/threads/thread_context.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

QStringList Labels(const TFormatChoiceList& list)
{
    QStringList labels;
    for (const TFormatChoice& item : list)
        labels.append(item.label);
    return labels;
}

QList<int64_t> Values(const TFormatChoiceList& list)
{
    QList<int64_t> values;
    for (const TFormatChoice& item : list)
        values.append(item.value);
    return values;
}

class FormatChoicesTest : public ::testing::Test
{
protected:
    void SetUp() override { ForgetAllFormatData(); }
    void TearDown() override
    {
        ForgetAllFormatData();
        DeleteFileFormatEntries();
    }

    // Choices for the preset's own types with an optional source.
    void Update(TAudioFileFormatConfig& preset, std::optional<TSamplePattern> source, int32_t fileType = -1,
                int32_t audioFormat = -1, uint32_t options = 1)
    {
        TFormatChoiceRequest request;
        request.fileType = fileType < 0 ? preset.fileType : fileType;
        request.audioFormat = audioFormat < 0 ? preset.audioFormat : audioFormat;
        request.source = source;
        request.options = options;
        request.audioFormats = &m_formats;
        request.channelModes = &m_channels;
        request.sampleRates = &m_rates;
        request.bitDepths = &m_depths;
        UpdateChoices(preset, request);
    }

    static TSamplePattern Source(int32_t channels, int32_t word = kFormatInt16, int32_t rate = 44100)
    {
        return TSamplePattern(word, channels, rate);
    }

    TFormatChoiceList m_formats;
    TFormatChoiceList m_channels;
    TFormatChoiceList m_rates;
    TFormatChoiceList m_depths;
};

TEST_F(FormatChoicesTest, MatchSourceFileBecomesWavePcmWhenNotOffered)
{
    TAudioFileFormatConfig preset;
    Update(preset, std::nullopt, kMatchSourceFileType, kMatchSourceFileType, kNoMatchSourceFileType);
    EXPECT_EQ(preset.fileType, 3);
    EXPECT_EQ(preset.audioFormat, 3);
    Update(preset, std::nullopt, kMatchSourceFileType, kMatchSourceFileType, 0);
    EXPECT_EQ(preset.fileType, kMatchSourceFileType);
    EXPECT_EQ(preset.channelMode, 0);
    EXPECT_TRUE(m_channels.isEmpty());
}

TEST_F(FormatChoicesTest, WaveAudioFormatsSortedByLabel)
{
    TAudioFileFormatConfig preset;
    preset.audioFormat = 16;
    Update(preset, std::nullopt, 3, 16);
    EXPECT_EQ(Labels(m_formats),
              QStringList({"ADPCM (Microsoft)", "ALaw - EU telephony format", "MPEG Layer-2", "MPEG Layer-3",
                           "PCM (uncompressed)", "ULaw - US telephony format", "VOX (ADPCM)"}));
    EXPECT_EQ(preset.audioFormat, 3);
    Update(preset, std::nullopt, 4, 3);
    EXPECT_EQ(Values(m_formats), QList<int64_t>({4}));
    EXPECT_EQ(preset.audioFormat, 4);
    EXPECT_EQ(preset.fileExt, QByteArray("aif"));
}

TEST_F(FormatChoicesTest, SettingsComeBackWhenTheTypeComesBack)
{
    TAudioFileFormatConfig preset;
    preset.metadataSettings = "wave meta";
    Update(preset, std::nullopt, 4, 4);
    EXPECT_TRUE(preset.metadataSettings.isEmpty());
    Update(preset, std::nullopt, 3, 3);
    EXPECT_EQ(preset.metadataSettings, QByteArray("wave meta"));

    preset.encodingSettings = "pcm enc";
    preset.bitDepth = 24;
    preset.bitDepthAsSource = false;
    Update(preset, std::nullopt, 3, 8);
    EXPECT_EQ(preset.audioFormat, 8);
    EXPECT_TRUE(preset.encodingSettings.isEmpty());
    preset.bitDepth = 16;
    Update(preset, std::nullopt, 3, 3);
    EXPECT_EQ(preset.encodingSettings, QByteArray("pcm enc"));
    EXPECT_EQ(preset.bitDepth, 24);

    ForgetMetadataMemories();
    EXPECT_EQ(FindFormatData(3, 0), nullptr);
    EXPECT_NE(FindFormatData(8, 1), nullptr);
}

TEST_F(FormatChoicesTest, ChannelModesFollowTheSource)
{
    const struct
    {
        int32_t sourceChannels;
        int32_t mode;
        int32_t expected;
    } cases[] = {
        {2, 0, 6}, {2, 8, 7}, {2, 7, 7}, {1, 6, 3}, {6, 11, 11}, {5, 11, 10}, {6, 9, 10}, {5, 9, 10}, {6, 8, 8},
    };
    for (const auto& c : cases) {
        TAudioFileFormatConfig preset;
        preset.channelMode = c.mode;
        preset.channelsAsSource = true;
        Update(preset, Source(c.sourceChannels));
        EXPECT_EQ(preset.channelMode, c.expected) << c.sourceChannels << " channels, mode " << c.mode;
    }
}

TEST_F(FormatChoicesTest, MonoSourcesOfferMonoAndStereo)
{
    TAudioFileFormatConfig preset;
    preset.channelMode = kChannelsMultiChannel;
    preset.channelsAsSource = false;
    Update(preset, Source(1));
    EXPECT_EQ(Labels(m_channels), QStringList({"Match Input Stream (Currently Mono)", "Mono", "Stereo"}));
    EXPECT_EQ(preset.channelMode, kChannelsMonoMix);
}

TEST_F(FormatChoicesTest, RecordingScopeOffersMonoOnly)
{
    TTaskScope scope(RecordDialogScopeKey());
    TAudioFileFormatConfig preset;
    Update(preset, Source(2), 1, 1);
    // Raw PCM of a stereo source: no multichannel modes while recording.
    EXPECT_EQ(Values(m_channels), QList<int64_t>({0, 3, 6}));
}

TEST_F(FormatChoicesTest, TelephonyFormatsAreMonoAtLowRates)
{
    AudioFileHooks().defaultSampleRate = 11025;
    TAudioFileFormatConfig preset;
    preset.channelMode = kChannelsStereo;
    preset.channelsAsSource = false;
    Update(preset, Source(2), 15, 15);
    EXPECT_EQ(preset.channelMode, kChannelsMonoMix);
    EXPECT_FALSE(Values(m_channels).contains(kChannelsStereo));
    EXPECT_FALSE(Values(m_channels).contains(kChannelsMultiChannel));
    EXPECT_EQ(Values(m_rates), QList<int64_t>({6000, 6053, 8000, 8117, 11025, kCustomSampleRateMarker}));
    AudioFileHooks().defaultSampleRate = 8000;
}

TEST_F(FormatChoicesTest, RatesThatAreNotOfferedFallBack)
{
    TAudioFileFormatConfig preset;
    preset.sampleRate = 12345;
    preset.sampleRateAsSource = false;
    Update(preset, std::nullopt);
    EXPECT_EQ(preset.sampleRate, 0);
    EXPECT_EQ(m_rates.first().label, QStringLiteral("Match Input Stream"));

    LoadFileFormatEntries(&FormatTestEntries::Init, nullptr);
    TAudioFileFormatConfig hooked;
    hooked.sampleRate = 96000; // refused by the hook
    hooked.sampleRateAsSource = false;
    Update(hooked, Source(1, kFormatInt16, 96000), FormatTestEntries::kHookedType, FormatTestEntries::kHookedType);
    EXPECT_EQ(hooked.sampleRate, 32000);
    EXPECT_FALSE(Values(m_rates).contains(96000));
    EXPECT_TRUE(Values(m_rates).contains(48000));
}

TEST_F(FormatChoicesTest, BitDepthsFromTheEntryMask)
{
    LoadFileFormatEntries(&FormatTestEntries::Init, nullptr);
    const struct
    {
        int32_t sourceWord;
        int32_t expected;
    } cases[] = {{kFormatUInt8, 16}, {kFormatInt20, 24}, {kFormatInt24, 24}, {kFormatFloat32, 24}};
    for (const auto& c : cases) {
        TAudioFileFormatConfig preset;
        Update(preset, Source(1, c.sourceWord), FormatTestEntries::kHookedType, FormatTestEntries::kHookedType);
        EXPECT_EQ(preset.bitDepth, c.expected) << std::hex << c.sourceWord;
        EXPECT_EQ(Values(m_depths), QList<int64_t>({0, 16, 24}));
    }
    // The Wave entry offers floating point.
    TAudioFileFormatConfig wave;
    Update(wave, Source(2, kFormatFloat32));
    EXPECT_EQ(wave.bitDepth, -32);
    EXPECT_TRUE(Labels(m_depths).contains(QStringLiteral("32 bit float *")));
}

TEST_F(FormatChoicesTest, BuiltInDepthListsWithoutEntries)
{
    TAudioFileFormatConfig preset;
    Update(preset, std::nullopt, 5, 5);
    EXPECT_EQ(Values(m_depths), QList<int64_t>({0, 8, 16, 24}));
    Update(preset, std::nullopt, 4, 4);
    EXPECT_EQ(Values(m_depths), QList<int64_t>({0, 8, 16, 20, 24, 32, -32, -64}));
    preset.bitDepth = 12;
    preset.bitDepthAsSource = false;
    Update(preset, std::nullopt, 4, 4);
    EXPECT_EQ(preset.bitDepth, 0); // not offered, no source
}

TEST_F(FormatChoicesTest, MpegLayer3OffersNoMultiFileModes)
{
    TAudioFileFormatConfig preset;
    Update(preset, Source(6), 3, 8);
    EXPECT_EQ(preset.audioFormat, 8);
    const QList<int64_t> values = Values(m_channels);
    EXPECT_FALSE(values.contains(kChannelsMultiMono));
    EXPECT_FALSE(values.contains(kChannelsMultiStereo));
    EXPECT_FALSE(values.contains(kChannelsMultiStereoMono));
    EXPECT_TRUE(values.contains(kChannelsMultiChannel));
}

TEST_F(FormatChoicesTest, SampleRateChoicesThroughTheHook)
{
    LoadFileFormatEntries(&FormatTestEntries::Init, nullptr);
    const TFileFormatEntry* entry = FindFileFormatEntry(FormatTestEntries::kHookedType);
    TFormatChoiceList list;
    EXPECT_EQ(AddSampleRateChoice(44100, &list, 2, entry), 44100);
    EXPECT_EQ(AddSampleRateChoice(44100, &list, 2, entry), 0); // already listed
    EXPECT_EQ(AddSampleRateChoice(96000, &list, 2, entry), 0); // refused
    EXPECT_EQ(AddSampleRateChoice(-5, nullptr, 2, nullptr), 0);
    EXPECT_EQ(AddSampleRateChoice(kCustomSampleRateMarker, &list, 2, nullptr), -kCustomSampleRateMarker);
    EXPECT_EQ(list.last().value, kCustomSampleRateMarker);
    EXPECT_EQ(list.first().label, QStringLiteral("44 100 Hz"));
}

TEST_F(FormatChoicesTest, ContextFillsTheAsSourceValues)
{
    TAudioFileFormatConfig preset;
    UpdateFromContext(preset, TSamplePattern(kFormatInt24, 2, 48000));
    EXPECT_EQ(preset.channelMode, kChannelsStereo);
    EXPECT_EQ(preset.sampleRate, 48000);
    EXPECT_EQ(preset.bitDepth, 24);

    TAudioFileFormatConfig matching;
    matching.fileType = kMatchSourceFileType;
    matching.metadataSettings = "old";
    TAudioObjectFormat file;
    file.kind = TAudioObjectFormat::kAudioFile;
    file.fileType = 4;
    file.encodingType = 4;
    file.pattern = TSamplePattern(kFormatFloat32, 1, 22050);
    file.metadataBytes = "source meta";
    UpdateFromAudioObject(matching, &file);
    EXPECT_EQ(matching.fileType, 4);
    EXPECT_EQ(matching.metadataSettings, QByteArray("source meta"));
    EXPECT_EQ(matching.channelMode, kChannelsMonoMix);
    EXPECT_EQ(matching.bitDepth, -32);
    EXPECT_EQ(matching.sampleRate, 22050);

    TAudioFileFormatConfig none;
    UpdateFromContext2(none, nullptr, 2, 44100, 0, TChannelLayout::unspecified(0));
    EXPECT_EQ(none.bitDepth, 16);
}

} // namespace

namespace {

// The three context tags have distinct keys from the start.
TEST(ContextTagsTest, KeysAreRegisteredAndDistinct)
{
    const void* keys[] = {RecordDialogScopeKey(), EditMissingMontageFilesScopeKey(),
                          NowUpdatingRainbowControlsScopeKey()};
    for (const void* key : keys)
        EXPECT_NE(key, nullptr);
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_NE(keys[0], keys[2]);
    EXPECT_NE(keys[1], keys[2]);
    EXPECT_EQ(FindTaskScope(CurrentThreadContext().taskScopes, RecordDialogScopeKey()), nullptr);
    {
        TTaskScope scope(RecordDialogScopeKey());
        EXPECT_NE(FindTaskScope(CurrentThreadContext().taskScopes, RecordDialogScopeKey()), nullptr);
    }
}

} // namespace
