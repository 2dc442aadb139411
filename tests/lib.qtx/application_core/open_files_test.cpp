#include "app_test_support.h"

#include "foundation/files/file_open_flags.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace {

const TPackedFileOpenFlags kReading = PackFileOpenFlags(kOpenFlagRead);
const TPackedFileOpenFlags kWriting = PackFileOpenFlags(kOpenFlagWrite);

TApplication& App()
{
    return *TheApplication();
}

} // namespace

TEST(OpenFiles, ReadersAndWritersAreCountedApart)
{
    const QString path = QStringLiteral("/music/take.wav");
    QStringList opened;
    const QMetaObject::Connection connection =
        QObject::connect(&App(), &TApplication::signalOpenedFile, [&](const QString& p, quint32) { opened << p; });
    App().notifyFileOpened(path, kReading);
    App().notifyFileOpened(path, kReading);
    App().notifyFileOpened(path, kWriting);
    QObject::disconnect(connection);
    EXPECT_EQ(App().openFileCount(path), 3);
    EXPECT_TRUE(App().isFileOpenForWriting(path));
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.first(), QStringLiteral("\\music\\take.wav"));

    App().notifyFileClosed(path, kWriting);
    EXPECT_FALSE(App().isFileOpenForWriting(path));
    EXPECT_TRUE(App().openFilePaths().contains(QStringLiteral("\\music\\take.wav")));
    App().notifyFileClosed(path, kReading);
    App().notifyFileClosed(path, kReading);
    EXPECT_FALSE(App().openFilePaths().contains(QStringLiteral("\\music\\take.wav")));
    // A close too many leaves no negative count behind.
    App().notifyFileClosed(path, kReading);
    App().notifyFileOpened(path, kReading);
    EXPECT_EQ(App().openFileCount(path), 1);
    App().notifyFileClosed(path, kReading);
}

TEST(OpenFiles, PathsDifferingInCaseAreDifferentFiles)
{
    App().notifyFileOpened(QStringLiteral("/music/Take.wav"), kWriting);
    App().notifyFileClosed(QStringLiteral("/music/take.wav"), kWriting);
    EXPECT_TRUE(App().isFileOpenForWriting(QStringLiteral("/music/Take.wav")));
    EXPECT_FALSE(App().isFileOpenForWriting(QStringLiteral("/music/take.wav")));
    App().notifyFileClosed(QStringLiteral("/music/Take.wav"), kWriting);
    EXPECT_FALSE(App().isFileOpenForWriting(QStringLiteral("/music/Take.wav")));
}

TEST(OpenFiles, TheListGoesToTheClipboardOnePathALine)
{
    App().notifyFileOpened(QStringLiteral("/a/one.wav"), kReading);
    App().notifyFileOpened(QStringLiteral("/a/two.wav"), kReading);
    App().copyOpenFilePathsToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\\a\\one.wav\n\\a\\two.wav"));
    App().notifyFileClosed(QStringLiteral("/a/one.wav"), kReading);
    App().notifyFileClosed(QStringLiteral("/a/two.wav"), kReading);
}

TEST(OpenFiles, SavedFilesAreAnnouncedInOrder)
{
    QStringList saved;
    const QMetaObject::Connection connection =
        QObject::connect(&App(), &TApplication::signalSavedFile, [&](const QString& p) { saved << p; });
    App().notifyFilesSaved({QStringLiteral("/r/a.wav"), QStringLiteral("/r/b.wav")});
    QObject::disconnect(connection);
    EXPECT_EQ(saved, (QStringList{"\\r\\a.wav", "\\r\\b.wav"}));
}

TEST(OpenFiles, PendingFoldersAreTouchedOnceAndLeftEmpty)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFileSystemWatcher watcher({folder.path()});
    int changes = 0;
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, [&] { ++changes; });
    for (int i = 0; i < 3; ++i)
        App().addPendingPath(folder.path());
    App()._RefreshPendindPaths();
    EXPECT_TRUE(PumpUntil([&] { return changes > 0; }));
    EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::Files | QDir::Hidden | QDir::System));
    EXPECT_EQ(App().pendingPathList().size(), 3) << "the list is not changed";
}
