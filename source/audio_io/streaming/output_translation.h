#pragma once

// The speaker map the device side plays through: which device port each
// output port's samples go to, a gain, and an off switch. Built on the main
// thread, handed to the device thread by an event, never changed once
// shared; the device thread sends the one it retires back to the main
// thread for release.

#include "source/shared/ref_counted.h"
#include "source/shared/retain_ptr.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

class TOutputTranslation final : public TRefCounted<>
{
public:
    using Ptr = TRetainPtr<TOutputTranslation>;

    TOutputTranslation() = default;
    TOutputTranslation(std::vector<std::pair<int16_t, int16_t>> pairs, double gain, bool off)
        : m_pairs(std::move(pairs))
        , m_gain(gain)
        , m_off(off)
    {
        std::sort(m_pairs.begin(), m_pairs.end());
    }

    // The port that plays port's samples; -1 when the table has none (muted).
    // real-time: no locks, no allocation
    int16_t targetOf(int16_t port) const noexcept
    {
        auto at = std::lower_bound(m_pairs.begin(), m_pairs.end(), std::pair<int16_t, int16_t>(port, INT16_MIN));
        return at != m_pairs.end() && at->first == port ? at->second : int16_t(-1);
    }
    double gain() const noexcept { return m_gain; }
    bool isOff() const noexcept { return m_off; }

private:
    std::vector<std::pair<int16_t, int16_t>> m_pairs; // sorted by source port
    double m_gain = 1.0;
    bool m_off = false;
};
