#include "source/app/pass_through_master_section.h"

#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/audio_engine.h"

#include <gtest/gtest.h>

namespace {

// The engine as the program has it, ended as its shut-down ends it.
class PassThroughMasterSection : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (TAudioEngine* engine = AudioEngine())
            engine->stop();
        DeleteAudioEngine();
    }
};

// A master section that builds nothing, standing for one already in place.
class TOtherMasterSection final : public IEngineMasterSection
{
public:
    TThreadSessionId buildPlaybackQueue(TAudioEngine&) override { return {}; }
};

TEST_F(PassThroughMasterSection, BuildsARunningPlaybackQueueFromTheSourceStraightToTheOutput)
{
    ASSERT_TRUE(StartPassThroughPlaybackQueue());
    TAudioEngine* engine = AudioEngine();
    ASSERT_NE(engine, nullptr) << "the engine is created when the settings did not make it";
    TPlaybackQueueThread* queue = engine->playbackQueue();
    ASSERT_NE(queue, nullptr);
    EXPECT_TRUE(queue->isRunning());
    EXPECT_FALSE(queue->hasError());
    EXPECT_NE(queue->playbackSource(), nullptr) << "the documents' reader must head the chain";
    EXPECT_EQ(queue->liveSource(), nullptr);
    EXPECT_EQ(queue->elements().size(), 2) << "nothing but the source and the output";

    // The engine's shut-down takes the queue and the master section down.
    engine->stop();
    EXPECT_EQ(engine->playbackQueue(), nullptr);
    EXPECT_EQ(engine->queueCount(), 0);
}

TEST_F(PassThroughMasterSection, AStartAgainKeepsTheQueueAndAMasterSectionInPlace)
{
    ASSERT_TRUE(StartPassThroughPlaybackQueue());
    TAudioEngine* engine = AudioEngine();
    TPlaybackQueueThread* first = engine->playbackQueue();
    ASSERT_TRUE(StartPassThroughPlaybackQueue());
    EXPECT_EQ(engine->playbackQueue(), first);
    EXPECT_EQ(engine->queueCount(), 1) << "a second start must not build a second playback queue";

    engine->stop();
    auto* other = new TOtherMasterSection;
    engine->setMasterSection(other);
    EXPECT_FALSE(StartPassThroughPlaybackQueue()) << "a master section already in place is not replaced";
    EXPECT_EQ(engine->masterSection(), other);
}

} // namespace
