#include "tests/source/audio_engine/engine_test_support.h"

#include "source/audio_engine/audio_engine_error.h"
#include "source/audio_engine/hooks/master_section_state.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

int32_t Send(APlugin& element, EPluginOpcode opcode, void* pointer = nullptr, int32_t value = 0, void* second = nullptr)
{
    return element.reference().send(opcode, pointer, value, second);
}

TInsertionRequest StereoRequest(int32_t rate = 48000)
{
    TInsertionRequest request;
    request.sampleRate = rate;
    request.channelCount = 2;
    request.speakerMap = StereoSpeakerMap();
    return request;
}

class QueueElement : public ::testing::Test
{
protected:
    TFakeQueue queue;
    TElementLog log;
    TTestElement element{TestDescriptor("Test Gain"), &queue, &log};
};

TEST_F(QueueElement, NumbersOutsideTheOpcodeTableAnswerZero)
{
    for (int32_t opcode : {0, 37, -1, 1000, 2147483647})
        EXPECT_EQ(element.reference().send(opcode), 0) << opcode;
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(QueueElement, InsertionTakesTheRequestAndLeavesTheOutputFormatInIt)
{
    element.outputChannelsOverride = 1;
    element.outputRateOverride = 96000;
    TTestPack pack(3);
    element.setOpcodePack(&pack, false);
    TInsertionRequest request = StereoRequest(44100);
    request.maxBlockSize = 512;

    EXPECT_EQ(Send(element, EPluginOpcode::InsertInQueue, &request), 0);
    EXPECT_TRUE(element.isInserted());
    EXPECT_EQ(element.maxBlockSize(), 512);
    EXPECT_EQ(element.inputSampleRate(), 44100);
    EXPECT_EQ(request.sampleRate, 96000);
    EXPECT_EQ(request.channelCount, 1);
    EXPECT_EQ(*request.speakerMap, *MonoSpeakerMap());
    EXPECT_EQ(element.outputPattern().sampleFormat, 0x80111);
    EXPECT_EQ(element.outputPattern().sampleRate, 96000);
    EXPECT_EQ(element.reference().packState, &pack.header);
    EXPECT_EQ(Send(element, EPluginOpcode::GetSampleRate), 96000);
    EXPECT_EQ(Send(element, EPluginOpcode::GetInputChannels), 2);
    EXPECT_EQ(Send(element, EPluginOpcode::GetOutputChannels), 1);
    TSpeakerMap::Ptr map;
    EXPECT_EQ(Send(element, EPluginOpcode::GetSpeakerMap, &map), 0);
    EXPECT_EQ(*map, *MonoSpeakerMap());
}

TEST_F(QueueElement, InsertionCodesOtherThanZeroAnd1008LeaveTheElementOut)
{
    struct TInsertionCase
    {
        int32_t code;
        bool inserted;
        bool requestChanged;
    };
    const TInsertionCase cases[] = {
        {0, true, true},
        {1008, true, true},
        {1005, false, false},
        {1, false, false},
        {-3, false, false},
    };
    for (const TInsertionCase& c : cases) {
        TElementLog caseLog;
        TTestElement e(TestDescriptor("Case"), &queue, &caseLog);
        e.insertResult = c.code;
        e.outputRateOverride = 22050;
        TInsertionRequest request = StereoRequest(44100);
        EXPECT_EQ(Send(e, EPluginOpcode::InsertInQueue, &request), c.code);
        EXPECT_EQ(e.isInserted(), c.inserted) << c.code;
        EXPECT_EQ(request.sampleRate, c.requestChanged ? 22050 : 44100) << c.code;
        EXPECT_EQ(Send(e, EPluginOpcode::GetLastResult), c.code);
    }
}

TEST_F(QueueElement, AnExceptionOfTheInsertionBecomes1011)
{
    element.throwOnInsert = true;
    TInsertionRequest request = StereoRequest();
    EXPECT_EQ(Send(element, EPluginOpcode::InsertInQueue, &request), 1011);
    EXPECT_FALSE(element.isInserted());
    EXPECT_EQ(request.sampleRate, 48000);
}

TEST_F(QueueElement, InsertingTwiceRemovesFirstAndSavesTheStateIntoThePack)
{
    TTestPack pack(2);
    element.setOpcodePack(&pack, false);
    TInsertionRequest request = StereoRequest();
    ASSERT_EQ(Send(element, EPluginOpcode::InsertInQueue, &request), 0);
    log.calls.clear();
    log.selectionModes.clear();
    request = StereoRequest();
    ASSERT_EQ(Send(element, EPluginOpcode::InsertInQueue, &request), 0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"getParameter", "removed", "insert"}));
    EXPECT_EQ(log.selectionModes, std::vector<int32_t>{kSelectAccepted});
    EXPECT_EQ(pack.selectionMode(), kSelectChanged);
    EXPECT_TRUE(element.isInserted());
}

