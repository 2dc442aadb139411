// The marker commands of the editing control: inserting markers, marker
// pairs around the selection, the marker selection, deleting and locking,
// the type filter of the marker lists and following playback.

#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_control_command_state.h"

#include "source/audio_objects/active_audio_objects.h"
#include "source/audio_objects/montage_main_settings.h"
#include "source/audio_objects/playback_commands.h"
#include "source/audio_objects/views/marker_naming_dialog.h"
#include "source/audio_objects/views/marker_type_chooser.h"
#include "source/markers/marker.h"
#include "source/wave/wave.h"
#include "source/wave/wave_marker_insertion.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/markers_window.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/dialogs/item_views/table_view.h"

namespace {

// The type groups the filter commands switch.
constexpr uint32_t kMarkerCommandsGenericGroup = 0x1;
constexpr uint32_t kMarkerCommandsLoopGroup = 0xc0;
constexpr uint32_t kMarkerCommandsRegionGroup = 0x1800;

// Event number of a change of the marker selection.
constexpr int32_t kMarkerCommandsSelectionEvent = 1006;

void MarkerCommandsSelectionChanged(TWave& wave)
{
    emit wave.signalMarkerSelection();
    wave.eventPublisher().publishEvent(kMarkerCommandsSelectionEvent);
}

bool MarkerCommandsFrameTakes(const TWave& wave, int64_t position, int32_t type)
{
    const TRetainPtr<TMarkerSequence> markers = wave.rawMarkers();
    return !markers || markers->admitsTypeAt(position, type);
}

// The markers window when it lists this document's markers.
TWaveMarkerControl* MarkerCommandsWindowOf(const TWave* wave)
{
    TWaveMarkerControl* window = TWaveMarkerControl::instance();
    return window && wave && window->document() == wave ? window : nullptr;
}

} // namespace

TRetainPtr<TMarker> TWaveControl::insertMarkerOfType(int32_t type)
{
    TWave* wave = document();
    if (!wave || type < 0 || type >= kMarkerTypeCount)
        return {};
    // Text variables in the name refer to this document meanwhile.
    const TScopedVariablesObject variables(wave);
    // An end type takes the end name when the naming fields keep one apart.
    const QString name = markerNamePair(*wave, type).startName;
    const int64_t position = adjustMarkerPosition(type, PositionForNewMarker(*wave));
    TRetainPtr<TMarker> marker;
    if (MarkerCommandsFrameTakes(*wave, position, type))
        marker = AddMarkerToWave(*wave, position, type, nullptr, name, QString());
    MarkerCommandsSelectionChanged(*wave);
    return marker;
}

void TWaveControl::toggleMarkerFilter(uint32_t bits)
{
    TWave* wave = document();
    if (!wave)
        return;
    TWaveEditState& state = wave->waveEditState();
    state.markerTypeMask = int32_t(uint32_t(state.markerTypeMask) ^ bits);
    wave->notifyMarkersChanged();
}

void TWaveControl::_ActInsertGenericMarker(const TActionRegistry*)
{
    if (WaveCommandReport(nullptr, "ActInsertGenericMarker", document() != nullptr))
        insertMarkerOfType(kMarkerGeneric);
}

void TWaveControl::_ActInsertLoopStartMarker(const TActionRegistry*)
{
    if (WaveCommandReport(nullptr, "ActInsertLoopStartMarker", document() != nullptr))
        insertMarkerOfType(kMarkerLoopStart);
}

void TWaveControl::_ActInsertLoopEndMarker(const TActionRegistry*)
{
    if (WaveCommandReport(nullptr, "ActInsertLoopEndMarker", document() != nullptr))
        insertMarkerOfType(kMarkerLoopEnd);
}

void TWaveControl::_ActInsertRegionStartMarker(const TActionRegistry*)
{
    if (WaveCommandReport(nullptr, "ActInsertRegionStartMarker", document() != nullptr))
        insertMarkerOfType(kMarkerRegionStart);
}

void TWaveControl::_ActInsertRegionEndMarker(const TActionRegistry*)
{
    if (WaveCommandReport(nullptr, "ActInsertRegionEndMarker", document() != nullptr))
        insertMarkerOfType(kMarkerRegionEnd);
}

namespace {

void MarkerCommandsPairFromSelection(TWave& wave, int32_t startType)
{
    const TMarkerNamePair names = markerNamePair(wave, startType);
    wave.createMarkerPair(startType, PartnerMarkerType(startType), names.startName, names.endName, QString(), true);
}

} // namespace

void TWaveControl::_ActCreateLoopFromSelection(const TActionRegistry*)
{
    TWave* wave = document();
    if (WaveCommandReport(nullptr, "ActCreateLoopFromSelection", wave && wave->hasSelection()))
        MarkerCommandsPairFromSelection(*wave, kMarkerLoopStart);
}

void TWaveControl::_ActCreateGenericRegionFromSelection(const TActionRegistry*)
{
    TWave* wave = document();
    if (WaveCommandReport(nullptr, "ActCreateGenericRegionFromSelection", wave && wave->hasSelection()))
        MarkerCommandsPairFromSelection(*wave, kMarkerRegionStart);
}

void TWaveControl::_ActDeleteSelectedMarkers(const TActionRegistry*)
{
    TWave* wave = document();
    const bool enabled = wave && !wave->waveEditState().selectedMarkers.isEmpty();
    if (!WaveCommandReport(nullptr, "ActDeleteSelectedMarkers", enabled))
        return;
    if (wave->isLocked()) {
        ShowAlreadyBeingEditedMessage(*wave);
        return;
    }
    TMarkerIdSelection& selected = wave->waveEditState().selectedMarkers;
    {
        TScopedWaveTransaction transaction(*wave, WaveKinds::kMarkersDeleted);
        TMarkerSequence& markers = wave->writableMarkers();
        for (TMarkerId id : selected.ids())
            markers.removeById(id);
        // Ids of deleted markers would keep the command enabled for nothing.
        selected.clear();
    }
    MarkerCommandsSelectionChanged(*wave);
}

