#include "source/audio_process/pitch_bend.h"

#include "source/audio_process/pitch_bend_dialog.h"
#include "source/audio_process/process_envelopes.h"
#include "source/audio_process/process_errors.h"
#include "source/audio_process/process_presets.h"

#include "source/wave/wave.h"
#include "source/wave_view/envelope_editor.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"

#include <cmath>

namespace {

constexpr const char* kPitchBendWindowCommand = "ActPitchBend";
constexpr const char* kPitchBendPresetCommand = "ActExplicitPitchBend";
// The purpose under which a busy document refuses a change.
constexpr int kPitchBendBusyPurposeModify = 1;

} // namespace

// ---- TPitchBendConfig

TPitchBendConfig::TPitchBendConfig()
    : APreset("PitchBend", "Presets/Pitch Bend")
{
    envelopes = {makeNeutralEnvelope()};
}

TPitchBendConfig::TPitchBendConfig(const TPitchBendConfig& other) = default;
TPitchBendConfig& TPitchBendConfig::operator=(const TPitchBendConfig& other) = default;
TPitchBendConfig::~TPitchBendConfig() = default;

TRetainPtr<TEnvelope> TPitchBendConfig::makeNeutralEnvelope()
{
    TRetainPtr<TEnvelope> envelope(new TEnvelope());
    envelope->resetFlatUnity(nullptr, kDefaultEnvelopeLength);
    return envelope;
}

int TPitchBendConfig::ap_compare(const APreset& other, int) const
{
    const auto* preset = dynamic_cast<const TPitchBendConfig*>(&other);
    if (!preset)
        return 1;
    // A NaN range never compares equal, so it always counts as a change.
    const bool same = engine == preset->engine && range == preset->range
                      && lengthPreservationOn == preset->lengthPreservationOn
                      && lengthPreservation == preset->lengthPreservation && direction == preset->direction
                      && quality == preset->quality && algorithm == preset->algorithm
                      && accuracy == preset->accuracy && SameEnvelopeLists(envelopes, preset->envelopes);
    return same ? 0 : 1;
}

std::unique_ptr<APreset> TPitchBendConfig::ap_clone() const
{
    return std::make_unique<TPitchBendConfig>(*this);
}

std::unique_ptr<APreset> TPitchBendConfig::ap_createDefault(int* kind) const
{
    if (kind)
        *kind = 0;
    return std::make_unique<TPitchBendConfig>();
}

bool TPitchBendConfig::ap_setDefaultValues(EDefaultValues, int)
{
    engine = 0;
    envelopes = {makeNeutralEnvelope()};
    range = 1.0;
    lengthPreservationOn = false;
    lengthPreservation = 100;
    direction = 0;
    quality = 0;
    algorithm = 0;
    accuracy = 1;
    return true;
}

void TPitchBendConfig::ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    const TArchiveWriteSection section(writer, key);
    writeCommon(writer, TArchiveKey("bas", key.extra));
    writer.writeInt(engine, TArchiveKey("eng"));
    writer.writeDouble(range, TArchiveKey("ran"));
    writer.writeBool(lengthPreservationOn ? 1 : 0, TArchiveKey("pre"));
    writer.writeInt(lengthPreservation, TArchiveKey("ppr"));
    writer.writeInt(quality, TArchiveKey("qua"));
    writer.writeInt(direction, TArchiveKey("dir"));
    writer.writeInt(algorithm, TArchiveKey("zal"));
    writer.writeInt(accuracy, TArchiveKey("zac"));
    WriteProcessEnvelopes(writer, envelopes, TArchiveKey("env"));
}

bool TPitchBendConfig::ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    readCommon(reader, TArchiveKey("bas", key.extra));
    (void)reader.readInt(engine, TArchiveKey("eng"));
    engine = 0; // the only engine there is
    range = reader.readDouble(range, TArchiveKey("ran"));
    lengthPreservationOn = reader.readBool(lengthPreservationOn, TArchiveKey("pre"));
    lengthPreservation = reader.readInt(lengthPreservation, TArchiveKey("ppr"));
    direction = reader.readInt(direction, TArchiveKey("dir"));
    quality = reader.readInt(quality, TArchiveKey("qua"));
    algorithm = reader.readInt(algorithm, TArchiveKey("zal"));
    accuracy = reader.readInt(accuracy, TArchiveKey("zac"));
    envelopes.clear();
    if (!ReadProcessEnvelopes(reader, envelopes, TArchiveKey("env")))
        envelopes = {makeNeutralEnvelope()};
    return true;
}

APreset* NewPitchBendConfig()
{
    return new TPitchBendConfig();
}

const TProcessPresetRegistration& PitchBendPresetRegistration()
{
    static const TProcessPresetRegistration registration(kPitchBendWindowCommand, kPitchBendPresetCommand,
                                                         "TPitchBendConfig", [] { return NewPitchBendConfig(); });
    return registration;
}

// ---- The run

double PitchBendFactor(double rangeSemitones)
{
    const double factor = std::exp(std::abs(rangeSemitones) / 12.0 * std::log(2.0));
    return rangeSemitones < 0.0 ? 1.0 / factor : factor;
}

TTimeStretchConfig PitchBendStretchPreset(const TPitchBendConfig& config)
{
    TTimeStretchConfig preset;
    const double factor = PitchBendFactor(config.range);
    preset.pitchFactor = factor;
    preset.stretchRatio = 1.0 / factor;
    preset.engine = config.engine;
    preset.direction = config.direction;
    preset.quality = config.quality;
    preset.algorithm = config.algorithm;
    preset.accuracy = config.accuracy;
    preset.keepPitch = false;
    preset.pitchBendMode = true;
    preset.useEnvelope = true;
    preset.lengthPreservation = config.lengthPreservationOn ? double(config.lengthPreservation) / 100.0 : 0.0;
    preset.envelopes = config.envelopes;
    return preset;
}

void RunPitchBend(QWidget* widget, TWave* document, const TPitchBendConfig& config, int32_t midSideMode)
{
    if (!document || document->doc_isBusy(true, kPitchBendBusyPurposeModify))
        return;
    try {
        RunTimeStretch(widget, document, PitchBendStretchPreset(config), midSideMode);
    } catch (const TException& error) {
        LogProcessError(error);
    } catch (const std::exception& error) {
        qWarning("pitch bend failed: %s", error.what());
    }
}

bool PitchBendFromPreset(QWidget* widget, TWave* document, const QString& presetPath, int32_t midSideMode)
{
    TPitchBendConfig configuration;
    try {
        return RunExplicitPreset(document, midSideMode, presetPath, configuration,
                                 [&](TWave& wave, int32_t mode) { RunPitchBend(widget, &wave, configuration, mode); });
    } catch (const TException& error) {
        LogProcessError(error);
    }
    return false;
}

void OpenPitchBendDialog()
{
    ShowProcessWindow<TPitchBendDialog>(QStringLiteral("PitchBend"));
}

bool RunExplicitPitchBendPreset(const QString& path)
{
    TPitchBendConfig configuration;
    try {
        return RunExplicitPresetOnActiveFile(path, configuration, [&configuration](TWave& document, int32_t mode) {
            RunPitchBend(TMainWorkspace::instance(), &document, configuration, mode);
        });
    } catch (const TException& error) {
        LogProcessError(error);
    }
    return false;
}
