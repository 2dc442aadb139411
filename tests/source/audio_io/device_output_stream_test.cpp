#include "source/audio_io/device_output_stream.h"
#include "source/audio_io/null_audio_device.h"
#include "tests/support/real_time_check.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Two channels of frames numbered from first: channel 0 holds the number,
// channel 1 its negative.
struct TNumbered
{
    TNumbered(int32_t frames, int64_t first)
        : left(std::size_t(frames))
        , right(std::size_t(frames))
    {
        for (int32_t i = 0; i < frames; ++i) {
            left[std::size_t(i)] = double(first + i);
            right[std::size_t(i)] = -double(first + i);
        }
    }
    std::vector<double> left;
    std::vector<double> right;
    double* channels[2] = {left.data(), right.data()};
};

TEST(DeviceOutputStream, BlocksOfAnySizeComeOutInDeviceBlocksInOrder)
{
    TDeviceOutputStream stream;
    stream.configure(2, 4096, 8);
    std::atomic<bool> reader{true};
    int64_t written = 0;
    for (const int32_t size : {100, 256, 37, 300}) {
        TNumbered block(size, written);
        EXPECT_EQ(stream.write(3, block.channels, 2, 0, size, 1, 5000 + written, reader), size);
        written += size;
    }
    std::vector<double> left(128);
    std::vector<double> right(128);
    double* out[] = {left.data(), right.data()};
    int64_t next = 0;
    for (int blocks = 0; next < written; ++blocks) {
        const TDeviceOutputStream::TReadInfo info = stream.read(out, 2, 128);
        ASSERT_GT(info.streamFrames, 0);
        EXPECT_EQ(info.session, 3);
        EXPECT_EQ(info.position, 5000 + next) << "the position of the block's first frame";
        for (int32_t i = 0; i < info.streamFrames; ++i, ++next) {
            ASSERT_EQ(left[std::size_t(i)], double(next));
            ASSERT_EQ(right[std::size_t(i)], -double(next));
        }
    }
    const TDeviceOutputStream::TReadInfo empty = stream.read(out, 2, 128);
    EXPECT_EQ(empty.streamFrames, 0);
    EXPECT_EQ(left[0], 0.0) << "silence when nothing waits";
}

TEST(DeviceOutputStream, TheWriterWaitsForTheReaderAndDropsWithoutOne)
{
    TDeviceOutputStream stream;
    stream.configure(2, 256, 2);
    std::atomic<bool> reader{false};
    TNumbered block(256 * 4, 0);
    EXPECT_EQ(stream.write(1, block.channels, 2, 0, 256 * 4, 0, -1, reader), 256 * 2) << "room for two slots";
    EXPECT_EQ(stream.droppedFrames(), 256 * 2);

    stream.clear();
    reader = true;
    std::atomic<int64_t> heard{0};
    std::thread device([&] {
        std::vector<double> left(256);
        std::vector<double> right(256);
        double* out[] = {left.data(), right.data()};
        while (heard.load() < 256 * 4)
            heard += stream.read(out, 2, 256).streamFrames;
    });
    EXPECT_EQ(stream.write(1, block.channels, 2, 0, 256 * 4, 0, -1, reader), 256 * 4);
    device.join();
    EXPECT_EQ(heard.load(), 256 * 4);
}

TEST(DeviceOutputStream, WritingAndReadingNeitherAllocateNorLock)
{
    TDeviceOutputStream stream;
    stream.configure(2, 512, 4);
    std::atomic<bool> reader{true};
    TNumbered block(512, 0);
    std::vector<double> left(512);
    std::vector<double> right(512);
    double* out[] = {left.data(), right.data()};
    ExpectRealTime([&] {
        for (int i = 0; i < 50; ++i) {
            stream.write(1, block.channels, 2, 0, 512, 1, i * 512, reader);
            stream.read(out, 2, 512);
        }
    });
}

TEST(NullAudioDevice, AManualClockPlaysABlockPerCallAndKeepsTheSessionTime)
{
    TDeviceOutputStream stream;
    TNullAudioDevice device(stream);
    device.configure(48000, 480, 2, 2);
    std::vector<double> firsts;
    device.setBlockSink([&firsts](const double* const* channels, int32_t, int32_t, const TDeviceOutputStream::TReadInfo&) {
        firsts.push_back(channels[0][0]);
    });
    device.start(TNullAudioDevice::EClock::Manual);
    std::atomic<bool> running{true};
    TNumbered first(960, 1);
    stream.write(7, first.channels, 2, 0, 960, 1, 0, running);
    device.processBlock();
    device.processBlock();
    TStreamingSnapshot snapshot = device.snapshot();
    EXPECT_EQ(snapshot.playSession, 7);
    EXPECT_EQ(snapshot.deviceTime, 20000000) << "960 frames at 48 kHz";
    EXPECT_EQ(snapshot.running, 1);

    TNumbered second(480, 1000);
    stream.write(8, second.channels, 2, 0, 480, 1, 0, running);
    device.processBlock();
    EXPECT_EQ(device.snapshot().deviceTime, 10000000) << "a new session counts from its start";
    device.processBlock(); // nothing waits: silence, the time stands
    EXPECT_EQ(device.snapshot().deviceTime, 10000000);
    EXPECT_EQ(firsts, (std::vector<double>{1.0, 481.0, 1000.0, 0.0}));
    device.stop();
    EXPECT_EQ(device.snapshot().running, 0);
}

} // namespace
