#include "source/wave_view/wave_control_command_state.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"

#include <cstdint>

const TActionRegistry* WaveCommandAsker(const TActionRegistry* registry, const char* key)
{
    if (registry)
        return registry;
    for (TActionRegistry* each : AllActionRegistries()) {
        const TAction* asked = TActionRegistry::currentUpdatingAction(each);
        if (asked && asked->key() == key)
            return each;
    }
    return nullptr;
}

bool WaveCommandReport(const TActionRegistry* registry, const char* key, bool enabled, int checked,
                       const QString* text)
{
    const TActionRegistry* asker = WaveCommandAsker(registry, key);
    if (asker && checked >= 0) {
        // Not every command record marks its command checkable.
        if (TAction* asked = TActionRegistry::currentUpdatingAction(asker)) {
            asked->setCheckable(true);
            asked->setChecked(checked == 1);
        }
    }
    return TActionRegistry::reportActionState(asker, enabled, checked < 0 ? 255 : uint8_t(checked), text);
}
