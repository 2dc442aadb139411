#include "source/audio_engine/processing_load.h"

#include <atomic>
#include <memory>

namespace {

std::unique_ptr<TProcessingLoadRing>& LoadRingHolder()
{
    static std::unique_ptr<TProcessingLoadRing> ring = std::make_unique<TProcessingLoadRing>(kDefaultLoadRingLength);
    return ring;
}

} // namespace

TProcessingLoadRing& ProcessingLoadRing()
{
    return *LoadRingHolder();
}

void ConfigureProcessingLoadRing(int32_t length)
{
    LoadRingHolder() = std::make_unique<TProcessingLoadRing>(length);
}
