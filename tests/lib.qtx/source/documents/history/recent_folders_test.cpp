// The recent folders: what an addition keeps, the limit, and the cache file
// with its round trip, older form and damaged input.

#include "foundation/archives/archive_serializer.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/documents/history/recent_folders.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

class RecentFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        saved = recentFolders();
        savedSettings = FileHistorySettings();
        recentFolders().clear();
    }
    void TearDown() override
    {
        recentFolders() = saved;
        FileHistorySettings() = savedSettings;
    }
    // A new folder below the temporary folder; its TPath text.
    QString makeFolder(const QString& name)
    {
        EXPECT_TRUE(QDir(root.path()).mkpath(name));
        return TPath(root.path() + u'/' + name).text();
    }
    QString cacheFile() const { return TPath(root.path() + QStringLiteral("/Cache/lru_folder_paths.dat")).text(); }

    QTemporaryDir root;
    QStringList saved;
    TFileHistorySettings savedSettings;
};

TEST_F(RecentFoldersTest, AdditionsTakeTheFolderToTheFront)
{
    const QString a = makeFolder(QStringLiteral("a"));
    const QString b = makeFolder(QStringLiteral("b"));
    QFile file(TPath(b + QStringLiteral("\\x.wav")).toSystemPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    AddRecentFolder(a, true);
    AddRecentFolder(b + QStringLiteral("\\x.wav"), false); // a file gives its folder
    AddRecentFolder(a + QStringLiteral("\\\\"), true);     // trailing separators go
    EXPECT_EQ(recentFolders(), (QStringList{a, b}));
}

TEST_F(RecentFoldersTest, WhatIsNotAdded)
{
    const QString a = makeFolder(QStringLiteral("a"));
    QFile file(TPath(a + QStringLiteral("\\x.wav")).toSystemPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct
    {
        const char* name;
        QString path;
        bool isFolder;
    } cases[] = {
        {"missing path", a + QStringLiteral("\\gone"), false},
        {"missing folder", a + QStringLiteral("\\gone"), true},
        {"a file given as folder", a + QStringLiteral("\\x.wav"), true},
        {"empty", QString(), true},
    };
    for (const auto& c : cases) {
        AddRecentFolder(c.path, c.isFolder);
        EXPECT_TRUE(recentFolders().isEmpty()) << c.name;
    }
}

TEST_F(RecentFoldersTest, ACaseVariantIsAnotherFolder)
{
    const QString lower = makeFolder(QStringLiteral("music"));
    const QString upper = makeFolder(QStringLiteral("Music"));
    AddRecentFolder(lower, true);
    AddRecentFolder(upper, true);
    AddRecentFolder(lower, true);
    EXPECT_EQ(recentFolders(), (QStringList{lower, upper}));
}

TEST_F(RecentFoldersTest, ALoweredLimitShrinksTheListOneEntryPerAddition)
{
    QStringList made;
    for (int i = 0; i < 8; ++i) {
        made.append(makeFolder(QStringLiteral("f%1").arg(i)));
        AddRecentFolder(made.back(), true);
    }
    ASSERT_EQ(recentFolders().size(), 8);
    FileHistorySettings().nRecentFolders = 5;
    AddRecentFolder(makeFolder(QStringLiteral("g")), true);
    EXPECT_EQ(recentFolders().size(), 7);
    EXPECT_EQ(recentFolders().front(), TPath(root.path() + QStringLiteral("/g")).text());
    AddRecentFolder(made.front(), true); // a known folder moves and the list still shrinks
    EXPECT_EQ(recentFolders().size(), 6);
    EXPECT_EQ(recentFolders().front(), made.front());
    for (const char* name : {"h", "i", "j"})
        AddRecentFolder(makeFolder(QString::fromLatin1(name)), true);
    EXPECT_EQ(recentFolders().size(), 5);
}

TEST_F(RecentFoldersTest, TheCacheFileKeepsTheListInOrder)
{
    const QStringList folders{QStringLiteral("\\home\\me\\Music"), QStringLiteral("C:\\Audio"),
                              QStringLiteral("\\srv\\Stücke & mehr")};
    ASSERT_TRUE(writeFolderRegistry(folders, cacheFile()));
    QStringList read{QStringLiteral("old")};
    readFolderRegistry(read, cacheFile());
    EXPECT_EQ(read, folders);

    // An empty list still writes the root and its section; reading it empties.
    ASSERT_TRUE(writeFolderRegistry({}, cacheFile()));
    readFolderRegistry(read, cacheFile());
    EXPECT_TRUE(read.isEmpty());
}

TEST_F(RecentFoldersTest, TheOlderListFormIsRead)
{
    {
        TArchiveSerializer writer(0, "FolderRegistry", cacheFile());
        {
            const TArchiveWriteSection config(writer, "cfg");
            const TArchiveWriteSection items(writer, "its");
            writer.writeInt(2, "Siz");
            for (int32_t i = 0; i < 2; ++i) {
                const TArchiveWriteSection item(writer, TArchiveKey("E", i));
                writer.writeCString(QByteArray("/old/") + QByteArray::number(i), "str");
            }
        }
        ASSERT_TRUE(writer.saveAs(cacheFile()));
    }
    QStringList read;
    readFolderRegistry(read, cacheFile());
    EXPECT_EQ(read, (QStringList{QStringLiteral("\\old\\0"), QStringLiteral("\\old\\1")}));
}

TEST_F(RecentFoldersTest, ForeignOrDamagedFilesLeaveTheListAlone)
{
    const QStringList folders{QStringLiteral("\\a"), QStringLiteral("\\b")};
    ASSERT_TRUE(writeFolderRegistry(folders, cacheFile()));
    QFile good(TPath(cacheFile()).toSystemPath());
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    good.close();

    QByteArray foreign;
    {
        TArchiveSerializer writer(0, "PathRegistry", cacheFile());
        const TArchiveWriteSection state(writer, "sta");
        writer.writeInt(1, "cnt");
        ASSERT_TRUE(writer.saveAs(cacheFile()));
    }
    {
        QFile file(TPath(cacheFile()).toSystemPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        foreign = file.readAll();
    }
    QByteArray flipped = bytes;
    for (qsizetype i = bytes.size() / 2; i < bytes.size(); ++i)
        flipped[i] = char(0xff);
    const struct
    {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"foreign root", foreign},
        {"truncated", bytes.left(bytes.size() / 2)},
        {"overwritten tail", flipped},
        {"garbage", QByteArray(64, 'x')},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        QFile file(TPath(cacheFile()).toSystemPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        QStringList read{QStringLiteral("kept")};
        readFolderRegistry(read, cacheFile());
        // A damaged file may still give the folders before the damage,
        // never more than were written and never a crash.
        if (read != QStringList{QStringLiteral("kept")}) {
            EXPECT_LE(read.size(), folders.size()) << c.name;
        }
        if (std::string(c.name) == "foreign root" || std::string(c.name) == "garbage"
            || std::string(c.name) == "empty") {
            EXPECT_EQ(read, QStringList{QStringLiteral("kept")}) << c.name;
        }
    }
    QStringList missing{QStringLiteral("kept")};
    readFolderRegistry(missing, cacheFile() + QStringLiteral(".none"));
    EXPECT_EQ(missing, QStringList{QStringLiteral("kept")});
}

} // namespace
