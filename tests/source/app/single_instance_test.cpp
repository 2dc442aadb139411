// Two real starts of the program in the same user folders: the second hands
// its command line to the first and ends; a peer of another user gets
// nothing through.

#include "program_run.h"

#include "source/app/korvane_application.h"
#include "lib.qtx/source/application/single_application.h"

#include <gtest/gtest.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalSocket>

#include <csignal>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SingleInstance : public ProgramRun
{
protected:
    void SetUp() override
    {
        ProgramRun::SetUp();
        ASSERT_TRUE(QDir().mkpath(workFolder()));
    }

    void TearDown() override
    {
        if (m_first.state() != QProcess::NotRunning) {
            m_first.kill();
            m_first.waitForFinished(10000);
        }
    }

    QString workFolder() const { return path("work"); }
    QString channel() const { return path("runtime") + QStringLiteral("/KorvaneZentho-12.socket"); }

    QProcessEnvironment loggingEnvironment() const
    {
        QProcessEnvironment logging = environment();
        logging.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("Log.Startup.info=true;Log.Quitting.info=true;Log.CommandLine.info=true"));
        return logging;
    }

    // The first instance, once its event loop runs and it listens.
    void startFirst()
    {
        start(m_first, Program(), {}, loggingEnvironment());
        ASSERT_TRUE(m_first.waitForStarted(10000));
        ASSERT_TRUE(waitForFirst(QStringLiteral("Start of event loop"))) << m_output.toStdString();
        ASSERT_TRUE(QFileInfo::exists(channel()));
    }

    // Reads the first instance's output until it holds text.
    bool waitForFirst(const QString& text, int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!m_output.contains(text)) {
            if (deadline.hasExpired() || m_first.state() == QProcess::NotRunning)
                return false;
            m_first.waitForReadyRead(100);
            m_output += QString::fromLocal8Bit(m_first.readAll());
        }
        return true;
    }

    // Ends the first instance through its regular quit; its whole output.
    QString stopFirst()
    {
        // An ended program has no id; kill(0) would end the test run itself.
        if (const pid_t pid = pid_t(m_first.processId()); pid > 0)
            kill(pid, SIGTERM);
        m_first.waitForFinished(30000);
        m_output += QString::fromLocal8Bit(m_first.readAll());
        return m_output;
    }

    void makeFile(const QString& name)
    {
        QFile file(workFolder() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    }

    QProcess m_first;
    QString m_output;
};

// Relative files reach the running instance as absolute paths of the
// second start's folder; quotes, blanks and dashes inside an argument keep
// it one argument.
TEST_F(SingleInstance, TheSecondStartHandsOverItsFilesAndEnds)
{
    const QStringList names = {QStringLiteral("take one.wav"), QStringLiteral("my \"quoted\" file.wav"),
                               QStringLiteral("end\" \"--quit.wav")};
    for (const QString& name : names)
        makeFile(name);
    startFirst();

    const TRun second = run(Program(), names, loggingEnvironment(), workFolder());
    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_TRUE(second.output.contains(QStringLiteral("Message sent"))) << second.output.toStdString();
    EXPECT_FALSE(second.output.contains(QStringLiteral("Start of event loop"))) << "it never runs";

    for (const QString& name : names) {
        const QString line = QStringLiteral("File to open: ") + workFolder() + u'/' + name + u'\n';
        EXPECT_TRUE(waitForFirst(line)) << line.toStdString() << m_output.toStdString();
    }
    EXPECT_FALSE(m_output.contains(QStringLiteral("Exit requested"))) << "no argument turned into --quit";
    const QString output = stopFirst();
    EXPECT_EQ(m_first.exitCode(), 0) << output.toStdString();
}

TEST_F(SingleInstance, ASecondStartWithoutArgumentsAsksNothingAndEnds)
{
    startFirst();
    const TRun second = run(Program(), {}, loggingEnvironment());
    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_TRUE(second.output.contains(QStringLiteral("Message sent"))) << second.output.toStdString();
    EXPECT_TRUE(waitForFirst(QStringLiteral("TGuiApplication::_interpretCommandLine"))) << m_output.toStdString();
    stopFirst();
}

// The running instance's switches act in the late pass: "--quit" handed
// over by a second start ends the first.
TEST_F(SingleInstance, AHandedOverQuitEndsTheRunningInstance)
{
    startFirst();
    const TRun second = run(Program(), {QStringLiteral("--quit")}, loggingEnvironment());
    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    ASSERT_TRUE(m_first.waitForFinished(30000));
    m_output += QString::fromLocal8Bit(m_first.readAll());
    EXPECT_EQ(m_first.exitCode(), 0) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(QStringLiteral("Before quitting main"))) << m_output.toStdString();
}

