#include "source/wave/wave.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/markers/marker_file.h"
#include "source/wave/wave_input_streamer.h"
#include "source/wave/wave_options.h"

#include "source/audio_engine/read_map/read_map.h"
#include "tests/source/wave/test_wav_files.h"
#include "tests/support/modal_script.h"
#include "tests/support/pump_until.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace WaveFiles;

QByteArray WaveFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ino_t WaveFileInode(const QString& path)
{
    struct stat info = {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// What sox makes of a written file: "<bits> <channels> <frames>".
QString SoxDescription(const QString& path)
{
    QStringList parts;
    for (const char* option : {"-b", "-c", "-s"}) {
        QProcess soxi;
        soxi.start(QStringLiteral("soxi"), {QString::fromLatin1(option), path});
        if (!soxi.waitForFinished(10000) || soxi.exitCode() != 0)
            return QStringLiteral("unreadable");
        parts.append(QString::fromLatin1(soxi.readAllStandardOutput()).trimmed());
    }
    return parts.join(u' ');
}

// The document's audio, channel by channel, as the streamer reads it.
std::vector<std::vector<double>> WaveSamples(TWave& wave)
{
    const TRetainPtr<TWaveVersion> version = wave.currentVersion();
    const int32_t channels = version->audioFormat.channelLayout.channelCount;
    const int64_t length = version->length();
    std::vector<std::vector<double>> samples(static_cast<size_t>(channels), std::vector<double>(size_t(length)));
    std::vector<double*> pointers;
    for (std::vector<double>& channel : samples)
        pointers.push_back(channel.data());
    TWaveInputStreamer<double> streamer(version, version->channelMask(), TWaveInputStreamer<double>::DefaultReadSpec(),
                                        TReadMapSystem(0, length));
    TReadBlockRequest request;
    EXPECT_EQ(streamer.readBlock(pointers.data(), 0, int32_t(length), request), length);
    return samples;
}

class WaveSaving : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_preferences = Wave::Preferences();
        TAudioFileOpenOptions options;
        options.path = WriteWav(path(QStringLiteral("a.wav")), 2, 3000);
        m_file = OpenAudioFile(options);
        ASSERT_TRUE(m_file);
        m_wave = TWave::createFromAudioFile(nullptr, m_file);
    }
    void TearDown() override { Wave::Preferences() = m_preferences; }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    // Silences the second channel in one undoable edit.
    void silenceRight()
    {
        TScopedWaveTransaction transaction(*m_wave, QStringLiteral("Silence"));
        TChannelLists& lists = m_wave->writableChannelLists();
        TAudioSegmentList::Ptr silenced = TAudioSegmentList::copySegments(*lists[1]);
        silenced->silenceRange(0, 2999);
        lists[1] = silenced;
    }
    void addMarker(int32_t type)
    {
        TScopedWaveTransaction transaction(*m_wave, QStringLiteral("Marker"));
        m_wave->writableMarkers().insertMarker(new TMarker(QStringLiteral("m"), {}, 1200, type, 0, 0));
    }

    Wave::TPreferences m_preferences;
    QTemporaryDir m_folder;
    std::shared_ptr<TAudioFile> m_file;
    TRetainPtr<TWave> m_wave;
};

