#pragma once

// The display types of an audio-file editing control and the helpers that
// the window, its scenes and its controls share: the display tab of a type,
// the check of a type read from a stored view state, and the meta-type of
// the scene pointer. The tab mapping and the type check are pure; the
// one-time warning runs on the main thread.

#include <QtCore/QMetaType>

#include <atomic>
#include <cstdint>

// The archive tag "dis" of a stored view state holds one of these.
enum EWaveRepresentation : int32_t {
    kWaveformDisplay = 0,    // "Waveform"
    kSpectrogramDisplay = 1, // "Spectrogram"
    kWaveletDisplay = 2,     // constant-Q
    kRainbowDisplay = 4,     // "Rainbow"
};

// The display tabs, in this order: waveform, rainbow waveform, spectrogram.
// Any other type gives tab 0 and, the first time in a run, a warning.
int32_t WaveTabIndex(int32_t displayType);

// A stored display type reopens as itself when it is 1 or 4, and as the
// waveform otherwise (a stored wavelet display included).
int32_t NormalizeStoredDisplayType(int32_t displayType);

// Registers the scene pointer type under its own name ("TWaveScene*" for
// the scene) on first use and caches the id; later calls return at once.
template <typename TScene>
int32_t ScenePointerMetaTypeId()
{
    static std::atomic<int32_t> cachedId{0};
    if (const int32_t id = cachedId.load(std::memory_order_acquire))
        return id;
    const int32_t id = qRegisterMetaType<TScene*>();
    cachedId.store(id, std::memory_order_release);
    return id;
}
