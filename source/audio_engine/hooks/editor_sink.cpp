#include "source/audio_engine/hooks/editor_sink.h"

#include <atomic>

namespace {

IPluginEditorSink& NoEditors()
{
    static IPluginEditorSink sink;
    return sink;
}

std::atomic<IPluginEditorSink*> installedSink{nullptr};

} // namespace

void InstallPluginEditorSink(IPluginEditorSink* sink)
{
    installedSink.store(sink, std::memory_order_release);
}

IPluginEditorSink& PluginEditorSink()
{
    IPluginEditorSink* sink = installedSink.load(std::memory_order_acquire);
    return sink ? *sink : NoEditors();
}
