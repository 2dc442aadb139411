#include "source/audio_files/peaks/image_file_location.h"

#include "foundation/folders/file_times.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/paths/path.h"
#include "tests/support/test_files.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class ImageFileLocationTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }
    void TearDown() override { SetImageFileLocationSettings(TImageFileLocationSettings()); }

    QString path(const QString& relative) const { return QDir::cleanPath(m_root.path() + u'/' + relative); }
    void makeFolder(const QString& relative) const { QDir().mkpath(path(relative)); }

    QTemporaryDir m_root;
};

TEST_F(ImageFileLocationTest, TheNameKeepsTheAudioSuffix)
{
    EXPECT_EQ(GetImageFileName(QStringLiteral("/music/Take 1.wav"), 0), QStringLiteral("Take 1.wav.gpk"));
    EXPECT_EQ(GetImageFileName(QStringLiteral("/music/Take 1.wav"), 3), QStringLiteral("Take 1.wav.mrb"));
    EXPECT_EQ(GetImageFileName(QStringLiteral("\\music\\x"), 1), QStringLiteral("x.mpk"));
}

TEST_F(ImageFileLocationTest, CandidatePlacesInTheirOrder)
{
    makeFolder(QStringLiteral("show/system.mon"));
    makeFolder(QStringLiteral("show/takes/day1"));
    makeFolder(QStringLiteral("album/system.zpj"));
    makeFolder(QStringLiteral("album/live/system.mon"));
    makeFolder(QStringLiteral("both/system.zpj"));
    makeFolder(QStringLiteral("both/system.mon"));
    makeFolder(QStringLiteral("plain"));
    const QString temp = GetUserAncillaryTempFolder();
    ASSERT_FALSE(temp.isEmpty());

    const struct
    {
        const char* audio;
        TImageFileLocationSettings settings;
        QStringList expected; // relative to the root, or absolute after "temp:"
    } cases[] = {
        {"plain/a.wav", {}, {"plain/a.wav.gpk", "temp:"}},
        {"show/takes/day1/a.wav", {}, {"show/system.mon/cache/takes/day1/a.wav.gpk", "show/takes/day1/a.wav.gpk", "temp:"}},
        {"show/a.wav", {}, {"show/system.mon/cache/a.wav.gpk", "show/a.wav.gpk", "temp:"}},
        // The deeper folder wins, the montage at equal depth.
        {"album/live/a.wav", {}, {"album/live/system.mon/cache/a.wav.gpk", "album/live/a.wav.gpk", "temp:"}},
        {"both/a.wav", {}, {"both/system.mon/cache/a.wav.gpk", "both/a.wav.gpk", "temp:"}},
        {"show/a.wav", {false, false, true, {}}, {"show/a.wav.gpk", "temp:"}},
        // The own folder stays with the independent folder on: only the
        // preferences turn "AncSideToSide" off as they load.
        {"plain/a.wav", {false, true, true, QStringLiteral("/peaks")}, {"indep:", "plain/a.wav.gpk", "temp:"}},
        {"plain/a.wav", {false, true, false, QStringLiteral("/peaks")}, {"indep:", "temp:"}},
        {"plain/a.wav", {false, false, false, {}}, {"temp:"}},
    };
    for (const auto& c : cases) {
        SetImageFileLocationSettings(c.settings);
        const QString audio = path(QString::fromLatin1(c.audio));
        const QString audioFolder = QFileInfo(audio).absolutePath();
        QStringList expected;
        for (const QString& entry : c.expected) {
            if (entry == u"temp:")
                expected.append(QDir::cleanPath(temp + u'/' + TPath(TPath::rootEncoded(TPath(audioFolder).text())).toSystemPath() + QStringLiteral("/a.wav.gpk")));
            else if (entry == u"indep:")
                expected.append(QDir::cleanPath(QStringLiteral("/peaks/") + TPath(TPath::rootEncoded(TPath(audioFolder).text())).toSystemPath() + QStringLiteral("/a.wav.gpk")));
            else
                expected.append(path(entry));
        }
        EXPECT_EQ(GetImageFileCandidates(audio, 0, kImagePathCreate), expected) << c.audio;
        EXPECT_EQ(GetImageFilePath(audio, 0, kImagePathCreate), expected.first()) << c.audio;
    }
}

TEST_F(ImageFileLocationTest, DerivedPlacesKeepDifferentFoldersApart)
{
    SetImageFileLocationSettings({false, true, false, path(QStringLiteral("peaks"))});
    const QString a = GetImageFilePath(path(QStringLiteral("x/a.wav")), 0, kImagePathCreate);
    const QString b = GetImageFilePath(path(QStringLiteral("y/a.wav")), 0, kImagePathCreate);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(path(QStringLiteral("peaks")) + u'/')) << a.toStdString();
}

