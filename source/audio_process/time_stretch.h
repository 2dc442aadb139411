#pragma once

// Time stretching and pitch shifting of a range: the preset of the time
// stretching window, the stretch job that drives the stretch kit (Rubber
// Band) block by block, the run that replaces a document's process range by
// the job's output, and the helpers the stretch windows share to offer the
// kit's engines, modes and accuracies. Main thread.

#include "source/audio_process/process_presets.h"
#include "source/shared/retain_ptr.h"

#include "audio_types/envelope/envelope.h"
#include "lib.qtx/source/dialogs/preset.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <utility>

class QComboBox;
class QWidget;
class TNumericSpinBox;
class TWave;

using TStretchEnvelopes = QList<TRetainPtr<TEnvelope>>;

class TTimeStretchConfig : public APreset
{
public:
    // Stored in "Presets/TimeStretching".
    TTimeStretchConfig();
    TTimeStretchConfig(const TTimeStretchConfig& source);
    TTimeStretchConfig& operator=(const TTimeStretchConfig& source);
    ~TTimeStretchConfig() override;

    int ap_compare(const APreset& other, int flags) const override;
    std::unique_ptr<APreset> ap_clone() const override;
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override;
    bool ap_setDefaultValues(EDefaultValues kind, int extra) override;
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override;
    // The engine always reads back as 0: it is the only one there is.
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override;

    int32_t engine = 0;
    double stretchRatio = 1.0; // target length / source length
    double pitchFactor = 1.0; // used in pitch-bend mode
    double lengthPreservation = 0.0; // never stored; set by the pitch bend
    int32_t direction = 0;
    int32_t quality = 0;
    int32_t algorithm = 0;
    int32_t accuracy = 0;
    bool keepPitch = false;
    bool pitchBendMode = false;
    bool useEnvelope = false;
    TStretchEnvelopes envelopes; // shared by reference with the copies
};

// Registers "ActTimeStretching" with its preset command "ActExplicitTimeStretch".
const TProcessPresetRegistration& TimeStretchPresetRegistration();

// Where the job reads its input: up to frames frames into the channels;
// fewer (0 at the end) when the input has no more.
class IStretchInput
{
public:
    virtual int32_t read(float* const* channels, int32_t frames) = 0;

protected:
    ~IStretchInput() = default;
};

// Where the job writes its output; false stops the run.
class IStretchOutput
{
public:
    virtual bool write(const float* const* channels, int32_t frames) = 0;

protected:
    ~IStretchOutput() = default;
};

// The kit's modes, as the algorithm field stores them.
enum EStretchAlgorithm : int32_t {
    kStretchHighQuality = 0,
    kStretchFastPreview = 1,
    kStretchMonophonic = 3,
    kStretchSpeech = 4,
};

// The shortest range the job stretches, in milliseconds.
inline constexpr int32_t kStretchMinimumMs = 100;

struct TStretchJob
{
    int32_t engine = 0;
    IStretchInput* input = nullptr;
    IStretchOutput* output = nullptr;
    int32_t channelCount = 0;
    int32_t sampleRate = 0;
    int64_t inputLength = 0;
    int64_t outputFrames = 0; // set by the run
    double stretchFactor = 1.0;
    double pitchFactor = 1.0;
    double lengthPreservation = 0.0; // pitch-bend mode: the share of the length kept
    int32_t direction = 0;
    int32_t quality = 0;
    int32_t algorithm = 0;
    int32_t accuracy = 0; // 0 favours the duration, 1 the pitch
    uint8_t formant = 0;
    uint8_t pitchBend = 0;
    uint8_t useEnvelope = 0;
    TStretchEnvelopes envelopes;
    int32_t midSideMode = 0;
    bool cancelled = false; // set by the run when the progress report was cancelled

    // Stretches inputLength frames of the input into the output, reporting
    // per mille of the input read to the current progress display. Raises
    // TException with the user's message for a range shorter than 100 ms.
    // False when cancelled or when the output refused frames.
    [[nodiscard]] bool run();
};

// Frames the kit is handed at a time: 512, or about 10 ms (a multiple of
// 16, at most 1024) when an envelope modulates the factors.
int32_t StretchBlockSize(int32_t sampleRate, bool withEnvelope);

// The momentary (stretch, pitch) at the envelope value o (-1 to +1).
std::pair<double, double> StretchFactorsAt(const TStretchJob& job, double envelopeValue);

// The first envelope's value at a frame of the range, -1 to +1; level 1 is
// neutral. Envelope positions span the range's length.
double StretchEnvelopeValue(const TEnvelope& envelope, int64_t frame, int64_t rangeLength);

// Stretches the document's process range by the preset in one undoable
// step named "Time Stretching". Nothing for no document or a busy one.
// Raises TException when the run fails; the edit is then dropped.
void RunTimeStretch(QWidget* widget, TWave* document, const TTimeStretchConfig& preset, int32_t midSideMode);

// A menu entry of "ActExplicitTimeStretch" (the path is the action's data):
// the preset runs on the active audio file. False when nothing ran; an
// error of the run goes to the application's error log.
bool RunExplicitTimeStretchPreset(const QString& path);

// The factors an engine can stretch by.
std::pair<double, double> StretchEngineFactorRange(int32_t engine);
int32_t DefaultStretchEngine();
int32_t StretchEngineCount();
// With a single engine there is nothing to choose: the combo is hidden and
// the answer is false.
bool FillStretchEngineCombo(QComboBox* combo, int32_t engine);

// Ties a stretch window's engine, algorithm and accuracy combos (and an
// optional factor field in percent) to a preset's fields.
class TStretchMethodBinding
{
public:
    struct TFields
    {
        int32_t* engine = nullptr;
        int32_t* algorithm = nullptr;
        int32_t* accuracy = nullptr;
        int32_t* direction = nullptr;
        int32_t* quality = nullptr;
    };

    TStretchMethodBinding(QComboBox* engineCombo, QComboBox* algorithmCombo, QComboBox* accuracyCombo,
                          TNumericSpinBox* factorField, const TFields& fields, QList<int32_t> allowedAlgorithms,
                          bool pitchShifting);

    // Refills the algorithm and accuracy combos for the engine in the engine
    // combo (the default one when it holds none) and selects the preset's values.
    int32_t selectEngine();
    void readCombos();
    void writeCombos();

private:
    QComboBox* m_engineCombo;
    QComboBox* m_algorithmCombo;
    QComboBox* m_accuracyCombo;
    TNumericSpinBox* m_factorField;
    TFields m_fields;
    QList<int32_t> m_allowedAlgorithms;
    bool m_pitchShifting;
};
