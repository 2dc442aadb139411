#include "lib.qtx/source/actions/command_tables.h"

// Table 4: the recording window.
// Fields: key, parameter text, context, category, category number, exclusive
// group, translation context, text, icon text, tool tip, status tip, What's
// This text, icon, default keys, option flags, reserved.
const TCommandDescriptor kCommandTable4[] = {
    {"ActAudioMonitoring", nullptr, 0x500, 0xFFFFFFFF, -1, nullptr, nullptr, "Monitor", nullptr, nullptr, nullptr, nullptr, nullptr, {0x8000044, 0x0, 0x0, 0x0}, 0x8, 0},
    {"ActStartRecord", nullptr, 0x500, 0xFFFFFFFF, -1, nullptr, nullptr, "Start", nullptr, nullptr, nullptr, nullptr, "record", {0x2A, 0x0, 0x0, 0x0}, 0x0, 0},
    {"ActSplitNow", nullptr, 0x500, 0xFFFFFFFF, -1, nullptr, nullptr, "Split Now", nullptr, nullptr, nullptr, nullptr, nullptr, {0x0, 0x0, 0x0, 0x0}, 0x0, 0},
    {"ActPauseRecord", nullptr, 0x500, 0xFFFFFFFF, -1, nullptr, nullptr, "Pause Record", nullptr, nullptr, nullptr, nullptr, nullptr, {0x0, 0x0, 0x0, 0x0}, 0x0, 0},
    {"ActStopRecord", nullptr, 0x500, 0xFFFFFFFF, -1, nullptr, nullptr, "Stop Record", nullptr, nullptr, nullptr, nullptr, nullptr, {0x0, 0x0, 0x0, 0x0}, 0x0, 0},
    {"ActDiscardRecord", nullptr, 0x500, 0xFFFFFFFF, -1, nullptr, nullptr, "Discard Record", nullptr, nullptr, nullptr, nullptr, nullptr, {0x0, 0x0, 0x0, 0x0}, 0x0, 0},
    {"ActDropMarkerGen", nullptr, 0x500, 0xFFFFFFFF, -1, nullptr, nullptr, "Drop Marker Gen", nullptr, nullptr, nullptr, nullptr, nullptr, {0x0, 0x0, 0x0, 0x0}, 0x0, 0},
    {"ActDropMarkerRegLeft", nullptr, 0x500, 0xFFFFFFFF, -1, nullptr, nullptr, "Drop Marker Reg Left", nullptr, nullptr, nullptr, nullptr, nullptr, {0x0, 0x0, 0x0, 0x0}, 0x0, 0},
    {"ActDropMarkerRegRight", nullptr, 0x500, 0xFFFFFFFF, -1, nullptr, nullptr, "Drop Marker Reg Right", nullptr, nullptr, nullptr, nullptr, nullptr, {0x0, 0x0, 0x0, 0x0}, 0x0, 0},
    {"ActResetMeters", nullptr, 0x500, 0xFFFFFFFF, -1, nullptr, nullptr, "Reset Meters", nullptr, nullptr, nullptr, nullptr, nullptr, {0x0, 0x0, 0x0, 0x0}, 0x0, 0},
    {"ActSoloRecord", nullptr, 0x500, 0xFFFFFFFF, -1, nullptr, nullptr, "Solo Record", nullptr, nullptr, nullptr, nullptr, nullptr, {0x0, 0x0, 0x0, 0x0}, 0x0, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     {0x01FFFFFF, 0x01FFFFFF, 0x01FFFFFF, 0x01FFFFFF}, 0, 0},
};
