#include "source/audio_files/audio_file_hooks.h"

#include "source/audio_files/opening/plugin_decoding.h"

TAudioFileHooks& AudioFileHooks()
{
    static TAudioFileHooks hooks;
    // The file layer decodes plug-in formats itself; the layers above may
    // replace it.
    static const bool defaultsSet = [] {
        hooks.decodeThroughPlugin = &DecodeThroughPlugin;
        return true;
    }();
    (void)defaultsSet;
    return hooks;
}
