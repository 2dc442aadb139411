// Revealing a path in the file manager: which folder is shown, how the
// program is started, and what is refused.

#include "platform/files/reveal_in_file_manager.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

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
            return true;
        });
    }
    void TearDown() override { SetRevealLauncher(nullptr); }

    QTemporaryDir root;
    QStringList programs;
    QList<QStringList> calls;
};

TEST_F(RevealInFileManagerTest, ShowsTheFolderOfAFileOrTheFolderItself)
{
    // A name that a shell would split or expand must reach the program whole.
    const QString folder = root.path() + QStringLiteral("/a b;$(x)");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/-n.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_TRUE(RevealInFileManager(folder + QStringLiteral("/-n.wav")));
    EXPECT_TRUE(RevealInFileManager(folder));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(programs, (QStringList{QStringLiteral("xdg-open"), QStringLiteral("xdg-open")}));
    EXPECT_EQ(calls[0], QStringList{folder});
    EXPECT_EQ(calls[1], QStringList{folder});
}

TEST_F(RevealInFileManagerTest, MissingPathsStartNothing)
{
    EXPECT_FALSE(RevealInFileManager(QString()));
    EXPECT_FALSE(RevealInFileManager(root.path() + QStringLiteral("/gone.wav")));
    EXPECT_TRUE(calls.isEmpty());
}

} // namespace
