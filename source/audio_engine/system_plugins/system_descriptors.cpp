#include "source/audio_engine/system_plugins/system_descriptors.h"

#include "source/audio_engine/system_plugins/audio_broadcaster.h"
#include "source/audio_engine/system_plugins/cdr_ring_buffer_output.h"
#include "source/audio_engine/system_plugins/cross_fader.h"
#include "source/audio_engine/system_plugins/file_rendering.h"
#include "source/audio_engine/system_plugins/nil_output.h"
#include "source/audio_engine/system_plugins/playback_output.h"
#include "source/audio_engine/system_plugins/playback_source.h"
#include "source/audio_engine/system_plugins/render_source.h"
#include "source/audio_engine/system_plugins/frequency_mask_splitter.h"
#include "source/audio_engine/system_plugins/wet_dry_combiner.h"
#include "source/audio_engine/system_plugins/rendering_job.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <vector>

namespace {

struct TRegistry
{
    QMutex mutex;
    std::vector<TPluginDescriptorHandle> descriptors; // guarded by mutex
};

TRegistry& Registry()
{
    static TRegistry registry;
    return registry;
}

// The job a rendering element is built with: the opcode pack of its germ.
TRenderingOpcodePack* JobOf(const TElementConstruction& construction)
{
    return construction.pack ? dynamic_cast<TRenderingOpcodePack*>(construction.pack->pack) : nullptr;
}

// The elements of a rendering job: a construction that throws gives no element.
template <typename TElement, typename TJob = TRenderingOpcodePack>
TPluginReference* MakeWithJob(const TPluginDescriptorHandle& descriptor, const TElementConstruction& construction)
{
    try {
        auto* job = dynamic_cast<TJob*>(JobOf(construction));
        return &(new TElement(descriptor, construction.owner, job))->reference();
    } catch (...) {
        return nullptr;
    }
}

template <typename TElement>
TPluginReference* MakeWithOwner(const TPluginDescriptorHandle& descriptor, const TElementConstruction& construction)
{
    return &(new TElement(descriptor, construction.owner))->reference();
}

// The descriptor of one of the engine's own system elements, made now.
TPluginDescriptorHandle MakeEngineDescriptor(const char* name)
{
    const QString text = QString::fromLatin1(name);
    TPluginDescriptorHandle descriptor;
    if (qstrcmp(name, kPlaybackSourceName) == 0) {
        descriptor = TPluginDescriptor::make(text, kPluginKindSystem, name);
        descriptor->elementFactory = &MakeWithOwner<TPlaybackSourcePlugin>;
    } else if (qstrcmp(name, kPlaybackOutputName) == 0) {
        descriptor = TPluginDescriptor::make(text, kPluginKindSystem, name);
        descriptor->elementFactory = &MakeWithOwner<TPlaybackOutputPlugin>;
    } else if (qstrcmp(name, kAudioBroadcasterName) == 0) {
        descriptor = TPluginDescriptor::make(text, kPluginKindSystemInternal, name);
        descriptor->elementFactory = &MakeWithOwner<TAudioBroadcasterPlugin>;
    } else if (qstrcmp(name, kRenderSourceName) == 0) {
        descriptor = TPluginDescriptor::make(text, kPluginKindSystem, name);
        descriptor->elementFactory = &MakeWithJob<TSourcePluginToRenderAudioObject>;
    } else if (qstrcmp(name, kFileRenderingOutputName) == 0) {
        descriptor = TPluginDescriptor::make(text, kPluginKindSystem, name);
        descriptor->elementFactory = &MakeWithJob<TFileRenderingPlugin>;
    } else if (qstrcmp(name, kCdrRingBufferName) == 0) {
        descriptor = TPluginDescriptor::make(text, kPluginKindSystem, name);
        descriptor->elementFactory = &MakeWithJob<TCdrRingBufferOutputPlugIn, TCdrRingBufferOpcodePack>;
    } else if (qstrcmp(name, kCrossFaderName) == 0) {
        descriptor = TPluginDescriptor::make(text, kPluginKindSystemInternal, name);
        descriptor->elementFactory = [](const TPluginDescriptorHandle& d, const TElementConstruction& c) {
            return &(new TCrossFaderPlugin(d, c.owner, JobOf(c)))->reference();
        };
    } else if (qstrcmp(name, kPostInputDispatcherName) == 0) {
        descriptor = TPluginDescriptor::make(text, kPluginKindSystemInternal, name);
        descriptor->elementFactory = &MakeWithOwner<TPostInputDispatcherPlugin>;
    } else if (qstrcmp(name, kSpectrumRecombinerName) == 0) {
        descriptor = TPluginDescriptor::make(text, kPluginKindSystemInternal, name);
        descriptor->elementFactory = &MakeWithOwner<TSpectrumRecombinerPlugin>;
    } else if (qstrcmp(name, kWetDryCombinerName) == 0) {
        descriptor = TPluginDescriptor::make(text, kPluginKindSystemInternal, name);
        descriptor->elementFactory = &MakeWithOwner<TWetDryCombinerPlugin>;
    } else if (qstrcmp(name, kRoomCorrectionName) == 0) {
        descriptor = TPluginDescriptor::make(text, kPluginKindSystemInternal, name);
        descriptor->elementFactory = &MakeWithOwner<TRoomCorrectionPatchBayPlugin>;
    } else if (qstrcmp(name, kNilOutputName) == 0) {
        descriptor = TPluginDescriptor::make(text, kPluginKindSystem, name);
        descriptor->elementFactory = [](const TPluginDescriptorHandle& d, const TElementConstruction& c) {
            return &(new TNilOutputPlugin(d, c.owner, JobOf(c)))->reference();
        };
    }
    return descriptor;
}

} // namespace

TPluginDescriptorHandle SystemDescriptor(const char* name)
{
    TRegistry& registry = Registry();
    QMutexLocker lock(&registry.mutex);
    for (const TPluginDescriptorHandle& descriptor : registry.descriptors) {
        if (DescriptorNamed(descriptor, name))
            return descriptor;
    }
    TPluginDescriptorHandle made = MakeEngineDescriptor(name);
    if (made)
        registry.descriptors.push_back(made);
    return made;
}

void RegisterSystemDescriptor(const TPluginDescriptorHandle& descriptor)
{
    if (!descriptor)
        return;
    TRegistry& registry = Registry();
    QMutexLocker lock(&registry.mutex);
    for (TPluginDescriptorHandle& existing : registry.descriptors) {
        if (existing->name == descriptor->name) {
            existing = descriptor;
            return;
        }
    }
    registry.descriptors.push_back(descriptor);
}
