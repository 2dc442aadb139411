#pragma once

// The level envelope process: the samples of the process range multiplied
// by a gain that follows an envelope drawn by the user. Its preset
// (TLevelEnvelopeConfig, "Presets/Level Envelope"), its block processor and
// its runs; the window is TLevelEnvelopeDialog (level_envelope_dialog.h).
// Main thread.

#include "source/audio_objects/audio_range.h"
#include "source/audio_process/block_processor.h"

#include "audio_types/envelope/envelope.h"
#include "lib.qtx/source/dialogs/preset.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

class QWidget;
class TProcessPresetRegistration;
class TWave;

using TLevelEnvelopeList = QList<TRetainPtr<TEnvelope>>;

// An envelope that leaves every sample as it is: two points at 1.0, unless
// it is a fade envelope.
bool IsNeutralLevelEnvelope(const TEnvelope& envelope);

class TLevelEnvelopeConfig final : public APreset
{
public:
    // Length parameter of the default envelope; the editor rescales it to
    // the range it shows.
    static constexpr int64_t kDefaultEnvelopeLength = 1000;

    TLevelEnvelopeConfig();
    TLevelEnvelopeConfig(const TLevelEnvelopeConfig& other);
    // The list is shared; the editor detaches before it writes.
    TLevelEnvelopeConfig& operator=(const TLevelEnvelopeConfig& other);
    ~TLevelEnvelopeConfig() override;

    // Differs when the envelope lists differ.
    int ap_compare(const APreset& other, int flags) const override;
    std::unique_ptr<APreset> ap_clone() const override;
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override;
    bool ap_setDefaultValues(EDefaultValues kind, int extra) override;
    // Section under key: "bas" (the common fields), "env" (the list).
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override;
    // An unreadable "env" leaves one default envelope; false when the
    // section is absent.
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override;

    // A new neutral envelope of the default shape.
    static TRetainPtr<TEnvelope> makeDefaultEnvelope();
    // The first envelope, which the process uses; null for an empty list.
    const TEnvelope* firstEnvelope() const { return envelopes.isEmpty() ? nullptr : envelopes.first().get(); }

    TLevelEnvelopeList envelopes;
};

APreset* NewLevelEnvelopeConfig();
// "AutoRegisterPresetActWaveLevelEnvelopeTLevelEnvelopeConfig":
// "ActWaveLevelEnvelope" and "ActExplicitLevelEnvelope".
const TProcessPresetRegistration& LevelEnvelopePresetRegistration();

// One point of the straight-segment form of an envelope.
struct TLevelEnvelopePoint
{
    int64_t position = 0; // frames from the start of the range
    float factor = 1.0f;
};

// Scales every channel by the envelope's factor at each frame. Before the
// first point the factor is 1; from the last point's position on every
// frame keeps the factor of the frame before it. Factors are computed in
// single precision, as the envelope's points are. Made for one run.
class TGainEnvelopeProcessor final : public IReadWriteProcessor<double>
{
public:
    // The envelope rendered into straight segments (curved sections too).
    TGainEnvelopeProcessor(const TEnvelope& envelope, int64_t rangeLength);
    TGainEnvelopeProcessor(QList<TLevelEnvelopePoint> points, int64_t rangeLength);

    EProcessResult process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                           EProcessInput flag) override;

    // The factor of the frame at position; positions must come in
    // ascending order, one call per frame, as process makes them.
    float factorAt(int64_t position);

    const QList<TLevelEnvelopePoint>& points() const { return m_points; }
    int64_t position() const { return m_position; }

private:
    QList<TLevelEnvelopePoint> m_points;
    int32_t m_lastIndex = -1;
    int32_t m_index = 0;
    float m_slope = 0.0f;
    TLevelEnvelopePoint m_segmentStart{0, 1.0f};
    float m_lastFactor = 1.0f;
    int64_t m_position = 0;
    int64_t m_rangeLength = 0;
};

// The straight-segment form of an envelope, positions rounded to frames.
QList<TLevelEnvelopePoint> LevelEnvelopePolyline(const TEnvelope& envelope);

// The run over the range as one undoable "Level envelope" edit; nothing for
// a neutral envelope. True when the result was delivered. Raises the
// runner's TException (a cancel too), with nothing committed.
[[nodiscard]] bool ApplyLevelEnvelope(QWidget* parent, TWave& document, const TAudioRange& range,
                                      const TEnvelope& envelope, int32_t stereoMode);

// The busy check and ApplyLevelEnvelope over the document's process range
// with the configuration's first envelope. False when nothing was delivered.
bool RunLevelEnvelopePreset(QWidget* parent, TWave& document, const TLevelEnvelopeConfig& configuration,
                            int32_t stereoMode);

// What the editing control's slots call: the "ActWaveLevelEnvelope" window
// (one, shown and brought to the front) and a menu entry of
// "ActExplicitLevelEnvelope", whose path is the action's data. False when
// nothing ran.
void ShowLevelEnvelopeWindow();
bool RunExplicitLevelEnvelopePreset(const QString& path);
