#include "source/wave/file_info_cache.h"

#include "foundation/archives/archive_serializer.h"
#include "tests/support/test_wav_files.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using WaveFiles::WriteWav;

namespace {

class FileInfoCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ForgetFileInfoCache();
        SetFileInfoCacheClock([this] { return m_now; });
    }
    void TearDown() override
    {
        ForgetFileInfoCache();
        SetFileInfoCacheClock({});
        SetMontageFormatReader({});
        QFile::remove(cacheFile());
    }

    QString path(const QString& name) const { return m_folder.filePath(name); }
    QString cacheFile() const { return FileInfoCachePath(m_folder.path()); }
    void writeBytes(const QString& name, const QByteArray& bytes)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void setModified(const QString& name, qint64 msSinceEpoch)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromMSecsSinceEpoch(msSinceEpoch), QFileDevice::FileModificationTime));
    }
    // As after a restart: memory forgotten, the files on disk stay.
    void restart() { ForgetFileInfoCache(); }

    QTemporaryDir m_folder;
    int64_t m_now = 1'000'000;
};

} // namespace

TEST_F(FileInfoCache, ReadsAWavFileAndStoresItsEntry)
{
    WriteWav(path("take.wav"), 2, 4410);
    const TCachedAudioFileInfo info = GetCachedAudioFileInfo(QFileInfo(path("take.wav")));
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, 4410);
    EXPECT_EQ(info.bitDepth, 16);
    EXPECT_FALSE(info.unreadable);
    EXPECT_FALSE(info.formatName.isEmpty());
    EXPECT_EQ(info.fileName, QStringLiteral("take.wav"));
    EXPECT_EQ(LookupCachedFileInfo(QFileInfo(path("take.wav"))), info);
}

TEST_F(FileInfoCache, FilesThatNeverGetAnEntry)
{
    WriteWav(path("pcm.raw"), 1, 100);
    WriteWav(path("pcm.bin"), 1, 100);
    WriteWav(path("notes.txt"), 1, 100);
    WriteWav(path("data.$$$"), 1, 100);
    WriteWav(path("noSuffix"), 1, 100);
    writeBytes("empty.wav", {});
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("folder.wav")));
    for (const char* name : {"pcm.raw", "pcm.bin", "notes.txt", "data.$$$", "noSuffix", "empty.wav", "folder.wav",
                             "missing.wav"}) {
        SCOPED_TRACE(name);
        const QFileInfo file(path(QString::fromLatin1(name)));
        EXPECT_FALSE(GetCachedAudioFileInfo(file).isValid());
        EXPECT_FALSE(LookupCachedFileInfo(file).isValid());
    }
    FlushFileInfoCache(true);
    EXPECT_FALSE(QFile::exists(cacheFile()));
}

TEST_F(FileInfoCache, DamagedAudioIsMarkedUnreadableAndNotReadAgain)
{
    writeBytes("broken.wav", QByteArray("RIFF\x04\x00\x00\x00WAVEjunkjunkjunk", 20));
    const TCachedAudioFileInfo info = GetCachedAudioFileInfo(QFileInfo(path("broken.wav")));
    EXPECT_TRUE(info.unreadable);
    EXPECT_EQ(info.sampleRate, 0);
    EXPECT_TRUE(info.isValid());
    EXPECT_TRUE(LookupCachedFileInfo(QFileInfo(path("broken.wav"))).unreadable);
}

TEST_F(FileInfoCache, ChangedModificationTimeIsReadAgain)
{
    WriteWav(path("a.wav"), 1, 1000);
    setModified("a.wav", 1'600'000'000'000);
    EXPECT_EQ(GetCachedAudioFileInfo(QFileInfo(path("a.wav"))).frames, 1000);

    WriteWav(path("a.wav"), 1, 3000);
    setModified("a.wav", 1'600'000'000'000);
    EXPECT_EQ(GetCachedAudioFileInfo(QFileInfo(path("a.wav"))).frames, 1000); // same time: the cache answers

    setModified("a.wav", 1'600'000'005'000);
    EXPECT_FALSE(LookupCachedFileInfo(QFileInfo(path("a.wav"))).isValid());
    EXPECT_EQ(GetCachedAudioFileInfo(QFileInfo(path("a.wav"))).frames, 3000);
}

TEST_F(FileInfoCache, NamesDifferingInCaseAreSeparateFiles)
{
    WriteWav(path("Song.wav"), 1, 100);
    WriteWav(path("song.wav"), 2, 200);
    EXPECT_EQ(GetCachedAudioFileInfo(QFileInfo(path("Song.wav"))).channels, 1);
    EXPECT_EQ(GetCachedAudioFileInfo(QFileInfo(path("song.wav"))).channels, 2);
    EXPECT_EQ(LookupCachedFileInfo(QFileInfo(path("Song.wav"))).frames, 100);
}

