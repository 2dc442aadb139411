#pragma once

// The kinds of edit of an audio file: one static record per kind, with its
// fixed id, its merge policy (1: a new step replaces the current one of the
// same kind and key; 2: steps of one kind and key stay undoable until
// another edit collapses them to the last; 0: every step stays) and its
// untranslated undo text. Tools that declare the same undo text share one
// record; the loop tools declare "Loop Editing" under two ids.

#include "foundation/undo/transaction.h"

namespace WaveKinds {

// Ids are fixed: recorded histories name kinds by them.
enum EKindId : int64_t {
    kInitialVersionId = 1,
    kAudioProcessedId = 0x5741'0002,
    kAudioPastedId,
    kAudioMixedInId,
    kAudioFileInsertedId,
    kCutId,
    kAudioRangeMovedId,
    kAudioNudgedId,
    kAudioRangeCroppedId,
    kSmoothDeleteId,
    kAudioRangeDeletedId,
    kAudioCrossfadedId,
    kAudioFadedId,
    kFadeInId,
    kFadeOutId,
    kLevelChangedId,
    kPhaseInvertedId,
    kAudioMutedId,
    kAudioSilencedId,
    kAudioReversedId,
    kDcOffsetRemovedId,
    kPitchShiftedId,
    kTimeStretchingId,
    kWaveformRestorationId,
    kBleepCensorId,
    kSamplesRedrawnId,
    kStereoChannelsSwappedId,
    kProcessTestId,
    kAudioPropertiesChangedId,
    kBwfTimeStampUpdatedId,
    kMetadataChangedId,
    kAudioFileRewrittenId,
    kSampleAttributesChangedId,
    kSampleAttributesAddedId,
    kLoopToneUniformizerId,
    kLoopEditingCrossfadeLooperId,
    kLoopEditingDialogId,
    kMarkersAddedId,
    kNewMarkerId,
    kNewMarkerPairId,
    kMarkerDeletedId,
    kMarkersDeletedId,
    kMarkerRenamedId,
    kMarkerLockChangedId,
    kMarkerPositionChangedId,
    kMarkerChannelChangeId,
    kMarkerTypeChangedId,
    kSpectrumSelectionId,
};

inline constexpr TTransactionInfo kAudioProcessed{kAudioProcessedId, 0, "Audio Processed"};
inline constexpr TTransactionInfo kAudioPasted{kAudioPastedId, 0, "Audio Pasted"};
inline constexpr TTransactionInfo kAudioMixedIn{kAudioMixedInId, 0, "Audio Mixed-in"};
inline constexpr TTransactionInfo kAudioFileInserted{kAudioFileInsertedId, 0, "Audio File Inserted"};
inline constexpr TTransactionInfo kCut{kCutId, 0, "Cut"};
inline constexpr TTransactionInfo kAudioRangeMoved{kAudioRangeMovedId, 0, "Audio Range Moved"};
inline constexpr TTransactionInfo kAudioNudged{kAudioNudgedId, 2, "Audio Nudged"};
inline constexpr TTransactionInfo kAudioRangeCropped{kAudioRangeCroppedId, 0, "Audio Range Cropped"};
inline constexpr TTransactionInfo kSmoothDelete{kSmoothDeleteId, 0, "Smooth Delete"};
inline constexpr TTransactionInfo kAudioRangeDeleted{kAudioRangeDeletedId, 0, "Audio Range Deleted"};
inline constexpr TTransactionInfo kAudioCrossfaded{kAudioCrossfadedId, 0, "Audio Crossfaded"};
inline constexpr TTransactionInfo kAudioFaded{kAudioFadedId, 0, "Audio Faded"};
inline constexpr TTransactionInfo kFadeIn{kFadeInId, 2, "Fade In"};
inline constexpr TTransactionInfo kFadeOut{kFadeOutId, 2, "Fade Out"};
inline constexpr TTransactionInfo kLevelChanged{kLevelChangedId, 0, "Level Changed"};
inline constexpr TTransactionInfo kPhaseInverted{kPhaseInvertedId, 0, "Phase Inverted"};
inline constexpr TTransactionInfo kAudioMuted{kAudioMutedId, 0, "Audio Muted"};
inline constexpr TTransactionInfo kAudioSilenced{kAudioSilencedId, 0, "Audio Silenced"};
inline constexpr TTransactionInfo kAudioReversed{kAudioReversedId, 0, "Audio Reversed"};
inline constexpr TTransactionInfo kDcOffsetRemoved{kDcOffsetRemovedId, 0, "DC Offset Removed"};
inline constexpr TTransactionInfo kPitchShifted{kPitchShiftedId, 0, "Pitch Shifted"};
inline constexpr TTransactionInfo kTimeStretching{kTimeStretchingId, 0, "Time Stretching"};
inline constexpr TTransactionInfo kWaveformRestoration{kWaveformRestorationId, 0, "Waveform Restoration"};
inline constexpr TTransactionInfo kBleepCensor{kBleepCensorId, 0, "Bleep Censor"};
inline constexpr TTransactionInfo kSamplesRedrawn{kSamplesRedrawnId, 0, "Samples Redrawn"};
inline constexpr TTransactionInfo kStereoChannelsSwapped{kStereoChannelsSwappedId, 0, "Stereo Channels Swapped"};
inline constexpr TTransactionInfo kProcessTest{kProcessTestId, 0, "Process Test"};
inline constexpr TTransactionInfo kAudioPropertiesChanged{kAudioPropertiesChangedId, 2, "Audio Properties Changed"};
inline constexpr TTransactionInfo kBwfTimeStampUpdated{kBwfTimeStampUpdatedId, 2, "BWF Time Stamp Updated"};
inline constexpr TTransactionInfo kMetadataChanged{kMetadataChangedId, 2, "Metadata Changed"};
inline constexpr TTransactionInfo kAudioFileRewritten{kAudioFileRewrittenId, 0, "Audio File Rewritten"};
inline constexpr TTransactionInfo kSampleAttributesChanged{kSampleAttributesChangedId, 1, "Sample Attributes Changed"};
inline constexpr TTransactionInfo kSampleAttributesAdded{kSampleAttributesAddedId, 2, "Sample Attributes Added"};
inline constexpr TTransactionInfo kLoopToneUniformizer{kLoopToneUniformizerId, 1, "Loop Tone Uniformizer"};
inline constexpr TTransactionInfo kLoopEditingCrossfadeLooper{kLoopEditingCrossfadeLooperId, 1, "Loop Editing"};
inline constexpr TTransactionInfo kLoopEditingDialog{kLoopEditingDialogId, 1, "Loop Editing"};
inline constexpr TTransactionInfo kMarkersAdded{kMarkersAddedId, 0, "Markers Added"};
inline constexpr TTransactionInfo kNewMarker{kNewMarkerId, 0, "New Marker"};
inline constexpr TTransactionInfo kNewMarkerPair{kNewMarkerPairId, 0, "New Marker Pair"};
inline constexpr TTransactionInfo kMarkerDeleted{kMarkerDeletedId, 0, "Marker Deleted"};
inline constexpr TTransactionInfo kMarkersDeleted{kMarkersDeletedId, 0, "Markers Deleted"};
inline constexpr TTransactionInfo kMarkerRenamed{kMarkerRenamedId, 2, "Marker Renamed"};
inline constexpr TTransactionInfo kMarkerLockChanged{kMarkerLockChangedId, 2, "Marker Lock Changed"};
inline constexpr TTransactionInfo kMarkerPositionChanged{kMarkerPositionChangedId, 2, "Marker Position Changed"};
inline constexpr TTransactionInfo kMarkerChannelChange{kMarkerChannelChangeId, 2, "Marker Channel Change"};
inline constexpr TTransactionInfo kMarkerTypeChanged{kMarkerTypeChangedId, 2, "Marker Type Changed"};
inline constexpr TTransactionInfo kSpectrumSelection{kSpectrumSelectionId, 0, "Spectrum Selection"};

} // namespace WaveKinds