TEST_F(WaveSaving, SavingInItsOwnFormatRewritesTheFileAndKeepsTheHistory)
{
    silenceRight();
    ASSERT_TRUE(m_wave->doc_isModified());
    ASSERT_TRUE(m_wave->doc_save(nullptr, {}, true));
    EXPECT_FALSE(m_wave->doc_isModified());
    EXPECT_EQ(SoxDescription(path(QStringLiteral("a.wav"))), QStringLiteral("16 2 3000"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a.wav.kzsave~"))));

    TAudioFileOpenOptions options;
    options.path = path(QStringLiteral("a.wav"));
    const TRetainPtr<TWave> reopened = TWave::createFromAudioFile(nullptr, OpenAudioFile(options));
    const std::vector<std::vector<double>> samples = WaveSamples(*reopened);
    ASSERT_EQ(samples.size(), 2u);
    ASSERT_EQ(samples[0].size(), 3000u);
    for (int64_t frame : {0, 1, 1500, 2999}) {
        EXPECT_EQ(samples[0][size_t(frame)], double(SampleAt(frame, 0)) / 32768.0) << frame;
        EXPECT_EQ(samples[1][size_t(frame)], 0.0) << frame;
    }
    // The written file is now the document's: undo still reaches the old audio.
    EXPECT_TRUE(m_wave->versionManager().canUndo());
    EXPECT_EQ(m_wave->currentVersion()->rootFiles.front()->pathText(), options.path);
    m_wave->versionManager().undo();
    EXPECT_TRUE(m_wave->doc_isModified());
    EXPECT_EQ(WaveSamples(*m_wave)[1][5], double(SampleAt(5, 1)) / 32768.0);
}

TEST_F(WaveSaving, SavingAsAnotherFormatWritesThatFormatAtTheNewName)
{
    addMarker(kMarkerGeneric);
    auto format = std::make_shared<TAudioFileFormatConfig>();
    format->bitDepthAsSource = false;
    format->bitDepth = 24;
    const QString target = path(QStringLiteral("b.wav"));
    ASSERT_TRUE(m_wave->saveTo(nullptr, format, target, TSaveRequest(target), {}, {1, 1}, true));

    EXPECT_EQ(SoxDescription(target), QStringLiteral("24 2 3000"));
    EXPECT_TRUE(m_wave->TDocument::filePath(0).endsWith(QStringLiteral("b.wav")));
    EXPECT_FALSE(m_wave->doc_isModified());
    EXPECT_EQ(m_wave->audioFormat().signedBitDepth(), 24);
    TMarkerSequence markers;
    ASSERT_TRUE(ReadMarkerFile(target, markers));
    EXPECT_EQ(markers.count(), 1);
    EXPECT_EQ(WaveSamples(*m_wave)[1][7], double(SampleAt(7, 1)) / 32768.0); // 16 bits fit 24 exactly
    EXPECT_EQ(WaveFileBytes(path(QStringLiteral("a.wav"))).size(), 44 + 3000 * 4); // the old file stays
}

TEST_F(WaveSaving, AChangeOfMarkersAloneWritesOnlyTheMarkerFile)
{
    Wave::Preferences().writeRiffMarkers = false;
    Wave::Preferences().writeBwfMarkers = false;
    Wave::Preferences().writeMrkMarkers = true;
    const QString audio = path(QStringLiteral("a.wav"));
    const QByteArray before = WaveFileBytes(audio);
    const ino_t inode = WaveFileInode(audio);

    addMarker(kMarkerGeneric);
    ASSERT_TRUE(m_wave->doc_save(nullptr, {}, true));
    EXPECT_FALSE(m_wave->doc_isModified());
    EXPECT_EQ(WaveFileBytes(audio), before);
    EXPECT_EQ(WaveFileInode(audio), inode);
    TMarkerSequence markers;
    ASSERT_TRUE(ReadMarkerFile(audio, markers));
    EXPECT_EQ(markers.count(), 1);

    // A loop marker lives in the audio file: the audio is written again.
    addMarker(6);
    ASSERT_TRUE(m_wave->doc_save(nullptr, {}, true));
    EXPECT_NE(WaveFileInode(audio), inode);
    EXPECT_FALSE(m_wave->doc_isModified());
}

TEST_F(WaveSaving, AFailedMarkerFileWriteLeavesTheDocumentModified)
{
    Wave::Preferences().writeRiffMarkers = false;
    Wave::Preferences().writeBwfMarkers = false;
    Wave::Preferences().writeMrkMarkers = true;
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("a.mrk"))); // no file can be written there
    addMarker(kMarkerGeneric);
    EXPECT_FALSE(m_wave->doc_save(nullptr, {}, true));
    EXPECT_TRUE(m_wave->doc_isModified());
}

TEST_F(WaveSaving, AFailedWriteLosesNothing)
{
    const QString audio = path(QStringLiteral("a.wav"));
    const QByteArray before = WaveFileBytes(audio);
    // The writer's temporary file cannot be made.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("a.wav.kzsave~")));
    silenceRight();
    TModalScript script({TModalScript::button(QMessageBox::Ok)});
    EXPECT_FALSE(m_wave->doc_save(nullptr, {}, true));
    EXPECT_EQ(script.shown(), 1);
    EXPECT_EQ(WaveFileBytes(audio), before);
    EXPECT_TRUE(m_wave->doc_isModified());
    EXPECT_EQ(WaveSamples(*m_wave)[1][9], 0.0); // the edit is still there to save elsewhere
    EXPECT_EQ(m_wave->currentVersion()->rootFiles.front(), m_file);
}

TEST_F(WaveSaving, ABackgroundSaveLocksTheDocumentUntilItEnds)
{
    Wave::Preferences().backgroundFileSaving = true;
    silenceRight();
    EXPECT_FALSE(m_wave->doc_syncSaveOnClose());
    bool adopt = true;
    auto format = std::make_shared<TAudioFileFormatConfig>();
    const QString target = path(QStringLiteral("a.wav"));
    ASSERT_TRUE(m_wave->doc_writeToFile(nullptr, format, target, TSaveRequest(1), &adopt, {}, false));
    EXPECT_FALSE(adopt);
    EXPECT_EQ(m_wave->stateWord(), 2u);
    EXPECT_TRUE(m_wave->doc_displayName(TWave::kNameDecorations).endsWith(QStringLiteral(" [LOCKED WHILE SAVING]")));
    // A second request while the first runs starts nothing.
    ASSERT_TRUE(m_wave->doc_writeToFile(nullptr, format, target, TSaveRequest(1), &adopt, {}, false));

    ASSERT_TRUE(PumpUntil([this] { return m_wave->stateWord() == 1; }));
    EXPECT_FALSE(m_wave->doc_displayName(TWave::kNameDecorations).contains(QStringLiteral("LOCKED")));
    EXPECT_FALSE(m_wave->doc_isModified());
    EXPECT_EQ(SoxDescription(target), QStringLiteral("16 2 3000"));
}

TEST_F(WaveSaving, ProposedFormatAndName)
{
    const std::shared_ptr<TAudioFileFormatConfig> own =
        std::dynamic_pointer_cast<TAudioFileFormatConfig>(m_wave->doc_defaultFileFormat(TSaveRequest(1), {}));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->fileType, kFileTypeWave);
    EXPECT_EQ(own->fileExt, QByteArray("wav"));
    EXPECT_EQ(own->sampleRate, 44100);
    EXPECT_EQ(m_wave->doc_defaultSaveName(), QStringLiteral("a.wav"));

    auto stored = std::make_shared<TAudioFileFormatConfig>();
    m_wave->setSaveFormat(stored);
    EXPECT_EQ(m_wave->doc_defaultFileFormat(TSaveRequest(2), {}), stored);
    EXPECT_NE(m_wave->doc_defaultFileFormat(TSaveRequest(1), {}), stored);
}

} // namespace
