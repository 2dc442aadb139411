#include "foundation/folders/temp_folders.h"

#include "foundation/folders/file_operations.h"
#include "foundation/folders/standard_location.h"
#include "foundation/settings/settings_folder.h"
#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"
#include "tests/foundation/files/file_test_support.h"
#include "tests/support/utf8_text.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

namespace {

int NoGoWarnings(const std::vector<TCapturedMessage>& messages, const char* function)
{
    int count = 0;
    for (const TCapturedMessage& message : messages) {
        if (message.category == "Log.NoGoZone" && message.text.contains(QString::fromLatin1(function)))
            ++count;
    }
    return count;
}

class TempFolders : public file_test::FileTest
{
};

TEST_F(TempFolders, TempFilePathsCountUpPastTakenNames)
{
    file("name.$$$");
    file("name_1.$$$");
    EXPECT_EQ(GetTempFilePath(folder(), Q("name")), at("name_2.$$$"));
    EXPECT_EQ(GetTempFilePath(folder(), Q("name"), u"wav"), at("name.wav"));
    EXPECT_EQ(GetTempFilePath(folder(), Q("take.wav"), "tmp"), at("take.wav.tmp"));
    // A name taken by a link that points nowhere is taken too.
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(at("link.$$$").toSystemPath()).constData()), 0);
    EXPECT_EQ(GetTempFilePath(folder(), Q("link")), at("link_1.$$$"));
    // The base name is made valid; without one it is a new object id.
    EXPECT_EQ(GetTempFilePath(folder(), Q(" a:b? ")), at("a_b.$$$"));
    EXPECT_EQ(GetTempFilePath(folder(), Q("NUL")), at("_NUL.$$$"));
    const QString generated = TPath::fileName(GetTempFilePath(folder()));
    EXPECT_TRUE(QRegularExpression(Q("^[0-9a-f]{16}\\.\\$\\$\\$$")).match(generated).hasMatch())
        << generated.toStdString();
    // A folder that does not exist yet is made; nothing is created in it.
    const TPath path = GetTempFilePath(at("new/deeper"), Q("x"));
    EXPECT_EQ(path, at("new/deeper/x.$$$"));
    EXPECT_TRUE(IsDirectory(at("new/deeper")));
    EXPECT_FALSE(PathExists(path, kPathFileOrFolder));
    // Trailing separators of the folder go.
    EXPECT_EQ(GetTempFilePath(TPath(folder().text() + Q("\\\\")), Q("y")), at("y.$$$"));
}

TEST_F(TempFolders, AnUnusableFolderGivesAPathInTheApplicationTempFolderAndWarnsOnce)
{
    const TPath blocker = file("blocker");
    const QString appTemp = folder().toSystemPath() + Q("/app-temp");
    ExpectInFreshProcess([&]() -> std::string {
        SetTempFolderProvider([appTemp] { return appTemp; });
        TLogCapture capture;
        const TPath first = GetTempFilePath(TPath(blocker.text(), Q("sub")), Q("x"));
        const TPath second = GetTempFilePath(TPath(blocker.text(), Q("sub")), Q("x"));
        if (first != TPath(appTemp, Q("x.$$$")) || second != first)
            return "wrong path " + first.text().toStdString();
        const int warnings = NoGoWarnings(capture.take(), "GetTempFilePath");
        return warnings == 1 ? std::string() : "warnings: " + std::to_string(warnings);
    });
}

