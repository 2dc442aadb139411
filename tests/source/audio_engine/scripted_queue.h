#pragma once

// An owner for a single element under test: the test scripts its answers
// to the notifications and records what the element pushed.

#include "source/audio_engine/audio_queue_context.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/events/queue_events.h"

#include <functional>
#include <utility>
#include <vector>

class TScriptedQueue final : public IAudioQueue
{
public:
    explicit TScriptedQueue(uint64_t options = 0)
        : context(options)
    {
    }

    int64_t notify(int32_t code, void* pointer, int64_t value) override
    {
        codes.push_back(code);
        if (code == int32_t(EOwnerCode::Context) && pointer)
            *static_cast<const TAudioQueueContext**>(pointer) = &context;
        if (code == int32_t(EOwnerCode::ContextOptions) && pointer)
            *static_cast<uint64_t*>(pointer) = context.options;
        if (code == int32_t(EOwnerCode::ProcessingLatency))
            return processingLatency;
        if (onNotify)
            return onNotify(code, pointer, value);
        return 0;
    }
    QByteArray queueName() const override { return "PQ1"; }
    void sessionKey(int64_t& key) const override { key = sessionKeyValue; }
    TSpontaneousPipelineList* spontaneousPipelines() override { return nullptr; }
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
    bool claimKey(int64_t, const void*) override { return true; }
    bool hasError() const override { return false; }
    int32_t status() const override { return 2; }
    uint8_t playSessionNumber() const override { return playSession; }
    void addPositionOffset(int32_t delta) override { offset += delta; }
    void setPassMark(int32_t) override {}
    void clearPassFlag() override {}
    int32_t positionOffset() const override { return offset; }
    int32_t pushPosition(const TPositionPair& pair) override
    {
        positions.push_back(pair);
        return int32_t(positions.size());
    }
    TPositionPair findPosition(int64_t) const override { return {}; }

    int count(EOwnerCode code) const
    {
        int n = 0;
        for (int32_t c : codes)
            n += c == int32_t(code) ? 1 : 0;
        return n;
    }

    TAudioQueueContext context;
    std::function<int64_t(int32_t, void*, int64_t)> onNotify;
    std::vector<int32_t> codes;
    std::vector<TEventSpontaneousAudioBlock> pushedBlocks;
    std::vector<int64_t> deletedPipelines;
    std::vector<TPositionPair> positions;
    int64_t processingLatency = 0;
    int64_t sessionKeyValue = 5;
    int32_t offset = 0;
    uint8_t playSession = 9;
};
