#include "foundation/logging/tracer_channel.h"

#include <gtest/gtest.h>

#include <QtCore/QtEndian>

#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The viewer's side: makes the presence semaphore, the two events and the
// block under the names the channel uses, and removes them again.
class TFakeViewer
{
public:
    explicit TFakeViewer(const TTracerNames& names, mode_t blockMode = 0600)
        : m_names(names)
    {
        m_presence = sem_open(names.presence.c_str(), O_CREAT | O_EXCL, 0600, 1);
        m_canWrite = sem_open(names.canWrite.c_str(), O_CREAT | O_EXCL, 0600, 0);
        m_dataReady = sem_open(names.dataReady.c_str(), O_CREAT | O_EXCL, 0600, 0);
        const int fd = shm_open(names.block.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            fchmod(fd, blockMode);
            if (ftruncate(fd, kTracerBlockSize) == 0)
                m_block = static_cast<unsigned char*>(
                    mmap(nullptr, kTracerBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
            close(fd);
        }
    }
    ~TFakeViewer()
    {
        if (m_block && m_block != MAP_FAILED)
            munmap(m_block, kTracerBlockSize);
        for (sem_t* s : {m_presence, m_canWrite, m_dataReady}) {
            if (s != SEM_FAILED)
                sem_close(s);
        }
        leave();
        sem_unlink(m_names.canWrite.c_str());
        sem_unlink(m_names.dataReady.c_str());
        shm_unlink(m_names.block.c_str());
    }

    bool valid() const
    {
        return m_presence != SEM_FAILED && m_canWrite != SEM_FAILED && m_dataReady != SEM_FAILED && m_block
            && m_block != MAP_FAILED;
    }
    void allowWrite() { sem_post(m_canWrite); }
    bool dataReady() { return sem_trywait(m_dataReady) == 0; }
    bool waitDataReady()
    {
        timespec deadline{};
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += 5;
        return sem_timedwait(m_dataReady, &deadline) == 0;
    }
    // The viewer ends: its presence goes, the rest stays mapped.
    void leave() { sem_unlink(m_names.presence.c_str()); }

    uint32_t processId() const { return qFromLittleEndian<uint32_t>(m_block); }
    uint32_t threadId() const { return qFromLittleEndian<uint32_t>(m_block + 4); }
    // The message bytes up to and including the NUL.
    std::string message() const
    {
        const char* text = reinterpret_cast<const char*>(m_block + 8);
        return std::string(text, strnlen(text, kTracerBlockSize - 8) + 1);
    }

private:
    TTracerNames m_names;
    sem_t* m_presence = SEM_FAILED;
    sem_t* m_canWrite = SEM_FAILED;
    sem_t* m_dataReady = SEM_FAILED;
    unsigned char* m_block = nullptr;
};

class TracerChannel : public testing::Test
{
protected:
    void SetUp() override
    {
        SetTracerNamePrefix("kz-test-tracer-" + std::to_string(getpid()));
        names = TracerNames();
    }
    void TearDown() override
    {
        SetTracerNamePrefix(kTracerNamePrefix);
        shm_unlink(names.block.c_str()); // made by the channel when it opened first
    }

    TTracerNames names;
};

TEST_F(TracerChannel, NamesCarryTheUserAndStayApart)
{
    std::string uid(1, '-');
    uid += std::to_string(geteuid());
    uid += '-';
    const std::set<std::string> all{names.presence, names.canWrite, names.dataReady, names.block};
    EXPECT_EQ(all.size(), 4u);
    for (const std::string& name : all) {
        EXPECT_EQ(name.front(), '/');
        EXPECT_NE(name.find(uid), std::string::npos) << name;
    }
}

TEST_F(TracerChannel, WithoutViewerNothingOpensAndNothingWaits)
{
    EXPECT_FALSE(TracerOpen());
    EXPECT_EQ(TracerWrite("line"), 0);
    EXPECT_EQ(TracerWrite(nullptr), 0);
    EXPECT_FALSE(TracerIsOpen());
}

TEST_F(TracerChannel, ViewerStartedLaterGetsTheNextLine)
{
    EXPECT_EQ(TracerWrite("before"), 0);
    TFakeViewer viewer(names);
    ASSERT_TRUE(viewer.valid());
    EXPECT_EQ(TracerWrite(nullptr), 1); // only asks
    EXPECT_FALSE(viewer.dataReady());
    viewer.allowWrite();
    EXPECT_EQ(TracerWrite("hello"), 1);
    EXPECT_TRUE(TracerIsOpen());
    EXPECT_TRUE(viewer.dataReady());
    EXPECT_EQ(viewer.processId(), uint32_t(getpid()));
    EXPECT_EQ(viewer.threadId(), uint32_t(syscall(SYS_gettid)));
    EXPECT_EQ(viewer.message(), std::string("hello\r\n\0", 8));
}

TEST_F(TracerChannel, LinesAreCutAndTerminated)
{
    TFakeViewer viewer(names);
    ASSERT_TRUE(viewer.valid());
    struct TCase
    {
        std::string text;
        std::string arrives;
    };
    const std::string ending("\r\n\0", 3);
    std::string cut(kTracerMaxText, 'x');
    cut.append(ending);
    std::string full(kTracerMaxText, 'y');
    full.append(ending);
    const TCase cases[] = {
        {std::string(5000, 'x'), cut},
        {std::string(kTracerMaxText, 'y'), full},
        {"", std::string("\r\n\0", 3)},
        {"caf\xC3\xA9", std::string("caf\xC3\xA9\r\n\0", 8)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text.size());
        viewer.allowWrite();
        ASSERT_EQ(TracerWrite(c.text.c_str()), 1);
        EXPECT_TRUE(viewer.dataReady());
        EXPECT_EQ(viewer.message(), c.arrives);
    }
}

TEST_F(TracerChannel, ViewerThatNeverAllowsWritingCostsOneBoundedWait)
{
    TFakeViewer viewer(names);
    ASSERT_TRUE(viewer.valid());
    EXPECT_EQ(TracerWrite("lost"), 0);
    EXPECT_FALSE(viewer.dataReady());
    // Stalled: the next lines only take a permission already there.
    EXPECT_EQ(TracerWrite("lost too"), 0);
    viewer.allowWrite();
    EXPECT_EQ(TracerWrite("back"), 1);
    EXPECT_TRUE(viewer.dataReady());
    EXPECT_EQ(viewer.message(), std::string("back\r\n\0", 7));
}

TEST_F(TracerChannel, ViewerThatEndedLeavesTheChannelOpen)
{
    TFakeViewer viewer(names);
    ASSERT_TRUE(viewer.valid());
    viewer.allowWrite();
    ASSERT_EQ(TracerWrite("one"), 1);
    viewer.leave();
    viewer.allowWrite();
    EXPECT_EQ(TracerWrite("two"), 0);
    EXPECT_TRUE(TracerIsOpen());
    TracerClose();
    EXPECT_FALSE(TracerIsOpen());
    TracerClose(); // closed: nothing
}

TEST_F(TracerChannel, BlockOthersMayReadIsRefused)
{
    TFakeViewer viewer(names, 0644);
    ASSERT_TRUE(viewer.valid());
    viewer.allowWrite();
    EXPECT_FALSE(TracerOpen());
    EXPECT_EQ(TracerWrite("private"), 0);
    EXPECT_FALSE(viewer.dataReady());
}

TEST_F(TracerChannel, WritersOfManyThreadsGetInOneAtATime)
{
    TFakeViewer viewer(names);
    ASSERT_TRUE(viewer.valid());
    constexpr int kThreads = 4;
    constexpr int kLines = 50;
    std::map<std::string, int> received;
    std::atomic<bool> failed{false};
    std::thread reader([&] {
        for (int i = 0; i < kThreads * kLines; ++i) {
            viewer.allowWrite();
            if (!viewer.waitDataReady()) {
                failed = true;
                return;
            }
            ++received[viewer.message()];
        }
    });
    std::vector<std::thread> writers;
    std::atomic<int> delivered{0};
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i) {
                const std::string line = "thread " + std::to_string(t) + " line " + std::to_string(i);
                delivered += TracerWrite(line.c_str());
            }
        });
    }
    for (std::thread& w : writers)
        w.join();
    reader.join();
    ASSERT_FALSE(failed);
    EXPECT_EQ(delivered, kThreads * kLines);
    EXPECT_EQ(received.size(), size_t(kThreads * kLines));
    for (const auto& [message, count] : received)
        EXPECT_EQ(count, 1) << message;
}

} // namespace
