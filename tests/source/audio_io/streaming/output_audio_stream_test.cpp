#include "source/audio_io/streaming/output_audio_stream.h"

#include "audio_types/layout_registry.h"
#include "foundation/containers/object_id.h"
#include "source/audio_engine/system_plugins/playback_output.h"
#include "source/audio_io/device/mock_tolvex_device.h"

#include <QtCore/QLoggingCategory>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Halvorn::Tolvex::kInput;
using Halvorn::Tolvex::kOutput;

class OutputAudioStream : public ::testing::Test
{
protected:
    static constexpr int32_t kBlock = 64;
    static constexpr int32_t kRate = 48000;
    static constexpr int32_t kQueue = 4;

    static void SetUpTestSuite() { BuildLayoutRegistry(); }

    void SetUp() override
    {
        config.ensureMainBuses();
        prepare();
    }
    void TearDown() override { SetCurrentAudioConnectionsConfig(nullptr); }

    // The configuration becomes current, so that its fade flags reach the stream.
    void prepare()
    {
        SetCurrentAudioConnectionsConfig(config.clone());
        stream.setMainBusPorts(config.mainPlaybackBusPorts());
        stream.prepareStreaming(&device, kBlock, kRate, TStreamingBlockLayout{kBlock, kQueue},
                                config.externalFxSendPorts(), true);
        patchBay.configure(config, kRate);
    }
    static uint32_t Flags(uint8_t session, uint8_t state)
    {
        return uint32_t(session) | (uint32_t(state) << 8) | (1u << 16);
    }
    // The queue side: one block of a constant value on a bus, for a session.
    void queueBlock(uint8_t session, double value, int64_t bus = 1)
    {
        std::vector<double> samples(kBlock, value);
        const double* channels[2] = {samples.data(), samples.data()};
        patchBay.writeBus(bus, session, channels, stereo, 0, kBlock, true, position);
        stream.writeFromReader(patchBay, position, kBlock, Flags(session, 3));
        position += kBlock;
    }
    // The device side of one block: take and write to the device.
    TStampedContainer play(uint8_t& session, const TOutputTranslation* translation = nullptr)
    {
        int32_t consumed = 0;
        int32_t fade = 0;
        TStampedContainer block = stream.takeNextBlock(blocks++, consumed, fade, session);
        lastConsumed = consumed;
        lastFade = fade;
        if (block)
            stream.writeToDevice(*block.container, fade, translation);
        return block;
    }
    double* out(int32_t port) { return device.getPort(kOutput, port)->getBuffer()->data(); }
    double* in(int32_t port) { return device.getPort(kInput, port)->getBuffer()->data(); }
    std::vector<double> outBlock(int32_t port) { return std::vector<double>(out(port), out(port) + kBlock); }
    // The texts the stream logged into its "TolvexMess" channel.
    std::vector<QByteArray> messages()
    {
        std::vector<QByteArray> texts;
        QByteArray text;
        int64_t time = 0;
        uint32_t tag = 0;
        while (stream.messageChannel()->takeText(text, time, tag))
            texts.push_back(text);
        return texts;
    }
    void enableMessages()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("Log.AudioStreamingState.info=true"));
        stream.messageChannel()->refreshEnabled();
    }
    static bool Contains(const std::vector<QByteArray>& texts, const char* part)
    {
        for (const QByteArray& text : texts) {
            if (text.contains(part))
                return true;
        }
        return false;
    }
    // The device side captures a block of input: every input port holds value.
    void captureInput(int64_t blockNumber, uint8_t session, double value)
    {
        for (int32_t port = 0; port < 4; ++port)
            std::fill_n(in(port), kBlock, value);
        TStampedContainer block = stream.takeInputContainer();
        stream.captureInput(*block.container);
        block.stamp.blockNumber = blockNumber;
        block.stamp.setSession(session);
        EXPECT_TRUE(stream.pushInput(block));
        stream.blockCountSignal().publish(blockNumber);
    }

    TAudioConnectionsConfig config;
    TMockTolvexDevice device;
    TPatchBay patchBay{2048};
    TOutputAudioStream stream{&patchBay};
    const TChannelList stereo = MakeChannelList({0, 1});
    int64_t position = 1000;
    int64_t blocks = 0;
    int32_t lastConsumed = 0;
    int32_t lastFade = -1;
};

TEST_F(OutputAudioStream, PreparingSizesTheRingsAndTheContainers)
{
    EXPECT_EQ(stream.blockSize(), kBlock);
    EXPECT_EQ(stream.portCount(), 32);
    EXPECT_EQ(stream.queueLength(), kQueue);
    uint8_t session = 1;
    queueBlock(1, 0.25);
    const TStampedContainer block = play(session);
    ASSERT_TRUE(block);
    EXPECT_EQ(ContainerArrayCount(*block.container, 0), 4) << "a main-bus port carries the four listen buses";
    EXPECT_EQ(ContainerArrayCount(*block.container, 2), 1);
    EXPECT_EQ(block->position, 1000);
    EXPECT_EQ(block.stamp.session(), 1);
}