TEST_F(QueueElement, RemovalOfAPreparedElementEndsItsPassAndKeepsPreparedForTheReconnection)
{
    EXPECT_EQ(Send(element, EPluginOpcode::RemovedFromQueue), 0) << "not inserted";
    TInsertionRequest request = StereoRequest();
    Send(element, EPluginOpcode::InsertInQueue, &request);
    Send(element, EPluginOpcode::PrepareProcessingPass, &queue.context);
    log.calls.clear();
    EXPECT_EQ(Send(element, EPluginOpcode::RemovedFromQueue), 0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"afterPass", "removed"}));
    EXPECT_TRUE(log.lastPassFlag);
    EXPECT_FALSE(log.failedFlag);
    EXPECT_FALSE(element.isInserted());
    EXPECT_TRUE(element.isPrepared());
}

TEST_F(QueueElement, RemovingAMeteredElementWhoseWantedStateIsOffAsksTheQueueToApplyIt)
{
    TInsertionRequest request = StereoRequest();
    Send(element, EPluginOpcode::InsertInQueue, &request);
    Send(element, EPluginOpcode::EnableMetering);
    element.setMeteredWanted(false);
    Send(element, EPluginOpcode::RemovedFromQueue);
    EXPECT_EQ(queue.count(EOwnerCode::ApplyMeteredWanted), 1);
}

TEST_F(QueueElement, BypassEndsAPreparedPassAndUnbypassStartsANewOne)
{
    TInsertionRequest request = StereoRequest();
    Send(element, EPluginOpcode::InsertInQueue, &request);
    Send(element, EPluginOpcode::PrepareProcessingPass, &queue.context);
    ASSERT_EQ(log.prepares, 1);

    Send(element, EPluginOpcode::SetBypass, nullptr, 1);
    EXPECT_EQ(log.afterPasses, 1);
    EXPECT_TRUE(log.lastPassFlag);
    EXPECT_FALSE(log.failedFlag);
    EXPECT_EQ(log.prepares, 1);

    Send(element, EPluginOpcode::SetBypass, nullptr, 0);
    EXPECT_EQ(log.afterPasses, 1);
    EXPECT_EQ(log.prepares, 2);

    // Not bypassed to not bypassed again: the pass ends and restarts.
    Send(element, EPluginOpcode::SetBypass, nullptr, 0);
    EXPECT_EQ(log.afterPasses, 2);
    EXPECT_EQ(log.prepares, 3);
}

TEST_F(QueueElement, BypassingAMeteredElementWhoseWantedStateIsOffNotifiesTheQueue)
{
    Send(element, EPluginOpcode::EnableMetering);
    Send(element, EPluginOpcode::SetBypass, nullptr, 1);
    EXPECT_EQ(queue.count(EOwnerCode::ApplyMeteredWanted), 1);
    element.setMeteredWanted(true);
    Send(element, EPluginOpcode::SetBypass, nullptr, 1);
    EXPECT_EQ(queue.count(EOwnerCode::ApplyMeteredWanted), 1);
}

TEST_F(QueueElement, LatencyLeadAndSpeedAnswerZeroWhileBypassed)
{
    element.latency = 64;
    element.outputLatency = 32;
    element.speedFactor = 2.0;
    double speed = 7.5;
    EXPECT_EQ(Send(element, EPluginOpcode::GetLatency), 64);
    EXPECT_EQ(Send(element, EPluginOpcode::GetOutputLatency), 32);
    EXPECT_EQ(Send(element, EPluginOpcode::GetSourceLead), 9);
    EXPECT_EQ(Send(element, EPluginOpcode::GetSpeedFactor, &speed), 1);
    EXPECT_EQ(speed, 2.0);

    Send(element, EPluginOpcode::SetBypass, nullptr, 1);
    speed = 7.5;
    for (EPluginOpcode opcode : {EPluginOpcode::GetLatency, EPluginOpcode::GetOutputLatency, EPluginOpcode::GetSourceLead})
        EXPECT_EQ(Send(element, opcode), 0) << int(opcode);
    EXPECT_EQ(Send(element, EPluginOpcode::GetSpeedFactor, &speed), 0);
    EXPECT_EQ(speed, 7.5);
}

