#pragma once

// The spectral playback settings that a running queue can be handed: the
// spectrum editor's selection as per-block gain masks, and the values the
// spectral elements of a pass share. Also the spectrum editor's processing
// mode, a process-wide value the editor sets on the main thread.

#include <atomic>
#include <cstdint>
#include <vector>

class TSpectrumSplitterAddon;

class TSpectrumPluginSettings
{
public:
    TSpectrumPluginSettings() = default;
    TSpectrumPluginSettings(const TSpectrumPluginSettings&) = delete;
    TSpectrumPluginSettings& operator=(const TSpectrumPluginSettings&) = delete;
    virtual ~TSpectrumPluginSettings() = default;

    bool enabled = false;
    int32_t blockLength = 0; // the transform length
    int32_t binCount = 0; // gains per channel of a mask frame
    // The selection: mask frame i holds binCount gains per channel, channel
    // after channel, for block i of the pass; empty: no selection.
    std::vector<std::vector<float>> maskFrames;
    // The splitter of the current pass writes itself here for the recombiner.
    mutable std::atomic<TSpectrumSplitterAddon*> splitter{nullptr};
};

// The one-byte base of the elements that may take spectral input: whether
// the current pass wants it.
struct TSpectrumInputHelper
{
    uint8_t wantsSpectralInput = 0;
};

// The spectrum editor's processing mode (0 none, 1, 2), valid once set;
// while not valid the default is answered. Under one process-wide mutex.
void SetSpectrumEditorProcessingMode(int32_t mode);
int32_t SpectrumEditorProcessingMode(int32_t defaultMode);
void ClearSpectrumEditorProcessingMode();
bool IsSpectrumEditorProcessingModeValid();
