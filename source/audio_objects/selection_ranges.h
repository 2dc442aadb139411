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

// The selection, else the whole object when the preference says so, else empty.
TAudioRange GetProcessRange(const TAudioObject& object);
bool CanApplyProcess(const TAudioObject& object);

TCursorRange RangeToPreviousMarker(const TAudioObject& object);
TCursorRange RangeToNextMarker(const TAudioObject& object);
TAudioRange::TRange RangeStartToCursor(const TAudioObject& object);
TAudioRange::TRange RangeCursorToEnd(const TAudioObject& object);
// The selection's length just before or just after it; {0, -1} without one.
TAudioRange::TRange RangeBeforeSelection(const TAudioObject& object);
TAudioRange::TRange RangeAfterSelection(const TAudioObject& object);