TEST_F(QueueElement, PreparationRunsOnceAndABypassedElementIsPreparedWithoutACall)
{
    TInsertionRequest request = StereoRequest();
    Send(element, EPluginOpcode::InsertInQueue, &request);
    EXPECT_EQ(Send(element, EPluginOpcode::PrepareProcessingPass, &queue.context), 0);
    EXPECT_EQ(Send(element, EPluginOpcode::PrepareProcessingPass, &queue.context), 0);
    EXPECT_EQ(log.prepares, 1);

    TElementLog otherLog;
    TTestElement bypassed(TestDescriptor("B"), &queue, &otherLog);
    Send(bypassed, EPluginOpcode::SetBypass, nullptr, 1);
    EXPECT_EQ(Send(bypassed, EPluginOpcode::PrepareProcessingPass, &queue.context), 0);
    EXPECT_TRUE(bypassed.isPrepared());
    EXPECT_EQ(otherLog.prepares, 0);

    TElementLog failingLog;
    TTestElement failing(TestDescriptor("F"), &queue, &failingLog);
    failing.prepareResult = 1025;
    EXPECT_EQ(Send(failing, EPluginOpcode::PrepareProcessingPass, &queue.context), 1025);
    EXPECT_FALSE(failing.isPrepared());
}

TEST_F(QueueElement, AfterPassReadsTheFailedByteAndTheLastPassValue)
{
    EXPECT_EQ(Send(element, EPluginOpcode::AfterProcessingPass, nullptr, 1), 0) << "not prepared";
    EXPECT_EQ(log.afterPasses, 0);

    struct TCase
    {
        uint8_t* failed;
        int32_t last;
        bool failedFlag;
        bool lastFlag;
    };
    uint8_t yes = 1;
    uint8_t no = 0;
    const TCase cases[] = {{&yes, 0, true, false}, {&no, 1, false, true}, {nullptr, 1, false, true}};
    for (const TCase& c : cases) {
        Send(element, EPluginOpcode::PrepareProcessingPass, &queue.context);
        element.afterPassResult = 7;
        EXPECT_EQ(Send(element, EPluginOpcode::AfterProcessingPass, c.failed, c.last), 7);
        EXPECT_EQ(log.failedFlag, c.failedFlag);
        EXPECT_EQ(log.lastPassFlag, c.lastFlag);
        EXPECT_FALSE(element.isPrepared());
    }
}

TEST_F(QueueElement, ReconnectionWithAnUnchangedFormatOnlyAdvancesTheRequest)
{
    element.outputRateOverride = 96000;
    TInsertionRequest request = StereoRequest(44100);
    Send(element, EPluginOpcode::InsertInQueue, &request);
    log.calls.clear();

    TInsertionRequest again = StereoRequest(44100);
    Send(element, EPluginOpcode::ReconnectInQueue, &again);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(again.sampleRate, 96000);

    TInsertionRequest changed = StereoRequest(48000);
    Send(element, EPluginOpcode::ReconnectInQueue, &changed);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"removed", "insert"}));
    EXPECT_EQ(element.inputSampleRate(), 48000);

    log.calls.clear();
    element.markReinsertNeeded();
    TInsertionRequest same = StereoRequest(48000);
    Send(element, EPluginOpcode::ReconnectInQueue, &same);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"removed", "insert"}));
}

struct TFailedReconnectionCase
{
    const char* name;
    int32_t kind;
    bool bypassedAfter;
};

TEST_F(QueueElement, AFailedReconnectionBypassesTheElementExceptSystemEndsAndTheLiveSource)
{
    const TFailedReconnectionCase cases[] = {
        {"Some Effect", kPluginKindMasterSectionBuiltIn, true},
        {"Sys: Playback Source", kPluginKindSystem, false},
        {"Sys: Live Source", kPluginKindSystemInternal, false},
    };
    for (const TFailedReconnectionCase& c : cases) {
        TElementLog caseLog;
        TTestElement e(TestDescriptor(c.name, c.kind), &queue, &caseLog);
        TInsertionRequest request = StereoRequest(44100);
        Send(e, EPluginOpcode::InsertInQueue, &request);
        e.insertResult = 1005;
        TInsertionRequest changed = StereoRequest(48000);
        EXPECT_EQ(Send(e, EPluginOpcode::ReconnectInQueue, &changed), 1005) << c.name;
        EXPECT_EQ(e.isBypassed(), c.bypassedAfter) << c.name;
    }
}

