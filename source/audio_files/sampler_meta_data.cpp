#include "source/audio_files/sampler_meta_data.h"

void TSamplerMetaData::scaleLoops(double ratio)
{
    if (ratio == 1.0)
        return;
    for (TSamplerLoop& loop : loops) {
        if (loop.start < 0)
            continue;
        loop.start = int64_t(double(loop.start) * ratio);
        loop.end = int64_t(double(loop.end) * ratio);
    }
}
