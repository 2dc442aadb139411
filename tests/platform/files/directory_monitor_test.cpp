#include "platform/files/event_stream_linux.h"
#include "platform/files/local_directory_monitor.h"
#include "platform/files/local_filesystem.h"

#include "temp_tree.h"

#include <sys/inotify.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

using namespace Halvorn::FS;
using Halvorn::FS::Detail::NotificationRecord;

namespace {

constexpr auto kWaitLimit = std::chrono::seconds(10);

// Collects the events of every batch; waits with a time limit.
class Collector : public IDirectoryMonitorListener
{
public:
    void onEvents(const ChangeBatch& batch) override
    {
        std::lock_guard guard(m_mutex);
        ++m_batches;
        m_owner = batch.owner;
        m_time = batch.time;
        m_events.insert(m_events.end(), batch.events.begin(), batch.events.end());
        m_changed.notify_all();
    }

    bool waitFor(const ChangeEvent& wanted)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kWaitLimit, [&] {
            return std::find(m_events.begin(), m_events.end(), wanted) != m_events.end();
        });
    }

    bool has(const ChangeEvent& wanted)
    {
        std::lock_guard guard(m_mutex);
        return std::find(m_events.begin(), m_events.end(), wanted) != m_events.end();
    }

    bool hasPathBelow(const std::string& folder)
    {
        std::lock_guard guard(m_mutex);
        return std::any_of(m_events.begin(), m_events.end(),
                           [&](const ChangeEvent& e) { return e.path.starts_with(folder + "/"); });
    }

    int batches()
    {
        std::lock_guard guard(m_mutex);
        return m_batches;
    }

    const IFilesystem* owner()
    {
        std::lock_guard guard(m_mutex);
        return m_owner;
    }

    int64_t time()
    {
        std::lock_guard guard(m_mutex);
        return m_time;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ChangeEvent> m_events;
    int m_batches = 0;
    const IFilesystem* m_owner = nullptr;
    int64_t m_time = 0;
};

ChangeEvent added(const std::string& path)
{
    return {ChangeKind::Added, path, {}};
}

class MonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        monitor = std::dynamic_pointer_cast<LocalDirectoryMonitor>(*LocalFilesystem::instance().createMonitor());
        ASSERT_TRUE(monitor);
        monitor->addListener(&collector);
    }

    TempTree tree;
    Collector collector;
    std::shared_ptr<LocalDirectoryMonitor> monitor;
};

bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

void appendRecord(std::vector<uint8_t>& buffer, int watch, uint32_t mask, uint32_t cookie, const std::string& name,
                  uint32_t paddedLength)
{
    inotify_event header {};
    header.wd = watch;
    header.mask = mask;
    header.cookie = cookie;
    header.len = paddedLength;
    const size_t at = buffer.size();
    buffer.resize(at + sizeof header + paddedLength, 0);
    std::memcpy(buffer.data() + at, &header, sizeof header);
    std::memcpy(buffer.data() + at + sizeof header, name.data(), name.size());
}

} // namespace

TEST(DirectoryMonitorRecords, BufferIsSplitAtTheTrueRecordBoundaries)
{
    std::vector<uint8_t> buffer;
    appendRecord(buffer, 1, IN_CREATE, 0, "a.txt", 16);
    appendRecord(buffer, 2, IN_MOVED_FROM, 7, "a much longer name.wav", 32);
    appendRecord(buffer, 1, IN_DELETE | IN_ISDIR, 0, "", 0);
    appendRecord(buffer, 3, IN_MODIFY, 0, "x", 16);
    const auto records = Detail::parseNotifications(buffer.data(), buffer.size());
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].name, "a.txt");
    EXPECT_EQ(records[1].name, "a much longer name.wav");
    EXPECT_EQ(records[1].cookie, 7u);
    EXPECT_EQ(records[2].name, "");
    EXPECT_EQ(records[2].mask, IN_DELETE | IN_ISDIR);
    EXPECT_EQ(records[3].watch, 3);

    // A record cut off by the end of the bytes is dropped; those before it stay.
    for (const size_t cut : {buffer.size() - 1, buffer.size() - 20, size_t(10), size_t(0)}) {
        const auto partial = Detail::parseNotifications(buffer.data(), cut);
        EXPECT_LT(partial.size(), 4u) << cut;
        for (size_t i = 0; i < partial.size(); ++i)
            EXPECT_EQ(partial[i].name, records[i].name);
    }
    // A name length beyond the buffer never reads past it.
    std::vector<uint8_t> damaged;
    appendRecord(damaged, 1, IN_CREATE, 0, "ok", 16);
    appendRecord(damaged, 1, IN_CREATE, 0, "bad", 16);
    inotify_event header;
    std::memcpy(&header, damaged.data() + sizeof(inotify_event) + 16, sizeof header);
    header.len = 0xFFFFFFF0u;
    std::memcpy(damaged.data() + sizeof(inotify_event) + 16, &header, sizeof header);
    EXPECT_EQ(Detail::parseNotifications(damaged.data(), damaged.size()).size(), 1u);
}