TEST_F(QueueElement, ASuccessfulReconnectionTellsTheEditorAndPreparesAPreparedElementAgain)
{
    TRecordingEditorSink editors;
    queue.context.options = QueueOptionBit(EQueueOption::DeviceDriven);
    TInsertionRequest request = StereoRequest(44100);
    Send(element, EPluginOpcode::InsertInQueue, &request);
    Send(element, EPluginOpcode::PrepareProcessingPass, &queue.context);
    TElementOptions options;
    options.optionD = 5;
    Send(element, EPluginOpcode::SetOptions, &options);
    editors.calls.clear();
    log.calls.clear();

    TInsertionRequest mono;
    mono.sampleRate = 44100;
    mono.channelCount = 1;
    mono.speakerMap = MonoSpeakerMap();
    EXPECT_EQ(Send(element, EPluginOpcode::ReconnectInQueue, &mono), 0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"afterPass", "removed", "insert", "prepare"}));
    EXPECT_EQ(editors.calls, (std::vector<std::string>{"refreshAfterPass", "channelsChanged 1 1", "refresh"}));
    TElementOptions read;
    Send(element, EPluginOpcode::GetOptions, &read);
    EXPECT_EQ(read.optionD, 0) << "option D is cleared for an input that is not stereo";
}

TEST_F(QueueElement, SetOptionsCallsTheChangeOperationsOfTheChangedFieldsInOrder)
{
    TElementOptions options;
    options.optionA = 1;
    options.mute = 1;
    options.optionC = 3;
    options.optionD = 4;
    EXPECT_EQ(Send(element, EPluginOpcode::SetOptions, &options), 1);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"optionA", "mute", "optionC", "optionD"}));
    log.calls.clear();
    options.mute = 0;
    Send(element, EPluginOpcode::SetOptions, &options);
    EXPECT_EQ(log.calls, std::vector<std::string>{"mute"});

    TElementOptions read;
    EXPECT_EQ(Send(element, EPluginOpcode::GetOptions, &read), 1);
    EXPECT_EQ(read.optionA, 1);
    EXPECT_EQ(read.mute, 0);
    EXPECT_EQ(read.optionC, 3);
    EXPECT_EQ(read.optionD, 4);
}

TEST_F(QueueElement, ParameterOpcodesSelectTheIndexAroundTheCall)
{
    TTestPack pack(4);
    EXPECT_EQ(Send(element, EPluginOpcode::SetParameter, &pack.header, 2), 1);
    EXPECT_EQ(Send(element, EPluginOpcode::GetParameter, &pack.header, -2), 1);
    EXPECT_EQ(log.selectionModes, (std::vector<int32_t>{2, -2}));
    EXPECT_EQ(pack.selectionMode(), kSelectChanged);

    element.reference().readState(&pack.header, 3);
    element.reference().writeState(&pack.header);
    EXPECT_EQ(log.selectionModes, (std::vector<int32_t>{2, -2, 3, -2}));
    EXPECT_EQ(pack.selectionMode(), kSelectChanged);
}

TEST_F(QueueElement, ParameterThroughTheEditorFallsBackToTheElementWithoutOne)
{
    TTestPack pack(4);
    EXPECT_EQ(Send(element, EPluginOpcode::GetParameterThroughEditor, nullptr, 1), 0);
    EXPECT_TRUE(log.calls.empty());

    EXPECT_EQ(Send(element, EPluginOpcode::GetParameterThroughEditor, &pack.header, 1), 0);
    EXPECT_EQ(log.calls, std::vector<std::string>{"getParameter"});

    TRecordingEditorSink editors;
    editors.hasEditor = true;
    log.calls.clear();
    Send(element, EPluginOpcode::GetParameterThroughEditor, &pack.header, 1);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(editors.calls, std::vector<std::string>{"readParameterThroughEditor 1"});
}

