#pragma once

// An owner for a single element under test: the test scripts its answers
// to the notifications and records what the element pushed.

#include "tests/source/audio_engine/queue_stand_in.h"

#include "source/audio_engine/events/queue_events.h"

#include <functional>
#include <utility>
#include <vector>

class TScriptedQueue final : public TQueueStandIn
{
public:
    using TQueueStandIn::TQueueStandIn;

    int64_t notify(int32_t code, void* pointer, int64_t value) override
    {
        codes.push_back(code);
        answerContext(code, pointer);
        if (code == int32_t(EOwnerCode::ProcessingLatency))
            return processingLatency;
        if (onNotify)
            return onNotify(code, pointer, value);
        return 0;
    }
    QByteArray queueName() const override { return "PQ1"; }
    void sessionKey(int64_t& key) const override { key = sessionKeyValue; }
    bool pushSpontaneousAudioBlock(TEventSpontaneousAudioBlock&& event) override
    {
        pushedBlocks.push_back(std::move(event));
        return true;
    }
    bool pushDeleteSpontaneousPipeline(int64_t pipelineId) override
    {
        deletedPipelines.push_back(pipelineId);
        return true;
    }
    uint8_t playSessionNumber() const override { return playSession; }
    void addPositionOffset(int32_t delta) override { offset += delta; }
    int32_t positionOffset() const override { return offset; }
    int32_t pushPosition(const TPositionPair& pair) override
    {
        positions.push_back(pair);
        return int32_t(positions.size());
    }

    std::function<int64_t(int32_t, void*, int64_t)> onNotify;
    std::vector<TEventSpontaneousAudioBlock> pushedBlocks;
    std::vector<int64_t> deletedPipelines;
    std::vector<TPositionPair> positions;
    int64_t processingLatency = 0;
    int64_t sessionKeyValue = 5;
    int32_t offset = 0;
    uint8_t playSession = 9;
};
