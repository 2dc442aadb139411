#include "source/wave_view/wave_scene.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/audio_file_hooks.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_files/peaks/image_file_location.h"
#include "source/audio_files/waveform_image_set.h"
#include "source/wave/wave.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_view.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

void ScenePeaksPutLe(QByteArray& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// Stereo 16-bit PCM: channel 0 a loud tone over the first half and silence
// after it, channel 1 silent throughout.
void WriteHalfLoudWav(const QString& path, int64_t frames)
{
    QByteArray data;
    data.reserve(int(frames * 4));
    for (int64_t f = 0; f < frames; ++f) {
        const double tone = f < frames / 2 ? 26000.0 * std::sin(double(f) * 2.0 * M_PI * 441.0 / 44100.0) : 0.0;
        ScenePeaksPutLe(data, uint16_t(int16_t(std::lround(tone))), 2);
        ScenePeaksPutLe(data, 0, 2);
    }
    QByteArray body = "WAVEfmt ";
    ScenePeaksPutLe(body, 16, 4);
    ScenePeaksPutLe(body, 1, 2);
    ScenePeaksPutLe(body, 2, 2);
    ScenePeaksPutLe(body, 44100, 4);
    ScenePeaksPutLe(body, 44100 * 4, 4);
    ScenePeaksPutLe(body, 4, 2);
    ScenePeaksPutLe(body, 16, 2);
    body += "data";
    ScenePeaksPutLe(body, uint32_t(data.size()), 4);
    body += data;
    QByteArray file = "RIFF";
    ScenePeaksPutLe(file, uint32_t(body.size()), 4);
    file += body;
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
}

// Rows of the band in which column a differs from column b.
int ScenePeaksDifferingRows(const QImage& image, int a, int b, int top, int bottom)
{
    int rows = 0;
    for (int y = top; y < bottom; ++y)
        rows += image.pixel(a, y) != image.pixel(b, y) ? 1 : 0;
    return rows;
}

// A window over a file long enough for a peak file on disk (short files
// are imaged in memory), with companion files placed beside the audio.
class WaveScenePeakFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_locations = ImageFileLocationSettings();
        TImageFileLocationSettings beside;
        beside.projectMontageFolder = true;
        beside.independentFolder = false;
        beside.sideBySide = true;
        SetImageFileLocationSettings(beside);
        m_notify = AudioFileHooks().notifyDocumentsOfImageChange;
        AudioFileHooks().notifyDocumentsOfImageChange = &NotifyWaveScenesOfImageChange;
        m_type = std::make_unique<TWaveMetaDocument>();
        ASSERT_TRUE(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("take.wav"));
        WriteHalfLoudWav(m_path, kFrames);
    }
    void TearDown() override
    {
        delete m_view;
        m_wave = TRetainPtr<TWave>();
        m_file.reset();
        m_type.reset();
        SetImageFileLocationSettings(m_locations);
        AudioFileHooks().notifyDocumentsOfImageChange = m_notify;
    }

    static constexpr int64_t kFrames = 132300;

    TWaveScene* showWindow()
    {
        TAudioFileOpenOptions options;
        options.path = m_path;
        m_file = OpenAudioFile(options);
        EXPECT_TRUE(m_file);
        if (!m_file)
            return nullptr;
        m_wave = TWave::createFromAudioFile(m_type.get(), m_file);
        m_view = new TWaveView(nullptr, m_wave.get(), nullptr);
        m_view->setAttribute(Qt::WA_DeleteOnClose, false);
        m_view->resize(640, 480);
        m_view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view));
        TWaveScene* scene = m_view->mainScene();
        scene->setVisibleRange(0, kFrames - 1, true);
        return scene;
    }

    TImageFileLocationSettings m_locations;
    decltype(TAudioFileHooks::notifyDocumentsOfImageChange) m_notify = nullptr;
    QTemporaryDir m_folder;
    QString m_path;
    std::unique_ptr<TWaveMetaDocument> m_type;
    std::shared_ptr<TAudioFile> m_file;
    TRetainPtr<TWave> m_wave;
    TWaveView* m_view = nullptr;
};

