#include "source/wave/wave_input_streamer.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "tests/support/test_wav_files.h"
#include "tests/support/order_queue_stand_in.h"
#include "tests/support/real_time_check.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using namespace WaveFiles;

using TWaveOrders = TOrderQueueStandIn<16>;

class WaveStreamer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TWaveOrders::instance().drain();
        TWaveOrders::instance().room = TWaveOrders::kSlots;
        SetMainThreadOrderSink(&TWaveOrders::push);
    }
    void TearDown() override
    {
        SetMainThreadOrderSink(nullptr);
        TWaveOrders::instance().drain();
    }

    TRetainPtr<TWaveModel> versionOf(int32_t channels, int64_t frames)
    {
        const QString path = WriteWav(m_folder.filePath(QStringLiteral("c%1.wav").arg(channels)), channels, frames);
        TAudioFileOpenOptions options;
        options.path = path;
        std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
        EXPECT_TRUE(file);
        TRetainPtr<TWaveModel> version(new TWaveModel());
        if (!file)
            return version;
        version->rootFiles = {file};
        version->audioFormat = file->samplePattern;
        version->channelLists = TWaveModel::SegmentListsFromRootFiles(version->rootFiles, channels);
        return version;
    }

    QTemporaryDir m_folder;
};

struct TBuffers
{
    TBuffers(int32_t channels, int32_t frames)
        : samples(size_t(channels), std::vector<double>(size_t(frames), 7.0))
    {
        for (auto& channel : samples)
            pointers.push_back(channel.data());
    }
    std::vector<std::vector<double>> samples;
    std::vector<double*> pointers;
};

TEST_F(WaveStreamer, DeliversEveryMaskedChannelBitExactly)
{
    constexpr int64_t kFrames = 10000;
    const struct
    {
        int32_t channels;
        uint64_t mask;
        int32_t block;
        std::vector<int32_t> delivered;
    } cases[] = {
        {2, 0b11, 64, {0, 1}},
        {2, 0b11, 4096, {0, 1}},
        {2, 0b1010, 512, {1}}, // cut to the file's channels
        {8, 0xFF, 1024, {0, 1, 2, 3, 4, 5, 6, 7}},
        {8, 0b10100101, 333, {0, 2, 5, 7}}, // beyond the sixth channel too
    };
    for (const auto& c : cases) {
        const TRetainPtr<TWaveModel> version = versionOf(c.channels, kFrames);
        ASSERT_EQ(version->length(), kFrames) << c.channels;
        TWaveInputStreamer<double> streamer(version, c.mask, TWaveInputStreamer<double>::DefaultReadSpec(),
                                            TReadMapSystem(0, kFrames));
        ASSERT_EQ(streamer.channelCount(), int32_t(c.delivered.size())) << c.channels;
        TBuffers buffers(streamer.channelCount(), c.block);
        int64_t read = 0;
        while (true) {
            int64_t position = -1;
            TReadBlockRequest request;
            request.position = &position;
            const int32_t got = streamer.readBlock(buffers.pointers.data(), 0, c.block, request);
            if (got <= 0)
                break;
            ASSERT_EQ(position, read) << c.channels;
            for (size_t k = 0; k < c.delivered.size(); ++k) {
                for (int32_t i = 0; i < got; ++i) {
                    const double expected = double(SampleAt(read + i, c.delivered[k])) / 32768.0;
                    ASSERT_EQ(buffers.samples[k][size_t(i)], expected)
                        << c.channels << " channels, channel " << c.delivered[k] << ", frame " << read + i;
                }
                for (int32_t i = got; i < c.block; ++i)
                    ASSERT_EQ(buffers.samples[k][size_t(i)], 0.0) << "the rest of the last block is silence";
            }
            read += got;
        }
        EXPECT_EQ(read, kFrames) << c.channels << " " << c.block;
    }
}

