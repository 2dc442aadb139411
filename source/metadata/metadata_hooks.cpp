#include "source/metadata/metadata_hooks.h"

#include "source/metadata/wave/wave_reader.h"
#include "source/metadata/wave/wave_writer.h"
#include "source/audio_files/audio_file_hooks.h"

TMetaDataHooks& MetaDataHooks()
{
    static TMetaDataHooks hooks;
    return hooks;
}

void InstallMetaDataFileHooks()
{
    TAudioFileHooks& hooks = AudioFileHooks();
    hooks.readWaveInfo = &ReadWaveInfoForFileLayer;
    hooks.finishWaveHeader = &FinishWaveHeaderForFileLayer;
}
