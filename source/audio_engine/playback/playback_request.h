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
    AtMouse = 4, // from the frame chosen at the mouse
    Range = 6, // start and length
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
    // The document may replace the start frame by its pending anchor.
    bool anchorMayReplaceStart = true;
    // The request carries the document's current view.
    bool withView = false;
    QVariant variant;
    std::optional<TReadMapSystem> readMap;
    std::function<void(bool)> callback;
};
