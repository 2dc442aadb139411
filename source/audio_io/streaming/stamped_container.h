#pragma once

// A port-buffer container of the engine's pool as the device layer passes it
// around: the container (its stream position, block frames and the sample
// arrays of each port entry) and, beside it, the stamp the device layer
// gives each block - its block number and its flags word (byte 0 play
// session, byte 1 state, byte 2 positioned). The stamp travels with the
// reference through the rings, the live-input ring and the sinks.

#include "source/audio_engine/port_buffers/port_buffer_container.h"

#include <cstdint>

struct TContainerStamp
{
    int64_t blockNumber = 0;
    uint32_t flags = 0;

    uint8_t session() const noexcept { return uint8_t(flags & 0xFF); }
    void setSession(uint8_t session) noexcept { flags = (flags & ~0xFFu) | session; }
    // 1 or 2: the first block of a play session; 3 and 4 once the device side stamped it.
    uint8_t state() const noexcept { return uint8_t((flags >> 8) & 0xFF); }
    void setState(uint8_t state) noexcept { flags = (flags & ~0xFF00u) | (uint32_t(state) << 8); }
    bool positioned() const noexcept { return ((flags >> 16) & 0xFF) != 0; }
    void setPositioned(bool positioned) noexcept { flags = (flags & ~0xFF0000u) | (positioned ? 0x10000u : 0u); }
};

struct TStampedContainer
{
    TRetainPtr<TPortBufferContainer> container;
    TContainerStamp stamp;

    explicit operator bool() const noexcept { return static_cast<bool>(container); }
    TPortBufferContainer* operator->() const noexcept { return container.get(); }
};

// The arrays of port entry r (1, or 4 for a main-bus port); 0 beyond the entries.
inline int32_t ContainerArrayCount(const TPortBufferContainer& container, int32_t entry) noexcept
{
    return entry >= 0 && entry < container.ports.size() ? container.ports[entry].size() : 0;
}
// Array j of entry r, or null.
inline double* ContainerArray(TPortBufferContainer& container, int32_t entry, int32_t index) noexcept
{
    if (index < 0 || index >= ContainerArrayCount(container, entry))
        return nullptr;
    return container.ports[entry][index].data();
}