TEST_F(WaveScenePeakFileTest, OpeningBuildsThePeakFileBesideTheAudioAndPaintsTheWaveform)
{
    QSignalSpy built(GetWaveNotificationCenter(), &TWaveNotificationCenter::signalUpdatedPeakFile);
    TWaveScene* scene = showWindow();
    ASSERT_NE(scene, nullptr);
    scene->repaint();

    const QString peakFile = QDir(m_folder.path()).filePath(QStringLiteral("take.wav.gpk"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return built.count() > 0; }, 20000)) << "the end of the build is reported";
    ASSERT_TRUE(QFileInfo::exists(peakFile)) << "the peak file lies beside the audio file";
    EXPECT_GT(QFileInfo(peakFile).size(), 0);

    const QImage image = scene->grab().toImage();
    ASSERT_GT(image.width(), 400);
    const int middle = image.height() / 2;
    // Columns a whole number of dash periods apart: the level lines are dotted.
    const auto inStep = [](int from, int to) { return from + (to - from) / 12 * 12; };
    const int loud = image.width() / 5; // a tenth of the file in
    const int quiet = inStep(loud, image.width() * 4 / 5); // well into the silence
    const int quieter = inStep(quiet, image.width() * 9 / 10);
    EXPECT_GT(ScenePeaksDifferingRows(image, loud, quiet, 0, middle), middle / 3) << "the loud half shows its waveform";
    EXPECT_EQ(ScenePeaksDifferingRows(image, quiet, quieter, 0, middle), 0)
        << "silence paints the same in every column";
    EXPECT_EQ(ScenePeaksDifferingRows(image, loud, quiet, middle + 2, image.height()), 0)
        << "the silent channel shows nothing of the other one";
}

// A build still running: the scene shows the status box in place of the
// waveform, and the news of the build's end brings the waveform.
TEST_F(WaveScenePeakFileTest, PendingBuildShowsTheStatusUntilItsEndIsReported)
{
    QSignalSpy built(GetWaveNotificationCenter(), &TWaveNotificationCenter::signalUpdatedPeakFile);
    TAudioFileOpenOptions options;
    options.path = m_path;
    m_file = OpenAudioFile(options);
    ASSERT_TRUE(m_file);
    m_file->images().reference(0)->building.store(1);
    m_wave = TWave::createFromAudioFile(m_type.get(), m_file);
    m_view = new TWaveView(nullptr, m_wave.get(), nullptr);
    m_view->setAttribute(Qt::WA_DeleteOnClose, false);
    m_view->resize(640, 480);
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view));
    TWaveScene* scene = m_view->mainScene();
    scene->setVisibleRange(0, kFrames - 1, true);

    const QImage pending = scene->grab().toImage();
    ASSERT_GT(pending.width(), 400);
    const int middle = pending.height() / 2;
    const auto inStep = [](int from, int to) { return from + (to - from) / 12 * 12; };
    const int loud = pending.width() / 5;
    const int quiet = inStep(loud, pending.width() * 4 / 5);
    EXPECT_LT(ScenePeaksDifferingRows(pending, loud, quiet, 0, middle), middle / 3)
        << "no waveform before the peaks exist";
    EXPECT_EQ(built.count(), 0);

    // The build ends: its end message clears the flag and tells the documents.
    m_file->images().reference(0)->building.store(0);
    EXPECT_TRUE(NotifyWaveScenesOfImageChange(m_file.get(), 1.0f, true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return built.count() >= 2; }, 20000)) << "the scene's new read built the file";
    const QImage ready = scene->grab().toImage();
    EXPECT_GT(ScenePeaksDifferingRows(ready, loud, quiet, 0, middle), middle / 3)
        << "the waveform follows the build's end";
    // The status box sat in the middle of the lanes, over the silent half.
    const QPoint inBox(pending.width() / 2 + 30, middle - 5);
    EXPECT_NE(pending.pixel(inBox), ready.pixel(inBox)) << "the status box is gone";
}

TEST_F(WaveScenePeakFileTest, NewsOfAnotherFileLeavesTheScenesAlone)
{
    TAudioFileOpenOptions options;
    options.path = m_path;
    m_file = OpenAudioFile(options);
    ASSERT_TRUE(m_file);
    // A build in progress: the scene's reads wait for it.
    m_file->images().reference(0)->building.store(1);
    m_wave = TWave::createFromAudioFile(m_type.get(), m_file);
    m_view = new TWaveView(nullptr, m_wave.get(), nullptr);
    QSignalSpy built(GetWaveNotificationCenter(), &TWaveNotificationCenter::signalUpdatedPeakFile);

    const std::shared_ptr<TAudioFile> other = MakeEmptyWavFile(m_file->samplePattern);
    EXPECT_FALSE(NotifyWaveScenesOfImageChange(other.get(), 1.0f, true));
    EXPECT_FALSE(NotifyWaveScenesOfImageChange(nullptr, 1.0f, true));
    EXPECT_EQ(built.count(), 0);
    TWaveScene* scene = m_view->mainScene();
    scene->grab();
    const int64_t drawn = scene->backgroundRedrawCount();
    EXPECT_TRUE(NotifyWaveScenesOfImageChange(m_file.get(), 0.5f, false));
    EXPECT_EQ(built.count(), 0) << "progress alone is no new peak file";
    EXPECT_DOUBLE_EQ(scene->peakSource().imageBuildProgress(), 0.5);
    scene->grab();
    EXPECT_GT(scene->backgroundRedrawCount(), drawn) << "the status box shows the new progress";
    m_file->images().reference(0)->building.store(0);
    EXPECT_TRUE(NotifyWaveScenesOfImageChange(m_file.get(), 1.0f, true));
    EXPECT_EQ(built.count(), 1);
}

} // namespace
