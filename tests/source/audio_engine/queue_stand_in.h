#pragma once

// An owner for elements under test that takes nothing and answers every
// question with its neutral value; the tests' queues override what they
// look at. It holds the context that elements ask for when they go in.

#include "source/audio_engine/audio_queue_context.h"
#include "source/audio_engine/audio_queue_interface.h"

#include <vector>

class TQueueStandIn : public IAudioQueue
{
public:
    explicit TQueueStandIn(uint64_t options = 0)
        : context(options)
    {
    }

    int64_t notify(int32_t, void*, int64_t) override { return 0; }
    QByteArray queueName() const override { return "RQ1"; }
    void sessionKey(int64_t& key) const override { key = 1; }
    TSpontaneousPipelineList* spontaneousPipelines() override { return nullptr; }
    bool pushSpontaneousAudioBlock(TEventSpontaneousAudioBlock&&) override { return false; }
    bool pushDeleteSpontaneousPipeline(int64_t) override { return false; }
    bool claimKey(int64_t, const void*) override { return true; }
    bool hasError() const override { return false; }
    int32_t status() const override { return 2; }
    uint8_t playSessionNumber() const override { return 0; }
    void addPositionOffset(int32_t) override {}
    void setPassMark(int32_t) override {}
    void clearPassFlag() override {}
    int32_t positionOffset() const override { return 0; }
    int32_t pushPosition(const TPositionPair&) override { return 0; }
    TPositionPair findPosition(int64_t) const override { return {}; }

    // How often a code came, for the stand-ins that keep them in codes.
    int count(EOwnerCode code) const
    {
        int n = 0;
        for (int32_t c : codes)
            n += c == int32_t(code) ? 1 : 0;
        return n;
    }

    TAudioQueueContext context;
    std::vector<int32_t> codes;

protected:
    // Answers the context and its options through pointer (when there is
    // one); false for every other code.
    bool answerContext(int32_t code, void* pointer) const
    {
        if (code == int32_t(EOwnerCode::Context)) {
            if (pointer)
                *static_cast<const TAudioQueueContext**>(pointer) = &context;
            return true;
        }
        if (code == int32_t(EOwnerCode::ContextOptions)) {
            if (pointer)
                *static_cast<uint64_t*>(pointer) = context.options;
            return true;
        }
        return false;
    }
};
