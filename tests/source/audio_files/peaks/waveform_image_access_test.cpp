#include "source/audio_files/peaks/waveform_image_access.h"

#include "source/audio_files/peaks/waveform_preferences.h"
#include "foundation/files/file.h"
#include "foundation/folders/file_times.h"
#include "foundation/paths/path.h"
#include "tests/source/audio_files/peaks/peak_image_fixture.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <functional>

namespace {

using PeakReference::TChannels;

constexpr int64_t kFileRoadFrames = kInMemoryImageFrames;

class WaveformImageAccessTest : public PeakImageFixture
{
protected:
    // The peak file beside the audio file.
    QString peakFileOf(const QString& audioName, int32_t kind = 0) const
    {
        return m_folder.filePath(audioName + u'.' + GetImageFileExtension(kind));
    }

    // Opens kind 0, lets its build run and checks the file against the
    // reference of the signal.
    void buildAndCheck(TAudioFile& file, const TChannels& signal, const QString& imagePath)
    {
        ASSERT_EQ(OpenWaveformImage(file, 0, nullptr, false, false), 0);
        ASSERT_TRUE(waitForBuild(file.images().peaks[0]));
        expectReferenceFile(imagePath, signal);
        EXPECT_TRUE(file.images().peaks[0].isOpen());
    }

    static void expectReferenceFile(const QString& imagePath, const TChannels& signal)
    {
        const QByteArray bytes = PeakReference::ReadFileBytes(imagePath);
        const QByteArray data = PeakReference::LevelData(PeakReference::Levels(signal, 44100, RmsMilliseconds()));
        ASSERT_GE(bytes.size(), data.size() + kWaveformHeaderSize) << imagePath.toStdString();
        EXPECT_TRUE(bytes.left(data.size()) == data);
    }
};

TEST_F(WaveformImageAccessTest, ShortFilesNeedNoImage)
{
    auto file = openSignal(PeakReference::KnownPeakSignal(2, 255), QStringLiteral("short.raw"));
    ASSERT_TRUE(file);
    EXPECT_EQ(OpenWaveformImage(*file, 0, nullptr, false, false), 1);
    EXPECT_EQ(EnsureWaveformImage(nullptr, *file, 0), 0);
    EXPECT_FALSE(file->images().peaks[0].isOpen());
    EXPECT_EQ(Entries(m_folder.path()), QStringList{QStringLiteral("short.raw")});
}

TEST_F(WaveformImageAccessTest, FilesBelowTheLimitAreImagedInMemoryAtOnce)
{
    const TChannels signal = PeakReference::KnownPeakSignal(2, kFileRoadFrames - 1);
    auto file = openSignal(signal, QStringLiteral("memory.raw"));
    EXPECT_EQ(OpenWaveformImage(*file, 0, nullptr, false, false), 1);
    const TWaveformImageData<TPeak>& reference = file->images().peaks[0];
    ASSERT_TRUE(reference.isOpen());
    EXPECT_FALSE(reference.file);
    EXPECT_EQ(Entries(m_folder.path()), QStringList{QStringLiteral("memory.raw")});
    // The level table describes the memory: level 1 point 3 of channel 1.
    const auto levels = PeakReference::Levels(signal, 44100, RmsMilliseconds());
    ASSERT_EQ(reference.levels.size(), kWaveformLevels);
    EXPECT_EQ(reference.levels[1].values, int64_t(levels[1].size()));
    EXPECT_EQ(reference.levels[1].samplesPerPoint, 2048);
    EXPECT_EQ(std::memcmp(&reference.levels[1].points[3 * 2 + 1], &levels[1][3 * 2 + 1], sizeof(TPeak)), 0);
    EXPECT_EQ(reference.levels[5].values, 0);
}

TEST_F(WaveformImageAccessTest, ABackgroundBuildWritesTheFileBesideTheAudio)
{
    const TChannels signal = PeakReference::KnownPeakSignal(2, kFileRoadFrames);
    auto file = openSignal(signal, QStringLiteral("take.raw"));
    buildAndCheck(*file, signal, peakFileOf(QStringLiteral("take.raw")));
    EXPECT_GT(s_progressNotes, 0);
    EXPECT_EQ(s_finishedNotes, 1);
    EXPECT_TRUE(file->images().peaksBuildable);
    // The display's question is answered at once now.
    EXPECT_EQ(EnsureWaveformImage(nullptr, *file, 0), 0);
    const TWaveformImageData<TPeak>& reference = file->images().peaks[0];
    EXPECT_EQ(reference.levels[0].values, int64_t((kFileRoadFrames + 255) / 256 * 2));

    // A later opening of the same audio maps the valid file without a build.
    file.reset();
    const QByteArray before = PeakReference::ReadFileBytes(peakFileOf(QStringLiteral("take.raw")));
    auto again = openPath(m_folder.filePath(QStringLiteral("take.raw")), kFileRoadFrames, 2);
    EXPECT_EQ(OpenWaveformImage(*again, 0, nullptr, false, false), 1);
    EXPECT_TRUE(again->images().peaks[0].isOpen());
    EXPECT_EQ(PeakReference::ReadFileBytes(peakFileOf(QStringLiteral("take.raw"))), before);
}

TEST_F(WaveformImageAccessTest, ADamagedOrForeignPeakFileIsRebuiltNeverTrusted)
{
    const TChannels signal = PeakReference::KnownPeakSignal(2, kFileRoadFrames + 3000);
    const QString audioPath = m_folder.filePath(QStringLiteral("song.raw"));
    const QString imagePath = peakFileOf(QStringLiteral("song.raw"));
    ASSERT_TRUE(Put(audioPath, PeakReference::InterleavedFloat(signal)));
    {
        auto file = openPath(audioPath, int64_t(signal[0].size()), 2);
        buildAndCheck(*file, signal, imagePath);
    }
    const QByteArray good = PeakReference::ReadFileBytes(imagePath);
    const qsizetype header = good.size() - kWaveformHeaderSize;
    using TDamage = std::function<QByteArray(QByteArray)>;
    const struct
    {
        const char* what;
        TDamage damage;
    } cases[] = {
        {"cut by one byte", [](QByteArray b) { b.chop(1); return b; }},
        {"cut to a hundred bytes", [](QByteArray b) { return b.left(100); }},
        {"empty", [](QByteArray) { return QByteArray(); }},
        {"a header byte altered", [header](QByteArray b) { b[header + 33] = char(b[header + 33] ^ 1); return b; }},
        {"the checksum altered", [header](QByteArray b) { b[header + 204] = char(b[header + 204] + 1); return b; }},
        {"the level data cut, the header kept", [header](QByteArray b) { return b.remove(header - 16, 16); }},
        {"foreign bytes", [](QByteArray b) { return QByteArray(b.size(), 'Z'); }},
        {"a rainbow file in its place",
         [header](QByteArray b) {
             std::memcpy(b.data() + header + 208, "WAVEFREQ", 8);
             b[header + 200] = 102;
             return b;
         }},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Put(imagePath, c.damage(good))) << c.what;
        // The damaged file must not look newer than the audio for a reason
        // other than its damage.
        auto file = openPath(audioPath, int64_t(signal[0].size()), 2);
        EXPECT_EQ(OpenWaveformImage(*file, 0, nullptr, false, false), 0) << c.what;
        ASSERT_TRUE(waitForBuild(file->images().peaks[0])) << c.what;
        EXPECT_TRUE(PeakReference::ReadFileBytes(imagePath) == good) << c.what;
    }
}

