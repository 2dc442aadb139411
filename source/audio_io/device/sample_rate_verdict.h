#pragma once

// TAccepted: the device's verdict on a sample rate, one byte. The device
// system sends Rejected when the driver refused a rate and ReportsRate when
// the driver reports the rate it now runs at (accepted only when that is
// the rate asked for); None is the value of a fresh verdict and of "no
// answer yet".

#include <QtCore/QMetaType>

#include <cstdint>

struct TAccepted
{
    enum EVerdict : uint8_t {
        Rejected = 0,
        Accepted = 1,
        ReportsRate = 2,
        None = 255,
    };

    constexpr TAccepted() noexcept = default;
    constexpr TAccepted(uint8_t verdict) noexcept
        : value(verdict)
    {
    }
    constexpr operator uint8_t() const noexcept { return value; }

    uint8_t value = None;
};
static_assert(sizeof(TAccepted) == 1);
Q_DECLARE_METATYPE(TAccepted)

// Registers the type for queued signals ("TAccepted"); any thread, once is enough.
void RegisterSampleRateVerdictType();
