#pragma once

// TWaveFormatHeader: the WAVE format record of a RIFF file (the 18 bytes of
// WAVEFORMATEX, followed by extraSize bytes), kept as one malloc block as
// the file carries it, and the questions the opener asks of it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#pragma pack(push, 1)
struct TWaveFormatHeader
{
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(TWaveFormatHeader) == 18);

enum EWaveFormatTag : uint16_t {
    kWaveFormatPcm = 0x1,
    kWaveFormatMsAdpcm = 0x2,
    kWaveFormatFloat = 0x3,
    kWaveFormatALaw = 0x6,
    kWaveFormatMuLaw = 0x7,
    kWaveFormatOkiAdpcm = 0x17,
    kWaveFormatMpeg = 0x50,
    kWaveFormatMpegLayer3 = 0x55,
    kWaveFormatAac = 0x1610,
    kWaveFormatExtensible = 0xFFFE,
};

struct TFreeDeleter
{
    void operator()(void* memory) const noexcept { std::free(memory); }
};
using TWaveFormatHeaderPtr = std::unique_ptr<TWaveFormatHeader, TFreeDeleter>;

// A copy of a stored record of size bytes (the extra size cut to the bytes
// present; a record of 16 bytes gets extra size 0). Null when size < 16.
TWaveFormatHeaderPtr CopyWaveFormatHeader(const void* bytes, std::size_t size);
// A copy of a whole header (18 + extraSize bytes); null for null.
TWaveFormatHeaderPtr CloneWaveFormatHeader(const TWaveFormatHeader* header);
std::size_t WaveFormatHeaderSize(const TWaveFormatHeader& header);

// The 16-bit value after the 18 bytes (the MPEG layer field); 0 without it.
uint16_t WaveHeaderLayerField(const TWaveFormatHeader& header);
// PCM, float, a-law and u-law, also inside the extensible record: formats
// read without a decoder.
bool IsNativeWaveFormat(const TWaveFormatHeader& header);
// The TSamplePattern format word of a native header; 0 when the header is
// not native or its sizes do not fit together.
int32_t SampleFormatOfWaveHeader(const TWaveFormatHeader& header);
