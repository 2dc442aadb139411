#include "platform/ipc/local_message_channel.h"

#include "platform/ipc/system_information.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <thread>

using namespace Halvorn;

namespace {

std::string Utf8(const String& text)
{
    std::string result;
    for (int32 i = 0; i < text.length(); ++i) {
        const char16 c = text.wideCharAt(i);
        if (c < 0x80)
            result += char(c);
        else
            result += '?';
    }
    return result;
}

class LocalMessageChannelTest : public ::testing::Test
{
protected:
    std::string path(const char* name = "channel.ipc") const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
    std::string address(const char* name = "channel.ipc") const { return "ipc://" + path(name); }

    // Polls without blocking until a message arrives or the time is up.
    static std::string ReceiveWithin(LocalMessageChannel& channel, int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) {
            std::string message = channel.receive(false);
            if (!message.empty())
                return message;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return {};
    }

    QTemporaryDir dir;
};

TEST(LocalChannelAddress, IsOnePipePerId)
{
    EXPECT_EQ(LocalChannelAddress("alice"), "ipc:///tmp/qvdr_xjexcon_alice.ipc");
    EXPECT_EQ(LocalMessageChannel().address(), "ipc:///tmp/qvdr_xjexcon.ipc");
}

TEST_F(LocalMessageChannelTest, MessagesTravelBothWaysWithEveryByte)
{
    LocalMessageChannel companion(address());
    ASSERT_TRUE(companion.open(false));
    LocalMessageChannel program(address());
    ASSERT_TRUE(program.open(true));

    const std::string message("openProject\0with nul", 20);
    EXPECT_EQ(program.send(message, true), 20);
    EXPECT_EQ(companion.receive(true), message);

    std::thread answer([&companion] {
        if (companion.receive(true) == "ping")
            companion.send("pong", true);
    });
    EXPECT_EQ(program.request("ping", true), "pong");
    answer.join();
}

TEST_F(LocalMessageChannelTest, BoundSocketIsPrivateToTheUser)
{
    LocalMessageChannel companion(address());
    ASSERT_TRUE(companion.open(false));
    struct stat status {};
    ASSERT_EQ(stat(path().c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(LocalMessageChannelTest, OpeningAnOpenChannelKeepsItsSocket)
{
    LocalMessageChannel program(address());
    ASSERT_TRUE(program.open(true));
    const int socket = program.socket();
    EXPECT_TRUE(program.open(false));
    EXPECT_EQ(program.socket(), socket);
}

TEST_F(LocalMessageChannelTest, NonBlockingReceiveWithNothingWaitingIsSilent)
{
    LocalMessageChannel program(address());
    ASSERT_TRUE(program.open(true));
    testing::internal::CaptureStdout();
    EXPECT_EQ(program.receive(false), "");
    EXPECT_EQ(program.send("nobody listens", false), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(LocalMessageChannelTest, PeerThatDisappearsLeavesQuietFailures)
{
    auto companion = std::make_unique<LocalMessageChannel>(address());
    ASSERT_TRUE(companion->open(false));
    LocalMessageChannel program(address());
    ASSERT_TRUE(program.open(true));
    ASSERT_EQ(program.send("hello", true), 5);
    ASSERT_EQ(companion->receive(true), "hello");

    companion.reset();
    testing::internal::CaptureStdout();
    QElapsedTimer timer;
    timer.start();
    int sent = 0;
    while (timer.elapsed() < 2000 && (sent = program.send("anyone?", false)) != -1)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(sent, -1) << "nobody takes messages any more";
    EXPECT_EQ(program.receive(false), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(program.close());
}

TEST_F(LocalMessageChannelTest, RequestWithoutAnswerTimesOut)
{
    LocalMessageChannel companion(address());
    ASSERT_TRUE(companion.open(false));
    LocalMessageChannel program(address());
    ASSERT_TRUE(program.open(true));
    QElapsedTimer timer;
    timer.start();
    testing::internal::CaptureStdout();
    EXPECT_EQ(program.request("openProject", true), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "nn_recv timed out!\n");
    EXPECT_GE(timer.elapsed(), 3900);
    EXPECT_LT(timer.elapsed(), 8000);
}

TEST_F(LocalMessageChannelTest, CloseOfAChannelThatNeverConnectedIsTrue)
{
    LocalMessageChannel never(address());
    EXPECT_TRUE(never.close());

    LocalMessageChannel program(address());
    ASSERT_TRUE(program.open(true));
    EXPECT_TRUE(program.close());
    EXPECT_EQ(program.socket(), -1);
    EXPECT_FALSE(program.isConnected());
    EXPECT_TRUE(program.close());
}

TEST_F(LocalMessageChannelTest, FailedBindKeepsTheSocketForTheNextOpen)
{
    LocalMessageChannel channel("ipc://" + path("missing-folder/channel.ipc"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(channel.open(false));
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("nn_bind/nn_connect failed with error code ", 0), 0u);
    const int socket = channel.socket();
    EXPECT_NE(socket, -1);
    EXPECT_FALSE(channel.isConnected());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(channel.open(false));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(channel.socket(), socket);
}

TEST_F(LocalMessageChannelTest, ForeignFilesAtTheAddressAreRefused)
{
    // A plain file, and a link to a socket of this user.
    {
        FILE* plain = std::fopen(path("plain.ipc").c_str(), "w");
        ASSERT_NE(plain, nullptr);
        std::fclose(plain);
    }
    LocalMessageChannel real(address("real.ipc"));
    ASSERT_TRUE(real.open(false));
    ASSERT_EQ(symlink(path("real.ipc").c_str(), path("link.ipc").c_str()), 0);

    for (const char* name : {"plain.ipc", "link.ipc"}) {
        LocalMessageChannel program(address(name));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(program.open(true)) << name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "nn_bind/nn_connect failed with error code 13\n");
    }
}

TEST_F(LocalMessageChannelTest, SocketOfAnotherUserIsNeverTalkedTo)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a socket to another user needs root";
    LocalMessageChannel impostor(address());
    ASSERT_TRUE(impostor.open(false));
    LocalMessageChannel program(address());
    ASSERT_TRUE(program.open(true));
    EXPECT_EQ(program.send("before", true), 6);
    EXPECT_EQ(impostor.receive(true), "before");

    // The file now belongs to someone else: nothing more goes either way.
    ASSERT_EQ(lchown(path().c_str(), 65534, 65534), 0);
    EXPECT_EQ(program.send("secret", true), -1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(program.receive(true), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "nn_recv failed with error code 13\n");

    LocalMessageChannel late(address());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(late.open(true));
    testing::internal::GetCapturedStdout();
}

TEST_F(LocalMessageChannelTest, OversizedMessageIsNotDelivered)
{
    LocalMessageChannel companion(address());
    ASSERT_TRUE(companion.open(false));
    LocalMessageChannel program(address());
    ASSERT_TRUE(program.open(true));
    ASSERT_EQ(companion.send("hello", true), 5);
    ASSERT_EQ(program.receive(true), "hello");

    const std::string huge(size_t(LocalMessageChannel::kMaximumMessageSize) + 1, 'x');
    companion.send(huge, true);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReceiveWithin(program, 500), "");
    testing::internal::GetCapturedStdout();
}

TEST(LocalMessageChannelSystemInfo, MirrorsTheSystemInformation)
{
    const SystemInfo& record = LocalMessageChannel::getSystemInfo();
    EXPECT_EQ(&record, &LocalMessageChannel::getSystemInfo());
    const SystemInformation& info = systemInformation();
    EXPECT_TRUE(record.userName.isWide());
    String expectedUser;
    expectedUser.assignUtf8(info.userName.c_str());
    EXPECT_EQ(record.userName.compare(expectedUser, false), 0);
    EXPECT_EQ(Utf8(record.platform), "Win64");
    EXPECT_TRUE(record.reserved.isEmpty());
    EXPECT_EQ(record.platformCode, 2);
    EXPECT_EQ(record.majorVersion, info.majorVersion);
    EXPECT_EQ(record.minorVersion, info.minorVersion);
    EXPECT_EQ(record.buildNumber, info.buildNumber);
}

} // namespace
