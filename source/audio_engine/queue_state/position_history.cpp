#include "source/audio_engine/queue_state/position_history.h"

TPositionPair TPositionHistory::find(int64_t key) const
{
    if (m_ring.isEmpty())
        return {};
    for (int32_t i = m_ring.size() - 1; i >= 0; --i) {
        if (m_ring.at(i).key <= key)
            return m_ring.at(i);
    }
    return m_ring.oldest();
}
