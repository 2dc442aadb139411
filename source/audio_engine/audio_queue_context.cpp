#include "source/audio_engine/audio_queue_context.h"

#include "source/audio_engine/hooks/device_hooks.h"

TAudioQueueContext::TAudioQueueContext(uint64_t options)
    : options(options)
    , sharedRecord(SharedRecord::sharedNull())
{
}

void TAudioQueueContext::applyTo(TAudioQueueContext& running) const
{
    running = *this;
    running.speed = 1.0;
    running.blockSize = QueueBlockSize(options);
}