TEST_F(TempFolders, WritableFolderAnswersAreKept)
{
    const TPath dir = subfolder("Kept");
    EXPECT_TRUE(IsFolderWritable(dir));
    EXPECT_TRUE(QDir(dir.toSystemPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    ASSERT_TRUE(QDir(dir.toSystemPath()).removeRecursively());
    EXPECT_TRUE(IsFolderWritable(dir)); // the kept answer, without a new test file

    // Other letters name another folder: not the kept answer.
    EXPECT_FALSE(IsFolderWritable(at("kept")));
    // A missing folder is not kept as unwritable.
    const TPath later = at("later");
    EXPECT_FALSE(IsFolderWritable(later));
    subfolder("later");
    EXPECT_TRUE(IsFolderWritable(later));
    EXPECT_FALSE(IsFolderWritable(TPath()));

    const TPath ensured = at("ensured/deeper");
    EXPECT_TRUE(EnsureWritableFolder(ensured));
    EXPECT_TRUE(IsDirectory(ensured));
    EXPECT_FALSE(EnsureWritableFolder(TPath(file("plain").text(), Q("sub"))));
}

TEST_F(TempFolders, ReliableFoldersAreWritableAndKept)
{
    const TPath temp = GetReliableGenericTempFolder();
    ASSERT_FALSE(temp.isEmpty());
    EXPECT_TRUE(IsFolderWritable(temp));
    EXPECT_EQ(GetReliableGenericTempFolder(), temp);
    const TPath cache = GetReliableGenericCacheFolder();
    ASSERT_FALSE(cache.isEmpty());
    EXPECT_TRUE(IsFolderWritable(cache));
    EXPECT_EQ(GetReliableGenericCacheFolder(), cache);
}

TEST_F(TempFolders, ReliableFoldersFollowTheOrderOfTheStandardLocations)
{
    const QString base = folder().toSystemPath();
    file("blocker");
    subfolder("tmp");
    ExpectInFreshProcess([&]() -> std::string {
        // The cache comes first for the cache folder, the temporary folder for the other.
        qputenv("TMPDIR", QFile::encodeName(base + Q("/tmp")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(base + Q("/cache")));
        const TPath temp = GetReliableGenericTempFolder();
        const TPath cache = GetReliableGenericCacheFolder();
        if (temp.toSystemPath() != base + Q("/tmp"))
            return "temp " + temp.text().toStdString();
        if (!cache.toSystemPath().startsWith(base + Q("/cache")))
            return "cache " + cache.text().toStdString();
        return {};
    });
    ExpectInFreshProcess([&]() -> std::string {
        // Nothing usable: every location lies below a file.
        const QString blocked = base + Q("/blocker");
        for (const char* variable : {"TMPDIR", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"})
            qputenv(variable, QFile::encodeName(blocked + u'/' + QString::fromLatin1(variable)));
        TLogCapture capture;
        for (int i = 0; i < 2; ++i) {
            if (!GetReliableGenericTempFolder().isEmpty() || !GetReliableGenericCacheFolder().isEmpty())
                return "a folder below a file";
        }
        const std::vector<TCapturedMessage> messages = capture.take();
        const int temp = NoGoWarnings(messages, "GetReliableGenericTempFolder");
        const int cache = NoGoWarnings(messages, "GetReliableGenericCacheFolder");
        return temp == 1 && cache == 1 ? std::string() : "warnings " + std::to_string(temp) + std::to_string(cache);
    });
}

// Everything the program caches lies below one folder: "Korvane Zentho/Cache"
// of the cache base, or the one the application set; Qt's own cache location
// ("<organisation>/<application>") is never made.
TEST_F(TempFolders, TheReliableCacheFolderIsTheProgramsOwn)
{
    const QString base = folder().toSystemPath();
    ExpectInFreshProcess([&]() -> std::string {
        QCoreApplication::setOrganizationName(Q("Halvorn"));
        QCoreApplication::setApplicationName(Q("Korvane Zentho 12"));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(base + Q("/cache")));
        const TPath cache = GetReliableGenericCacheFolder();
        if (cache.toSystemPath() != base + Q("/cache/Korvane Zentho/Cache"))
            return "cache " + cache.text().toStdString();
        const QStringList made = QDir(base + Q("/cache")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        if (made != QStringList{Q("Korvane Zentho")})
            return "made " + made.join(u',').toStdString();
        return {};
    });
    ExpectInFreshProcess([&]() -> std::string {
        SetCacheFolder(TPath(base + Q("/settings/Cache")));
        const TPath cache = GetReliableGenericCacheFolder();
        SetCacheFolder(TPath());
        if (cache.toSystemPath() != base + Q("/settings/Cache"))
            return "cache " + cache.text().toStdString();
        return {};
    });
}

} // namespace