TEST_F(WaveStreamer, QueueModeOneIsSilenceWithoutReading)
{
    const TRetainPtr<TWaveModel> version = versionOf(2, 100);
    TWaveInputStreamer<float> streamer(version, 0b11, TWaveInputStreamer<float>::DefaultReadSpec(),
                                       TReadMapSystem(0, 100));
    std::vector<float> left(50, 3.0f), right(50, 3.0f);
    float* channels[] = {left.data(), right.data()};
    TReadBlockRequest silent;
    silent.queueMode = 1;
    bool ran = false;
    silent.ran = &ran;
    EXPECT_EQ(streamer.readBlock(channels, 0, 50, silent), 50);
    EXPECT_TRUE(ran);
    EXPECT_EQ(left[49], 0.0f);
    TReadBlockRequest plain;
    EXPECT_EQ(streamer.readBlock(channels, 0, 50, plain), 50);
    EXPECT_EQ(right[3], float(SampleAt(3, 1)) / 32768.0f); // the read map did not move
}

TEST_F(WaveStreamer, EditsDuringPlaybackReachTheNextBlock)
{
    for (const int room : {TWaveOrders::kSlots, 0}) { // a free and a full order queue
        TWaveOrders& orders = TWaveOrders::instance();
        orders.drain();
        orders.room = room;
        TRetainPtr<TWaveModelSource> source(new TWaveModelSource());
        source->publish(versionOf(2, 20000));
        TWaveInputStreamer<double> streamer(source, 0b11, TWaveInputStreamer<double>::DefaultReadSpec(),
                                            TReadMapSystem(0, 20000));
        TBuffers buffers(2, 256);
        TReadBlockRequest plain;
        ASSERT_EQ(streamer.readBlock(buffers.pointers.data(), 0, 256, plain), 256);
        EXPECT_NE(buffers.samples[0][10], 0.0);
        const TWaveModel* first = &streamer.version();

        // The editor silences channel 0 in a private copy and publishes it.
        TRetainPtr<TWaveModel> edited = source->published();
        TWaveModel::Detach(edited);
        TAudioSegmentList::Ptr channel = TAudioSegmentList::copySegments(*edited->channelLists[0]);
        channel->silenceRange(0, 19999);
        edited->channelLists[0] = channel;
        source->publish(edited);
        edited = TRetainPtr<TWaveModel>();

        streamer.readBlock(buffers.pointers.data(), 0, 256, plain);
        EXPECT_NE(&streamer.version(), first) << room;
        EXPECT_EQ(buffers.samples[0][10], 0.0) << room;
        EXPECT_EQ(buffers.samples[1][10], double(SampleAt(266, 1)) / 32768.0) << room;
        if (room == 0) {
            EXPECT_EQ(orders.count, 0);
            EXPECT_EQ(streamer.pendingReleases().waiting(), 1); // kept, not freed here
            orders.room = TWaveOrders::kSlots;
            streamer.readBlock(buffers.pointers.data(), 0, 256, plain);
        }
        ASSERT_EQ(orders.count, 1) << room;
        const auto* old = orders.orders[0].get<TRetainPtr<TWaveModel>>();
        ASSERT_NE(old, nullptr) << room;
        EXPECT_EQ(old->get(), first) << room;
        EXPECT_EQ((*old)->referenceCount(), 1) << "the main thread's drain frees it";
        orders.drain();
    }
}

// Silent lists: reading them touches no file, so the whole block can run
// under the real-time check.
TRetainPtr<TWaveModel> SilentVersion(int32_t channels, int64_t frames)
{
    TRetainPtr<TWaveModel> version(new TWaveModel());
    version->audioFormat = TSamplePattern(0, channels, 44100);
    for (int32_t c = 0; c < channels; ++c) {
        TAudioSegmentList::Ptr list = TAudioSegmentList::create();
        list->appendSilence(frames);
        version->channelLists.append(list);
    }
    return version;
}