TEST_F(WaveformImageAccessTest, ChangedSettingsOrAudioMakeTheFileStale)
{
    const TChannels signal = PeakReference::KnownPeakSignal(1, kFileRoadFrames);
    const QString audioPath = m_folder.filePath(QStringLiteral("mono.raw"));
    const QString imagePath = peakFileOf(QStringLiteral("mono.raw"));
    ASSERT_TRUE(Put(audioPath, PeakReference::InterleavedFloat(signal)));
    {
        auto file = openPath(audioPath, kFileRoadFrames, 1);
        buildAndCheck(*file, signal, imagePath);
    }
    // A new RMS time: rebuilt with the new time in its header.
    SetRmsMilliseconds(300);
    {
        auto file = openPath(audioPath, kFileRoadFrames, 1);
        EXPECT_EQ(OpenWaveformImage(*file, 0, nullptr, false, false), 0);
        ASSERT_TRUE(waitForBuild(file->images().peaks[0]));
        EXPECT_EQ(PeakReference::HeaderOf(PeakReference::ReadFileBytes(imagePath)).rmsMilliseconds, 300);
        expectReferenceFile(imagePath, signal);
    }
    SetRmsMilliseconds(500);
    {
        auto file = openPath(audioPath, kFileRoadFrames, 1);
        buildAndCheck(*file, signal, imagePath);
    }
    // A touched audio file: stale until the date update has run.
    QDateTime later = LastModified(TPath(audioPath)).addSecs(10);
    ASSERT_TRUE(SetFileTimes(TPath(audioPath), nullptr, nullptr, &later));
    {
        auto file = openPath(audioPath, kFileRoadFrames, 1);
        EXPECT_EQ(OpenWaveformImage(*file, 0, nullptr, false, false), 0);
        ASSERT_TRUE(waitForBuild(file->images().peaks[0]));
    }
    later = later.addSecs(10);
    ASSERT_TRUE(SetFileTimes(TPath(audioPath), nullptr, nullptr, &later));
    UpdateImageFileDate(kPeakFamily, imagePath, audioPath, QDateTime());
    auto file = openPath(audioPath, kFileRoadFrames, 1);
    EXPECT_EQ(OpenWaveformImage(*file, 0, nullptr, false, false), 1);
}

