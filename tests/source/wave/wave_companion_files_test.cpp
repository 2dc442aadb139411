#include "source/wave/wave_companion_files.h"

#include "source/audio_files/peaks/image_file_location.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class WaveCompanionFiles : public ::testing::Test
{
protected:
    void SetUp() override { m_settings = ImageFileLocationSettings(); }
    void TearDown() override { SetImageFileLocationSettings(m_settings); }

    QString at(const QString& relative) const { return QDir::cleanPath(m_folder.path() + u'/' + relative); }
    void make(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(at(relative))); }
    static void switches(bool dataFolder, bool independent, bool own, const QString& independentFolder = {})
    {
        TImageFileLocationSettings settings;
        settings.projectMontageFolder = dataFolder;
        settings.independentFolder = independent;
        settings.sideBySide = own;
        settings.foreignFolder = independentFolder;
        SetImageFileLocationSettings(settings);
    }

    TImageFileLocationSettings m_settings;
    QTemporaryDir m_folder;
};

TEST_F(WaveCompanionFiles, PlacementsFollowTheDataFoldersAndSwitches)
{
    make(QStringLiteral("album/system.zpj"));
    make(QStringLiteral("album/disc/side"));
    make(QStringLiteral("both/system.zpj"));
    make(QStringLiteral("both/system.mon"));
    make(QStringLiteral("nested/system.zpj"));
    make(QStringLiteral("nested/inner/system.mon"));
    make(QStringLiteral("plain"));
    make(QStringLiteral("independent"));
    const struct
    {
        const char* name;
        const char* audio;
        bool dataFolder, independent, own;
        const char* expected; // relative to the test folder
    } cases[] = {
        {"beside the file by default", "plain/a.wav", true, false, true, "plain/a.wav.vs"},
        {"in the project cache", "album/a.wav", true, false, true, "album/system.zpj/cache/a.wav.vs"},
        {"two levels below the project", "album/disc/side/a.wav", true, false, true,
         "album/system.zpj/cache/disc/side/a.wav.vs"},
        {"the montage at equal depth", "both/a.wav", true, false, true, "both/system.mon/cache/a.wav.vs"},
        {"the nearer data folder", "nested/inner/a.wav", true, false, true, "nested/inner/system.mon/cache/a.wav.vs"},
        {"data folders switched off", "album/a.wav", false, false, true, "album/a.wav.vs"},
        {"the independent folder before the own folder", "plain/a.wav", false, true, true, "independent/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        switches(c.dataFolder, c.independent, c.own, at(QStringLiteral("independent")));
        const QString found = FindCompanionFile(at(QString::fromLatin1(c.audio)), QStringLiteral("vs"),
                                                kCompanionWhereToWrite);
        const QString expected = at(QString::fromLatin1(c.expected));
        if (QString::fromLatin1(c.expected).endsWith(u'/')) {
            EXPECT_TRUE(found.startsWith(expected + u'/')) << found.toStdString();
            EXPECT_TRUE(found.endsWith(QStringLiteral("/a.wav.vs"))) << found.toStdString();
        } else {
            EXPECT_EQ(found, expected);
        }
    }
    EXPECT_EQ(CompanionDisplayExtension(0), QStringLiteral("gpk"));
    EXPECT_EQ(CompanionDisplayExtension(1), QStringLiteral("mpk"));
    EXPECT_EQ(CompanionDisplayExtension(2), QStringLiteral("grb"));
    EXPECT_EQ(CompanionDisplayExtension(3), QStringLiteral("mrb"));
    EXPECT_EQ(CompanionDisplayExtension(9), QStringLiteral("gpk"));
}

TEST_F(WaveCompanionFiles, WithEveryFolderOffOnlyTheUsersTemporaryFolderRemains)
{
    make(QStringLiteral("plain"));
    switches(false, false, false);
    const QString audio = at(QStringLiteral("plain/a.wav"));
    const QString temporary = CompanionUserTempFolder();
    ASSERT_FALSE(temporary.isEmpty());
    EXPECT_EQ(QFile::permissions(temporary) & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup
                                                  | QFileDevice::WriteGroup),
              QFileDevice::Permissions());
    const QString written = FindCompanionFile(audio, QStringLiteral("vs"), kCompanionWhereToWrite);
    EXPECT_TRUE(written.startsWith(temporary + u'/')) << written.toStdString();
    EXPECT_EQ(FindCompanionFile(audio, QStringLiteral("vs"), kCompanionExisting), QString());
    EXPECT_EQ(CandidateFolders(audio, ECompanionChoice::TemporaryFolder), QStringList({QFileInfo(written).path()}));
    EXPECT_EQ(CandidateFolders(audio, ECompanionChoice::OwnFolder), QStringList({at(QStringLiteral("plain"))}));
}

TEST_F(WaveCompanionFiles, TheNewestExistingCopyWins)
{
    make(QStringLiteral("album/system.zpj/cache"));
    switches(true, false, true);
    const QString audio = at(QStringLiteral("album/a.wav"));
    const QString beside = at(QStringLiteral("album/a.wav.gpk"));
    const QString cached = at(QStringLiteral("album/system.zpj/cache/a.wav.gpk"));
    EXPECT_EQ(CompanionDisplayFile(0, audio, kCompanionExisting), QString()) << "nothing exists yet";
    for (const QString& path : {beside, cached})
        ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    const QDateTime now = QDateTime::currentDateTime();
    const struct
    {
        const char* name;
        QString newer;
        QString older;
    } cases[] = {
        {"the copy beside the file is newer", beside, cached},
        {"the cached copy is newer", cached, beside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile newer(c.newer), older(c.older);
        ASSERT_TRUE(newer.open(QIODevice::ReadWrite) && older.open(QIODevice::ReadWrite));
        ASSERT_TRUE(newer.setFileTime(now, QFileDevice::FileModificationTime));
        ASSERT_TRUE(older.setFileTime(now.addSecs(-60), QFileDevice::FileModificationTime));
        newer.close();
        older.close();
        EXPECT_EQ(CompanionDisplayFile(0, audio, kCompanionExisting), c.newer);
        EXPECT_EQ(CompanionDisplayFile(0, audio, kCompanionNewest), c.newer);
    }
    // A newer copy that another user wrote in a shared data folder is still
    // taken: only the temporary folder has to be this user's own.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(cached).constData(), 65534, 65534), 0);
        EXPECT_EQ(CompanionDisplayFile(0, audio, kCompanionExisting), cached);
    }
    // Where to write stays the first candidate, whatever exists.
    EXPECT_EQ(CompanionDisplayFile(0, audio, kCompanionWhereToWrite), cached);
}

} // namespace
