#pragma once

// What slot rows, gain faders and sub-frames ask of the layers above the
// widgets: the master section (solo, lock, monitoring, resampling, window
// shading, its settings), the audio connections' preferred rate, the preset
// menu of the plug-in windows, the routing icons of the montage view, and
// colours and the audio slider style of the application style. Those layers install their entries
// at start; an entry that is not installed gives the neutral answer noted
// beside it. Main thread only.

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QIcon>

#include <functional>

class APlugin;
class QObject;
class QStyle;
class QWidget;

struct TSlotFaderHooks
{
    // --- master section ---
    // The global master section exists; false (rows then leave solo, lock,
    // monitoring and resampling alone).
    std::function<bool()> masterSectionExists;
    std::function<int()> soloSlot;       // -1
    std::function<int()> monitoringSlot; // -1
    std::function<void(int slot, bool on)> setSolo;
    std::function<bool(int slot)> isSlotLocked; // false
    std::function<void(int slot, bool locked)> setSlotLocked;
    // Mode 0 off, 1 the preferred rate, 2 the rate given.
    std::function<void(int mode, int rate)> setResamplingMode;
    std::function<void(int rate, bool announce)> setSampleRate;
    std::function<void(int slot)> shadePluginWindow;
    // The setting "AutoHidePluginsWithMasterSection"; false.
    std::function<bool()> autoHidePluginsWithMasterSection;
    // Calls the callable with (mode, rate) on every
    // signalSampleRateSettingChange while the receiver lives; nothing.
    std::function<void(QObject* receiver, std::function<void(int mode, int rate)> callable)>
        onSampleRateSettingChange;

    // --- audio device layer ---
    // The active audio connections' preferred sample rate in Hz; 44100.
    std::function<int()> preferredSampleRate;

    // --- plug-in windows ---
    // Opens the preset menu of the plug-in's editor controller at the
    // rectangle, with the origin row; nothing when it has none. Nothing.
    std::function<void(QObject* origin, APlugin* plugin, QWidget* widget, int slot, const QRect& rectangle)>
        showPresetMenu;

    // --- montage view ---
    // The routing menu's icon of a routing mode; the named icon
    // "plugin_insert 16".
    std::function<QIcon(int routing)> routingIcon;

    // --- style ---
    std::function<QColor()> normalIconColor;    // the palette's ButtonText
    std::function<QColor()> dimmedColor;        // the palette's disabled ButtonText
    std::function<QColor()> sliderCaptionColor; // the palette's WindowText
    std::function<QColor()> rulerColor;         // the palette's WindowText
    std::function<QColor()> subFrameColor;      // the palette's Window, darker by 10 %
    // The one audio slider style of gain faders and rulers; null (the
    // widget's own style stays).
    std::function<QStyle*()> audioSliderStyle;
};

TSlotFaderHooks& SlotFaderHooks();

// The hooks' answers, neutral where none is installed.
bool MasterSectionExists();
int MasterSectionSoloSlot();
int MasterSectionMonitoringSlot();
bool IsMasterSectionSlotLocked(int slot);
bool AutoHidePluginsWithMasterSection();
int PreferredSampleRate();
QIcon RoutingIcon(int routing);
QColor SlotIconColor();
QColor SlotDimmedColor();
QColor GainSliderCaptionColor();
QColor GainRulerColor();
QColor SubFrameColor();
QStyle* SliderStyleForAudio();
