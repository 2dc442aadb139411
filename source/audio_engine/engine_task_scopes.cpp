#include "source/audio_engine/engine_task_scopes.h"

#include "foundation/events/event_type_id.h"
#include "foundation/threads/thread_context.h"

#include <typeinfo>

template <typename Tag>
const void* EngineScopeKey()
{
    static const void* const key = TaskScopeKey(GetEventTypeId(nullptr, typeid(Tag)));
    return key;
}

template <typename Tag>
TTaskScope* FindEngineScope()
{
    return FindTaskScope(CurrentThreadContext().taskScopes, EngineScopeKey<Tag>());
}

#define KZ_ENGINE_SCOPE(Tag)                                                                                          \
    template const void* EngineScopeKey<Tag>();                                                                      \
    template TTaskScope* FindEngineScope<Tag>();

KZ_ENGINE_SCOPE(kPlaybackStartup_tag)
KZ_ENGINE_SCOPE(kRestartingPlayback_tag)
KZ_ENGINE_SCOPE(kCreatingPluginWithDefaultPreset_tag)
KZ_ENGINE_SCOPE(kPluginRestartingWithIoChange_tag)
KZ_ENGINE_SCOPE(kPluginStateModified_tag)
KZ_ENGINE_SCOPE(kUserEnforcingChannelOutputLayout_tag)
KZ_ENGINE_SCOPE(kActivatingLiveInput_tag)

#undef KZ_ENGINE_SCOPE