TEST(QueueElementRelease, ReleaseThroughTheReferenceClosesTheEditorAndDeletesTheElement)
{
    for (bool keepEditor : {false, true}) {
        TRecordingEditorSink editors;
        TElementLog log;
        auto* element = new TTestElement(TestDescriptor("R"), nullptr, &log);
        element->reference().keepEditor = keepEditor;
        auto* pack = new TTestPack(1);
        element->setOpcodePack(pack, true);
        EXPECT_EQ(element->reference().send(EPluginOpcode::Release), 1);
        EXPECT_EQ(log.destroyed, 1);
        EXPECT_EQ(editors.calls.size(), keepEditor ? 0u : 1u);
    }
}

TEST(QueueElementOwner, WithoutAQueueNotificationsAnswerZero)
{
    TElementLog log;
    TTestElement element(TestDescriptor("Alone"), nullptr, &log);
    element.reference().send(EPluginOpcode::EnableMetering);
    EXPECT_EQ(element.reference().send(EPluginOpcode::SetBypass, nullptr, 1), 0);
    EXPECT_EQ(element.reference().send(EPluginOpcode::PrepareProcessingPass), 0) << "bypassed: prepared without a call";
    EXPECT_EQ(log.prepares, 0);
}

TEST_F(QueueElement, StreamTimingSizesTheLevelHistoryOnlyForATappedElement)
{
    TInsertionRequest request = StereoRequest(48000);
    Send(element, EPluginOpcode::InsertInQueue, &request);
    TStreamTiming timing;
    timing.latencyAfter = 128;
    timing.accumulatedSpeed = 0.5;
    timing.blockSize = 1000;
    EXPECT_EQ(Send(element, EPluginOpcode::SetStreamTiming, &timing), 1);
    EXPECT_EQ(element.levelHistory().capacity(), 0);
    EXPECT_EQ(element.latencyAfter(), 128);
    EXPECT_EQ(element.speed(), 0.5);

    element.setMeterTap(true);
    Send(element, EPluginOpcode::SetStreamTiming, &timing);
    EXPECT_EQ(element.levelHistory().capacity(), 96 + 10);
    timing.blockSize = 1024;
    Send(element, EPluginOpcode::SetStreamTiming, &timing);
    EXPECT_EQ(element.levelHistory().capacity(), int32_t(std::ceil(96000.0 / 1024.0)) + 10);

    Send(element, EPluginOpcode::SetBypass, nullptr, 1);
    timing.latencyAfter = 7;
    EXPECT_EQ(Send(element, EPluginOpcode::SetStreamTiming, &timing), 1);
    EXPECT_EQ(element.latencyAfter(), 128) << "a bypassed element keeps its timing";
}

TEST_F(QueueElement, MeteringFollowsTheOpcodesAndTheMasterSectionSwitch)
{
    EXPECT_FALSE(element.ap_isMetered());
    Send(element, EPluginOpcode::EnableMetering);
    MasterSectionPlaybackSwitch().store(0);
    EXPECT_FALSE(element.ap_isMetered());
    MasterSectionPlaybackSwitch().store(1);
    EXPECT_TRUE(element.ap_isMetered());
    MasterSectionPlaybackSwitch().store(kPlaybackSwitchUnset);
    EXPECT_TRUE(element.ap_isMetered()) << "without a device layer the stored setting counts as on";
    Send(element, EPluginOpcode::DisableMetering);
    EXPECT_FALSE(element.ap_isMetered());
}

TEST_F(QueueElement, OptionDChangeAsksTheEditorToRefreshItsWindow)
{
    TRecordingEditorSink editors;
    TElementOptions options;
    options.optionD = 2;
    Send(element, EPluginOpcode::SetOptions, &options);
    EXPECT_EQ(editors.calls, std::vector<std::string>{"refreshWindow"});
}

TEST_F(QueueElement, SwitchingToMediaStreamingClearsTheCounters)
{
    TInsertionRequest request = StereoRequest();
    Send(element, EPluginOpcode::InsertInQueue, &request);
    TAudioQueueBlock block(48000, 64, 2, EBlockBufferMode::InPlace);
    element.reference().process(block);
    EXPECT_EQ(element.framesReceived(), 64);
    EXPECT_EQ(Send(element, EPluginOpcode::SwitchToMediaStreaming), 0);
    EXPECT_EQ(element.framesReceived(), 0);
    EXPECT_EQ(element.framesDelivered(), 0);
}

} // namespace
