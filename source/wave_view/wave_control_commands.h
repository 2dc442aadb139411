#pragma once

// What the ruler, display, tool and snapping commands of the editing
// controls keep beyond one control: the time formats new rulers start from,
// and the program's announcement of a switched command. Main thread only.

#include "lib.qtx/source/widgets/audio_controls/time_ruler_format.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class TArchiveDeserializer;
class TArchiveSerializer;

// The default time format of each control kind (0 main:
// "defWaveMainTimeRulerFormat", 1 overview: "defWaveAltTimeRulerFormat"),
// with the ruler value kept beside the format; none until one is saved.
struct TWaveTimeRulerDefault
{
    TTimeFormat format;
    int32_t option = 4;
};
std::array<std::optional<TWaveTimeRulerDefault>, 2>& WaveTimeRulerDefaults();
// The settings group "TimeRulerFormat": a section per saved default. A
// missing section keeps the default in memory; a record of an unknown type
// is dropped.
void ReadTimeRulerFormatSettings(TArchiveDeserializer& reader);
void WriteTimeRulerFormatSettings(TArchiveSerializer& writer);

// Magnet bits of the audio-file preference "MagnetFlags2".
enum EWaveMagnetCommandBit : uint32_t {
    kWaveMagnetTimeRuler = 0x1,
    kWaveMagnetMarkers = 0x2,
    kWaveMagnetSelectionEdges = 0xC,
    kWaveMagnetCursor = 0x10,
    kWaveMagnetFileStart = 0x100,
    kWaveMagnetFileEnd = 0x800,
    kWaveMagnetEditMarks = 0x2000,
    kWaveMagnetAudioStarts = 0x8000,
    kWaveMagnetAudioEnds = 0x10000,
};

// A magnet command on the flags: the flags after it, and the state it
// announces (on when some of its bits were off before).
struct TWaveMagnetToggle
{
    uint32_t flags = 0;
    bool announced = false;
};
TWaveMagnetToggle ToggleWaveMagnet(uint32_t flags, uint32_t bits);

struct TWaveControlCommandHooks
{
    // Shows the new state of a switched command, when the application's
    // option for it is on; without it nothing shows.
    std::function<void(const char* commandKey, bool on)> announceActionState;
};
TWaveControlCommandHooks& WaveControlCommandHooks();
