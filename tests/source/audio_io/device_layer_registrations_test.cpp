// The message type ids the device layer registers at start.

#include "source/audio_engine/events/queue_events.h"
#include "source/audio_io/device_layer_registrations.h"
#include "source/audio_io/streaming/device_events.h"
#include "source/audio_io/streaming/output_translation.h"
#include "foundation/events/event_type_id.h"

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

TEST(DeviceLayerRegistrations, EachMessageTypeHasItsOwnIdAndEveryFileGetsTheSameOne)
{
    const TDeviceLayerMessageTypeIds& ids = DeviceLayerMessageTypeIds();
    const std::vector<std::pair<int64_t, const std::type_info*>> cases = {
        {ids.speakerMap, &typeid(TOutputTranslation::Ptr)},
        {ids.registerLiveInputSink, &typeid(TEventRegisterLiveInputSink)},
        {ids.unregisterLiveInputSink, &typeid(TEventUnregisterLiveInputSink)},
        {ids.bufferTransMap, &typeid(TEventTolvexBufferTransMap)},
        {ids.newPlaySession, &typeid(TEventNewPlaySession)},
        {ids.fadeOutTransition, &typeid(EventId::FadeOutTransition_tag)},
        {ids.dropOutPotential, &typeid(TEventDropOutPotential)},
        {ids.emergencyStop, &typeid(EventId::EmergencyStopEvent_tag)},
        {ids.buildPortIndexCache, &typeid(EventId::BuildPortIndexCache_tag)},
    };
    std::set<int64_t> distinct;
    for (const auto& [id, type] : cases) {
        EXPECT_NE(id, 0) << type->name();
        EXPECT_EQ(FindEventTypeId(*type), id) << "assigned before any message: " << type->name();
        int64_t slot = -1;
        EXPECT_EQ(GetEventTypeId(&slot, *type), id) << "asked again from another file: " << type->name();
        EXPECT_EQ(slot, id);
        distinct.insert(id);
    }
    EXPECT_EQ(distinct.size(), cases.size()) << "two types never share an id";
}

} // namespace
