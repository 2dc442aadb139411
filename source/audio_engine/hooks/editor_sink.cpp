#include "source/audio_engine/hooks/editor_sink.h"

#include <atomic>

namespace {

IPluginEditorSink& NoEditorSink()
{
    static IPluginEditorSink sink;
    return sink;
}

std::atomic<IPluginEditorSink*> installedEditorSink{nullptr};

} // namespace

void InstallPluginEditorSink(IPluginEditorSink* sink)
{
    installedEditorSink.store(sink, std::memory_order_release);
}

IPluginEditorSink& PluginEditorSink()
{
    IPluginEditorSink* sink = installedEditorSink.load(std::memory_order_acquire);
    return sink ? *sink : NoEditorSink();
}
