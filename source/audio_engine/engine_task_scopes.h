#pragma once

// Task scopes through which callers tell code deeper in the engine why it
// runs (FindTaskScope on the calling thread).

#include "foundation/tasks/task_scope.h"

#include <QtCore/QString>

struct kPlaybackStartup_tag
{
};
struct kRestartingPlayback_tag
{
};
struct kCreatingPluginWithDefaultPreset_tag
{
};
struct kPluginRestartingWithIoChange_tag
{
};
struct kPluginStateModified_tag
{
};
struct kUserEnforcingChannelOutputLayout_tag
{
};
struct kActivatingLiveInput_tag
{
};

// The key of a tag type's scopes.
template <typename Tag>
const void* EngineScopeKey();

// A scope whose finder may leave a text for the caller to show: the
// activation of a live input takes the "no audio inputs" message this way.
class TTextTaskScope : public TTaskScope
{
public:
    explicit TTextTaskScope(const void* key)
        : TTaskScope(key)
    {
    }
    QString text;
};

// A scope whose finder may set its flag: the hosted plug-in element tells
// a caller under kPluginStateModified_tag that it replaced a plug-in's state.
class TFlagTaskScope : public TTaskScope
{
public:
    explicit TFlagTaskScope(const void* key)
        : TTaskScope(key)
    {
    }
    bool flag = false;
};

// The innermost scope of the tag on the calling thread, or null.
template <typename Tag>
TTaskScope* FindEngineScope();
