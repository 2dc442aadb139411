#include "source/audio_engine/system_plugins/background_queue_messages.h"

#include <utility>

namespace {

TBackgroundQueueStartHandler& StartHandler()
{
    static TBackgroundQueueStartHandler handler;
    return handler;
}

TBackgroundQueueEndHandler& EndHandler()
{
    static TBackgroundQueueEndHandler handler;
    return handler;
}

} // namespace

TMessOnStartOfBackgroundQueue::TMessOnStartOfBackgroundQueue(uint64_t noCount)
    : AMainThreadTaskMessage(1)
    , noCount(noCount)
{
}

void TMessOnStartOfBackgroundQueue::execute()
{
    if (const TBackgroundQueueStartHandler& handler = StartHandler())
        handler(*this);
}

TMessOnEndOfBackgroundQueue::TMessOnEndOfBackgroundQueue()
    : AMainThreadTaskMessage(1)
{
}

void TMessOnEndOfBackgroundQueue::execute()
{
    if (const TBackgroundQueueEndHandler& handler = EndHandler())
        handler(*this);
}

void SetBackgroundQueueStartHandler(TBackgroundQueueStartHandler handler)
{
    StartHandler() = std::move(handler);
}

void SetBackgroundQueueEndHandler(TBackgroundQueueEndHandler handler)
{
    EndHandler() = std::move(handler);
}
