#include "source/audio_objects/audio_object_streamer.h"

template class AAudioObjectStreamer<double>;
template class AAudioObjectStreamer<float>;