TEST_F(WaveformImageAccessTest, ACancelledBuildFailsItsFamilyUntilAForcedOpen)
{
    const TChannels signal = PeakReference::KnownPeakSignal(2, kFileRoadFrames);
    auto file = openSignal(signal, QStringLiteral("cancel.raw"));
    ImageBuildHooks().isApplicationClosing = [] { return true; };
    ASSERT_EQ(OpenWaveformImage(*file, 0, nullptr, false, false), 0);
    ASSERT_TRUE(waitForBuild(file->images().peaks[0]));
    ImageBuildHooks().isApplicationClosing = nullptr;
    EXPECT_FALSE(file->images().peaksBuildable);
    EXPECT_FALSE(QFileInfo::exists(peakFileOf(QStringLiteral("cancel.raw"))));
    EXPECT_EQ(s_finishedNotes, 1);
    // Both peak kinds answer at once, without a new build.
    EXPECT_EQ(EnsureWaveformImage(nullptr, *file, 0), 3);
    EXPECT_EQ(EnsureWaveformImage(nullptr, *file, 1), 3);
    EXPECT_EQ(file->images().peaks[0].building.load(), 0);
    EXPECT_EQ(EnsureWaveformImage(nullptr, *file, 9), 3);
    // A forced open builds again.
    EXPECT_EQ(OpenWaveformImage(*file, 0, nullptr, false, true), 0);
    ASSERT_TRUE(waitForBuild(file->images().peaks[0]));
    EXPECT_TRUE(file->images().peaksBuildable);
    expectReferenceFile(peakFileOf(QStringLiteral("cancel.raw")), signal);
}

TEST_F(WaveformImageAccessTest, ASecondRequestWhileBuildingSchedulesNothing)
{
    auto file = openSignal(PeakReference::KnownPeakSignal(2, kFileRoadFrames), QStringLiteral("twice.raw"));
    ASSERT_EQ(OpenWaveformImage(*file, 0, nullptr, false, false), 0);
    EXPECT_EQ(OpenWaveformImage(*file, 0, nullptr, false, false), 0);
    EXPECT_EQ(EnsureWaveformImage(nullptr, *file, 0), 1);
    ASSERT_TRUE(waitForBuild(file->images().peaks[0]));
    EXPECT_EQ(s_finishedNotes, 1);
}

TEST_F(WaveformImageAccessTest, ForcingAPeakKindDropsItsRainbowToo)
{
    const TChannels signal = PeakReference::KnownPeakSignal(2, kFileRoadFrames);
    auto file = openSignal(signal, QStringLiteral("ms.raw"));
    for (const int32_t kind : {1, 3}) {
        ASSERT_EQ(OpenWaveformImage(*file, kind, nullptr, false, false), 0);
        ASSERT_TRUE(waitForBuild(*file->images().reference(kind)));
        ASSERT_TRUE(file->images().reference(kind)->isOpen()) << kind;
    }
    ASSERT_TRUE(QFileInfo::exists(peakFileOf(QStringLiteral("ms.raw"), 1)));
    ASSERT_TRUE(QFileInfo::exists(peakFileOf(QStringLiteral("ms.raw"), 3)));
    EXPECT_EQ(OpenWaveformImage(*file, 1, nullptr, false, true), 0);
    EXPECT_FALSE(QFileInfo::exists(peakFileOf(QStringLiteral("ms.raw"), 3)));
    EXPECT_FALSE(file->images().rainbows[1].isOpen());
    EXPECT_EQ(file->images().rainbows[1].building.load(), 0); // nothing scheduled for it
    ASSERT_TRUE(waitForBuild(file->images().peaks[1]));
    EXPECT_TRUE(file->images().peaks[1].isOpen());
    EXPECT_TRUE(QFileInfo::exists(peakFileOf(QStringLiteral("ms.raw"), 1)));
}

