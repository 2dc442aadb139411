#include "source/wave_view/display_types.h"

#include "foundation/logging/warn_once.h"

namespace {

std::atomic<bool> displayTypesTabWarned{false};

} // namespace

int32_t WaveTabIndex(int32_t displayType)
{
    switch (displayType) {
    case kWaveformDisplay:
        return 0;
    case kRainbowDisplay:
        return 1;
    case kSpectrogramDisplay:
        return 2;
    default:
        // The controls have no wavelet tab; one warning tells of a caller that asks.
        WarnOnce(displayTypesTabWarned, "WaveTabIndex", 60);
        return 0;
    }
}

int32_t NormalizeStoredDisplayType(int32_t displayType)
{
    return displayType == kSpectrogramDisplay || displayType == kRainbowDisplay ? displayType : kWaveformDisplay;
}
