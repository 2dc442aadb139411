#pragma once

// Adding one marker to an audio file as one undo step ("New Marker"), as
// the editor's drop handling, marker commands and the marker creation
// dialog do. Main thread.

#include "source/markers/marker.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QString>

#include <cstdint>

class TWave;

// The editing control's say on where a new marker of a type goes
// (snapping); the audio-file editing control implements it.
class IMarkerPositionAdjuster
{
public:
    virtual int64_t adjustMarkerPosition(int32_t type, int64_t position) const = 0;

protected:
    ~IMarkerPositionAdjuster() = default;
};

// A negative position means the document's position for new markers. Null
// when another operation edits the document (the user is told) or a marker
// already there may not share its position with the type.
TRetainPtr<TMarker> AddMarkerToWave(TWave& wave, int64_t position, int32_t type,
                                    const IMarkerPositionAdjuster* control, const QString& name,
                                    const QString& comment);
