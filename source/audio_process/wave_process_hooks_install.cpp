#include "source/audio_process/wave_process_hooks_install.h"

#include "source/audio_process/bleep_censor.h"
#include "source/audio_process/channel_merging.h"
#include "source/audio_process/dc_offset.h"
#include "source/audio_process/gain.h"
#include "source/audio_process/invert_mute.h"
#include "source/audio_process/level_envelope.h"
#include "source/audio_process/level_normalizer_dialog.h"
#include "source/audio_process/loudness_normalizer_dialog.h"
#include "source/audio_process/paste_operations.h"
#include "source/audio_process/pitch_bend.h"
#include "source/audio_process/pitch_correction.h"
#include "source/audio_process/range_edits.h"
#include "source/audio_process/reverse.h"
#include "source/audio_process/silence_generator.h"
#include "source/audio_process/swap_channels.h"
#include "source/audio_process/time_stretch_dialog.h"
#include "source/wave/wave.h"
#include "source/wave_view/wave_process_hooks.h"
#include "source/wave_view/wave_scene.h"

#include "lib.qtx/source/mainwindow/main_workspace.h"

void InstallWaveProcessHooks()
{
    InstallChannelMerging();

    TWaveProcessHooks& hooks = WaveProcessHooks();
    hooks.isClipboardDocument = [](const TWave& document) { return IsClipboardDocument(&document); };
    // The program may know more (the system clipboard); keep its answer.
    if (!hooks.clipboardHasAudio) {
        hooks.clipboardHasAudio = [](bool) {
            const TWave* clipboard = ClipboardDocument();
            return clipboard && clipboard->length() > 0;
        };
    }
    hooks.cutSelection = [](TWave& document, bool crossfade) { CutSelection(&document, crossfade); };
    hooks.copySelection = [](TWave& document) { CopySelectionToClipboard(&document); };
    hooks.pasteFromClipboard = [](TWave& document, int32_t mode, int32_t copies) {
        PasteFromClipboard(document, ClipboardDocument(), mode, copies);
    };
    hooks.cropToSelection = [](TWave& document, int32_t stereoMode) { CropToSelection(&document, stereoMode); };
    hooks.removeSelectedAudio = [](TWave& document, bool crossfade, int32_t stereoMode) {
        RemoveSelectedAudio(&document, crossfade, stereoMode);
    };
    hooks.muteRange = [](QWidget* control, TWave& document, int32_t stereoMode, bool crossfade) {
        if (crossfade)
            MuteRangeCrossfaded(control, document, stereoMode);
        else
            MuteRange(control, document, stereoMode);
    };
    hooks.insertAudio = [](TWave& destination, uint32_t flags, TWave& source, const TAudioRange& sourceRange,
                           int64_t position, uint64_t channelMask, bool crossfade, bool selectResult) {
        return PasteAudioRange(destination, TPasteFlags(EPasteFlag(flags)), source, sourceRange,
                               TPasteTarget{position, channelMask},
                               CrossfadeSpecFromPreferences(crossfade, destination.audioFormat().sampleRate),
                               selectResult);
    };
    hooks.invertPhase = [](QWidget* control, TWave& document, const TAudioRange& range, int32_t stereoMode) {
        InvertPhase(control, document, range, stereoMode);
    };
    hooks.reverse = [](QWidget* control, TWave& document, const TAudioRange& range) {
        ReverseWaveRange(control, document, range);
    };
    hooks.removeDcOffset = [](QWidget* control, TWave& document, int32_t stereoMode) {
        ReportDcOffset(control, &document, false, stereoMode);
    };
    hooks.swapChannels = [](TWave& document) { SwapStereoChannels(document); };

    hooks.showGainWindow = [] { ShowGainWindow(); };
    hooks.showLevelEnvelopeWindow = [] { ShowLevelEnvelopeWindow(); };
    hooks.showSilenceWindow = [] { ShowSilenceDialog(TMainWorkspace::instance()); };
    hooks.showLoudnessNormalizerWindow = [] { OpenLoudnessNormalizerDialog(TMainWorkspace::instance()); };
    hooks.showTimeStretchingWindow = [] { OpenTimeStretchingDialog(); };
    hooks.showBleepCensorWindow = [] { OpenBleepCensorDialog(); };
    hooks.showNormalizerWindow = [] { OpenLevelNormalizerDialog(); };
    hooks.showPitchBendWindow = [] { OpenPitchBendDialog(); };
    hooks.showPitchCorrectionWindow = [] { OpenPitchCorrectionDialog(); };

    // The scene's nudge moves the first two channels over the audio there.
    WaveSceneHooks().moveAudio = [](TWave& document, int64_t first, int64_t last, uint64_t channels,
                                    int64_t offset) {
        NudgeAudioRange(&document, TAudioRange({first, last}, channels), first + offset);
    };
}
