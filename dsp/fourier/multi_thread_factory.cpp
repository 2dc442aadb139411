#include "dsp/fourier/multi_thread_factory.h"

namespace Halvorn::Spectral {

MultiThreadFactoryFunction& MultiThreadFactory()
{
    static MultiThreadFactoryFunction factory = [] { return new DSP::Tool::NoMultiThread; };
    return factory;
}

} // namespace Halvorn::Spectral
