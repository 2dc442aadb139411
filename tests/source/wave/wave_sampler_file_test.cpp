#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_transaction_kinds.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/audio_file_hooks.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/audio_files/sampler_meta_data.h"
#include "source/metadata/metadata_hooks.h"

#include "tests/source/wave/wave_read_back.h"
#include "tests/support/test_wav_files.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace WaveFiles;

constexpr int64_t kSamplerFileFrames = 1500;

TRetainPtr<TWave> SamplerFileOpen(const QString& path)
{
    TAudioFileOpenOptions options;
    options.path = path;
    const std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
    return file ? TWave::createFromAudioFile(nullptr, file) : TRetainPtr<TWave>();
}

// The test WAV file with one more chunk after its data; declaredSize is the
// chunk's size field (the payload may be shorter: a file cut short).
QString SamplerFileWithChunk(const QString& path, const QByteArray& id, const QByteArray& payload,
                             uint32_t declaredSize)
{
    WriteWav(path, 2, kSamplerFileFrames);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    bytes += id;
    PutLe(bytes, declaredSize, 4);
    bytes += payload;
    const uint32_t riffSize = uint32_t(bytes.size() - 8);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = char((riffSize >> (8 * i)) & 0xFF);
    file.seek(0);
    file.write(bytes);
    file.resize(bytes.size());
    return path;
}

// A "smpl" payload: the nine header words, then the loops given.
QByteArray SamplerFileSmpl(uint32_t note, uint32_t loopCount, int loopsPresent)
{
    QByteArray payload;
    for (uint32_t word : {0u, 0u, 22675u, note, 0u, 0u, 0u, loopCount, 0u})
        PutLe(payload, word, 4);
    for (int i = 0; i < loopsPresent; ++i) {
        for (uint32_t word : {0u, 0u, uint32_t(100 + i), uint32_t(899 + i), 0u, 0u})
            PutLe(payload, word, 4);
    }
    return payload;
}

void SamplerFileExpectAudioIntact(const TWave& wave, const char* what)
{
    const std::vector<std::vector<double>> samples = DocumentSamples(wave);
    ASSERT_EQ(samples.size(), 2u) << what;
    ASSERT_EQ(samples[0].size(), size_t(kSamplerFileFrames)) << what;
    for (int64_t frame : {int64_t(0), int64_t(700), kSamplerFileFrames - 1}) {
        for (int32_t channel : {0, 1})
            EXPECT_EQ(samples[size_t(channel)][size_t(frame)], double(SampleAt(frame, channel)) / 32768.0) << what;
    }
}

class WaveSamplerFile : public ::testing::Test
{
protected:
    // The program's metadata reader and writer read and write the sampler chunks.
    void SetUp() override
    {
        m_preferences = Wave::Preferences();
        const TAudioFileHooks& hooks = AudioFileHooks();
        m_readWaveInfo = hooks.readWaveInfo;
        m_finishWaveHeader = hooks.finishWaveHeader;
        m_readTrackNumber = hooks.readTrackNumber;
        InstallMetaDataFileHooks();
    }
    void TearDown() override
    {
        Wave::Preferences() = m_preferences;
        TAudioFileHooks& hooks = AudioFileHooks();
        hooks.readWaveInfo = m_readWaveInfo;
        hooks.finishWaveHeader = m_finishWaveHeader;
        hooks.readTrackNumber = m_readTrackNumber;
    }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    static void store(TWave& wave, std::shared_ptr<const TSamplerMetaData> sampler)
    {
        TScopedWaveTransaction transaction(wave, WaveKinds::kMetadataChanged);
        transaction.writableModel().samplerData = std::move(sampler);
    }

    Wave::TPreferences m_preferences;
    decltype(TAudioFileHooks::readWaveInfo) m_readWaveInfo = nullptr;
    decltype(TAudioFileHooks::finishWaveHeader) m_finishWaveHeader = nullptr;
    decltype(TAudioFileHooks::readTrackNumber) m_readTrackNumber = nullptr;
    QTemporaryDir m_folder;
};

} // namespace

// The attributes the user edited are the version's: saving writes them,
// reopening reads them back, and removing them leaves no old chunk behind.
TEST_F(WaveSamplerFile, EditedAttributesRoundTripThroughSaveAndReopen)
{
    const QString file = WriteWav(path(QStringLiteral("s.wav")), 2, kSamplerFileFrames);
    TRetainPtr<TWave> wave = SamplerFileOpen(file);
    ASSERT_TRUE(wave);
    ASSERT_FALSE(wave->currentModel()->samplerData);

    TSamplerMetaData edited;
    edited.unityNote = 60;
    edited.fineTuneCents = -20;
    edited.lowNote = 10;
    edited.highNote = 100;
    edited.lowVelocity = 5;
    edited.highVelocity = 120;
    edited.gain = -6;
    edited.loops[0].start = 100;
    edited.loops[0].end = 900;
    edited.loops[0].playCount = 3;
    store(*wave, std::make_shared<const TSamplerMetaData>(edited));
    ASSERT_TRUE(wave->doc_save(nullptr, {}, true));
    wave = nullptr;

    TRetainPtr<TWave> reopened = SamplerFileOpen(file);
    ASSERT_TRUE(reopened);
    const std::shared_ptr<const TSamplerMetaData> read = reopened->currentModel()->samplerData;
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, edited);
    SamplerFileExpectAudioIntact(*reopened, "after the attributes were saved");

    // A second edit replaces the first in the file.
    TSamplerMetaData again = edited;
    again.unityNote = 48;
    again.loops[0].start = 10;
    again.loops[0].end = 20;
    again.loops[1].start = 300;
    again.loops[1].end = 400;
    store(*reopened, std::make_shared<const TSamplerMetaData>(again));
    ASSERT_TRUE(reopened->doc_save(nullptr, {}, true));
    reopened = nullptr;
    reopened = SamplerFileOpen(file);
    ASSERT_TRUE(reopened && reopened->currentModel()->samplerData);
    EXPECT_EQ(*reopened->currentModel()->samplerData, again);

    // Removed attributes are gone from the file.
    store(*reopened, nullptr);
    ASSERT_TRUE(reopened->doc_save(nullptr, {}, true));
    reopened = nullptr;
    reopened = SamplerFileOpen(file);
    ASSERT_TRUE(reopened);
    EXPECT_FALSE(reopened->currentModel()->samplerData);
    SamplerFileExpectAudioIntact(*reopened, "after the attributes were removed");
}

