#include "source/audio_process/block_processor.h"

#include <cstring>

EProcessResult TJustCopyProcessor::process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                                           EProcessInput flag)
{
    if (flag != kBlock)
        return kFinished;
    output.setSize(output.channelCount(), input.frameCount);
    const int32_t channels = std::min(input.channelCount, output.channelCount());
    for (int32_t c = 0; c < channels; ++c)
        std::memcpy(output.channel(c), input.channels[c], sizeof(double) * size_t(input.frameCount));
    return kOutputReady;
}