TEST_F(WaveformImageAccessTest, TemporaryImagesGoWithTheirAudioFile)
{
    const TChannels signal = PeakReference::KnownPeakSignal(1, kFileRoadFrames);
    const struct
    {
        const char* what;
        int32_t openMode;
        bool blockedPlace;
    } cases[] = {
        {"a temporary audio file", kOpenDeleteOnClose, false},
        // A file named like the montage folder: its cache cannot be made.
        {"an unwritable place", kOpenInPlace, true},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString audioPath = folder.filePath(QStringLiteral("a.raw"));
        ASSERT_TRUE(Put(audioPath, PeakReference::InterleavedFloat(signal)));
        TImageFileLocationSettings settings;
        if (c.blockedPlace) {
            ASSERT_TRUE(Put(folder.filePath(QStringLiteral("system.mon")), "not a folder"));
            settings.sideBySide = false;
        }
        SetImageFileLocationSettings(settings);
        auto file = openPath(audioPath, kFileRoadFrames, 1, c.openMode);
        ASSERT_TRUE(file) << c.what;
        ASSERT_EQ(OpenWaveformImage(*file, 0, nullptr, false, false), 0) << c.what;
        ASSERT_TRUE(waitForBuild(file->images().peaks[0]));
        ASSERT_TRUE(file->images().peaks[0].isOpen()) << c.what;
        const QString imagePath = file->images().peaks[0].file->path();
        EXPECT_FALSE(imagePath.startsWith(folder.path())) << c.what;
        EXPECT_TRUE(QFileInfo::exists(imagePath)) << c.what;
        expectReferenceFile(imagePath, signal);
        file.reset();
        EXPECT_FALSE(QFileInfo::exists(imagePath)) << c.what;
    }
}

TEST_F(WaveformImageAccessTest, DeletePeakFilesRemovesEveryImageOnClose)
{
    auto file = openSignal(PeakReference::KnownPeakSignal(2, kFileRoadFrames), QStringLiteral("del.raw"));
    for (const int32_t kind : {0, 1, 2, 3}) {
        ASSERT_EQ(OpenWaveformImage(*file, kind, nullptr, false, false), 0);
        ASSERT_TRUE(waitForBuild(*file->images().reference(kind)));
    }
    ASSERT_EQ(CollectWaveformImagePaths(file->images()).size(), 4);
    EXPECT_EQ(CollectWaveformImagePaths(file->images())[2].family, 1);
    AudioFileHooks().deletePeakFiles = true;
    file.reset();
    EXPECT_EQ(Entries(m_folder.path()), QStringList{QStringLiteral("del.raw")});
}

TEST_F(WaveformImageAccessTest, SettingChangesRebuildTheImagesTheViewsShow)
{
    auto first = openSignal(PeakReference::KnownPeakSignal(2, 5000), QStringLiteral("one.raw"));
    auto second = openSignal(PeakReference::KnownPeakSignal(2, 6000), QStringLiteral("two.raw"));
    for (const auto& file : {first, second}) {
        ASSERT_EQ(OpenWaveformImage(*file, 0, nullptr, false, false), 1);
        ASSERT_EQ(OpenWaveformImage(*file, 1, nullptr, false, false), 1);
    }
    // Level-0 points of the 500 ms follower.
    const TPeak peaks = first->images().peaks[0].levels[0].points[10];
    const TPeak midSide = first->images().peaks[1].levels[0].points[10];
    // One document shows both files, its main view in mid/side, its overview
    // plain; the other has no views.
    SetOpenWaveformDocumentsProvider([&] {
        TOpenWaveformDocument shown;
        shown.files = {first, second};
        shown.hasMainControl = true;
        shown.mainMidSide = true;
        shown.hasOverviewControl = true;
        TOpenWaveformDocument hidden;
        hidden.files = {second};
        return QList<TOpenWaveformDocument>{shown, hidden};
    });
    SetRmsMilliseconds(250);
    RebuildOpenPeakImages();
    SetRmsMilliseconds(500);
    SetOpenWaveformDocumentsProvider(nullptr);
    // Both kinds were built again with the new time.
    ASSERT_TRUE(first->images().peaks[0].isOpen());
    ASSERT_TRUE(first->images().peaks[1].isOpen());
    EXPECT_NE(first->images().peaks[0].levels[0].points[10].rms, peaks.rms);
    EXPECT_NE(first->images().peaks[1].levels[0].points[10].rms, midSide.rms);
    EXPECT_NE(second->images().peaks[1].levels[0].points[10].rms, midSide.rms);

    s_finishedNotes = 0;
    RefreshAudioFileDisplays();
    EXPECT_GE(s_finishedNotes, 2); // at least the two files of this test
}

} // namespace
