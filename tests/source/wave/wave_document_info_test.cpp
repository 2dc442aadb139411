#include "source/wave/wave.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/formats/metadata_chunks.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/wave/wave_document_info.h"
#include "tests/support/test_wav_files.h"
#include "tests/support/modal_script.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class WaveDocumentInfo : public ::testing::Test
{
protected:
    void TearDown() override { SetTuningReferencePitchSource({}); }

    TRetainPtr<TWave> open(int32_t channels, int64_t frames)
    {
        TAudioFileOpenOptions options;
        options.path = WaveFiles::WriteWav(m_folder.filePath(QStringLiteral("info%1.wav").arg(m_count++)), channels,
                                           frames);
        const std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
        EXPECT_TRUE(file);
        return TWave::createFromAudioFile(nullptr, file);
    }
    static void setIXml(TWave& wave, const QByteArray& xml)
    {
        TWaveModel& version = wave.writableModel();
        version.metadata.kind = kFileTypeWave;
        version.metadata.chunks.chunks = {MakeMetadataChunk("LIST", "INFO") + MakeMetadataChunk("iXML", xml)};
    }

    QTemporaryDir m_folder;
    int32_t m_count = 0;
};

TSpectralMaskTable InfoTestMask()
{
    TSpectralMaskTable mask;
    mask.start = 100;
    mask.end = 199;
    mask.frameSize = 2;
    mask.rows = {1, 2, 3, 4, 5, 6}; // three rows
    return mask;
}

} // namespace

TEST_F(WaveDocumentInfo, PasteAsksOnlyForDifferentRates)
{
    const TRetainPtr<TWave> a = open(1, 10);
    const TRetainPtr<TWave> b = open(2, 10);
    const TRetainPtr<TWave> other = TWave::createEmpty(nullptr, TSamplePattern(kFormatInt16, 2, 48000));
    {
        TModalScript script;
        EXPECT_TRUE(TWave::confirmPasteSampleRate(*a, *b));
        EXPECT_EQ(script.shown(), 0);
    }
    {
        TModalScript script({TModalScript::button(QMessageBox::No), TModalScript::button(QMessageBox::Yes)});
        EXPECT_FALSE(TWave::confirmPasteSampleRate(*a, *other));
        EXPECT_TRUE(TWave::confirmPasteSampleRate(*other, *a));
        ASSERT_EQ(script.shown(), 2);
        EXPECT_TRUE(script.texts[0].contains(QStringLiteral("different sample rate"))) << script.texts[0].toStdString();
    }
}

TEST_F(WaveDocumentInfo, SaveKindCompatibility)
{
    const TRetainPtr<TWave> wave = open(2, 10);
    TAudioFileFormatConfig config;
    for (int32_t kind = 0; kind <= 10; ++kind) {
        const bool expected = kind == 1 || kind == 2 || kind == 3 || kind == 6 || kind == 9;
        EXPECT_EQ(wave->isSaveKindCompatible(kind, config), expected) << kind;
    }
    config.channelMode = kChannelsDualMono; // one root file only
    EXPECT_FALSE(wave->isSaveKindCompatible(1, config));
    const TRetainPtr<TWave> dual = TWave::createEmpty(nullptr, TSamplePattern(kFormatInt16, 2, 44100), true);
    EXPECT_TRUE(dual->isSaveKindCompatible(1, config));
    EXPECT_FALSE(dual->isSaveKindCompatible(2, config));
}

TEST_F(WaveDocumentInfo, RootKeyTextUsesTheReferencePitch)
{
    const TRetainPtr<TWave> wave = open(1, 10);
    EXPECT_TRUE(wave->rootKeyText().isEmpty()); // no sampler data

    // The attributes of the current version, as the sample attributes panel stores them.
    const auto setRootKey = [&wave](int32_t note) {
        auto sampler = std::make_shared<TSamplerMetaData>();
        sampler->unityNote = note;
        TScopedWaveMutationTracker use(*wave, false);
        wave->writableModel().samplerData = std::move(sampler);
    };
    setRootKey(69);
    const QString a = wave->rootKeyText();
    EXPECT_TRUE(a.startsWith(QLatin1Char('A'))) << a.toStdString();
    SetTuningReferencePitchSource([] { return 432.0; });
    EXPECT_EQ(wave->rootKeyText(), a); // the note follows the reference

    setRootKey(200);
    const QString outOfRange = wave->rootKeyText();
    setRootKey(127);
    EXPECT_EQ(outOfRange, wave->rootKeyText());
    EXPECT_TRUE(outOfRange.startsWith(QLatin1Char('G'))) << outOfRange.toStdString();
}

