#include "source/audio_files/audio_file_hooks.h"

TAudioFileHooks& AudioFileHooks()
{
    static TAudioFileHooks hooks;
    return hooks;
}