// A process of another user that reaches the channel (the test opens the
// folders to it) is refused before it is read.
TEST_F(SingleInstance, APeerOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    makeFile(QStringLiteral("own.wav"));
    startFirst();
    for (const QString& folder : {home(), path("runtime")})
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                      | QFileDevice::ExeOther));
    ASSERT_EQ(chmod(QFile::encodeName(channel()).constData(), 0777), 0);

    const QString evil = workFolder() + QStringLiteral("/own.wav");
    const QByteArray text = TKorvaneApplication::EncodeArgumentMessage({evil}).toUtf8();
    QByteArray frame(4, '\0');
    qToBigEndian(quint32(text.size()), frame.data());
    frame += text;
    const QByteArray socketPath = QFile::encodeName(channel());
    ASSERT_LT(size_t(socketPath.size()), sizeof(sockaddr_un::sun_path));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only calls that are safe after fork() in a threaded process.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            _exit(3);
        if (write(fd, frame.constData(), size_t(frame.size())) != frame.size())
            _exit(4);
        char answer = 0;
        // Refused: the channel closes without the acknowledgement.
        _exit(read(fd, &answer, 1) == 1 && answer == 0x06 ? 5 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no such user, 3: could not connect, 4: could not write, 5: accepted";
    EXPECT_TRUE(waitForFirst(QStringLiteral("A process of another user on the single-instance channel: refused")))
        << m_output.toStdString();

    // The user's own start still gets through afterwards (in folders of the
    // user's own again: an open runtime folder is never used).
    for (const QString& folder : {home(), path("runtime")})
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner));
    const TRun own = run(Program(), {QStringLiteral("own.wav")}, loggingEnvironment(), workFolder());
    EXPECT_EQ(own.exitCode, 0) << own.output.toStdString();
    EXPECT_TRUE(waitForFirst(QStringLiteral("File to open: ") + evil)) << m_output.toStdString();
    const QString output = stopFirst();
    EXPECT_EQ(output.count(QStringLiteral("File to open: ") + evil), 1) << "only the user's own start" << output.toStdString();
}

// A channel left behind by a start that crashed answers nobody: the next
// start takes it over instead of trying to hand over.
TEST_F(SingleInstance, AChannelLeftByACrashedStartIsTakenOver)
{
    const QByteArray socketPath = QFile::encodeName(channel());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    close(fd);
    ASSERT_TRUE(QFileInfo::exists(channel()));

    const TRun run = ProgramRun::run(Program(), {QStringLiteral("--quit")}, loggingEnvironment());
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("No Korvane already running"))) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("End of event loop"))) << run.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(channel())) << "its own channel goes with it";
}

// A runtime folder others may enter is never used for the channel.
TEST_F(SingleInstance, AnOpenRuntimeFolderIsNotUsed)
{
    ASSERT_EQ(chmod(QFile::encodeName(path("runtime")).constData(), 0777), 0);
    const TRun run = ProgramRun::run(Program(), {QStringLiteral("--quit")}, loggingEnvironment());
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("No private runtime folder"))) << run.output.toStdString();
    EXPECT_TRUE(QDir(path("runtime")).isEmpty()) << "nothing was made there";
}

// What reaches the channel is checked before it is used: an oversized
// message is refused unread, a text that is no argument list opens nothing.
TEST_F(SingleInstance, OversizedAndForeignMessagesOpenNothing)
{
    makeFile(QStringLiteral("a.wav"));
    startFirst();
    const auto send = [this](const QByteArray& frame) {
        QLocalSocket socket;
        socket.connectToServer(channel());
        if (!socket.waitForConnected(5000))
            return QByteArray("no connection");
        socket.write(frame);
        socket.waitForBytesWritten(5000);
        socket.waitForReadyRead(5000);
        return socket.readAll();
    };
    QByteArray oversized(4, '\0');
    qToBigEndian(quint32(TSingleApplication::kMaxMessageBytes + 1), oversized.data());
    EXPECT_TRUE(send(oversized + QByteArray(64, 'x')).isEmpty()) << "no acknowledgement";
    EXPECT_TRUE(waitForFirst(QStringLiteral("A single-instance message of %1 bytes: refused")
                                 .arg(TSingleApplication::kMaxMessageBytes + 1)))
        << m_output.toStdString();

    const QByteArray foreign = "\"" + QFile::encodeName(workFolder()) + "/a.wav\"";
    QByteArray frame(4, '\0');
    qToBigEndian(quint32(foreign.size()), frame.data());
    EXPECT_EQ(send(frame + foreign), QByteArray(1, 0x06));
    EXPECT_TRUE(waitForFirst(QStringLiteral("TGuiApplication::_interpretCommandLine"))) << m_output.toStdString();
    const QString output = stopFirst();
    EXPECT_FALSE(output.contains(QStringLiteral("File to open:"))) << output.toStdString();
}

} // namespace
