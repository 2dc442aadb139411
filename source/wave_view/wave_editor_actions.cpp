#include "source/wave_view/wave_editor_actions.h"

#include "lib.qtx/source/actions/action_registry.h"

#include <QtCore/QList>

#include <array>

namespace {

constexpr const char* kWaveEditorActionKeys[] = {
    "ActNormalizer", "ActGain", "ActWaveLevelEnvelope", "ActLoudnessNormalizer", "ActEliminateDcOffset",
    "ActMoveCursorToStartSel", "ActMoveCursorToEndSel", "ActFadeIn", "ActFadeOut", "ActTimeStretching",
    "ActPitchCorrection", "ActPitchBend", "ActReverseWave", "ActConvertSampleRate", "ActXFadeLooper",
    "ActLoopToneEq", "ActInvertPhase", "ActGlobalAnalysis", "ActSpectrum3D", "ActInsertWaveAtStart",
    "ActInsertWaveAtEnd", "ActInsertWaveAtCursor", "ActWaveLeftChannelCopy", "ActWaveRightChannelCopy",
    "ActWaveEmptyCopy", "ActWaveCopyAsIs", "ActWaveCopyToStereo", "ActWaveCopyToMono", "ActWaveCopyToMonoAlt",
    "ActCreateAudioMontageFromWave", "ActCreateAudioMontageFromOpenWaves", "ActTriggerDrovarnEventUpdate",
    "ActEditDrovarnProjectFromRenderedWave", "ActEasyFade", "ActMuteAudioRange", "ActRemoveWaveRange",
    "ActZoomSelection", "ActWaveToolTimeRangeSelection", "ActWaveToolPlay", "ActWaveToolZoom", "ActWaveToolPen",
    "ActPasteOverwrite", "ActPasteMultipleCopies", "ActPasteAppend", "ActPastePrepend", "ActPasteMix",
    "ActPasteWave", "ActCutWave", "ActCopyWave", "ActTrimWave", "ActSilence", "ActBleepCensor", "ActSwapChannels",
    "ActWaveNudgeLeft", "ActWaveNudgeRight", "ActSelectAllWave", "ActToggleWaveSelection",
    "ActExtendSelectedRangeTillStart", "ActExtendSelectedRangeTillEnd", "ActExtendSelectedRangeTillPrevEdge",
    "ActExtendSelectedRangeTillNextEdge", "ActExtendSelectedRangeTillCursor", "ActSelectRangeFromCursorTillStart",
    "ActSelectRangeFromCursorTillEnd", "ActSelectRangeFromCursorTillPrevEdge",
    "ActSelectRangeFromCursorTillNextEdge", "ActSelectFromPlaybackHeadToEnd", "ActSelectFromStartToPlaybackHead",
    "ActDoubleSelectedRange", "ActHalveSelectedRange", "ActShiftSelectedRangeLeft", "ActShiftSelectedRangeRight",
    "ActSelectAllWaveChannels", "ActSelectLeftChannelOnly", "ActSelectRightChannelOnly", "ActSelectWaveLoopRegion",
    "ActSelectWaveGenericRegion", "ActRestoreSelectedVersion", "ActOpenSelectedVersion",
    "ActDeleteSelectedVersion", "ActClearHistory", "ActXFade", "ActXFadeLinear", "ActXFadeSinus",
    "ActXFadeSquareRoot", "ActSnapCursor", "ActRebuildPeakDisplay", "ActSnapToZeroCrossing",
    "ActSnapToUserMagnets", "ActXFadePasteOperations", "ActMagnetizeStart", "ActMagnetizeEnd", "ActMagnetizeTime",
    "ActMagnetizeMarkers", "ActMagnetizeSelectionEdges", "ActMagnetizeCursor", "ActEditWaveSamplePattern",
    "ActMainViewSync", "ActMainViewWaveform", "ActOverViewWaveform", "ActMainViewRainbow", "ActOverViewRainbow",
    "ActMainViewSpectrum", "ActOverViewSpectrum", "ActDispatchedSimpleCorrection", "ActTimeRulerTimeCode",
    "ActTimeRulerClock", "ActTimeRulerSamples", "ActTimeBarBeat", "ActTimeRulerFileSize", "ActTimeRulerTimeCode2",
    "ActTimeRulerClock2", "ActTimeRulerSamples2", "ActTimeBarBeat2", "ActTimeRulerFileSize2", "ActLevelRulerDB",
    "ActLevelRulerPercent", "ActLevelRulerNorm", "ActLevelRuler16bit", "ActLevelRuler24bit", "ActLevelRulerDB2",
    "ActLevelRulerPercent2", "ActLevelRulerNorm2", "ActLevelRuler16bit2", "ActLevelRuler24bit2",
    "ActToggleCursorChannel", "ActToggleCursorChannelInv", "ActWaveCursorMode", "ActPlayChannelAtCursor",
};

// marker commands
// The editing control's marker commands, also reached from the markers window.
constexpr const char* kWaveEditorMarkerCommandKeys[] = {
    "ActInsertGenericMarker", "ActInsertLoopStartMarker", "ActInsertLoopEndMarker", "ActInsertRegionStartMarker",
    "ActInsertRegionEndMarker", "ActCreateLoopFromSelection", "ActCreateGenericRegionFromSelection",
    "ActDeleteSelectedMarkers", "ActSelectedAllMarkers", "ActSelectMarkersInRange", "ActInvertMarkerSelection",
    "ActDeselectMarkers", "ActLockMarker", "ActMarkerFollowPlayback", "ActGenerateChapters", "ActMarkerNaming",
    "ActFilterGenericMarker", "ActFilterLoopMarkers", "ActFilterRegionMarkers",
};
// end of marker commands

// cursor and selection commands
constexpr const char* kWaveEditorCursorCommandKeys[] = {
    "ActMoveCursorLeftOnePointSel", "ActMoveCursorRightOnePointSel", "ActMoveCursorLeftBigStepSel",
    "ActMoveCursorRightBigStepSel", "ActMoveCursorToStart", "ActMoveCursorToEnd", "ActMoveCursorToPrevMarker",
    "ActMoveCursorToNextMarker", "ActMoveCursorToPrevRegionEdge", "ActMoveCursorToNextRegionEdge",
    "ActMoveCursorLeftOnePoint", "ActMoveCursorRightOnePoint", "ActMoveCursorLeftBigStep",
    "ActMoveCursorRightBigStep", "ActEditCursorPosition", "ActSynchronizeCursor", "ActSelectWaveMuteRegion",
};
// end of cursor and selection commands

// ruler, display, tool and snapping commands
// Those of the editing control's ruler, grid, sync and snapping commands
// that the list above does not forward yet.
constexpr const char* kWaveEditorRulerCommandKeys[] = {
    "ActShowGridMainView", "ActShowGridOverView", "ActTimeRulerFormat", "ActTimeRulerFormat2",
    "ActTimeRulerSaveDef", "ActTimeRulerSaveDef2", "ActTimeRulerOffset0", "ActTimeRulerOffsetCursor",
    "ActTimeRulerOffsetBwf", "ActLevelRulerSaveDef", "ActLevelRulerSaveDef2", "ActNavigationSync",
    "ActNavigationSyncBroadcast", "ActNavigationSyncAllOff",
};
// end of ruler, display, tool and snapping commands

using TWaveEditorActionGroup = std::array<const char*, 5>;

// Time-ruler and level-ruler formats, each of the main view, then of the overview.
constexpr TWaveEditorActionGroup kWaveEditorExclusiveGroups[] = {
    {"ActTimeRulerTimeCode", "ActTimeRulerClock", "ActTimeRulerSamples", "ActTimeBarBeat", "ActTimeRulerFileSize"},
    {"ActTimeRulerTimeCode2", "ActTimeRulerClock2", "ActTimeRulerSamples2", "ActTimeBarBeat2",
     "ActTimeRulerFileSize2"},
    {"ActLevelRulerDB", "ActLevelRulerPercent", "ActLevelRulerNorm", "ActLevelRuler16bit", "ActLevelRuler24bit"},
    {"ActLevelRulerDB2", "ActLevelRulerPercent2", "ActLevelRulerNorm2", "ActLevelRuler16bit2",
     "ActLevelRuler24bit2"},
};

} // namespace

void RegisterWaveEditorActions(QObject* registryObject)
{
    auto* registry = qobject_cast<TActionRegistry*>(registryObject);
    if (!registry)
        return;
    // The editing control carries these commands out: the window only
    // forwards them, it has no handlers of its own.
    for (const char* key : kWaveEditorActionKeys)
        registry->createAction(TActionKey(key), TActionKey(key), nullptr, false, nullptr);
    // marker commands
    for (const char* key : kWaveEditorMarkerCommandKeys)
        registry->createAction(TActionKey(key), TActionKey(key), nullptr, false, nullptr);
    // end of marker commands
    // cursor and selection commands
    for (const char* key : kWaveEditorCursorCommandKeys)
        registry->createAction(TActionKey(key), TActionKey(key), nullptr, false, nullptr);
    // ruler, display, tool and snapping commands
    for (const char* key : kWaveEditorRulerCommandKeys)
        registry->createAction(TActionKey(key), TActionKey(key), nullptr, false, nullptr);
    // end of ruler, display, tool and snapping commands
    for (const TWaveEditorActionGroup& keys : kWaveEditorExclusiveGroups)
        registry->makeExclusive(QList<TActionKey>(keys.begin(), keys.end()));
}
