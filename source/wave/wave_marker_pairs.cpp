// TWave's marker creation: marker pairs around the selection and single
// markers, each one undo step.

#include "source/wave/wave.h"

#include "source/audio_objects/active_audio_objects.h"
#include "source/markers/marker.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"

#include <QtCore/QCoreApplication>

namespace {

// Empty for a start type without a range kind: the step keeps the record's name.
QString WaveMarkerPairUndoText(int startType)
{
    switch (startType) {
    case kMarkerLoopStart:
        return QCoreApplication::translate("TWave", "New Loop markers");
    case kMarkerExclusionStart:
        return QCoreApplication::translate("TWave", "New Exclusion markers");
    case kMarkerRegionStart:
        return QCoreApplication::translate("TWave", "New Region markers");
    case kMarkerErrorStart:
        return QCoreApplication::translate("TWave", "New Error markers");
    case kMarkerCorrectionStart:
        return QCoreApplication::translate("TWave", "New Correction markers");
    default:
        return {};
    }
}

} // namespace

void TWave::createMarkerPair(int startType, int endType, const QString& startName, const QString& endName,
                             const QString& comment, bool /*flag*/)
{
    const TFrameRange range = selectionRange();
    if (range.second < range.first)
        return;
    if (startType < 0 || startType >= kMarkerTypeCount || endType < 0 || endType >= kMarkerTypeCount)
        return;
    if (isLocked()) {
        ShowAlreadyBeingEditedMessage(*this);
        return;
    }
    TScopedWaveTransaction transaction(*this, WaveKinds::kNewMarkerPair);
    transaction.setUndoTextOverride(WaveMarkerPairUndoText(startType));
    if (m_editState.selectedMarkers.clear())
        emit signalMarkerSelection();
    TMarkerSequence& markers = writableMarkers();
    const TRetainPtr<TMarker> start =
        markers.insertMarker(new TMarker(startName, comment, range.first, startType, 0, 0));
    // The end marker stands on the frame after the selection.
    const TRetainPtr<TMarker> end =
        markers.insertMarker(new TMarker(endName, QString(), range.second + 1, endType, 0, 0));
    if (start)
        m_editState.selectedMarkers.insert(start->id());
    if (end)
        m_editState.selectedMarkers.insert(end->id());
    // A pair of a hidden kind would not show in the marker lists.
    uint32_t filter = uint32_t(m_editState.markerTypeMask);
    AddMarkerTypeFamily(filter, startType);
    AddMarkerTypeFamily(filter, endType);
    m_editState.markerTypeMask = int32_t(filter);
}

TRetainPtr<TMarker> TWave::createMarker(int type, const QString& name, const QString& comment, qint64 position)
{
    return addMarker(type, name, comment, position);
}

void TWave::notifyMarkersChanged()
{
    emit signalDataChanged();
    emit signalMarkerSelection();
    emit signalMarkerUpdate();
    emit signalPossibleStyleSwitch();
    eventPublisher().publishEvent(0);
}
