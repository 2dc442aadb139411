#include "foundation/file_buffers/multi_threaded_file_copy.h"

#include "foundation/threads/named_thread_pools.h"
#include "foundation/tasks/parallel_task_set.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <atomic>

namespace {

// Progress that cancels once a given number of files is done.
class TCancellingProgress final : public ITaskProgress
{
public:
    explicit TCancellingProgress(int cancelAfter)
        : m_cancelAfter(cancelAfter)
    {
    }
    void setProgress(double fraction) override
    {
        last = fraction;
        ++calls;
    }
    bool isCancelled() override { return calls >= m_cancelAfter; }
    const TJoinWaitOptions* waitOptions() override { return nullptr; }

    double last = 0;
    int calls = 0;

private:
    int m_cancelAfter;
};

class MultiThreadedFileCopyTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { CreateNamedThreadPools(); }
    static void TearDownTestSuite() { DestroyNamedThreadPools(); }

    QString at(const QString& name) const { return m_dir.filePath(name); }

    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(at(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // count sources "s<i>" with distinct contents, mapped to "d<i>".
    TPathMap sources(int count) const
    {
        TPathMap files;
        for (int i = 0; i < count; ++i) {
            const QString name = QString::number(i);
            write(u's' + name, QByteArray(1000 + i, char('a' + i % 26)));
            files.emplace(TPath(at(u's' + name)), TPath(at(u'd' + name)));
        }
        return files;
    }

    static QByteArray read(const TPath& path)
    {
        QFile file(path.toSystemPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(MultiThreadedFileCopyTest, CopiesEveryFileAndReportsProgress)
{
    const TPathMap files = sources(12);
    TCancellingProgress progress(1000);
    const QList<TPath> copied = MultiThreadedFileCopy(files, {&progress, false, false});
    ASSERT_EQ(copied.size(), 12);
    for (const auto& [source, destination] : files) {
        EXPECT_TRUE(copied.contains(destination));
        EXPECT_EQ(read(destination), read(source));
    }
    EXPECT_EQ(progress.calls, 12);
    EXPECT_DOUBLE_EQ(progress.last, 1.0);
}

TEST_F(MultiThreadedFileCopyTest, EmptyAndSingleEntries)
{
    EXPECT_TRUE(MultiThreadedFileCopy({}, {}).isEmpty());

    // One entry runs on the calling thread and asks no progress: even a
    // cancelled one copies.
    const TPathMap one = sources(1);
    TCancellingProgress cancelled(0);
    const QList<TPath> copied = MultiThreadedFileCopy(one, {&cancelled, true, false});
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(read(copied.front()), read(one.begin()->first));
    EXPECT_EQ(cancelled.calls, 0);
}

TEST_F(MultiThreadedFileCopyTest, AnIdenticalDestinationCountsAsCopied)
{
    const TPathMap files = sources(3);
    const TPath& source = files.begin()->first;
    const TPath& destination = files.begin()->second;
    write(QFileInfo(destination.toSystemPath()).fileName(), read(source));
    // An old time that a new copy would replace.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        QFile file(destination.toSystemPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }

    const QList<TPath> copied = MultiThreadedFileCopy(files, {});
    EXPECT_EQ(copied.size(), 3);
    EXPECT_TRUE(copied.contains(destination));
    EXPECT_EQ(QFileInfo(destination.toSystemPath()).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
}

TEST_F(MultiThreadedFileCopyTest, CancellationWithRollbackLeavesNothing)
{
    const TPathMap files = sources(16);
    TCancellingProgress progress(3);
    const QList<TPath> copied = MultiThreadedFileCopy(files, {&progress, true, false});
    EXPECT_TRUE(copied.isEmpty());
    for (const auto& entry : files)
        EXPECT_FALSE(QFileInfo::exists(entry.second.toSystemPath())) << entry.second.toSystemPath().toStdString();
}

TEST_F(MultiThreadedFileCopyTest, AFailureWithoutRollbackKeepsWhatWasCopied)
{
    TPathMap files = sources(4);
    files.emplace(TPath(at("missing")), TPath(at("never")));
    const QList<TPath> copied = MultiThreadedFileCopy(files, {});
    EXPECT_LT(copied.size(), 5);
    EXPECT_FALSE(copied.contains(TPath(at("never"))));
    for (const TPath& destination : copied)
        EXPECT_TRUE(QFileInfo::exists(destination.toSystemPath()));
}

} // namespace
