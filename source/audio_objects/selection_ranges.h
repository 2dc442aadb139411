#pragma once

// The ranges the selection commands build from the cursor, the selection
// and the markers, and the range a process applies to. Main thread.

#include "source/audio_objects/audio_range.h"

#include <cstdint>

class TAudioObject;

// A new cursor with the range to select.
struct TCursorRange
{
    int64_t cursor = 0;
    int64_t first = 0;
    int64_t last = -1;

    friend bool operator==(const TCursorRange&, const TCursorRange&) = default;
};

// The selection on the edit channels; {0, -1} with mask 0 without one.
TAudioRange SelectedRange(const TAudioObject& object);
// {0, length - 1} on every channel of the object.
TAudioRange FullRange(const TAudioObject& object);

// The audio-file preference "ProcessAllIfNoSelection"; its settings group
// installs the query (without one it counts as on, its default).
using TProcessAllQuery = bool (*)();
void SetProcessAllIfNoSelectionQuery(TProcessAllQuery query);
bool ProcessAllIfNoSelection();

// The channel queries: without a selection the object's channels count.
uint64_t SelectionChannelMask(const TAudioObject& object);
// A selection exists and shares a channel with the mask.
bool IsSelectionOnChannels(const TAudioObject& object, uint64_t mask);
bool IsChannelInSelection(const TAudioObject& object, int32_t index);
bool IsFocusedChannel(const TAudioObject& object, int32_t index);
// A selection on exactly one channel.
bool HasSingleChannelSelection(const TAudioObject& object);

// The selection, else the whole object when the preference says so, else empty.
TAudioRange GetProcessRange(const TAudioObject& object);
bool CanApplyProcess(const TAudioObject& object);

// Whether a mono process (one channel) or a stereo-pair process applies.
bool CanProcessMonoSource(const TAudioObject& object);
bool CanProcessStereoPair(const TAudioObject& object);

// Selects the stretch between the markers around the position (the whole
// object for a negative position or without markers); with Shift held it
// joins the current selection.
void SelectBetweenMarkers(TAudioObject& object, int64_t position, uint64_t channels);
// From the cursor to the start or the end, on the edit channels, showing
// the cursor.
void SelectFromCursorToStart(TAudioObject& object);
void SelectFromCursorToEnd(TAudioObject& object);
// selectTo or selectFrom the playback position (the cursor when not playing).
void SelectToPlayPosition(TAudioObject& object);
void SelectFromPlayPosition(TAudioObject& object);

TCursorRange RangeToPreviousMarker(const TAudioObject& object);
TCursorRange RangeToNextMarker(const TAudioObject& object);
TAudioRange::TRange RangeStartToCursor(const TAudioObject& object);
TAudioRange::TRange RangeCursorToEnd(const TAudioObject& object);
// The selection's length just before or just after it; {0, -1} without one.
TAudioRange::TRange RangeBeforeSelection(const TAudioObject& object);
TAudioRange::TRange RangeAfterSelection(const TAudioObject& object);
