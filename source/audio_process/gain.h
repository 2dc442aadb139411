#pragma once

// The gain process: one factor over the process range, optionally blended
// into its surroundings by crossfades (see crossfade_zones.h). Its preset
// (TGainConfig, "Presets/Gain"), its block processor and its runs; the
// window is TGainDialog (gain_dialog.h). Muting, silencing and the level
// normaliser run ApplyGain too. Main thread.

#include "source/audio_objects/audio_range.h"
#include "source/audio_process/block_processor.h"
#include "source/audio_process/crossfade_zones.h"

#include "lib.qtx/source/dialogs/preset.h"

#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <vector>

class QWidget;
class TProcessPresetRegistration;
class TWave;
struct TTransactionInfo;

class TGainConfig final : public APreset
{
public:
    TGainConfig();
    TGainConfig(const TGainConfig& other);
    TGainConfig& operator=(const TGainConfig& other);
    ~TGainConfig() override;

    // A NaN gain counts as different from every gain.
    int ap_compare(const APreset& other, int flags) const override;
    std::unique_ptr<APreset> ap_clone() const override;
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override;
    bool ap_setDefaultValues(EDefaultValues kind, int extra) override;
    // Section under key: "bas" (the common fields), "gai", "xft".
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override;
    // A missing key leaves its value; false when the section is absent.
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override;

    float gain = 1.0f;                     // linear factor
    int32_t crossfadeType = kInnerCrossfade; // ECrossfadeType
};

// The factory of the registration row.
APreset* NewGainConfig();
// "AutoRegisterPresetActGainTGainConfig": "ActGain" and "ActExplicitGain".
const TProcessPresetRegistration& GainPresetRegistration();

// The undo record of every gain run: "Level Changed", also at gain 0.
const TTransactionInfo& GainTransactionInfo();

// Scales every channel by the gain; the factor goes from 1 to the gain over
// the fade-in and back to 1 over the fade-out, on the "DefFadeShape" curve.
// Keeps channel pointers for any channel count. Made for one run.
class TGainProcessor final : public IReadWriteProcessor<double>
{
public:
    // Both fades are dropped when neither is longer than 1 frame.
    TGainProcessor(int32_t channels, float gain, int64_t totalLength, int32_t fadeInLength, int32_t fadeOutLength);

    EProcessResult process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                           EProcessInput flag) override;

    int32_t fadeInLength() const { return m_fadeInLength; }
    int32_t fadeOutLength() const { return m_fadeOutLength; }
    int64_t position() const { return m_position; }
    void setCurve(int32_t curve) { m_curve = curve; }

private:
    float m_gain;
    int32_t m_fadeInLength;
    int32_t m_fadeOutLength;
    int32_t m_channelCount;
    int32_t m_curve;
    int64_t m_position = 0;
    int64_t m_fadeOutStart;
    std::vector<const double*> m_inputs;
    std::vector<double*> m_outputs;
};

// The gain run over the range (widened by an outer crossfade), without a
// transaction of its own: callers open one (RunGainPreset does). True when
// the result was delivered. Raises the runner's TException (a cancel too).
[[nodiscard]] bool ApplyGain(QWidget* parent, TWave& document, const TAudioRange& range, float gain,
                             int32_t crossfadeType, int32_t stereoMode);

// The busy check, a "Level Changed" transaction and ApplyGain over the
// document's process range. False when the document was busy or the run
// delivered nothing.
bool RunGainPreset(QWidget* parent, TWave& document, const TGainConfig& configuration, int32_t stereoMode);

// What the editing control's slots call: the "ActGain" window (one, shown
// and brought to the front) and a menu entry of "ActExplicitGain", whose
// path is the action's data. False without an active audio file or when
// the preset does not load; a run's TException goes to the error log.
void ShowGainWindow();
bool RunExplicitGainPreset(const QString& path);