TEST_F(ImageFileLocationTest, FindingTakesTheNewestExistingFile)
{
    makeFolder(QStringLiteral("show/system.mon"));
    const QString audio = path(QStringLiteral("show/a.wav"));
    const QString beside = path(QStringLiteral("show/a.wav.gpk"));
    const QString cached = path(QStringLiteral("show/system.mon/cache/a.wav.gpk"));
    EXPECT_EQ(GetImageFilePath(audio, 0, kImagePathExisting), QString());

    ASSERT_TRUE(Put(beside, "x"));
    EXPECT_EQ(GetImageFilePath(audio, 0, kImagePathExisting), beside);
    ASSERT_TRUE(Put(cached, "y"));
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime older = now.addSecs(-60);
    ASSERT_TRUE(SetFileTimes(TPath(beside), nullptr, nullptr, &older));
    ASSERT_TRUE(SetFileTimes(TPath(cached), nullptr, nullptr, &now));
    EXPECT_EQ(GetImageFileCandidates(audio, 0, kImagePathExisting), QStringList({cached, beside}));
    ASSERT_TRUE(SetFileTimes(TPath(beside), nullptr, nullptr, &now));
    ASSERT_TRUE(SetFileTimes(TPath(cached), nullptr, nullptr, &older));
    EXPECT_EQ(GetImageFilePath(audio, 0, kImagePathExisting), beside);
    // Mode 1 keeps the places without a file, after those with one.
    EXPECT_EQ(GetImageFileCandidates(audio, 0, kImagePathNewest).mid(0, 2), QStringList({beside, cached}));
    EXPECT_EQ(GetImageFileCandidates(audio, 0, kImagePathNewest).size(), 3);
}

// The system's temporary folder is shared: a "Korvane-<uid>" that is not a
// real folder of this user, closed to others, is never used, so nobody else
// can read the images or plant files and links for them.
class UserAncillaryTempFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = QDir::cleanPath(GetReliableGenericTempFolder().toSystemPath() + QStringLiteral("/Korvane-")
                                   + QString::number(::geteuid()));
        m_kept = m_folder + QStringLiteral(".kept");
        if (QFileInfo::exists(m_folder) || QFileInfo(m_folder).isSymLink()) {
            ASSERT_TRUE(QFile::rename(m_folder, m_kept));
        }
        SetImageFileLocationSettings({false, false, false, {}});
    }
    void TearDown() override
    {
        clear();
        if (QFileInfo::exists(m_kept))
            QFile::rename(m_kept, m_folder);
        SetImageFileLocationSettings(TImageFileLocationSettings());
    }
    void clear() const
    {
        if (QFileInfo(m_folder).isSymLink() || QFileInfo(m_folder).isFile())
            QFile::remove(m_folder);
        else
            QDir(m_folder).removeRecursively();
    }
    QByteArray name() const { return QFile::encodeName(m_folder); }

    QString m_folder;
    QString m_kept;
    QTemporaryDir m_elsewhere;
};

TEST_F(UserAncillaryTempFolderTest, IsMadeForThisUserOnly)
{
    ASSERT_EQ(GetUserAncillaryTempFolder(), m_folder);
    struct stat status = {};
    ASSERT_EQ(::lstat(name().constData(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, ::geteuid());
    // An existing one of ours serves again.
    EXPECT_EQ(GetUserAncillaryTempFolder(), m_folder);
    const QString audio = m_elsewhere.filePath(QStringLiteral("a.wav"));
    EXPECT_TRUE(GetImageFilePath(audio, 0, kImagePathCreate).startsWith(m_folder + u'/'));
    EXPECT_TRUE(GetTemporaryImageFilePath(audio).startsWith(m_folder + u'/'));
}

TEST_F(UserAncillaryTempFolderTest, AFolderNotSafelyOursIsRefused)
{
    ASSERT_TRUE(m_elsewhere.isValid());
    const bool root = ::geteuid() == 0;
    const struct
    {
        const char* what;
        bool needsRoot;
        std::function<bool()> plant;
    } cases[] = {
        {"a link to a folder of ours", false,
         [&] { return QFile::link(m_elsewhere.path(), m_folder); }},
        {"a file", false, [&] { return QFile(m_folder).open(QIODevice::WriteOnly); }},
        {"a folder others may enter", false,
         [&] { return ::mkdir(name().constData(), 0700) == 0 && ::chmod(name().constData(), 0755) == 0; }},
        {"a folder of another user", true,
         [&] { return ::mkdir(name().constData(), 0700) == 0 && ::chown(name().constData(), 65534, 65534) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root)
            continue;
        ASSERT_TRUE(c.plant());
        EXPECT_EQ(GetUserAncillaryTempFolder(), QString());
        const QString audio = m_elsewhere.filePath(QStringLiteral("a.wav"));
        EXPECT_EQ(GetImageFilePath(audio, 0, kImagePathCreate), QString()) << "no place is left";
        EXPECT_EQ(GetTemporaryImageFilePath(audio), QString());
        clear();
    }
}

} // namespace