// A list the streamer read must leave with its version: when the main
// thread frees the version, nothing of the streamer still holds the list,
// so its last reference never drops on the streaming thread.
TEST_F(WaveStreamer, OldListsLeaveWithTheirVersion)
{
    const struct
    {
        const char* name;
        uint64_t silentAcrossChange;
    } cases[] = {
        {"the watched channel silenced", 0b10},
        {"every channel silenced", 0b11},
        {"nothing silenced", 0},
    };
    for (const auto& c : cases) {
        TWaveOrders& orders = TWaveOrders::instance();
        orders.drain();
        TRetainPtr<TWaveModelSource> source(new TWaveModelSource());
        source->publish(SilentVersion(2, 20000));
        TWaveInputStreamer<double> streamer(source, 0b11, TWaveInputStreamer<double>::DefaultReadSpec(),
                                            TReadMapSystem(0, 20000));
        TBuffers buffers(2, 256);
        TReadBlockRequest plain;
        ASSERT_EQ(streamer.readBlock(buffers.pointers.data(), 0, 256, plain), 256) << c.name;
        const TAudioSegmentList::Ptr watched = streamer.version().channelLists[1];

        TRetainPtr<TWaveModel> edited(new TWaveModel(streamer.version()));
        for (TAudioSegmentList::Ptr& list : edited->channelLists)
            list = TAudioSegmentList::copySegments(*list);
        source->publish(std::move(edited));

        TReadBlockRequest silenced;
        silenced.silentChannels = c.silentAcrossChange;
        ExpectRealTime([&] { streamer.readBlock(buffers.pointers.data(), 0, 256, silenced); });
        ASSERT_EQ(orders.count, 1) << c.name;
        orders.drain(); // the main thread frees the old version
        EXPECT_EQ(watched->referenceCount(), 1) << c.name << ": the streamer still holds the old list";

        int32_t got = 0;
        ExpectRealTime([&] { got = streamer.readBlock(buffers.pointers.data(), 0, 256, plain); });
        EXPECT_EQ(got, 256) << c.name;
        EXPECT_EQ(streamer.readMapSystem().streamedFrames, 768) << c.name;
    }
}

TEST_F(WaveStreamer, SteadyFileBlocksDoNotAllocate)
{
    if (!TRealTimeCheck::available())
        GTEST_SKIP() << "no allocation counter in this build";
    const TRetainPtr<TWaveModel> version = versionOf(8, 50000);
    TWaveInputStreamer<double> streamer(version, 0xFF, TWaveInputStreamer<double>::DefaultReadSpec(),
                                        TReadMapSystem(0, 50000));
    TBuffers buffers(8, 512);
    TReadBlockRequest plain;
    for (int i = 0; i < 4; ++i)
        streamer.readBlock(buffers.pointers.data(), 0, 512, plain); // warms the file buffers
    int64_t allocations = 0;
    {
        TRealTimeCheck check;
        for (int i = 0; i < 8; ++i)
            streamer.readBlock(buffers.pointers.data(), 0, 512, plain);
        allocations = check.allocations();
    }
    // The file layer binds each channel's iterator under the file's reader
    // lock, so only allocations are checked on this path.
    EXPECT_EQ(allocations, 0);
}

// The streamer's own work per block: taking the newest version, handing
// the old one over, adopting a read map system, filling silence.
TEST_F(WaveStreamer, VersionHandOverNeitherAllocatesNorLocks)
{
    const auto silentVersion = [] {
        TRetainPtr<TWaveModel> version(new TWaveModel());
        version->audioFormat = TSamplePattern(0, 8, 44100);
        for (int c = 0; c < 8; ++c) {
            TAudioSegmentList::Ptr list = TAudioSegmentList::create();
            list->appendSilence(100000);
            version->channelLists.append(list);
        }
        return version;
    };
    TRetainPtr<TWaveModelSource> source(new TWaveModelSource());
    source->publish(silentVersion());
    TWaveInputStreamer<double> streamer(source, 0xFF, TWaveInputStreamer<double>::DefaultReadSpec(),
                                        TReadMapSystem(0, 100000));
    TBuffers buffers(8, 256);
    TReadBlockRequest plain;
    streamer.readBlock(buffers.pointers.data(), 0, 256, plain);
    for (int i = 0; i < 3; ++i) {
        source->publish(silentVersion());
        std::shared_ptr<TReadMapSystem> next = std::make_shared<TReadMapSystem>(0, 100000);
        next->firstFlag = 0;
        TReadBlockRequest adopting;
        adopting.newReadMapSystem = &next;
        adopting.keepPosition = true;
        int32_t got = 0;
        ExpectRealTime([&] { got = streamer.readBlock(buffers.pointers.data(), 0, 256, adopting); });
        EXPECT_EQ(got, 256);
        EXPECT_EQ(streamer.readMapSystem().streamedFrames, 256 * (i + 2));
    }
    // Three versions, three systems, and the first map, which the streamer held alone.
    EXPECT_EQ(TWaveOrders::instance().count, 7);
    EXPECT_EQ(buffers.samples[7][100], 0.0);
}

} // namespace
