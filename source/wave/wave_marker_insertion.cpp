#include "source/wave/wave_marker_insertion.h"

#include "source/audio_objects/active_audio_objects.h"
#include "source/audio_objects/playback_commands.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"

TRetainPtr<TMarker> AddMarkerToWave(TWave& wave, int64_t position, int32_t type,
                                    const IMarkerPositionAdjuster* control, const QString& name,
                                    const QString& comment)
{
    if (wave.isLocked()) {
        ShowAlreadyBeingEditedMessage(wave);
        return {};
    }
    // Commits as one undo step when it goes out of scope.
    TScopedWaveTransaction transaction(wave, WaveKinds::kNewMarker);
    if (position < 0)
        position = PositionForNewMarker(wave);
    if (control)
        position = control->adjustMarkerPosition(type, position);

    if (!wave.rawMarkers()->admitsTypeAt(position, type))
        return {};

    TRetainPtr<TMarker> inserted =
        wave.writableMarkers().insertMarker(new TMarker(name, comment, position, type, 0, 0));
    uint32_t families = uint32_t(wave.waveEditState().markerTypeMask);
    AddMarkerTypeFamily(families, type);
    wave.waveEditState().markerTypeMask = int32_t(families);
    return inserted;
}
