#include "source/audio_io/device_layer_registrations.h"

#include "audio_types/speaker_map.h"
#include "foundation/events/event_type_id.h"
#include "source/audio_engine/events/queue_events.h"
#include "source/audio_io/streaming/device_events.h"
#include "source/audio_io/streaming/output_audio_stream.h"
#include "source/audio_io/streaming/output_translation.h"
#include "source/audio_io/streaming/patch_bay.h"

namespace {

template <typename T>
int64_t TypeId()
{
    return GetEventTypeId(nullptr, typeid(T));
}

TDeviceLayerMessageTypeIds MakeIds()
{
    TDeviceLayerMessageTypeIds ids;
    ids.speakerMap = TypeId<TOutputTranslation::Ptr>();
    ids.registerLiveInputSink = TypeId<TEventRegisterLiveInputSink>();
    ids.unregisterLiveInputSink = TypeId<TEventUnregisterLiveInputSink>();
    ids.bufferTransMap = TypeId<TEventTolvexBufferTransMap>();
    ids.newPlaySession = TypeId<TEventNewPlaySession>();
    ids.fadeOutTransition = TypeId<EventId::FadeOutTransition_tag>();
    ids.dropOutPotential = TypeId<TEventDropOutPotential>();
    ids.emergencyStop = TypeId<EventId::EmergencyStopEvent_tag>();
    ids.buildPortIndexCache = TypeId<EventId::BuildPortIndexCache_tag>();
    return ids;
}

// The global objects that exist from start, in this order; each goes at
// process end in reverse order. The device mediator is made on first use
// instead (GlobalAudioDeviceMediator): a program part that runs its own
// mediator, as the test programs do, installs that one as the engine's
// device layer.
struct TDeviceLayerGlobals
{
    TDeviceLayerGlobals()
    {
        (void)DeviceLayerMessageTypeIds();
        (void)GlobalPatchBay();
        (void)GlobalOutputAudioStream();
        (void)EmptySpeakerMap();
    }
};

const TDeviceLayerGlobals globals;

} // namespace

const TDeviceLayerMessageTypeIds& DeviceLayerMessageTypeIds()
{
    static const TDeviceLayerMessageTypeIds ids = MakeIds();
    return ids;
}
