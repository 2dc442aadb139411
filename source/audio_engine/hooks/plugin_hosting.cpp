#include "source/audio_engine/hooks/plugin_hosting.h"

#include "base/uid.h"

#include <atomic>
#include <cstring>

namespace {

IPluginHostingHooks& NoHosting()
{
    static IPluginHostingHooks hooks;
    return hooks;
}

std::atomic<IPluginHostingHooks*> installedHostingHooks{nullptr};

const Halvorn::FUID kReapplyClassIds[] = {
    Halvorn::FUID(0xB1472B8D, 0x63BE4600, 0x9E2AF0AF, 0xFDCE4347),
    Halvorn::FUID(0xFFC5D817, 0x3C3A4C2D, 0xB69B1F5C, 0x7137BF34),
    Halvorn::FUID(0xFC1E97F8, 0x878540B1, 0xB4767D73, 0x2CC8CA85),
};

} // namespace

bool IPluginHostingHooks::reappliesStateAfterSetup(const QByteArray& classId) const
{
    if (classId.size() != 16)
        return false;
    for (const Halvorn::FUID& id : kReapplyClassIds) {
        if (std::memcmp(id.bytes(), classId.constData(), 16) == 0)
            return true;
    }
    return false;
}

void InstallPluginHostingHooks(IPluginHostingHooks* hooks)
{
    installedHostingHooks.store(hooks, std::memory_order_release);
}

IPluginHostingHooks& PluginHostingHooks()
{
    IPluginHostingHooks* hooks = installedHostingHooks.load(std::memory_order_acquire);
    return hooks ? *hooks : NoHosting();
}
