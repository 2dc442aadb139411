#include "source/audio_engine/engine_state.h"

TAudioEngineState& AudioEngineState()
{
    static TAudioEngineState state;
    return state;
}
