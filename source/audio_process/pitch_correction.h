#pragma once

// Pitch correction: the process range is shifted by whole semitones plus
// cents through the stretch job, keeping as much of its length as asked,
// and written back as one undoable "Pitch Shifted" step. The preset
// (TPitchCorrectionConfig, "Presets/PitchCorrection"), the runs, the shift
// that takes a detected pitch to a target and the command entries; the
// window is TPitchCorrectionDialog (pitch_correction_dialog.h). Main thread.

#include "source/audio_process/time_stretch.h"

#include "source/audio_objects/audio_range.h"

#include "audio_types/envelope/envelope.h"
#include "lib.qtx/source/dialogs/preset.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class TProcessPresetRegistration;
class TWave;

class TPitchCorrectionConfig final : public APreset
{
public:
    // Length parameter of the neutral envelope.
    static constexpr int64_t kDefaultEnvelopeLength = 1000;

    TPitchCorrectionConfig();
    TPitchCorrectionConfig(const TPitchCorrectionConfig& other);
    // The envelope list is shared, not copied.
    TPitchCorrectionConfig& operator=(const TPitchCorrectionConfig& other);
    ~TPitchCorrectionConfig() override;

    // Every stored field and the envelope lists.
    int ap_compare(const APreset& other, int flags) const override;
    std::unique_ptr<APreset> ap_clone() const override;
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override;
    bool ap_setDefaultValues(EDefaultValues kind, int extra) override;
    // Section under key: "bas", "eng", "sem", "cen", "lpr", "for", "uev",
    // "qua", "dir", "zal", "zac", "env".
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override;
    // A missing key keeps its value; the engine always reads back as 0; an
    // unreadable "env" leaves one neutral envelope. False when the section
    // is absent.
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override;

    static TRetainPtr<TEnvelope> makeNeutralEnvelope();

    int32_t engine = 0;
    int32_t semitones = 0;
    int32_t cents = 0;               // hundredths of a semitone, added to semitones
    int32_t lengthPreservation = 100; // percent: 100 keeps the length, 0 plays like a tape
    bool formantCorrection = false;
    int32_t direction = 0; // handed to the stretch job unchanged
    int32_t quality = 0;   // handed to the stretch job unchanged
    int32_t algorithm = 0;
    int32_t accuracy = 0; // 0 favours the duration, 1 the pitch
    TStretchEnvelopes envelopes;
    bool useEnvelope = false; // the first envelope modulates the formant correction
};

APreset* NewPitchCorrectionConfig();
// "AutoRegisterPresetActPitchCorrectionTPitchCorrectionConfig":
// "ActPitchCorrection" and "ActExplicitPitchCorrection".
const TProcessPresetRegistration& PitchCorrectionPresetRegistration();
// "AutoRegisterPresetActClipPitchCorrectTPitchCorrectionConfig": the
// montage's clip command "ActClipPitchCorrect" with the same preset command.
const TProcessPresetRegistration& ClipPitchCorrectionPresetRegistration();

// The pitch factor 2^((semitones + cents / 100) / 12) at float precision.
double PitchCorrectionFactor(int32_t semitones, int32_t cents);
// Target length / source length: 1 at 100 % preservation, 1 / p at 0 %.
double PitchCorrectionStretchFactor(double pitchFactor, int32_t lengthPreservation);

struct TPitchShiftAmount
{
    int32_t semitones = 0;
    int32_t cents = 0; // same sign as semitones, -99..99

    bool operator==(const TPitchShiftAmount&) const = default;
};
// The shift, rounded to whole cents, that takes the detected pitch to the
// target (both Hz); nothing when the detected pitch is not above 0.
std::optional<TPitchShiftAmount> RequiredPitchShift(double detected, double target);

// Shifts the range (first, last inclusive, channel mask) of the document in
// one undoable "Pitch Shifted" step and returns the frames it now takes.
// Mid/side mode on a single channel shows its refusal, changes nothing and
// answers -1. Raises TException (without message for a cancel) when the run
// fails; the edit is then dropped.
int64_t RunPitchCorrection(QWidget* widget, TWave& document, const TAudioRange& range,
                           const TPitchCorrectionConfig& config, int32_t midSideMode);

// RunPitchCorrection over the process range. Nothing without a document; a
// busy one shows its busy message. Raises what the run raises.
void PitchCorrectRange(QWidget* widget, TWave* document, const TPitchCorrectionConfig& config,
                       int32_t midSideMode);

// The preset file loaded into a default configuration, then
// PitchCorrectRange. Errors are logged (all but the silent cancel), never
// raised. False when nothing ran or the run failed.
bool PitchCorrectionFromPreset(QWidget* widget, TWave* document, const QString& presetPath, int32_t midSideMode);

// What the commands call: the "ActPitchCorrection" window (one, shown and
// brought to the front) and a menu entry of "ActExplicitPitchCorrection" on
// the active audio file, whose path is the action's data.
// Without an active audio file the menu entry goes to the clip runner.
void OpenPitchCorrectionDialog();
bool RunExplicitPitchCorrectionPreset(const QString& path);

// The montage's clip pitch correction, which a menu entry of
// "ActExplicitPitchCorrection" reaches when no audio file is active; it
// answers false when no montage is active either. Installed by the montage
// at start-up; none: such an entry does nothing.
using TClipPitchCorrectionRunner = std::function<bool(const QString& presetPath)>;
void SetClipPitchCorrectionRunner(TClipPitchCorrectionRunner runner);