TEST_F(FileInfoCache, WritesOnlyAfterAQuietPeriodOrWhenForced)
{
    WriteWav(path("a.wav"), 1, 100);
    WriteWav(path("b.wav"), 1, 100);
    GetCachedAudioFileInfo(QFileInfo(path("a.wav")));
    m_now += 9000;
    FlushFileInfoCache(false);
    EXPECT_FALSE(QFile::exists(cacheFile()));

    GetCachedAudioFileInfo(QFileInfo(path("b.wav"))); // a new store starts the period again
    m_now += 9000;
    FlushFileInfoCache(false);
    EXPECT_FALSE(QFile::exists(cacheFile()));

    m_now += 1001;
    FlushFileInfoCache(false);
    EXPECT_TRUE(QFile::exists(cacheFile()));

    QFile::remove(cacheFile());
    FlushFileInfoCache(false); // nothing changed since
    EXPECT_FALSE(QFile::exists(cacheFile()));

    RemoveCachedFileInfo(path("a.wav"));
    FlushFileInfoCache(true); // shutdown
    EXPECT_TRUE(QFile::exists(cacheFile()));
}

TEST_F(FileInfoCache, CacheFileSitsInAMirrorOfTheFolder)
{
    const QString file = FileInfoCachePath(QStringLiteral("/music/live/../Live/"));
    EXPECT_TRUE(file.endsWith(QStringLiteral("/music/Live/FileInfoCache.dat"))) << file.toStdString();
    EXPECT_FALSE(file.contains(QStringLiteral(".."))) << file.toStdString();
}

TEST_F(FileInfoCache, EntriesSurviveARestart)
{
    WriteWav(path("a.wav"), 2, 441);
    WriteWav(path("b.wav"), 1, 882);
    const TCachedAudioFileInfo a = GetCachedAudioFileInfo(QFileInfo(path("a.wav")));
    TCachedAudioFileInfo custom;
    custom.formatName = QStringLiteral("MPEG Layer 3 ümlaut");
    custom.sampleRate = 48000;
    custom.channels = 2;
    custom.frames = 1'000'000'000'000;
    custom.bitRate = 320;
    custom.bitDepth = -32;
    custom.variableBitRate = true;
    StoreCachedFileInfo(QFileInfo(path("b.wav")), custom);
    FlushFileInfoCache(true);

    restart();
    const TFolderFileInfo folder = LoadFolderFileInfoCache(m_folder.path());
    ASSERT_EQ(folder.size(), 2);
    EXPECT_EQ(folder.value(QStringLiteral("a.wav")), a);
    const TCachedAudioFileInfo b = LookupCachedFileInfo(QFileInfo(path("b.wav")));
    EXPECT_EQ(b.formatName, custom.formatName);
    EXPECT_EQ(b.frames, custom.frames);
    EXPECT_EQ(b.bitRate, 320);
    EXPECT_EQ(b.bitDepth, -32);
    EXPECT_TRUE(b.variableBitRate);
    EXPECT_EQ(b.fileName, QStringLiteral("b.wav"));
}

TEST_F(FileInfoCache, EntryOfADeletedFileGoesAtTheNextWrite)
{
    WriteWav(path("keep.wav"), 1, 100);
    WriteWav(path("gone.wav"), 1, 100);
    GetCachedAudioFileInfo(QFileInfo(path("keep.wav")));
    GetCachedAudioFileInfo(QFileInfo(path("gone.wav")));
    FlushFileInfoCache(true);
    ASSERT_TRUE(QFile::remove(path("gone.wav")));

    restart();
    EXPECT_EQ(LoadFolderFileInfoCache(m_folder.path()).size(), 1);
    m_now += 10001;
    FlushFileInfoCache(false);
    restart();
    const TFolderFileInfo folder = LoadFolderFileInfoCache(m_folder.path());
    EXPECT_EQ(folder.keys(), QList<QString>{QStringLiteral("keep.wav")});
}

