#pragma once

// The spectral playback settings that a running queue can be handed; the
// spectrum splitter and recombiner read the rest of them.

class TSpectrumPluginSettings
{
public:
    virtual ~TSpectrumPluginSettings() = default;

    bool enabled = false;
};
