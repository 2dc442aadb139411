#include "lib.qtx/source/documents/audio_file_info.h"

#include <utility>

namespace {

TAudioFileInfoLookup& Lookup()
{
    static TAudioFileInfoLookup lookup;
    return lookup;
}

} // namespace

void SetAudioFileInfoLookup(TAudioFileInfoLookup lookup)
{
    Lookup() = std::move(lookup);
}

TAudioFileInfo GetAudioFileInfo(const QFileInfo& file)
{
    const TAudioFileInfoLookup& lookup = Lookup();
    return lookup ? lookup(file) : TAudioFileInfo();
}