TEST_F(WaveDocumentInfo, PcmFormatDescriptionHasNoBitRate)
{
    const TRetainPtr<TWave> wave = open(2, 100);
    const QString text = wave->formatDescription();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains(QLatin1String("kbps"))) << text.toStdString();
}

TEST_F(WaveDocumentInfo, SequencerProjectFromIXmlIsReadOnce)
{
    const TRetainPtr<TWave> wave = open(1, 10);
    setIXml(*wave, "<BWFXML><VemProjectPath>/p/song.vem</VemProjectPath><VemAssetLength>12.5</VemAssetLength>"
                   "<VemAssetStartTime>3.25</VemAssetStartTime></BWFXML>");
    EXPECT_TRUE(wave->hasSequencerProject());
    EXPECT_EQ(wave->sequencerProjectInfo().projectPath, QStringLiteral("/p/song.vem"));
    EXPECT_EQ(wave->sequencerProjectInfo().assetLength, 12.5);
    EXPECT_EQ(wave->sequencerProjectInfo().assetStartTime, 3.25);

    setIXml(*wave, "<BWFXML></BWFXML>");
    EXPECT_EQ(wave->sequencerProjectInfo().projectPath, QStringLiteral("/p/song.vem")); // kept
}

TEST_F(WaveDocumentInfo, MissingOrBrokenIXmlGivesNoProject)
{
    const char* cases[] = {nullptr, "<BWFXML><VemAssetLength>x</VemAssetLength></BWFXML>", "<<<not xml"};
    for (const char* xml : cases) {
        const TRetainPtr<TWave> wave = open(1, 10);
        if (xml)
            setIXml(*wave, xml);
        EXPECT_FALSE(wave->hasSequencerProject());
        EXPECT_EQ(wave->sequencerProjectInfo().assetLength, 0.0);
    }
}

TEST(WaveSpectralMaskFrames, FramesPerHopFromTheTableOrTheFill)
{
    struct
    {
        const char* what;
        int64_t start;
        int64_t length;
        bool zeroFill;
        std::vector<float> expected;
    } cases[] = {
        {"inside, by rows", 100, 100, false, {1, 2, 3, 4}},
        {"running out of the table", 150, 100, false, {3, 4, 1, 1}},
        {"across the start", 50, 100, false, {1, 1, 1, 2}},
        {"outside", 300, 100, false, {1, 1, 1, 1}},
        {"outside with zero fill", 300, 100, true, {0, 0, 0, 0}},
        {"length 0", 120, 0, false, {1, 1}},
        {"length 0, zero fill", 120, 0, true, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSpectralFrameCollector collector;
        collector.hop = 50;
        collector.frameSize = 2;
        collector.zeroFill = c.zeroFill;
        AppendSpectralMaskFrames(InfoTestMask(), c.start, c.length, collector);
        EXPECT_EQ(collector.frames, c.expected);
    }

    // A table wider than its rows: the last row serves the rest.
    TSpectralMaskTable wide = InfoTestMask();
    wide.end = 399;
    TSpectralFrameCollector collector;
    collector.hop = 50;
    collector.frameSize = 2;
    AppendSpectralMaskFrames(wide, 300, 50, collector);
    EXPECT_EQ(collector.frames, (std::vector<float>{5, 6}));
}

TEST(WaveLeadingSilence, RangeBeforeFrameZeroReadsSilenceFirst)
{
    TAudioRange asked;
    const TRangeBlockReader reader = [&asked](const TAudioRange& range, TSampleBuffer<double>& buffer) {
        asked = range;
        for (int32_t c = 0; c < buffer.channelCount(); ++c) {
            for (int64_t i = 0; i < range.length(); ++i)
                buffer.channel(c)[i] = double(range.first + i + 1) * (c + 1);
        }
        return 42;
    };
    TSampleBuffer<double> buffer;
    EXPECT_EQ(ReadRangeWithLeadingSilence(reader, TAudioRange({-3, 4}, 0b101), buffer), 42);
    EXPECT_EQ(asked, TAudioRange({0, 4}, 0b101));
    ASSERT_EQ(buffer.channelCount(), 2);
    ASSERT_EQ(buffer.length(), 8);
    const double expected[] = {0, 0, 0, 1, 2, 3, 4, 5};
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(buffer.channel(0)[i], expected[i]) << i;
        EXPECT_EQ(buffer.channel(1)[i], expected[i] * 2) << i;
    }

    EXPECT_EQ(ReadRangeWithLeadingSilence(reader, TAudioRange({10, 11}, 1), buffer), 42);
    EXPECT_EQ(asked, TAudioRange({10, 11}, 1));
    EXPECT_EQ(buffer.channel(0)[0], 11.0);
}