TEST_F(FileInfoCache, MontageFilesUseTheMontageReader)
{
    writeBytes("good.mon", "montage");
    writeBytes("bad.mon", "montage");
    SetMontageFormatReader([](const QString& path, int32_t& rate, int32_t& channels) {
        if (!path.endsWith(QLatin1String("good.mon")))
            return false;
        rate = 96000;
        channels = 6;
        return true;
    });
    const TCachedAudioFileInfo good = GetCachedAudioFileInfo(QFileInfo(path("good.mon")));
    EXPECT_EQ(good.sampleRate, 96000);
    EXPECT_EQ(good.channels, 6);
    EXPECT_EQ(good.bitDepth, -32);
    const TCachedAudioFileInfo bad = GetCachedAudioFileInfo(QFileInfo(path("bad.mon")));
    EXPECT_TRUE(bad.unreadable);
    EXPECT_EQ(bad.bitDepth, 0);
    EXPECT_TRUE(LookupCachedFileInfo(QFileInfo(path("bad.mon"))).unreadable);
}

// Damaged or foreign cache files give no entries, no crash, and the folder
// is tried again on the next look-up.
TEST_F(FileInfoCache, DamagedCacheFilesAreIgnored)
{
    WriteWav(path("a.wav"), 1, 100);
    GetCachedAudioFileInfo(QFileInfo(path("a.wav")));
    FlushFileInfoCache(true);
    QFile good(cacheFile());
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    good.close();

    auto archiveWith = [](const QByteArray& root, auto&& fill) {
        TArchiveSerializer writer(0, root);
        fill(writer);
        return writer.data();
    };
    QByteArray flipped = bytes;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5a);
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"cut short", bytes.left(bytes.size() / 2)},
        {"garbage", QByteArray(300, '\x7f')},
        {"a byte flipped", flipped},
        {"another root", archiveWith("OtherReg", [](TArchiveSerializer& w) {
             TArchiveWriteSection s(w, "sta");
             w.writeInt(1, "cnt");
         })},
        {"oversized count", archiveWith("FileInfoReg2", [](TArchiveSerializer& w) {
             TArchiveWriteSection s(w, "sta");
             w.writeInt(0x7fffffff, "cnt");
         })},
        {"negative count", archiveWith("FileInfoReg2", [](TArchiveSerializer& w) {
             TArchiveWriteSection s(w, "sta");
             w.writeInt(-5, "cnt");
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(cacheFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        restart();
        const TFolderFileInfo folder = LoadFolderFileInfoCache(m_folder.path());
        EXPECT_TRUE(folder.isEmpty() || folder.value(QStringLiteral("a.wav")).sampleRate == 44100);
        // The file itself still answers, read afresh when needed.
        EXPECT_EQ(GetCachedAudioFileInfo(QFileInfo(path("a.wav"))).frames, 100);
    }
}

TEST_F(FileInfoCache, NamesWithSeparatorsAreRefused)
{
    WriteWav(path("a.wav"), 1, 100);
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("sub")));
    WriteWav(path("sub/inner.wav"), 1, 100);
    TArchiveSerializer writer(0, "FileInfoReg2");
    {
        TArchiveWriteSection section(writer, "sta");
        writer.writeInt(4, "cnt");
        const char* names[] = {"a.wav", "sub/inner.wav", "..", "sub\\inner.wav"};
        for (int i = 0; i < 4; ++i) {
            TArchiveWriteSection item(writer, TArchiveKey("itm", i));
            writer.writeString(QString::fromLatin1(names[i]), "tit");
            writer.writeInt(44100, "st");
        }
    }
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cacheFile()).absolutePath()));
    ASSERT_TRUE(writer.saveAs(cacheFile()));
    const TFolderFileInfo folder = LoadFolderFileInfoCache(m_folder.path());
    EXPECT_EQ(folder.keys(), QList<QString>{QStringLiteral("a.wav")});
}

TEST_F(FileInfoCache, OlderSectionAndListKeysAreRead)
{
    WriteWav(path("old.wav"), 1, 100);
    TArchiveSerializer writer(0, "FileInfoReg2");
    {
        TArchiveWriteSection section(writer, "cfg");
        writer.writeInt(1, "Siz");
        TArchiveWriteSection item(writer, TArchiveKey("E", 0));
        writer.writeString(QStringLiteral("old.wav"), "tit");
        writer.writeInt(22050, "st");
        writer.writeInt(3, "cha");
    }
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cacheFile()).absolutePath()));
    ASSERT_TRUE(writer.saveAs(cacheFile()));
    const TFolderFileInfo folder = LoadFolderFileInfoCache(m_folder.path());
    ASSERT_TRUE(folder.contains(QStringLiteral("old.wav")));
    EXPECT_EQ(folder.value(QStringLiteral("old.wav")).sampleRate, 22050);
    EXPECT_EQ(folder.value(QStringLiteral("old.wav")).channels, 3);
}
