#include "source/codecs/codec_hooks.h"

TCodecHooks& CodecHooks()
{
    static TCodecHooks hooks;
    return hooks;
}
