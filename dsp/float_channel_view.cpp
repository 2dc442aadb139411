#include "dsp/float_channel_view.h"

#include "dsp/shared_scratch.h"
#include "dsp/vector/vector_conversion.h"

void TFloatChannelView::initialise(void* callerPointer, const double* const* sourceChannels, int32_t channelCount,
                                   int32_t frameCount)
{
    converted = nullptr;
    state = -1;
    source = sourceChannels;
    readiness = sourceChannels ? 0 : -1;
    channels = channelCount;
    frames = frameCount;
    caller = callerPointer;
}

float** TFloatChannelView::floatChannels()
{
    if (state < 0 || state < readiness) {
        if (source) {
            TSampleBuffer<float>& scratch = ThreadScratchBuffers().floats[0].buffer;
            scratch.setSize(channels, frames);
            float* const* pointers = scratch.channelPointers();
            ChannelsDoubleToFloat(source, pointers, channels, frames);
            converted = const_cast<float**>(pointers);
            state = readiness;
        } else {
            converted = nullptr;
            state = 0;
        }
    }
    return converted;
}