TEST(DirectoryMonitorRecords, RenamesPairAndLoneRecordsAskWhetherThePathExists)
{
    const std::vector<NotificationRecord> records = {
        {1, "new.wav", 0},  {4, "a.txt", 9},  {5, "b.txt", 9},   {3, "sub/m.wav", 0},
        {4, "gone", 11},    {5, "came", 12},  {2, "del", 0},     {0, "", 0},
    };
    const auto batch = Detail::buildChangeBatch("/w", records, [](const std::string& path) { return path == "/w/came"; });
    const std::vector<ChangeEvent> expected = {
        {ChangeKind::Added, "/w/new.wav", {}},   {ChangeKind::Rename, "/w/b.txt", "/w/a.txt"},
        {ChangeKind::Modified, "/w/sub/m.wav", {}}, {ChangeKind::Removed, "/w/gone", {}},
        {ChangeKind::Added, "/w/came", {}},      {ChangeKind::Removed, "/w/del", {}},
        {ChangeKind::Other, "/w", {}},
    };
    EXPECT_EQ(batch.events, expected);
    EXPECT_GT(batch.time, 16000000000000000LL); // after 2020, in 100-ns ticks
}

TEST_F(MonitorTest, CreatingAFileIsReportedWithItsFullPath)
{
    const std::string folder = tree.path("watched dir é");
    tree.mkdir("watched dir é");
    EXPECT_TRUE(monitor->watch(folder));
    tree.write("watched dir é/a.txt", "x");
    EXPECT_TRUE(collector.waitFor(added(folder + "/a.txt")));
    EXPECT_EQ(collector.owner(), &LocalFilesystem::instance());
    EXPECT_GT(collector.time(), 0);
}

TEST_F(MonitorTest, RenameInsideTheFolderIsOneEvent)
{
    tree.write("w/a.txt", "x");
    monitor->watch(tree.path("w"));
    std::filesystem::rename(tree.path("w/a.txt"), tree.path("w/b.txt"));
    EXPECT_TRUE(collector.waitFor({ChangeKind::Rename, tree.path("w/b.txt"), tree.path("w/a.txt")}));
}

TEST_F(MonitorTest, MovingOutAndInAreRemovalAndAddition)
{
    tree.write("w/out.wav", "x");
    tree.write("elsewhere/in.wav", "x");
    monitor->watch(tree.path("w"));
    std::filesystem::rename(tree.path("w/out.wav"), tree.path("elsewhere/out.wav"));
    EXPECT_TRUE(collector.waitFor({ChangeKind::Removed, tree.path("w/out.wav"), {}}));
    std::filesystem::rename(tree.path("elsewhere/in.wav"), tree.path("w/in.wav"));
    EXPECT_TRUE(collector.waitFor(added(tree.path("w/in.wav"))));
}

TEST_F(MonitorTest, SubfoldersOldAndNewAreWatched)
{
    tree.mkdir("w/sub");
    monitor->watch(tree.path("w"));
    tree.write("w/sub/x.wav", "1");
    EXPECT_TRUE(collector.waitFor(added(tree.path("w/sub/x.wav"))));

    tree.mkdir("w/new/deeper");
    EXPECT_TRUE(collector.waitFor(added(tree.path("w/new"))));
    tree.write("w/new/deeper/y.wav", "1");
    EXPECT_TRUE(collector.waitFor(added(tree.path("w/new/deeper/y.wav"))));

    // A renamed subfolder reports under its new name.
    std::filesystem::rename(tree.path("w/new"), tree.path("w/renamed"));
    EXPECT_TRUE(collector.waitFor({ChangeKind::Rename, tree.path("w/renamed"), tree.path("w/new")}));
    tree.write("w/renamed/deeper/z.wav", "1");
    EXPECT_TRUE(collector.waitFor(added(tree.path("w/renamed/deeper/z.wav"))));
}

TEST_F(MonitorTest, ChangingAFileIsAModification)
{
    tree.write("w/m.wav", "1");
    monitor->watch(tree.path("w"));
    tree.write("w/m.wav", "changed");
    EXPECT_TRUE(collector.waitFor({ChangeKind::Modified, tree.path("w/m.wav"), {}}));
    std::filesystem::remove(tree.path("w/m.wav"));
    EXPECT_TRUE(collector.waitFor({ChangeKind::Removed, tree.path("w/m.wav"), {}}));
}

