#include "source/audio_io/streaming/patch_bay.h"

#include "audio_types/layout_registry.h"
#include "foundation/containers/object_id.h"
#include "source/audio_io/connections/audio_connections_config.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two channels: channel c at frame j holds (j + 1) * (c + 1) * scale.
struct TStereoSignal
{
    TStereoSignal(int32_t frames, double scale)
        : left(std::size_t(frames))
        , right(std::size_t(frames))
    {
        for (int32_t j = 0; j < frames; ++j) {
            left[std::size_t(j)] = (j + 1) * scale;
            right[std::size_t(j)] = (j + 1) * 2 * scale;
        }
    }
    std::vector<double> left;
    std::vector<double> right;
    const double* channels[2] = {left.data(), right.data()};
};

class PatchBay : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }

    static int64_t BusId(int64_t n) { return ReferenceObjectId() + 100 + n; }

    void addPlaybackBus(int64_t id, int32_t category, int16_t firstPort)
    {
        TPlaybackBus bus;
        bus.ports = TChannelPortMap{{0, firstPort}, {1, int16_t(firstPort + 1)}};
        bus.category = category;
        config.playbackBuses.insertOrAssign(id, bus);
    }
    // Reads one block of the port for the container array into a fresh buffer of -1.
    std::vector<double> readPort(int16_t port, int32_t array, int64_t position, int32_t frames, bool* fed = nullptr)
    {
        std::vector<double> out(std::size_t(frames), -1.0);
        patchBay.beginRead(0, position, frames);
        const bool any = patchBay.readPort(port, array, position, true, out.data(), frames, 0, frames);
        if (fed)
            *fed = any;
        return out;
    }

    TAudioConnectionsConfig config;
    TPatchBay patchBay{512};
    const TChannelList stereo = MakeChannelList({0, 1});
};

TEST_F(PatchBay, OnlyMainReferenceAndBeforeArcBusesGetQueues)
{
    config.ensureMainBuses();
    addPlaybackBus(BusId(1), PlaybackBusCategory::kReferenceTrack, 2);
    addPlaybackBus(BusId(2), PlaybackBusCategory::kBeforeArc, 4);
    addPlaybackBus(BusId(3), 1, 6); // "Main 2"
    addPlaybackBus(BusId(4), PlaybackBusCategory::kUnused, 8);
    patchBay.configure(config, 44100);
    EXPECT_NE(patchBay.playbackQueue(1), nullptr);
    EXPECT_NE(patchBay.playbackQueue(BusId(1)), nullptr);
    EXPECT_NE(patchBay.playbackQueue(BusId(2)), nullptr);
    EXPECT_EQ(patchBay.playbackQueue(BusId(3)), nullptr);
    EXPECT_EQ(patchBay.playbackQueue(BusId(4)), nullptr);
    for (int64_t id : {2, 3, 4})
        EXPECT_NE(patchBay.playbackQueue(id), nullptr) << id;
    for (int64_t id : {101, 102, 103})
        EXPECT_NE(patchBay.monitorQueue(id), nullptr) << id;
    EXPECT_EQ(patchBay.monitorQueue(100), nullptr);
    // About a second of blocks: 44100 / 512 rounds to 86.
    EXPECT_EQ(patchBay.playbackQueue(1)->capacity(), 86);
    EXPECT_EQ(patchBay.playbackQueue(1)->storageLimit(), 4 * 86);

    const TStereoSignal signal(100, 1.0);
    patchBay.writeBus(BusId(3), 1, signal.channels, stereo, 0, 100, true, 0);
    bool fed = true;
    readPort(6, 0, 0, 100, &fed);
    EXPECT_FALSE(fed) << "a bus without a queue is dropped and its ports stay silent";
}

TEST_F(PatchBay, TwoBusesOnOnePortAreSummed)
{
    config.ensureMainBuses();
    addPlaybackBus(BusId(1), PlaybackBusCategory::kReferenceTrack, 0);
    patchBay.configure(config, 44100);
    const TStereoSignal main(64, 1.0);
    const TStereoSignal reference(64, 100.0);
    patchBay.writeBus(1, 1, main.channels, stereo, 0, 64, true, 1000);
    patchBay.writeBus(BusId(1), 1, reference.channels, stereo, 0, 64, true, 1000);
    const std::vector<double> out = readPort(1, 0, 1000, 64);
    for (int32_t j = 0; j < 64; ++j)
        ASSERT_EQ(out[std::size_t(j)], (j + 1) * 2 * 101.0) << j;
}

TEST_F(PatchBay, APortWithoutRouteReadsNothing)
{
    config.ensureMainBuses();
    patchBay.configure(config, 44100);
    bool fed = true;
    const std::vector<double> out = readPort(9, 0, 0, 16, &fed);
    EXPECT_FALSE(fed);
    EXPECT_EQ(out, std::vector<double>(16, -1.0)) << "the caller fills the silence";
}

