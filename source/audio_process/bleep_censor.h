#pragma once

// The bleep censor: the selected audio is replaced by a sine tone of a
// chosen frequency and level, crossfaded with the audio at both ends. Its
// preset (TBleepCensorConfig, "Presets/Bleep Censor"), its runs and the
// command entries; the window is TBleepCensorDialog
// (bleep_censor_dialog.h). Main thread.

#include "source/audio_objects/audio_range.h"

#include "lib.qtx/source/dialogs/preset.h"

#include <QtCore/QString>

#include <cstdint>
#include <memory>

class QWidget;
class TProcessPresetRegistration;
class TWave;

class TBleepCensorConfig final : public APreset
{
public:
    TBleepCensorConfig();
    TBleepCensorConfig(const TBleepCensorConfig& other);
    TBleepCensorConfig& operator=(const TBleepCensorConfig& other);
    ~TBleepCensorConfig() override;

    // All four fields; the doubles as numbers (a NaN never equals).
    int ap_compare(const APreset& other, int flags) const override;
    std::unique_ptr<APreset> ap_clone() const override;
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override;
    bool ap_setDefaultValues(EDefaultValues kind, int extra) override;
    // Section under key: "bas" (the common fields), "cfa", "fad", "Beg", "Bef".
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override;
    // A missing key leaves its value; false when the section is absent.
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override;

    static constexpr double kDefaultLevel = 0.5011872336272722; // -6 dB
    static constexpr double kDefaultFrequency = 493.883;
    static constexpr int32_t kDefaultCrossfadeMs = 20;

    bool crossfade = true;
    int32_t crossfadeTimeMs = kDefaultCrossfadeMs; // each crossfade
    double level = kDefaultLevel;                  // linear amplitude of the tone
    double frequency = kDefaultFrequency;          // Hz
};

APreset* NewBleepCensorConfig();
// "AutoRegisterPresetActBleepCensorTBleepCensorConfig": "ActBleepCensor"
// and "ActExplicitBleepCensor".
const TProcessPresetRegistration& BleepCensorPresetRegistration();

// The crossfade lengths of a run over first..last of a file of fileLength
// frames: none at the file's start or end, both shrunk together when the
// range is too short for them.
struct TBleepCrossfades
{
    int64_t base = 0; // the crossfade length the tone's loop fades over
    int64_t head = 0;
    int64_t tail = 0;
};
TBleepCrossfades BleepCrossfadeLengths(const TBleepCensorConfig& config, int32_t sampleRate, int64_t first,
                                       int64_t last, int64_t fileLength);

// Seconds of tone generated for a range of the length: the range's
// duration (with crossfades at least twice the crossfade time, rounded up
// to whole seconds), at most 10 s, rounded up to one significant digit.
double BleepToneSeconds(const TBleepCensorConfig& config, int64_t rangeLength, int32_t sampleRate);

// The censor over the range (mask 0: every channel) as one undoable
// "Bleep Censor" step. False, with the document unchanged, when it is busy,
// in mid/side mode (after the refusal), for an empty range, when a read or
// the tone fails, on a cancel of the progress display or any error (logged
// unless it is the silent cancel).
bool ApplyBleepCensor(QWidget* parent, TWave* document, const TAudioRange& range, const TBleepCensorConfig& config,
                      int32_t midSideMode);

// The censor over the selection; nothing for a null or busy document.
// Without a selection the critical message names the document unless quiet.
bool RunBleepCensor(QWidget* parent, TWave* document, const TBleepCensorConfig& config, bool quiet,
                    int32_t midSideMode);

// The preset file (native separators; ".dat" added when missing) loaded
// into a fresh configuration, then RunBleepCensor. False when nothing ran.
bool RunBleepCensorPreset(QWidget* parent, TWave* document, const QString& presetPath, bool quiet,
                          int32_t midSideMode);

// What the commands call: the "ActBleepCensor" window (one, shown and
// brought to the front) and a menu entry of "ActExplicitBleepCensor" on the
// active audio file, whose path is the action's data.
void OpenBleepCensorDialog();
bool RunExplicitBleepCensorPreset(const QString& path);
