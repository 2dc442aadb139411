// Revealing a path in the file manager: which folder or file is shown, how
// the desktop's and a chosen file manager are started, the fallbacks, and
// the open modes.

#include "platform/files/reveal_in_file_manager.h"

#include <gtest/gtest.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QUrl>

namespace {

class RevealInFileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        SetRevealLauncher([this](const QString& program, const QStringList& arguments) {
            programs.append(program);
            calls.append(arguments);
            return !failingPrograms.contains(program);
        });
        SetRevealShowItems([this](const QString& url) {
            shownItems.append(url);
            return desktopShowsItems;
        });
    }
    void TearDown() override
    {
        SetRevealLauncher(nullptr);
        SetRevealShowItems(nullptr);
        RevealHooks() = TRevealHooks();
    }
    QString makeRevealFile(const QString& relativePath)
    {
        const QString path = root.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    void chooseFileManager(const QString& program, const QString& commandLine)
    {
        RevealHooks().fileManagerChoice = [program, commandLine] {
            return TFileManagerChoice{true, program, commandLine};
        };
    }

    QTemporaryDir root;
    QStringList programs;
    QList<QStringList> calls;
    QStringList shownItems;
    QStringList failingPrograms;
    bool desktopShowsItems = true;
};

TEST_F(RevealInFileManagerTest, DesktopShowsAFileSelectedElseItsFolder)
{
    // A name that a shell would split or expand must reach the program whole.
    const QString folder = root.filePath(QStringLiteral("a b;$(x)"));
    const QString file = makeRevealFile(QStringLiteral("a b;$(x)/-n.wav"));

    EXPECT_TRUE(RevealInFileManager(file));
    EXPECT_EQ(shownItems, QStringList{QUrl::fromLocalFile(file).toString()});
    EXPECT_TRUE(calls.isEmpty());

    // No file manager answers: the folder opens.
    desktopShowsItems = false;
    EXPECT_TRUE(RevealInFileManager(file));
    // A folder opens at once.
    EXPECT_TRUE(RevealInFileManager(folder));
    EXPECT_EQ(programs, (QStringList{QStringLiteral("xdg-open"), QStringLiteral("xdg-open")}));
    EXPECT_EQ(calls, (QList<QStringList>{{folder}, {folder}}));
}

TEST_F(RevealInFileManagerTest, DeletedFilesRevealTheNearestExistingFolder)
{
    const QString kept = root.filePath(QStringLiteral("kept"));
    QDir().mkpath(kept);
    EXPECT_TRUE(RevealInFileManager(kept + QStringLiteral("/gone/deeper/take.wav")));
    EXPECT_TRUE(shownItems.isEmpty());
    EXPECT_EQ(calls, QList<QStringList>{{kept}});

    EXPECT_FALSE(RevealInFileManager(QString()));
    EXPECT_EQ(calls.size(), 1);
}

TEST_F(RevealInFileManagerTest, ChosenFileManagerGetsItsTemplateSplitBeforeThePathGoesIn)
{
    const QString file = makeRevealFile(QStringLiteral("it's a \"take\"/x y.wav"));
    struct TCase
    {
        const char* commandLine;
        QStringList arguments;
    } cases[] = {
        {"--select %1", {QStringLiteral("--select"), file}},
        {"--select \"%1\" --new", {QStringLiteral("--select"), file, QStringLiteral("--new")}},
        {"--path=%1", {QStringLiteral("--path=") + file}},
        // Without "%1" the path alone.
        {"--ignored", {file}},
        {"", {file}},
    };
    for (const TCase& c : cases) {
        calls.clear();
        chooseFileManager(QStringLiteral("/opt/fm/bin/fm"), QString::fromUtf8(c.commandLine));
        EXPECT_TRUE(RevealInFileManager(file)) << c.commandLine;
        EXPECT_EQ(programs.last(), QStringLiteral("/opt/fm/bin/fm")) << c.commandLine;
        EXPECT_EQ(calls, QList<QStringList>{c.arguments}) << c.commandLine;
    }
    EXPECT_TRUE(shownItems.isEmpty());

    // A deleted file: the chosen manager gets the nearest existing folder.
    calls.clear();
    chooseFileManager(QStringLiteral("/opt/fm/bin/fm"), QString());
    EXPECT_TRUE(RevealInFileManager(root.filePath(QStringLiteral("gone/take.wav"))));
    EXPECT_EQ(calls, QList<QStringList>{{root.path()}});
}

