#include "lib.qtx/source/widgets/audio_controls/slot_fader_hooks.h"

#include "lib.qtx/source/dialogs/dialog_hooks.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

TSlotFaderHooks& SlotFaderHooks()
{
    static TSlotFaderHooks hooks;
    return hooks;
}

bool MasterSectionExists()
{
    const auto& hook = SlotFaderHooks().masterSectionExists;
    return hook && hook();
}

int MasterSectionSoloSlot()
{
    const auto& hook = SlotFaderHooks().soloSlot;
    return hook ? hook() : -1;
}

int MasterSectionMonitoringSlot()
{
    const auto& hook = SlotFaderHooks().monitoringSlot;
    return hook ? hook() : -1;
}

bool IsMasterSectionSlotLocked(int slot)
{
    const auto& hook = SlotFaderHooks().isSlotLocked;
    return hook && hook(slot);
}

bool AutoHidePluginsWithMasterSection()
{
    const auto& hook = SlotFaderHooks().autoHidePluginsWithMasterSection;
    return hook && hook();
}

int PreferredSampleRate()
{
    const auto& hook = SlotFaderHooks().preferredSampleRate;
    return hook ? hook() : 44100;
}

QIcon RoutingIcon(int routing)
{
    const auto& hook = SlotFaderHooks().routingIcon;
    return hook ? hook(routing) : NamedIcon(QStringLiteral("plugin_insert 16"));
}

QColor SlotIconColor()
{
    const auto& hook = SlotFaderHooks().normalIconColor;
    return hook ? hook() : QGuiApplication::palette().color(QPalette::Active, QPalette::ButtonText);
}

QColor SlotDimmedColor()
{
    const auto& hook = SlotFaderHooks().dimmedColor;
    return hook ? hook() : QGuiApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
}

QColor GainSliderCaptionColor()
{
    const auto& hook = SlotFaderHooks().sliderCaptionColor;
    return hook ? hook() : QGuiApplication::palette().color(QPalette::WindowText);
}

QColor GainRulerColor()
{
    const auto& hook = SlotFaderHooks().rulerColor;
    return hook ? hook() : QGuiApplication::palette().color(QPalette::WindowText);
}

QColor SubFrameColor()
{
    const auto& hook = SlotFaderHooks().subFrameColor;
    return hook ? hook() : QGuiApplication::palette().color(QPalette::Window).darker(110);
}

QStyle* SliderStyleForAudio()
{
    const auto& hook = SlotFaderHooks().audioSliderStyle;
    return hook ? hook() : nullptr;
}