TEST_F(PatchBay, AContainerArrayReadsOnlyItsOwnReferenceListenBus)
{
    config.ensureMainBuses();
    patchBay.configure(config, 44100);
    // Bus k carries the value k.
    for (int64_t id = 1; id <= 4; ++id) {
        const TStereoSignal signal(32, double(id) / 1.0);
        std::vector<double> constant(32, double(id));
        const double* channels[2] = {constant.data(), constant.data()};
        patchBay.writeBus(id, 1, channels, stereo, 0, 32, true, 0);
    }
    for (int32_t array = 0; array < 4; ++array) {
        SCOPED_TRACE(array);
        const std::vector<double> out = readPort(0, array, 0, 32);
        EXPECT_EQ(out, std::vector<double>(32, double(array + 1)));
    }
}

TEST_F(PatchBay, ExternalSendsAreReadInSequence)
{
    config.ensureMainBuses();
    TExternalFxBus outboard;
    outboard.sends = TChannelPortMap{{0, 6}, {1, 7}};
    config.externalFxBuses.insertOrAssign(BusId(5), outboard);
    patchBay.configure(config, 44100);
    const TStereoSignal signal(100, 1.0);
    patchBay.writeExternal(BusId(5), signal.channels, stereo, 0, 100);
    std::vector<double> out(40, -1.0);
    patchBay.beginRead(0, 777777, 40);
    EXPECT_TRUE(patchBay.readPort(7, 0, 777777, true, out.data(), 40, 0, 40));
    patchBay.endRead(true);
    EXPECT_EQ(out[0], 2.0) << "whatever the position, the sends come in order";
    patchBay.beginRead(0, 0, 40);
    patchBay.readPort(7, 0, 0, true, out.data(), 40, 0, 40);
    EXPECT_EQ(out[0], 41 * 2.0);
}

TEST_F(PatchBay, TheMonitorBusIsReadOnlyWhenSet)
{
    config.ensureMainBuses();
    patchBay.configure(config, 44100);
    const TStereoSignal signal(50, 1.0);
    std::vector<double> left(50, -1.0);
    std::vector<double> right(50, -1.0);
    double* out[2] = {left.data(), right.data()};
    patchBay.writeBus(102, 1, signal.channels, stereo, 0, 50, true, 500);
    EXPECT_FALSE(patchBay.readMonitor(out, stereo, 0, 50, true, 500));
    EXPECT_EQ(left[0], -1.0);
    EXPECT_EQ(patchBay.monitorQueue(102)->blockCount(), 0) << "the monitor queues advance all the same";
    patchBay.writeBus(102, 1, signal.channels, stereo, 0, 50, true, 500);
    patchBay.setMonitorBus(102);
    EXPECT_TRUE(patchBay.readMonitor(out, stereo, 0, 50, true, 500));
    EXPECT_EQ(left, signal.left);
    EXPECT_EQ(right, signal.right);
    EXPECT_EQ(patchBay.monitorQueue(102)->blockCount(), 0) << "the monitor read advanced its queue";
}

TEST_F(PatchBay, EndingAReadAdvancesThePlaybackQueues)
{
    config.ensureMainBuses();
    patchBay.configure(config, 44100);
    const TStereoSignal signal(100, 1.0);
    patchBay.writeBus(1, 1, signal.channels, stereo, 0, 100, true, 0);
    patchBay.beginRead(0, 0, 60);
    patchBay.endRead(true);
    EXPECT_EQ(patchBay.playbackQueue(1)->availableFrames(1000), 40);
    patchBay.beginRead(0, 60, 10);
    patchBay.endRead(false);
    EXPECT_EQ(patchBay.playbackQueue(1)->availableFrames(1000), 30);
    patchBay.resetQueues();
    EXPECT_EQ(patchBay.playbackQueue(1)->blockCount(), 0);
}

TEST_F(PatchBay, TheRouteCacheNamesEachPortsBusesAndKinds)
{
    config.ensureMainBuses();
    addPlaybackBus(BusId(1), PlaybackBusCategory::kReferenceTrack, 0);
    patchBay.configure(config, 48000);
    const std::vector<TPatchBayRoute> routes = patchBay.routesOf(0);
    std::vector<std::pair<int64_t, uint8_t>> seen;
    for (const TPatchBayRoute& route : routes)
        seen.emplace_back(route.busId, route.kind);
    // Sorted playback ids 1 to 4 and the reference bus, then the monitors.
    const std::vector<std::pair<int64_t, uint8_t>> wanted = {
        {1, 0}, {2, 0}, {3, 0}, {4, 0}, {BusId(1), 1}, {101, 255}, {102, 255}, {103, 255}};
    EXPECT_EQ(seen, wanted);
}

} // namespace