void TWaveControl::_ActSelectedAllMarkers(const TActionRegistry*)
{
    TWave* wave = document();
    if (!WaveCommandReport(nullptr, "ActSelectedAllMarkers", wave != nullptr))
        return;
    // Through the window's rows: markers the filter hides stay unselected.
    if (TWaveMarkerControl* window = MarkerCommandsWindowOf(wave))
        window->table()->selectAll();
}

void TWaveControl::_ActSelectMarkersInRange(const TActionRegistry*)
{
    TWave* wave = document();
    if (!WaveCommandReport(nullptr, "ActSelectMarkersInRange", wave && wave->hasSelection()))
        return;
    const TFrameRange range = wave->selectionRange();
    TMarkerIdSelection& selected = wave->waveEditState().selectedMarkers;
    const TMarkerIdSelection before = selected;
    selected.clear();
    if (const TRetainPtr<TMarkerSequence> markers = wave->rawMarkers()) {
        for (const TRetainPtr<TMarker>& marker : markers->markers()) {
            // The frame after the selection counts: the end of a pair made from it.
            if (marker->position() >= range.first && marker->position() <= range.second + 1)
                selected.insert(marker->id());
        }
    }
    if (selected != before)
        MarkerCommandsSelectionChanged(*wave);
}

void TWaveControl::_ActInvertMarkerSelection(const TActionRegistry*)
{
    TWave* wave = document();
    if (!WaveCommandReport(nullptr, "ActInvertMarkerSelection", wave != nullptr))
        return;
    TMarkerIdSelection& selected = wave->waveEditState().selectedMarkers;
    if (const TRetainPtr<TMarkerSequence> markers = wave->rawMarkers()) {
        for (const TRetainPtr<TMarker>& marker : markers->markers()) {
            if (selected.contains(marker->id()))
                selected.remove(marker->id());
            else
                selected.insert(marker->id());
        }
    }
    MarkerCommandsSelectionChanged(*wave);
}

void TWaveControl::_ActDeselectMarkers(const TActionRegistry*)
{
    TWave* wave = document();
    if (!WaveCommandReport(nullptr, "ActDeselectMarkers", wave && !wave->waveEditState().selectedMarkers.isEmpty()))
        return;
    if (wave->waveEditState().selectedMarkers.clear())
        MarkerCommandsSelectionChanged(*wave);
}

void TWaveControl::_ActLockMarker(const TActionRegistry*)
{
    TWave* wave = document();
    TRetainPtr<TMarker> marker;
    if (wave && wave->waveEditState().selectedMarkers.count() == 1) {
        if (const TRetainPtr<TMarkerSequence> markers = wave->rawMarkers())
            marker = markers->findById(wave->waveEditState().selectedMarkers.ids().constFirst()).marker;
    }
    if (WaveCommandReport(nullptr, "ActLockMarker", marker != nullptr, marker && marker->isLocked() ? 1 : 0))
        SetMarkerLocked(*wave, marker->id(), !marker->isLocked());
}

void TWaveControl::_ActMarkerFollowPlayback(const TActionRegistry*)
{
    const bool on = MarkersFollowPlayback();
    if (!WaveCommandReport(nullptr, "ActMarkerFollowPlayback", true, on ? 1 : 0))
        return;
    SetMarkersFollowPlayback(!on);
    // The markers window drops its highlight; the next crossing is reported again.
    if (TWave* wave = document())
        emit wave->signalPlayedAccrossMarker(0);
    TAudioObject::forgetCrossedMarkers();
}

void TWaveControl::_ActGenerateChapters(const TActionRegistry*)
{
    TWave* wave = document();
    if (!WaveCommandReport(nullptr, "ActGenerateChapters", wave != nullptr))
        return;
    if (TWaveMarkerControl* window = MarkerCommandsWindowOf(wave))
        window->generateChapters();
}

void TWaveControl::_ActMarkerNaming(const TActionRegistry*)
{
    if (WaveCommandReport(nullptr, "ActMarkerNaming", true))
        editDefaultMarkerNames(this, document());
}

void TWaveControl::_ActFilterGenericMarker(const TActionRegistry*)
{
    TWave* wave = document();
    const bool shown = wave && (wave->markerTypeFilter() & kMarkerCommandsGenericGroup) != 0;
    if (WaveCommandReport(nullptr, "ActFilterGenericMarker", wave != nullptr, shown ? 1 : 0))
        toggleMarkerFilter(kMarkerCommandsGenericGroup);
}

void TWaveControl::_ActFilterLoopMarkers(const TActionRegistry*)
{
    TWave* wave = document();
    const bool shown = wave && (wave->markerTypeFilter() & kMarkerCommandsLoopGroup) != 0;
    if (WaveCommandReport(nullptr, "ActFilterLoopMarkers", wave != nullptr, shown ? 1 : 0))
        toggleMarkerFilter(kMarkerCommandsLoopGroup);
}

void TWaveControl::_ActFilterRegionMarkers(const TActionRegistry*)
{
    TWave* wave = document();
    const bool shown = wave && (wave->markerTypeFilter() & kMarkerCommandsRegionGroup) != 0;
    if (WaveCommandReport(nullptr, "ActFilterRegionMarkers", wave != nullptr, shown ? 1 : 0))
        toggleMarkerFilter(kMarkerCommandsRegionGroup);
}
