#include "source/audio_files/formats/track_number.h"

#include "source/audio_files/audio_file_hooks.h"
#include "source/audio_files/formats/file_runtime_format.h"

std::optional<int64_t> TrackNumberOf(const TFileFormatSpec& spec)
{
    switch (spec.fileType) {
    case 3: // WAV
    case 8: // MPEG Layer 3
    case 27: // AAC
        break;
    default:
        return std::nullopt;
    }
    const auto read = AudioFileHooks().readTrackNumber;
    if (!read)
        return std::nullopt;
    return read(spec.properties.attributeBytes);
}
