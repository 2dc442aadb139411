#pragma once

// TPlaybackRequest: what a play command hands to a document's play
// operation: the kind of start, where and how much, and what the document
// may add.

#include "source/audio_engine/read_map/read_map.h"

#include <QtCore/QVariant>

#include <cstdint>
#include <functional>
#include <optional>

enum class EPlaybackRequestKind : int32_t {
    FromFrame = 0, // start -1: from the document's current position
    FromCursor = 1, // the edit cursor, looping when the document loops
    FromCursorOnce = 2, // the edit cursor, never looping
    FormatOnly = 3, // a stream in the document's format, without the document
    AtMouse = 4, // from the frame chosen at the mouse (or any start frame)
    Selection = 5,
    Range = 6, // start and length
    Loop = 8, // the selection, else the whole document, in a loop
    LoopRange = 9, // start and length in a loop
    RestartSource = 12, // the playing source starts again
};

class TPlaybackRequest
{
public:
    TPlaybackRequest(EPlaybackRequestKind kind, int64_t start, int64_t length)
        : kind(kind)
        , start(start)
        , length(length)
    {
    }

    EPlaybackRequestKind kind;
    int64_t start;
    int64_t length;
    // The document may replace the start frame by the start it guesses
    // from the user's last actions.
    bool anchorMayReplaceStart = true;
    // The request carries the document's current view (passed on to the job).
    bool withView = false;
    QVariant variant;
    // The play settings to use; none: the document's defaults.
    std::optional<TPlayModeSettings> playSettings;
    std::optional<TReadMapSystem> readMap;
    // Whether the document's restart position follows the request's start.
    bool updateRestartPosition = true;
    // Low byte: 0 bypasses the master section, else it processes; the high
    // byte is non-zero when a choice is given.
    uint16_t masterSectionChoice = 0;
    std::function<void(bool)> callback;
};
