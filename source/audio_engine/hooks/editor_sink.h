#pragma once

// Notifications of queue elements to the editor controllers of their
// plug-ins, which live on the editor side above the engine. The editor side
// installs its sink at start-up and posts to the main thread what it gets on
// another thread. Without a sink nothing is notified and no element has an
// editor.

#include "audio_types/speaker_map.h"

#include <cstdint>

struct TOpcodePackHeader;

class IPluginEditorSink
{
public:
    virtual ~IPluginEditorSink() = default;

    // After a successful preparation.
    virtual void refresh(uint64_t /*elementId*/) {}
    // After a pass of the element ended.
    virtual void refreshAfterPass(uint64_t /*elementId*/) {}
    // The element goes away: close and delete its editor without saving.
    virtual void closeAndDelete(uint64_t /*elementId*/) {}
    virtual void channelsChanged(uint64_t /*elementId*/, int32_t /*inputs*/, int32_t /*outputs*/,
                                 const TSpeakerMap::Ptr& /*speakers*/)
    {
    }
    // The element's channel-processing mode changed.
    virtual void refreshWindow(uint64_t /*elementId*/) {}
    // Reads a parameter through the element's editor; false when the element has none.
    virtual bool readParameterThroughEditor(uint64_t /*elementId*/, TOpcodePackHeader* /*pack*/, int32_t /*index*/)
    {
        return false;
    }
};

// Null restores the default. Written at start-up.
void InstallPluginEditorSink(IPluginEditorSink* sink);
IPluginEditorSink& PluginEditorSink();