TEST_F(OutputAudioStream, SessionZeroTakesTheFrontContainerAsSilence)
{
    queueBlock(1, 0.5);
    uint8_t session = 0;
    play(session);
    EXPECT_EQ(lastConsumed, 1);
    EXPECT_EQ(outBlock(0), std::vector<double>(kBlock, 0.0));
    EXPECT_EQ(stream.outputRingSize(), 0);
}

TEST_F(OutputAudioStream, TheSessionAfterTheExpectedOneIsAcceptedWith255FollowedBy1)
{
    queueBlock(1, 0.5);
    uint8_t session = 255;
    play(session);
    EXPECT_EQ(session, 1);
    EXPECT_FALSE(stream.isRegulating()) << "regulation is armed only from a faded-out state or from no session";
    EXPECT_EQ(lastFade, TOutputAudioStream::FadeIn) << "the new session fades in";
    EXPECT_EQ(out(0)[kBlock - 1], 0.5);
}

TEST_F(OutputAudioStream, StaleSessionsAreDiscardedAndAnEmptyRingGivesSilence)
{
    enableMessages();
    queueBlock(1, 0.1);
    queueBlock(1, 0.1);
    queueBlock(2, 0.7);
    uint8_t session = 2;
    play(session);
    EXPECT_EQ(lastConsumed, 3);
    EXPECT_EQ(outBlock(0), std::vector<double>(kBlock, 0.7));
    queueBlock(1, 0.1);
    play(session);
    EXPECT_EQ(outBlock(0), std::vector<double>(kBlock, 0.0));
    EXPECT_TRUE(Contains(messages(), "queue exhausted!"));
}

TEST_F(OutputAudioStream, RegulationPlaysSilenceUntilTheRingIsFull)
{
    enableMessages();
    uint8_t session = 0;
    stream.setRegulate(3, 0);
    session = 3;
    EXPECT_TRUE(stream.isRegulating());
    queueBlock(3, 0.5);
    play(session);
    EXPECT_EQ(outBlock(0), std::vector<double>(kBlock, 0.0));
    for (int i = 0; i < kQueue - 1; ++i)
        queueBlock(3, 0.5);
    play(session);
    EXPECT_FALSE(stream.isRegulating());
    EXPECT_EQ(stream.regulationDoneBlock(), blocks - 1 + 2);
    EXPECT_NE(outBlock(0)[kBlock - 1], 0.0);
    EXPECT_TRUE(Contains(messages(), "Regulation done!"));
}

TEST_F(OutputAudioStream, AFadeOutRampsTheNextBlockThenMutesUntilTheFadeInSession)
{
    uint8_t session = 1;
    queueBlock(1, 1.0);
    play(session); // playing
    stream.requestFadeOut(blocks);
    EXPECT_TRUE(stream.isFadeOutPending());
    queueBlock(1, 1.0);
    play(session);
    EXPECT_EQ(lastFade, TOutputAudioStream::FadeOut);
    EXPECT_EQ(out(0)[0], 1.0);
    EXPECT_EQ(out(0)[kBlock - 1], 0.0) << "ramped down over the block's last 10 ms (here the whole block)";
    EXPECT_EQ(session, 0);
    EXPECT_EQ(stream.state(), TOutputAudioStream::Muted);
    // Muted until a container of the fade-in session arrives.
    session = 1;
    queueBlock(1, 1.0);
    play(session);
    EXPECT_EQ(outBlock(0), std::vector<double>(kBlock, 0.0));
}

TEST_F(OutputAudioStream, WithoutTheFadeOutFlagTheNextBlockPlaysUnchanged)
{
    config.playbackFadeOut = false;
    prepare();
    uint8_t session = 1;
    queueBlock(1, 1.0);
    play(session);
    stream.requestFadeOut(blocks);
    queueBlock(1, 1.0);
    play(session);
    EXPECT_EQ(outBlock(0), std::vector<double>(kBlock, 1.0));
    EXPECT_EQ(stream.state(), TOutputAudioStream::FadedOutWithoutRamp);
}

TEST_F(OutputAudioStream, TheFirstBlockOfTheFadeInSessionIsRampedUp)
{
    uint8_t session = 2;
    stream.setRegulate(2, 0);
    for (int i = 0; i < kQueue; ++i)
        queueBlock(2, 1.0);
    play(session);
    EXPECT_EQ(lastFade, TOutputAudioStream::FadeIn);
    EXPECT_EQ(out(0)[0], 0.0);
    EXPECT_EQ(out(0)[kBlock - 1], 1.0);
    play(session);
    EXPECT_EQ(outBlock(0), std::vector<double>(kBlock, 1.0)) << "only the first block";
}

