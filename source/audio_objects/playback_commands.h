#pragma once

// The playback and cursor commands of audio objects: which position counts
// as the current one, the restart position guessed from the user's last
// action, the range played with pre-roll and post-roll, jumping between
// markers and the master-section routing. Main thread.

#include "source/audio_objects/audio_object.h"
#include "source/audio_objects/audio_range.h"

#include <cstdint>

// Keys of the task scopes that mark an operation in progress on the
// calling thread (TTaskScope).
const void* NowSelectingAudioRangeKey();
const void* BypassSetRestartPositionKey();
const void* RestartingPlaybackKey();
// While open, selection changes of audio files are ignored.
const void* BypassWaveSelectionKey();
bool IsTaskScopeOpen(const void* key);

// Restart-position kinds; Any matches every kind in queries.
enum ERestartKind : int32_t {
    kRestartNone = 0,
    kRestartAny = 1,
    kRestartWhilePlaying = 2,
    kRestartSelection = 3,
};

// The engine's playback position while the object plays (flag 1), unless
// respectRestart and a restart position set while playing exists; else the
// edit cursor (flag 0).
int64_t GetPlaybackOrCursorPosition(TAudioObject* object, int32_t* flag, bool respectRestart);
// The context-menu position, else the playback position, else the cursor.
int64_t PositionForNewMarker(TAudioObject& object);

// Whether a selection may set the restart position; the transport bar's
// settings install the query (without one: yes).
using TSelectionSetsRestartQuery = bool (*)(const TAudioObject& object);
void SetSelectionSetsRestartQuery(TSelectionSetsRestartQuery query);

void SetRestartPosition(TAudioObject& object, int64_t position, int32_t kind);
int64_t RestartPositionFor(const TAudioObject& object, int64_t position, int32_t kind);
bool HasRestartPosition(const TAudioObject& object, int32_t kind);
void ClearRestartPosition(TAudioObject& object);

bool IsWholeObjectSelected(const TAudioObject& object);

// Flags of PlayRange.
inline constexpr int32_t kPlayWithPreRoll = 2;
inline constexpr int32_t kPlayWithPostRoll = 4;
// {0, -1}: no range (nothing, or the whole object).
TAudioRange::TRange PlayRange(const TAudioObject& object, int32_t flags, int64_t preRollFrames,
                              int64_t postRollFrames);

// Move the cursor (or the running playback) to the neighbouring marker of
// the types; the found marker, or index -1.
TMarkerHandle GotoPreviousMarker(TAudioObject& object, uint32_t typeMask);
TMarkerHandle GotoNextMarker(TAudioObject& object, uint32_t typeMask);

// Pre-roll and post-roll in frames: the transport's milliseconds (Shift:
// the third entry, Control: the first, else the chosen one) at the
// object's sample rate; 0 for no object.
int64_t PreRollFrames(const TAudioObject* object);
int64_t PostRollFrames(const TAudioObject* object);

// While the object plays, restarts it with the options the transport bar
// computes now and lets the transport bar refresh.
void RestartPlaybackWithTransportOptions(TAudioObject& object);

// False when the routing does not change.
bool SetMasterSectionRouting(TAudioObject& object, int32_t routing);
