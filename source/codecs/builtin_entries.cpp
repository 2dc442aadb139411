#include "source/codecs/builtin_entries.h"

#include "source/audio_files/audio_file_hooks.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/codecs/aiff_au/aiff_header.h"
#include "source/codecs/aiff_au/au_header.h"
#include "source/codecs/entry_reading.h"
#include "source/codecs/flac/flac_entry.h"
#include "source/codecs/flac/flac_wrapper.h"
#include "source/codecs/mp2/mp2_entry.h"
#include "source/codecs/mp3/mp3_entry.h"
#include "source/codecs/mp4/aac_entry.h"
#include "source/codecs/mp4/alac_entry.h"
#include "source/codecs/mp3/mp3_reading.h"
#include "source/codecs/ogg/ogg_vorbis_entry.h"
#include "source/codecs/ogg/vorbis_library.h"
#include "source/codecs/opus/opus_entry.h"
#include "source/codecs/wavpack/wavpack_entry.h"
#include "source/codecs/wma/wm_runtime.h"
#include "source/codecs/wma/wma_entry.h"

#include <array>

namespace {

// clang-format off
constexpr std::array<TBuiltInEntryDescription, 16> kDescriptions{{
    {1, 0, "sd2", 12, 0x04E3, 0x0A, 0, "Sound Designer II", "SDII", "sd2", "sd2", "Sound Designer II", true},
    {2, 0, "mp3", 8, 0x2C03, 0, 32, "MPEG-1 Layer 3 (MP3)", "MP3", "mp3", "mp3", "MPEG-1 Layer 3 (MP3)", true},
    {3, 0, "ogg", 16, 0x2803, 0, 64, "Ogg Vorbis", "Ogg", "ogg", "ogg", "Ogg Vorbis", true},
    {4, 0, "opus", 36, 0x280F, 0, 32, "Opus", "Opus", "opus", "opus", "Opus Audio", true},
    {5, 0, "flac", 33, 0x2C8F, 0x0B, 8, "FLAC", "Flac", "flac", "flac", "FLAC Lossless Audio Codec", true},
    {6, 0, "wma", 10, 0x280F, 0, 64, "Windows Media Audio (WMA)", "WMA", "wma", "wma|asf",
     "Windows Media Audio (WMA)", true},
    {6, 1, "wmv", 31, 0x2005, 0, 64, "Windows Media Video - Audio Track", "WMV", "wmv", "wmv",
     "Windows Media Video - Audio Track (WMV)", true},
    {7, 0, "mp2", 7, 0x2C03, 0, 32, "MPEG-1 Layer 2", "MP2", "mp2", "mp2|mpa|mpg|mus|m32|m44|m48", "MPEG-1 Layer 2",
     true},
    {8, 0, "WavPack", 25, 0x288F, 0x2B, -1, "WavPack", "WavPack", "wv", "wv", "WavPack", true},
    {9, 0, "aac", 27, 0x2803, 0, 32, "AAC (Advanced Audio Coding)", "AAC", "aac", "aac|mp4|m4a|m4b|m4r|3gp|latm|adts",
     "AAC (Advanced Audio Coding)", true},
    {10, 0, "caf", 32, 0xA005, 0, 32, "Core Audio Format", "CAF", "caf", "caf", "", false},
    {11, 0, "alac", 29, 0x3085, 0, 0, "Apple Lossless Audio Codec (ALAC)", "ALAC", "m4a", "m4a|m4p|alac",
     "Apple Lossless Audio Codec (ALAC)", true},
    {12, 0, "aiv", 34, 0x2005, 0, 32, "Audio in Video", "Audio", "mp4", "avi|qt|mov|mpg|mpeg|m1v|wmv|vob|asf|mp4",
     "Audio in Video", true},
    {13, 0, "adpcm", 18, 0x6403, 0, 2, "ADPCM (Microsoft)", "ADPCM (MS)", "adpcm", "adpcm", "ADPCM (Microsoft)", true},
    {14, 0, "adpcm", 20, 0x2403, 0, 2, "Dialogic VOX (ADPCM)", "VOX (ADPCM)", "vox", "vox", "Dialogic VOX (ADPCM)",
     true},
    {15, 0, "brv", 13, 0x3081, 0x0F, 8, "Brevane (BRV)", "BRV", "brv", "brv", "Lossless Compressed Audio Format", true},
}};
// clang-format on

} // namespace

std::span<const TBuiltInEntryDescription> BuiltInEntryDescriptions()
{
    return kDescriptions;
}

const TBuiltInEntryDescription* FindBuiltInEntryDescription(int32_t formatId)
{
    for (const TBuiltInEntryDescription& row : kDescriptions) {
        if (row.formatId == formatId)
            return &row;
    }
    return nullptr;
}

void FillEntryDescription(TFIO_PluginInfo& info, const TBuiltInEntryDescription& row)
{
    info.flags = row.flags;
    info.bitDepthMask = row.sampleFormats;
    info.declaredValue = row.writeSampleType;
    info.typeId = row.formatId;
    info.key = QByteArray(row.name);
    info.name = QString::fromUtf8(row.description);
    info.shortName = QString::fromUtf8(row.shortName);
    info.readDescriptionExtra.clear();
    info.writeDescriptionExtra.clear();
    info.readSuffixes = QString::fromUtf8(row.readExtensions);
    info.writeSuffixes = row.writes ? info.readSuffixes : QString();
    info.defaultSuffix = QString::fromUtf8(row.defaultExtension);
    info.longName = QString::fromUtf8(row.fullName);
}

std::span<const FIO_InitFunction> BuiltInEntryFunctions()
{
    // The codecs join this list in the order of the descriptions as they are built.
    static constexpr FIO_InitFunction kFunctions[] = {&Mp3FileFormatEntry, &OggVorbisEntry, &OpusEntry, &FlacEntry, &WmaFileTypeEntry,
                                                      &Mp2FileFormatEntry, &WavPackEntry, &AacEntry, &AlacEntry};
    return kFunctions;
}

void RegisterBuiltInFileFormatEntries()
{
    for (const FIO_InitFunction entryFunction : BuiltInEntryFunctions())
        RegisterFileFormatEntries(entryFunction);
}

void InstallCodecEntries()
{
    SetBuiltInFormatRegistration(&RegisterBuiltInFileFormatEntries);
    AudioFileHooks().readAiffHeader = &ReadAiffHeader;
    AudioFileHooks().readAuHeader = [](TAudioFile& file, const QString& path) { ReadAuHeader(file, path, true); };
    // The header is taken from the written file itself.
    AudioFileHooks().finishAiffHeader = [](TFile& file, int64_t dataBytes, const void*) {
        return FinishAiffFile(file, dataBytes);
    };
    AudioFileHooks().finishAuHeader = &FinishAuFile;
    AudioFileHooks().decodeThroughPlugin = &DecodeThroughEntry;
    AudioFileHooks().decodeMp3File = [](QWidget* parent, const QString& path, const TSamplePattern& pattern,
                                        const TWaveFormatHeader*, bool) {
        return DecodeMp3ToFile(parent, path, pattern, TProgressMonitor{});
    };
}

void EndCodecLibraries()
{
    UnloadVorbisLibraries();
    EndFlacWrapper();
    WmExitRuntime();
}
