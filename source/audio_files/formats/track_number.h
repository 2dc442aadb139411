#pragma once

// The track number stored in an audio file's metadata, for sorting files
// that are inserted together and marking those without one.

#include <cstdint>
#include <optional>

class TFileFormatSpec;

// WAV, MPEG Layer 3 and AAC files keep their metadata as RIFF-style chunks;
// their track number is what the metadata layer reads from the attribute
// bytes. Every other type, and every file while the metadata layer has not
// installed its reader, has none.
std::optional<int64_t> TrackNumberOf(const TFileFormatSpec& spec);
