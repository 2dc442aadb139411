#include "lib.qtx/source/application/work_folder.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

namespace {

// Folders named by their volume: "D:\temp" lies on "D:"; only the listed
// folders exist.
TWorkFolderCandidates Candidates(const QStringList& tempFolders, const QStringList& existing)
{
    TWorkFolderCandidates candidates;
    candidates.cacheFolder = QStringLiteral("E:\\cache");
    candidates.tempFolders = tempFolders;
    candidates.systemTempFolder = QStringLiteral("S:\\tmp");
    candidates.folderExists = [existing](const QString& folder) { return existing.contains(folder); };
    candidates.volumeOf = &VolumeOfPath;
    return candidates;
}

} // namespace

TEST(WorkFolder, ChoiceAmongTheTemporaryFolders)
{
    struct TCase
    {
        const char* name;
        QStringList tempFolders;
        QStringList existing;
        const char* file;
        const char* other; // null: none
        bool preferCache;
        const char* expected;
    };
    const TCase cases[] = {
        {"OnlyFolderOnTheFilesDriveIsTheFallback", {"C:\\t"}, {"C:\\t"}, "C:\\music\\a.wav", nullptr, false, "C:\\t"},
        {"AnotherDriveWins", {"C:\\t", "D:\\t"}, {"C:\\t", "D:\\t"}, "C:\\a.wav", nullptr, false, "D:\\t"},
        {"NoExistingFolderGivesTheSystemFolder", {"C:\\t", "D:\\t"}, {}, "C:\\a.wav", nullptr, false, "S:\\tmp"},
        {"RelativePathTakesTheFirstExisting", {"C:\\t", "D:\\t"}, {"D:\\t"}, "a.wav", nullptr, false, "D:\\t"},
        {"DriveLettersIgnoreCase", {"c:\\t", "D:\\t"}, {"c:\\t", "D:\\t"}, "C:\\a.wav", nullptr, false, "D:\\t"},
        {"TheOtherFilesDriveIsAvoidedToo", {"D:\\t", "F:\\t"}, {"D:\\t", "F:\\t"}, "C:\\a.wav", "D:\\b.wav", false,
         "F:\\t"},
        {"ExistingCacheIsPreferred", {"D:\\t"}, {"D:\\t", "E:\\cache"}, "C:\\a.wav", nullptr, true, "E:\\cache"},
        {"MissingCacheIsPassedOver", {"D:\\t"}, {"D:\\t"}, "C:\\a.wav", nullptr, true, "D:\\t"},
        {"ShareRoots", {"\\\\srv\\share\\t", "C:\\t"}, {"\\\\srv\\share\\t", "C:\\t"}, "\\\\srv\\share\\a.wav",
         nullptr, false, "C:\\t"},
    };
    for (const TCase& c : cases) {
        const QString other = c.other ? QString::fromUtf8(c.other) : QString();
        EXPECT_EQ(ChooseWorkFolderAmong(Candidates(c.tempFolders, c.existing), QString::fromUtf8(c.file),
                                        c.other ? &other : nullptr, c.preferCache),
                  QString::fromUtf8(c.expected))
            << c.name;
    }
}

TEST(WorkFolder, VolumesOfPathsOnThisSystem)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString existing = VolumeOfPath(folder.path());
    EXPECT_FALSE(existing.isEmpty());
    // A file that does not exist yet lies on the volume of its folder.
    EXPECT_EQ(VolumeOfPath(folder.path() + QStringLiteral("/new/take.wav")), existing);
    EXPECT_EQ(VolumeOfPath(QStringLiteral("take.wav")), QString());
    EXPECT_EQ(VolumeOfPath(QString()), QString());
    EXPECT_EQ(VolumeOfPath(QStringLiteral("D:\\x\\y.wav")), QStringLiteral("D"));
}

TEST(WorkFolder, TemporaryFolderIndexesOutsideTheListAreEmpty)
{
    EXPECT_EQ(TempFolderPathAt(-1), QString());
    EXPECT_EQ(TempFolderPathAt(TempFolderCount()), QString());
}
