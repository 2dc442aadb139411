#include "source/markers/editable_markers.h"

TEditableMarkers::TEditableMarkers(TRetainPtr<TMarkerSequence>& holder)
    : m_holder(holder)
{
}

const TMarkerSequence& TEditableMarkers::sequence() const
{
    return m_holder ? *m_holder : *TMarkerSequence::sharedEmpty();
}

TMarkerSequence& TEditableMarkers::writableSequence()
{
    if (!m_writable) {
        TMarkerSequence::Detach(m_holder);
        m_writable = true;
    }
    return *m_holder;
}