TEST_F(OutputAudioStream, ChangingTheOutputBusCrossfadesOverOneBlock)
{
    uint8_t session = 1;
    for (int i = 0; i < 2; ++i) {
        std::vector<double> one(kBlock, 1.0);
        std::vector<double> two(kBlock, 2.0);
        const double* first[2] = {one.data(), one.data()};
        const double* second[2] = {two.data(), two.data()};
        patchBay.writeBus(1, 1, first, stereo, 0, kBlock, true, position);
        patchBay.writeBus(2, 1, second, stereo, 0, kBlock, true, position);
        stream.writeFromReader(patchBay, position, kBlock, Flags(1, 3));
        position += kBlock;
    }
    play(session);
    EXPECT_EQ(outBlock(0), std::vector<double>(kBlock, 1.0));
    stream.setOutputBus(2);
    play(session);
    EXPECT_EQ(out(0)[0], 1.0);
    EXPECT_EQ(out(0)[kBlock - 1], 2.0);
    EXPECT_NEAR(out(0)[kBlock / 2], 1.0 + double(kBlock / 2) / double(kBlock - 1), 1e-12);
}

TEST_F(OutputAudioStream, ATranslationRedirectsMutesAndScales)
{
    uint8_t session = 1;
    std::vector<double> left(kBlock, 1.0);
    std::vector<double> right(kBlock, 3.0);
    const double* channels[2] = {left.data(), right.data()};
    patchBay.writeBus(1, 1, channels, stereo, 0, kBlock, true, position);
    stream.writeFromReader(patchBay, position, kBlock, Flags(1, 3));
    std::fill_n(out(5), kBlock, 9.0);
    const TOutputTranslation translation({{0, 1}}, 0.5, false);
    play(session, &translation);
    EXPECT_EQ(outBlock(1), std::vector<double>(kBlock, 0.5)) << "port 0's samples, scaled, replace port 1's";
    EXPECT_EQ(outBlock(0), std::vector<double>(kBlock, 0.0)) << "written by nobody: zeroed";
    EXPECT_EQ(outBlock(5), std::vector<double>(kBlock, 0.0)) << "a port without a target is silent";
}

TEST_F(OutputAudioStream, ExternalSendsGetNoGainAndWithRawSendsNoRamp)
{
    TExternalFxBus outboard;
    outboard.sends = TChannelPortMap{{0, 6}, {1, 7}};
    const int64_t busId = ReferenceObjectId() + 1;
    config.externalFxBuses.insertOrAssign(busId, outboard);
    prepare();
    stream.beginMediaStreaming(true);
    uint8_t session = 1;
    for (int i = 0; i < 2; ++i) {
        std::vector<double> sends(kBlock, 2.0);
        const double* channels[2] = {sends.data(), sends.data()};
        patchBay.writeExternal(busId, channels, stereo, 0, kBlock);
        queueBlock(1, 1.0);
    }
    const TOutputTranslation translation({{0, 0}, {1, 1}}, 0.5, false);
    play(session, &translation);
    stream.requestFadeOut(blocks);
    play(session, &translation);
    EXPECT_EQ(lastFade, TOutputAudioStream::FadeOut);
    EXPECT_EQ(outBlock(6), std::vector<double>(kBlock, 2.0)) << "neither gain nor ramp";
    EXPECT_EQ(out(0)[kBlock - 1], 0.0);
    EXPECT_EQ(out(0)[0], 0.5);
}

TEST_F(OutputAudioStream, MetersDirectMonitoringAndLoopBack)
{
    for (int32_t port = 0; port < 4; ++port) {
        std::fill_n(in(port), kBlock, 0.1 * (port + 1));
        std::fill_n(out(port), kBlock, 0.0);
    }
    TMeterPorts meter;
    meter.enabled = true;
    meter.ports.fill(-1);
    meter.ports[0] = 1;
    meter.ports[1] = 2;
    stream.setInputMeterPorts(meter);
    TEventTolvexBufferTransMap monitoring{{{3, 0}}, 0};
    stream.setPortPairs(monitoring);
    stream.meterAndMonitor();
    EXPECT_FLOAT_EQ(stream.inputPeak(), 0.3f) << "the peak of input positions 1 and 2";
    EXPECT_DOUBLE_EQ(out(0)[0], 0.4) << "input 3 added to output 0";

    TEventTolvexBufferTransMap loop{{{0, 5}}, 1};
    stream.setPortPairs(loop);
    EXPECT_TRUE(loop.map.empty()) << "the event leaves with the old list";
    TStampedContainer block = stream.takeInputContainer();
    stream.loopBackOutputs(*block.container);
    EXPECT_DOUBLE_EQ(ContainerArray(*block.container, 5, 0)[0], 0.4);
}

