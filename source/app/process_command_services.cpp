#include "source/app/process_command_services.h"

#include "lib.qtx/source/mainwindow/main_workspace_command_services.h"
#include "source/audio_process/bleep_censor.h"
#include "source/audio_process/gain.h"
#include "source/audio_process/level_envelope.h"
#include "source/audio_process/level_normalizer_dialog.h"
#include "source/audio_process/loudness_normalizer.h"
#include "source/audio_process/pitch_bend.h"
#include "source/audio_process/pitch_correction.h"
#include "source/audio_process/silence_generator.h"
#include "source/audio_process/time_stretch.h"

namespace {

class TProcessCommandServices final : public IMainWorkspaceCommandServices
{
public:
    // Each process loads the preset itself and takes the active file and
    // its window's channel display mode, which are what the window passes.
    void runProcessWithPreset(EExplicitProcess process, QWidget* /*parent*/, TDocument* /*wave*/,
                              const QString& presetPath, int /*channelChoice*/) override
    {
        switch (process) {
        case EExplicitProcess::Gain:
            (void)RunExplicitGainPreset(presetPath);
            break;
        case EExplicitProcess::Normalize:
            (void)RunExplicitNormalizePreset(presetPath);
            break;
        case EExplicitProcess::LevelEnvelope:
            (void)RunExplicitLevelEnvelopePreset(presetPath);
            break;
        case EExplicitProcess::LoudnessNormalizing:
            (void)RunExplicitLoudnessNormalizerPreset(presetPath);
            break;
        case EExplicitProcess::PitchBend:
            (void)RunExplicitPitchBendPreset(presetPath);
            break;
        case EExplicitProcess::TimeStretch:
            (void)RunExplicitTimeStretchPreset(presetPath);
            break;
        case EExplicitProcess::Silence:
            (void)RunExplicitSilencePreset(presetPath);
            break;
        case EExplicitProcess::BleepCensor:
            (void)RunExplicitBleepCensorPreset(presetPath);
            break;
        case EExplicitProcess::PitchCorrection:
            (void)RunExplicitPitchCorrectionPreset(presetPath);
            break;
        }
    }
};

} // namespace

void InstallProcessCommandServices()
{
    static TProcessCommandServices services;
    InstallMainWorkspaceCommandServices(&services);
}
