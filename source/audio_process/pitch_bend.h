#pragma once

// Pitch bend: the pitch of the process range follows an envelope drawn by
// the user, whose full deflection is a chosen number of semitones up or
// down. The time-stretch run does the work with a stretch preset built from
// these settings. The preset (TPitchBendConfig, "Presets/Pitch Bend"), the
// run and the command entries; the window is TPitchBendDialog
// (pitch_bend_dialog.h). Main thread.

#include "source/audio_process/time_stretch.h"

#include "audio_types/envelope/envelope.h"
#include "lib.qtx/source/dialogs/preset.h"

#include <QtCore/QString>

#include <cstdint>
#include <memory>

class QWidget;
class TProcessPresetRegistration;
class TWave;

class TPitchBendConfig final : public APreset
{
public:
    // Length parameter of the neutral envelope; the editor rescales it to
    // the range it shows.
    static constexpr int64_t kDefaultEnvelopeLength = 1000;

    TPitchBendConfig();
    TPitchBendConfig(const TPitchBendConfig& other);
    // The envelope list is shared; the editor detaches before it writes.
    TPitchBendConfig& operator=(const TPitchBendConfig& other);
    ~TPitchBendConfig() override;

    // Every stored field and the envelope lists; a NaN range never equals.
    int ap_compare(const APreset& other, int flags) const override;
    std::unique_ptr<APreset> ap_clone() const override;
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override;
    bool ap_setDefaultValues(EDefaultValues kind, int extra) override;
    // Section under key: "bas", "eng", "ran", "pre", "ppr", "qua", "dir",
    // "zal", "zac", "env".
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override;
    // The engine always reads back as 0; an unreadable "env" leaves one
    // neutral envelope. False when the section is absent.
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override;

    // A new envelope at the neutral value (no pitch change).
    static TRetainPtr<TEnvelope> makeNeutralEnvelope();
    // The bend envelope; null for an empty list.
    const TEnvelope* firstEnvelope() const { return envelopes.isEmpty() ? nullptr : envelopes.first().get(); }

    int32_t engine = 0;
    TStretchEnvelopes envelopes;
    double range = 1.0; // semitones at full deflection; negative inverts
    bool lengthPreservationOn = false;
    int32_t lengthPreservation = 100; // percent, applied only when switched on
    int32_t direction = 0;
    int32_t quality = 0;
    int32_t algorithm = 0;
    int32_t accuracy = 1; // favour the pitch
};

APreset* NewPitchBendConfig();
// "AutoRegisterPresetActPitchBendTPitchBendConfig": "ActPitchBend" and
// "ActExplicitPitchBend".
const TProcessPresetRegistration& PitchBendPresetRegistration();

// The pitch factor at full positive deflection: 2^(|range| / 12), inverted
// for a negative range.
double PitchBendFactor(double rangeSemitones);

// The stretch preset of the time-stretch run for the configuration.
TTimeStretchConfig PitchBendStretchPreset(const TPitchBendConfig& config);

// Bends the document's process range in one undoable "Time Stretching"
// step. Nothing without a document; a busy one shows its busy message.
// Errors of the run are logged (all but the silent cancel), never raised.
void RunPitchBend(QWidget* widget, TWave* document, const TPitchBendConfig& config, int32_t midSideMode);

// The preset file loaded into a default configuration, then RunPitchBend.
// False when nothing ran.
bool PitchBendFromPreset(QWidget* widget, TWave* document, const QString& presetPath, int32_t midSideMode);

// What the commands call: the "ActPitchBend" window (one, shown and
// brought to the front) and a menu entry of "ActExplicitPitchBend" on the
// active audio file, whose path is the action's data.
void OpenPitchBendDialog();
bool RunExplicitPitchBendPreset(const QString& path);