TEST_F(OutputAudioStream, ALiveReadOfASessionNoContainerCarriesDeliversSilenceWithoutWaiting)
{
    captureInput(1, 1, 0.5);
    EXPECT_FALSE(stream.waitForInput()); // the queue side collects it
    std::vector<double> left(100, -1.0);
    std::vector<double> right(100, -1.0);
    double* destination[2] = {left.data(), right.data()};
    const uint16_t entries[2] = {0, 1};
    TLiveReadPosition at{3, 5};
    EXPECT_EQ(stream.readLiveInput(entries, 2, destination, 2, 0, 100, at, 7), 0);
    EXPECT_EQ(at, (TLiveReadPosition{-1, -1}));
    EXPECT_EQ(left, std::vector<double>(100, 0.0));
    EXPECT_EQ(right, std::vector<double>(100, 0.0));
}

TEST_F(OutputAudioStream, ALiveReadContinuesAtItsPositionAndWaitsForMoreInput)
{
    captureInput(1, 1, 0.25);
    captureInput(2, 1, 0.5);
    EXPECT_FALSE(stream.waitForInput());
    std::vector<double> samples(kBlock, -1.0);
    std::vector<double> extra(kBlock, -1.0);
    double* destination[2] = {samples.data(), extra.data()};
    const uint16_t entries[1] = {0};
    TLiveReadPosition at{1, kBlock - 10};
    int64_t streamPosition = 0;
    EXPECT_EQ(stream.readLiveInput(entries, 1, destination, 2, 0, 20, at, 1, &streamPosition), 20);
    EXPECT_EQ(samples[9], 0.25);
    EXPECT_EQ(samples[10], 0.5) << "on into the next block";
    EXPECT_EQ(at, (TLiveReadPosition{2, 10}));
    EXPECT_EQ(streamPosition, -1) << "input containers carry no stream position";
    EXPECT_EQ(extra[0], 0.0) << "destination channels beyond the entries are silent";

    TLiveReadPosition end{2, kBlock - 4};
    EXPECT_EQ(stream.readLiveInput(entries, 1, destination, 1, 0, 4, end, 1), 4);
    EXPECT_EQ(end, (TLiveReadPosition{3, 0})) << "a finished block moves the position to the next one";

    stream.stopBlockCountWaits();
    EXPECT_EQ(stream.readLiveInput(entries, 1, destination, 1, 0, 4, end, 1), -1)
        << "runs out, waits for the next block and finds streaming stopped";
}

TEST_F(OutputAudioStream, AFullLiveInputRingGrowsInsteadOfOverwriting)
{
    const int32_t many = 25; // beyond the live ring's 20 places
    for (int32_t n = 1; n <= many; ++n) {
        captureInput(n, 1, double(n));
        TLiveReadPosition at{n, 0};
        std::vector<double> sample(1);
        double* destination[1] = {sample.data()};
        const uint16_t entries[1] = {0};
        stream.readLiveInput(entries, 1, destination, 1, 0, 1, at, 0); // collects the block
    }
    EXPECT_EQ(stream.liveInputCount(), many);
    stream.trimLiveInput();
    EXPECT_EQ(stream.liveInputCount(), kQueue);
    stream.dropLiveInputBefore(many);
    EXPECT_EQ(stream.liveInputCount(), 1);
    EXPECT_EQ(stream.resetInput(), 1);
}

TEST_F(OutputAudioStream, TheLowestRequestedLiveInputBlockOnlyGoesDown)
{
    PlaybackPositionRequest().store(-1); // as the queue's pass preparation does
    stream.requestLiveInputBlock(-1);
    EXPECT_EQ(stream.lowestRequestedLiveInputBlock(), -1);
    stream.requestLiveInputBlock(40);
    EXPECT_EQ(stream.lowestRequestedLiveInputBlock(), 40);
    stream.requestLiveInputBlock(50);
    EXPECT_EQ(stream.lowestRequestedLiveInputBlock(), 40);
    stream.requestLiveInputBlock(30);
    EXPECT_EQ(stream.lowestRequestedLiveInputBlock(), 30);
}

TEST_F(OutputAudioStream, AnUnpreparedStreamGivesNoContainer)
{
    TOutputAudioStream fresh(&patchBay);
    int32_t consumed = 0;
    int32_t fade = 0;
    uint8_t session = 1;
    EXPECT_FALSE(fresh.takeNextBlock(0, consumed, fade, session));
}

} // namespace