// A damaged "smpl" chunk opens with what it holds: the audio is whole, no
// loop is made up, and saving writes a sound chunk back.
TEST_F(WaveSamplerFile, DamagedSamplerChunkOpensWithWhatItHolds)
{
    struct TCase
    {
        const char* name;
        QByteArray payload;
        uint32_t declaredSize; // 0: the payload's own size
        int32_t unityNote; // -1: no attributes are read
        int loops;
    };
    const QByteArray twoLoopsDeclaredOneHalfPresent = SamplerFileSmpl(64, 2, 1) + QByteArray(10, '\0');
    const TCase cases[] = {
        {"shorter than its header", QByteArray(10, '\1'), 0, 72, 0},
        {"count beyond the loops present", SamplerFileSmpl(64, 5, 1), 0, 64, 1},
        {"a loop cut in the middle", twoLoopsDeclaredOneHalfPresent, 0, 64, 1},
        {"huge loop count", SamplerFileSmpl(62, 0xFFFFFFFFu, 2), 0, 62, 2},
        // A chunk reaching past the end of the file is not read at all.
        {"cut short by the end of the file", SamplerFileSmpl(61, 2, 1), 36 + 2 * 24 + 200, -1, 0},
    };
    for (const TCase& test : cases) {
        const QString file = SamplerFileWithChunk(path(QStringLiteral("damaged.wav")), "smpl", test.payload,
                                                  test.declaredSize ? test.declaredSize : uint32_t(test.payload.size()));
        TRetainPtr<TWave> wave = SamplerFileOpen(file);
        ASSERT_TRUE(wave) << test.name;
        SamplerFileExpectAudioIntact(*wave, test.name);
        const std::shared_ptr<const TSamplerMetaData> read = wave->currentModel()->samplerData;
        if (test.unityNote < 0) {
            EXPECT_FALSE(read) << test.name;
            continue;
        }
        ASSERT_TRUE(read) << test.name;
        EXPECT_EQ(read->unityNote, test.unityNote) << test.name;
        int loops = 0;
        for (const TSamplerLoop& loop : read->loops)
            loops += loop.start >= 0 ? 1 : 0;
        EXPECT_EQ(loops, test.loops) << test.name;
        if (test.loops > 0) {
            EXPECT_EQ(read->loops[0].start, 100) << test.name;
            EXPECT_EQ(read->loops[0].end, 900) << test.name;
        }

        const TSamplerMetaData before = *read;
        ASSERT_TRUE(wave->doc_save(nullptr, {}, true)) << test.name;
        wave = nullptr;
        const TRetainPtr<TWave> saved = SamplerFileOpen(file);
        ASSERT_TRUE(saved && saved->currentModel()->samplerData) << test.name;
        EXPECT_EQ(*saved->currentModel()->samplerData, before) << test.name;
        SamplerFileExpectAudioIntact(*saved, test.name);
    }
}

// The direct export of a whole document (dragging audio out) takes the
// first file's metadata and the sampler attributes along.
TEST_F(WaveSamplerFile, AnExportCarriesTheMetadataAndTheAttributes)
{
    const QString source = SamplerFileWithChunk(path(QStringLiteral("tagged.wav")), "note", "kept", 4);
    const TRetainPtr<TWave> wave = SamplerFileOpen(source);
    ASSERT_TRUE(wave);
    TSamplerMetaData edited;
    edited.unityNote = 50;
    edited.loops[0].start = 10;
    edited.loops[0].end = 500;
    store(*wave, std::make_shared<const TSamplerMetaData>(edited));

    const QString exported = path(QStringLiteral("exported.wav"));
    int64_t frames = 0;
    wave->exportToFile(TAudioFileFormatConfig(), exported, 0, &frames);
    EXPECT_EQ(frames, kSamplerFileFrames);
    EXPECT_TRUE(FileBytes(exported).contains(QByteArrayLiteral("note\4\0\0\0kept")));
    const TRetainPtr<TWave> back = SamplerFileOpen(exported);
    ASSERT_TRUE(back && back->currentModel()->samplerData);
    EXPECT_EQ(*back->currentModel()->samplerData, edited);
    SamplerFileExpectAudioIntact(*back, "exported");
}
