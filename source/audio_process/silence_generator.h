#pragma once

// The silence generator: true digital silence or a looped ambience sound
// file (room tone) put into an audio file, replacing the selection,
// inserted at the edit cursor or extending the file up to a cursor beyond
// its end. Its preset (TSilenceConfig, "Presets/Silence") and the
// arithmetic that turns a preset and the file's state into one region; the
// crossfaded and ambience blocks come from silence_ambience.h, the plain
// ones from the muting and insertion of invert_mute.h. The window is
// TSilenceDialog (silence_generator_dialog.h). Main thread.

#include "source/audio_process/silence_ambience.h"

#include "lib.qtx/source/dialogs/preset.h"

#include <QtCore/QString>

#include <cstdint>
#include <memory>

class QWidget;
class TProcessPresetRegistration;
class TWave;

class TSilenceConfig final : public APreset
{
public:
    TSilenceConfig();
    TSilenceConfig(const TSilenceConfig& other);
    TSilenceConfig& operator=(const TSilenceConfig& other);
    ~TSilenceConfig() override;

    // Differs when any of the eight fields differs.
    int ap_compare(const APreset& other, int flags) const override;
    std::unique_ptr<APreset> ap_clone() const override;
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override;
    bool ap_setDefaultValues(EDefaultValues kind, int extra) override;
    // Section under key: "bas", then "dur", "sel", "cfa", "fad", "typ",
    // "fil", "gai", "emo".
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override;
    // A missing key keeps its value; older presets hold the length as a
    // frame count at 44100 Hz ("fra"). False when the section is absent.
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override;

    // What the crossfaded and ambience block reads of the preset.
    TSilenceBlockSettings blockSettings() const;

    double duration = 1.0; // seconds, when not taken from the selection
    bool asSelection = false;
    bool crossfade = true;
    int32_t fadeTimeMs = 10;
    int32_t silenceType = 0; // 0 true silence, 1 ambience sound file
    QString ambienceFile;
    float ambienceGain = 1.0f; // linear factor
    int32_t destination = kSilenceReplace; // ESilenceDestination
};

APreset* NewSilenceConfig();
// "AutoRegisterPresetActSilenceTSilenceConfig": "ActSilence" and
// "ActExplicitSilence".
const TProcessPresetRegistration& SilencePresetRegistration();

// The silence of the configuration into the wave as one "Audio Silenced"
// step. Refusals (no wave, a busy wave, no room for the destination, no
// selection to replace, nothing to insert, a refused ambience file) change
// nothing; without quiet, a missing selection is reported. editMode is the
// channel edit mode of the wave's view (1 mid/side). True when the file
// changed. A TException of an edit is logged, with nothing committed.
bool ApplySilence(QWidget* parent, TWave* wave, const TSilenceConfig& config, bool quiet, int32_t editMode);

// Loads the named preset into a default configuration and applies it; the
// script operation "silence" passes quiet, the preset menu does not.
bool RunSilencePreset(QWidget* parent, TWave* wave, const QString& presetName, bool quiet, int32_t editMode);

// The "ActSilence" window: the main workspace's one "Silence" dialog, made
// when missing, shown and brought to the front.
void ShowSilenceDialog(QWidget* parent);
// A menu entry of "ActExplicitSilence" on the active audio file.
bool RunExplicitSilencePreset(const QString& path);
