#pragma once

// The spectral playback settings that a running queue can be handed; the
// spectrum splitter and recombiner read the rest of them.

#include <cstdint>

class TSpectrumPluginSettings
{
public:
    virtual ~TSpectrumPluginSettings() = default;

    bool enabled = false;
    int32_t blockLength = 0;
    int32_t binCount = 0;
};

// The one-byte base of the elements that may take spectral input: whether
// the current pass wants it.
struct TSpectrumInputHelper
{
    uint8_t wantsSpectralInput = 0;
};
