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

TApplication& OpenFilesApp()
{
    return *TheApplication();
}

} // namespace

TEST(OpenFiles, ReadersAndWritersAreCountedApart)
{
    const QString path = QStringLiteral("/music/take.wav");
    QStringList opened;
    const QMetaObject::Connection connection =
        QObject::connect(&OpenFilesApp(), &TApplication::signalOpenedFile, [&](const QString& p, quint32) { opened << p; });
    OpenFilesApp().notifyFileOpened(path, kReading);
    OpenFilesApp().notifyFileOpened(path, kReading);
    OpenFilesApp().notifyFileOpened(path, kWriting);
    QObject::disconnect(connection);
    EXPECT_EQ(OpenFilesApp().openFileCount(path), 3);
    EXPECT_TRUE(OpenFilesApp().isFileOpenForWriting(path));
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.first(), QStringLiteral("\\music\\take.wav"));

    OpenFilesApp().notifyFileClosed(path, kWriting);
    EXPECT_FALSE(OpenFilesApp().isFileOpenForWriting(path));
    EXPECT_TRUE(OpenFilesApp().openFilePaths().contains(QStringLiteral("\\music\\take.wav")));
    OpenFilesApp().notifyFileClosed(path, kReading);
    OpenFilesApp().notifyFileClosed(path, kReading);
    EXPECT_FALSE(OpenFilesApp().openFilePaths().contains(QStringLiteral("\\music\\take.wav")));
    // A close too many leaves no negative count behind.
    OpenFilesApp().notifyFileClosed(path, kReading);
    OpenFilesApp().notifyFileOpened(path, kReading);
    EXPECT_EQ(OpenFilesApp().openFileCount(path), 1);
    OpenFilesApp().notifyFileClosed(path, kReading);
}

TEST(OpenFiles, PathsDifferingInCaseAreDifferentFiles)
{
    OpenFilesApp().notifyFileOpened(QStringLiteral("/music/Take.wav"), kWriting);
    OpenFilesApp().notifyFileClosed(QStringLiteral("/music/take.wav"), kWriting);
    EXPECT_TRUE(OpenFilesApp().isFileOpenForWriting(QStringLiteral("/music/Take.wav")));
    EXPECT_FALSE(OpenFilesApp().isFileOpenForWriting(QStringLiteral("/music/take.wav")));
    OpenFilesApp().notifyFileClosed(QStringLiteral("/music/Take.wav"), kWriting);
    EXPECT_FALSE(OpenFilesApp().isFileOpenForWriting(QStringLiteral("/music/Take.wav")));
}

TEST(OpenFiles, TheListGoesToTheClipboardOnePathALine)
{
    OpenFilesApp().notifyFileOpened(QStringLiteral("/a/one.wav"), kReading);
    OpenFilesApp().notifyFileOpened(QStringLiteral("/a/two.wav"), kReading);
    OpenFilesApp().copyOpenFilePathsToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\\a\\one.wav\n\\a\\two.wav"));
    OpenFilesApp().notifyFileClosed(QStringLiteral("/a/one.wav"), kReading);
    OpenFilesApp().notifyFileClosed(QStringLiteral("/a/two.wav"), kReading);
}

TEST(OpenFiles, SavedFilesAreAnnouncedInOrder)
{
    QStringList saved;
    const QMetaObject::Connection connection =
        QObject::connect(&OpenFilesApp(), &TApplication::signalSavedFile, [&](const QString& p) { saved << p; });
    OpenFilesApp().notifyFilesSaved({QStringLiteral("/r/a.wav"), QStringLiteral("/r/b.wav")});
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
        OpenFilesApp().addPendingPath(folder.path());
    OpenFilesApp()._RefreshPendindPaths();
    EXPECT_TRUE(PumpUntil([&] { return changes > 0; }));
    EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::Files | QDir::Hidden | QDir::System));
    EXPECT_EQ(OpenFilesApp().pendingPathList().size(), 3) << "the list is not changed";
}
