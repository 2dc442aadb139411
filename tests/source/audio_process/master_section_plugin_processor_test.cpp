#include "source/audio_process/master_section_plugin_processor.h"

#include "source/audio_process/offline_runner.h"

#include "foundation/containers/object_id.h"
#include "source/audio_engine/ae_abstract_plugin.h"
#include "source/audio_engine/audio_queue_block.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Doubles its input in every pass, hands back a tail of three frames of 7
// at the end of each pass, and records what the adaptor asked of it.
class TPluginAdaptorTestElement final : public APlugin
{
public:
    TPluginAdaptorTestElement()
        : APlugin(TPluginDescriptor::make(QStringLiteral("Adaptor Test"), kPluginKindMultiPass, "AdaptorTest"),
                  nullptr, 0, -1, uint64_t(NewUniqueId()))
    {
    }

    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr&) override
    {
        m_inputChannels = m_outputChannels = channelCount;
        m_inputSampleRate = m_outputSampleRate = sampleRate;
        ++insertions;
        return 0;
    }
    TAudioQueueResult ap_prepareProcessingPass(const TAudioQueueContext&) override
    {
        ++prepared;
        return pass == failPrepareAtPass ? 1002 : 0;
    }
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override
    {
        if (pass == failProcessAtPass)
            return -5;
        for (int32_t c = 0; c < block.channels; ++c)
            for (int32_t i = 0; i < block.blockFrames; ++i)
                block.outputChannels[c][i] = 2.0 * block.inputChannels[c][i];
        return block.blockFrames;
    }
    TAudioQueueResult ap_finalizeProcessingPass(const TPassOutput* output) override
    {
        std::vector<double> tail(3, 7.0);
        std::vector<double*> channels(size_t(m_outputChannels), tail.data());
        if (output)
            (*output)(channels.data(), 3, m_outputChannels);
        ++pass;
        return 0;
    }
    TAudioQueueResult ap_afterProcessingPass(bool lastPass, bool failed) override
    {
        lastFlags.push_back(lastPass);
        failures += failed ? 1 : 0;
        return 0;
    }
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}
    int32_t ap_getPassCount(int32_t) override { return passCount; }
    bool ap_canSkipRemainingPasses() override { return pass - 1 == settleAfterPass; }

    int32_t passCount = 3;
    int32_t settleAfterPass = -1;
    int32_t failPrepareAtPass = -1;
    int32_t failProcessAtPass = -1;
    int32_t pass = 0;
    int32_t insertions = 0;
    int32_t prepared = 0;
    int32_t failures = 0;
    std::vector<bool> lastFlags;
};

} // namespace

TEST(MasterSectionPluginProcessor, DrivesThePassesAndDeliversOnlyTheLast)
{
    struct TCase
    {
        const char* name;
        int32_t passCount;
        int32_t settleAfterPass;
        int32_t failPrepareAtPass;
        int32_t failProcessAtPass;
        bool succeeds;
        int32_t passesRun;
        bool closedAsFailed; // the open pass was closed as the last, failed one
    };
    const TCase cases[] = {
        {"all passes", 3, -1, -1, -1, true, 3, false},
        {"one pass", 1, -1, -1, -1, true, 1, false},
        {"settled after the first pass", 4, 0, -1, -1, true, 2, false},
        {"a pass that cannot start", 3, -1, 1, -1, false, 1, false},
        {"a block that fails", 3, -1, -1, 2, false, 3, true},
    };
    TSampleBuffer<double> source(2, 5000);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < source.length(); ++i)
            source.channel(c)[i] = double(i + c);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPluginAdaptorTestElement element;
        element.passCount = c.passCount;
        element.settleAfterPass = c.settleAfterPass;
        element.failPrepareAtPass = c.failPrepareAtPass;
        element.failProcessAtPass = c.failProcessAtPass;
        TSampleBuffer<double> output(2, 0);
        {
            TMasterSectionPluginProcessor adaptor(element, nullptr, 2, 2, 44100);
            EXPECT_EQ(ProcessBuffer(nullptr, source, output, 0, adaptor, nullptr), c.succeeds);
            EXPECT_EQ(adaptor.passesRun(), c.passesRun);
        }
        EXPECT_EQ(element.insertions, 1);
        EXPECT_FALSE(element.isInserted()) << "removed from its queue at the end";
        EXPECT_EQ(element.lastFlags.size(), size_t(c.passesRun)) << "every started pass is closed";
        EXPECT_EQ(element.lastFlags.back(), c.succeeds || c.closedAsFailed);
        EXPECT_EQ(element.failures, c.closedAsFailed ? 1 : 0);
        if (c.succeeds) {
            ASSERT_EQ(output.length(), source.length() + 3);
            EXPECT_EQ(output.channel(1)[4999], 2.0 * 5000.0);
            EXPECT_EQ(output.channel(0)[5000], 7.0);
            EXPECT_EQ(output.channel(1)[5002], 7.0);
        }
    }
}
