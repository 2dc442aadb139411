#include "lib.qtx/source/audio_formats/wave_open_arguments.h"

#include "foundation/containers/any.h"

static_assert(sizeof(TWaveOpenArguments) <= TAny::kInlineSize, "the arguments live inside the holder");

void WrapWaveOpenArguments(TAny& holder, const TWaveOpenArguments& arguments)
{
    holder = arguments;
}
