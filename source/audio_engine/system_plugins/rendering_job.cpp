#include "source/audio_engine/system_plugins/rendering_job.h"

namespace {

TBackgroundQueueEndHandler& EndHandler()
{
    static TBackgroundQueueEndHandler handler;
    return handler;
}

} // namespace

void SetBackgroundQueueEndHandler(TBackgroundQueueEndHandler handler)
{
    EndHandler() = std::move(handler);
}

void TMessOnEndOfBackgroundQueue::execute()
{
    if (const TBackgroundQueueEndHandler& handler = EndHandler())
        handler(*this);
}
