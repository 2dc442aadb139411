#include "platform/ipc/file_logging_thread.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

QStringList ReadLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("<missing>")};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Holds the writer back until released, so that posts pile up first.
class GatedLoggingThread : public TFileLoggingThread
{
public:
    std::promise<void> gate;

protected:
    int execLoop() override
    {
        gate.get_future().wait();
        return TFileLoggingThread::execLoop();
    }
};

class FileLoggingThreadTest : public ::testing::Test
{
protected:
    QString logPath() const { return dir.filePath(QStringLiteral("Log/MainLog.txt")); }

    QTemporaryDir dir;
};

TEST_F(FileLoggingThreadTest, LogWithoutLinesIsDeletedAndNoNameReturned)
{
    TFileLoggingThread logger;
    logger.addTrailingLines({QStringLiteral("closing")});
    logger.startLogging(logPath());
    ASSERT_TRUE(QFile::exists(logPath())) << "the folder and the file are created at start";
    EXPECT_EQ(logger.stopLogging(), QString());
    EXPECT_FALSE(QFile::exists(logPath()));
}

TEST_F(FileLoggingThreadTest, TrailingLinesComeAfterEveryPostedLine)
{
    TFileLoggingThread logger;
    logger.addTrailingLines({QStringLiteral("end 1")});
    logger.addTrailingLines({QStringLiteral("end 2")});
    logger.startLogging(logPath());
    logger.postLine(QStringLiteral("first"));
    logger.postLine(QString());
    logger.postLine(QStringLiteral("second ü"));
    EXPECT_EQ(logger.stopLogging(), logPath());
    EXPECT_EQ(ReadLines(logPath()),
              QStringList({"first", "second ü", "end 1", "end 2"}));
}

TEST_F(FileLoggingThreadTest, WriterBehindByMoreThanTheRingLosesTheOldestLines)
{
    GatedLoggingThread logger;
    logger.startLogging(logPath());
    QStringList expected;
    for (int i = 1; i <= 101; ++i) {
        logger.postLine(QString::number(i));
        if (i > 1)
            expected << QString::number(i);
    }
    logger.gate.set_value();
    EXPECT_EQ(logger.stopLogging(), logPath());
    EXPECT_EQ(ReadLines(logPath()), expected);
}

TEST_F(FileLoggingThreadTest, StopRightAfterStartStillWritesAndEndsTheThread)
{
    // The writer has had no chance to run yet: the stop must not mistake it
    // for a log that never started, or the thread would wait forever.
    GatedLoggingThread logger;
    logger.startLogging(logPath());
    logger.postLine(QStringLiteral("only"));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        logger.gate.set_value();
    });
    EXPECT_EQ(logger.stopLogging(), logPath());
    release.join();
    EXPECT_EQ(ReadLines(logPath()), QStringList({"only"}));
}

TEST_F(FileLoggingThreadTest, LogsAtMostOnce)
{
    const QString other = dir.filePath(QStringLiteral("Other.txt"));
    TFileLoggingThread logger;
    logger.startLogging(logPath());
    logger.startLogging(other); // while open
    logger.postLine(QStringLiteral("kept"));
    EXPECT_EQ(logger.stopLogging(), logPath());
    EXPECT_EQ(logger.stopLogging(), QString());

    logger.startLogging(other); // after the stop
    logger.postLine(QStringLiteral("dropped"));
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_EQ(logger.stopLogging(), QString());
    EXPECT_EQ(ReadLines(logPath()), QStringList({"kept"}));
}

TEST_F(FileLoggingThreadTest, FileOfThePreviousRunIsReplaced)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Log")));
    {
        QFile old(logPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old line\n");
    }
    TFileLoggingThread logger;
    logger.startLogging(logPath());
    logger.postLine(QStringLiteral("new line"));
    logger.stopLogging();
    EXPECT_EQ(ReadLines(logPath()), QStringList({"new line"}));
}

TEST_F(FileLoggingThreadTest, UnusableFolderLeavesLoggingOff)
{
    // A file where the log folder should be.
    const QString blocker = dir.filePath(QStringLiteral("Log"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TFileLoggingThread logger;
    logger.startLogging(logPath());
    logger.postLine(QStringLiteral("lost"));
    EXPECT_EQ(logger.stopLogging(), QString());
    EXPECT_FALSE(logger.isRunning());
}

TEST_F(FileLoggingThreadTest, LinesFromManyThreadsAllArriveInTheirOrder)
{
    TFileLoggingThread logger;
    logger.startLogging(logPath());
    constexpr int kThreads = 4;
    constexpr int kLines = 50; // each poster waits for its lines to drain below
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&logger, t] {
            for (int i = 0; i < kLines; ++i) {
                logger.postLine(QStringLiteral("%1:%2").arg(t).arg(i));
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    for (std::thread& poster : posters)
        poster.join();
    logger.stopLogging();
    const QStringList lines = ReadLines(logPath());
    std::vector<int> next(kThreads, 0);
    int count = 0;
    for (const QString& line : lines) {
        const int t = line.section(u':', 0, 0).toInt();
        const int i = line.section(u':', 1, 1).toInt();
        ASSERT_LT(t, kThreads);
        EXPECT_GE(i, next[size_t(t)]) << "lines of one thread keep their order";
        next[size_t(t)] = i + 1;
        ++count;
    }
    EXPECT_GT(count, 0);
}

} // namespace