TEST_F(RevealInFileManagerTest, FailingChosenFileManagerFallsBackToTheDesktop)
{
    const QString file = makeRevealFile(QStringLiteral("f.wav"));
    chooseFileManager(QStringLiteral("/opt/broken"), QStringLiteral("%1"));
    failingPrograms = QStringList{QStringLiteral("/opt/broken")};
    EXPECT_TRUE(RevealInFileManager(file));
    EXPECT_EQ(programs, QStringList{QStringLiteral("/opt/broken")});
    EXPECT_EQ(shownItems, QStringList{QUrl::fromLocalFile(file).toString()});

    // Switched off, the choice is not asked for.
    RevealHooks().fileManagerChoice = [] { return TFileManagerChoice{false, QStringLiteral("/opt/fm"), {}}; };
    programs.clear();
    EXPECT_TRUE(RevealInFileManager(file));
    EXPECT_TRUE(programs.isEmpty());
}

TEST_F(RevealInFileManagerTest, OpenModes)
{
    const QString file = makeRevealFile(QStringLiteral("m/open.txt"));
    const QString folder = root.filePath(QStringLiteral("m"));
    QStringList copied;
    RevealHooks().copyText = [&copied](const QString& text) { copied.append(text); };
    int busy = 0;
    RevealHooks().showBusy = [&busy](bool on) { busy += on ? 1 : -1; };

    // A file opens with its application.
    OpenPath(file, kOpenFile);
    EXPECT_EQ(calls, QList<QStringList>{{file}});
    EXPECT_TRUE(shownItems.isEmpty());
    // A folder is no file to open: it is revealed.
    calls.clear();
    OpenPath(folder, kOpenFile);
    EXPECT_EQ(calls, QList<QStringList>{{folder}});
    // Reveal, failing, falls back to the default application.
    calls.clear();
    desktopShowsItems = false;
    failingPrograms = QStringList{QStringLiteral("xdg-open")};
    OpenPath(file, kRevealFile);
    EXPECT_EQ(calls, (QList<QStringList>{{folder}, {file}}));
    EXPECT_EQ(busy, 0);

    calls.clear();
    OpenPath(file, kCopyPath);
    OpenPath(file, 0);
    OpenPath(file, 4);
    EXPECT_EQ(copied, QStringList{QDir::toNativeSeparators(file)});
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(OpenInDefaultApplication(root.filePath(QStringLiteral("none.txt"))));
}

// The chosen file manager is a real program: a script that writes each of
// its arguments on a line of its own.
TEST(RevealInFileManagerProgram, NameWithQuoteAndBlankReachesTheProgramAsOneArgument)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString script = root.filePath(QStringLiteral("record-arguments.sh"));
    const QString record = root.filePath(QStringLiteral("arguments.txt"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\nmv \"$0.tmp\" \"");
        file.write(QFile::encodeName(record));
        file.write("\"\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString folder = root.filePath(QStringLiteral("Bob's \"best\" takes"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/mix 1 'final'.wav");
    {
        QFile audio(file);
        ASSERT_TRUE(audio.open(QIODevice::WriteOnly));
    }
    RevealHooks().fileManagerChoice = [script] {
        return TFileManagerChoice{true, script, QStringLiteral("--select \"%1\"")};
    };
    const bool started = RevealInFileManager(file);
    RevealHooks() = TRevealHooks();
    ASSERT_TRUE(started);

    const QDeadlineTimer deadline(10000);
    while (!QFile::exists(record) && !deadline.hasExpired())
        QThread::msleep(10);
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QStringList arguments = QString::fromUtf8(recorded.readAll()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(arguments, (QStringList{QStringLiteral("--select"), file}));
}

} // namespace