TEST_F(MonitorTest, FoldersAreCountedAndUnwatchedOnesGoQuiet)
{
    tree.mkdir("w");
    tree.mkdir("sentinel");
    monitor->watch(tree.path("w"));
    monitor->watch(tree.path("w"));
    monitor->watch(tree.path("sentinel"));
    monitor->unwatch(tree.path("w"));
    tree.write("w/1", "");
    EXPECT_TRUE(collector.waitFor(added(tree.path("w/1"))));

    monitor->unwatch(tree.path("w"));
    monitor->unwatch(tree.path("not watched"));
    tree.write("w/2", "");
    tree.write("sentinel/s", "");
    EXPECT_TRUE(collector.waitFor(added(tree.path("sentinel/s"))));
    EXPECT_FALSE(collector.has(added(tree.path("w/2"))));
}

TEST_F(MonitorTest, AMissingFolderIsSkippedQuietly)
{
    tree.mkdir("sentinel");
    EXPECT_TRUE(monitor->watch(std::vector<std::string> {tree.path("missing"), tree.path("sentinel")}));
    tree.write("sentinel/s", "");
    EXPECT_TRUE(collector.waitFor(added(tree.path("sentinel/s"))));
    EXPECT_FALSE(collector.hasPathBelow(tree.path("missing")));
}

TEST_F(MonitorTest, TheWorkerEndsWithTheLastFolderAndARewatchStartsAnother)
{
    EXPECT_FALSE(monitor->workerRunning());
    tree.mkdir("w");
    monitor->watch(tree.path("w"));
    EXPECT_TRUE(monitor->workerRunning());
    monitor->unwatch(tree.path("w"));
    EXPECT_TRUE(eventually([&] { return !monitor->workerRunning(); }));

    monitor->watch(tree.path("w"));
    EXPECT_TRUE(monitor->workerRunning());
    tree.write("w/again", "");
    EXPECT_TRUE(collector.waitFor(added(tree.path("w/again"))));
}

TEST_F(MonitorTest, DeletingTheWatchedFolderEndsTheWorker)
{
    tree.mkdir("w");
    monitor->watch(tree.path("w"));
    std::filesystem::remove(tree.path("w"));
    EXPECT_TRUE(eventually([&] { return !monitor->workerRunning(); }));
}

TEST_F(MonitorTest, ListenersAreHeldOnceAndRemovedOnesHearNothing)
{
    monitor->addListener(&collector); // a second time
    Collector removed;
    monitor->addListener(&removed);
    monitor->removeListener(&removed);
    tree.mkdir("w");
    monitor->watch(tree.path("w"));
    tree.write("w/one", "");
    ASSERT_TRUE(collector.waitFor(added(tree.path("w/one"))));
    tree.write("w/two", "");
    ASSERT_TRUE(collector.waitFor(added(tree.path("w/two"))));
    EXPECT_EQ(removed.batches(), 0);
    // Each batch reached the collector once: no event appears twice.
    EXPECT_LE(collector.batches(), 4);
}

TEST_F(MonitorTest, AListenerMayRemoveItselfWhileBeingCalled)
{
    struct SelfRemoving : IDirectoryMonitorListener
    {
        IDirectoryMonitor* monitor = nullptr;
        std::atomic<int> calls {0};
        void onEvents(const ChangeBatch&) override
        {
            ++calls;
            monitor->removeListener(this);
        }
    } selfRemoving;
    selfRemoving.monitor = monitor.get();
    monitor->addListener(&selfRemoving);
    tree.mkdir("w");
    monitor->watch(tree.path("w"));
    tree.write("w/a", "");
    ASSERT_TRUE(collector.waitFor(added(tree.path("w/a"))));
    tree.write("w/b", "");
    ASSERT_TRUE(collector.waitFor(added(tree.path("w/b"))));
    EXPECT_EQ(selfRemoving.calls, 1);
}

TEST_F(MonitorTest, StopIsFinal)
{
    tree.mkdir("w");
    monitor->watch(tree.path("w"));
    monitor->stop();
    EXPECT_FALSE(monitor->workerRunning());
    monitor->watch(tree.path("w")); // counted, but no worker delivers any more
    EXPECT_TRUE(eventually([&] { return !monitor->workerRunning(); }));
}

TEST(DirectoryMonitor, TheLocalFilesystemHandsOutNewMonitors)
{
    const Expected<DirectoryMonitorPtr> first = LocalFilesystem::instance().createMonitor();
    const Expected<DirectoryMonitorPtr> second = LocalFilesystem::instance().createMonitor();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(*first);
    EXPECT_NE(first->get(), second->get());
}
