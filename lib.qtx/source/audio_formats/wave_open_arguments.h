#pragma once

// TWaveOpenArguments: the open options of the audio-file document type as
// the raw-file opening fills them. They travel to the document type in a
// TAny, the type-erased holder its open-with-arguments takes; the record
// is copied bit for bit and owns nothing. Montage sources and the file
// browser wrap theirs the same way.

#include <cstdint>
#include <type_traits>

class TAny;
class TSpecialAudioFileConfig;

struct TWaveOpenArguments
{
    // Not owned: the caller keeps it alive until the open returns.
    const TSpecialAudioFileConfig* rawConfig = nullptr;
    int32_t value = 0;
    // Read by the document type; a raw-file open sets the last one.
    uint8_t options[4] = {0, 0, 0, 1};
    uint8_t extra = 0;
};
static_assert(sizeof(TWaveOpenArguments) == 24, "the record the document type reads is 24 bytes");
static_assert(std::is_trivially_copyable_v<TWaveOpenArguments>);

// Replaces what the holder held by a copy of the arguments.
void WrapWaveOpenArguments(TAny& holder, const TWaveOpenArguments& arguments);
