#include "source/audio_files/peaks/rainbow/rainbow_update_scope.h"

#include "foundation/events/event_type_id.h"
#include "foundation/tasks/task_scope.h"

namespace {

int64_t g_rainbowTypeId = -1;
const int64_t rainbowTypeId = GetEventTypeId(&g_rainbowTypeId, typeid(kNowUpdatingRainbowControls_tag));

} // namespace

const void* NowUpdatingRainbowControlsScopeKey()
{
    return TaskScopeKey(rainbowTypeId);
}
