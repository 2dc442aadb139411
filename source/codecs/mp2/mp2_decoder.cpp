#include "source/codecs/mp2/mp2_decoder.h"

#include "source/codecs/mp2/mp2_frame_header.h"
#include "source/codecs/mp2/mp2_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int32_t kInputCapacity = 4096;
constexpr int32_t kOutputCapacity = 32768;

// kbit/s of Layer I by version (1: MPEG-1, 0: lower sampling frequencies).
constexpr int32_t kLayerOneBitRates[2][15] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}};
constexpr int32_t kLayerThreeBitRates[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};

// The stream's fields and what follows from them.
struct THeader : TMp2FrameHeader
{
    int32_t bitRate = 0; // kbit/s
    int32_t sampleRate = 0;
    int32_t frameLength = 0;
};

// Reads past the frame's end give 0 bits and leave the position.
class TBitReader
{
public:
    TBitReader(const uint8_t* bytes, int32_t length)
        : m_bytes(bytes)
        , m_bits(int64_t(length) * 8)
    {
    }
    uint32_t read(int32_t count)
    {
        if (count <= 0 || m_position + count > m_bits)
            return 0;
        uint32_t value = 0;
        for (int32_t i = 0; i < count; ++i, ++m_position)
            value = (value << 1) | ((m_bytes[m_position >> 3] >> (7 - (m_position & 7))) & 1u);
        return value;
    }
    void skip(int32_t count) { m_position = std::min<int64_t>(m_position + count, m_bits); }

private:
    const uint8_t* m_bytes;
    int64_t m_bits;
    int64_t m_position = 0;
};

// A header at the front, or false; a Layer III header counts (the caller refuses it).
bool ParseHeader(const uint8_t* bytes, int32_t count, THeader& header)
{
    if (count < 4 || bytes[0] != 0xFF || bytes[1] < 0xF0)
        return false;
    const int32_t layerBits = (bytes[1] >> 1) & 3;
    if (layerBits == 0)
        return false;
    header.version = (bytes[1] >> 3) & 1;
    header.layer = 4 - layerBits;
    header.errorProtection = (bytes[1] & 1) ? 0 : 1;
    header.bitRateIndex = bytes[2] >> 4;
    header.samplingIndex = (bytes[2] >> 2) & 3;
    header.padding = (bytes[2] >> 1) & 1;
    header.privateBit = bytes[2] & 1;
    header.mode = bytes[3] >> 6;
    header.modeExtension = (bytes[3] >> 4) & 3;
    header.copyright = (bytes[3] >> 3) & 1;
    header.original = (bytes[3] >> 2) & 1;
    header.emphasis = bytes[3] & 3;
    if (header.bitRateIndex == 0 || header.bitRateIndex == 15 || header.samplingIndex == 3)
        return false;
    if (header.layer == 1)
        header.bitRate = kLayerOneBitRates[header.version][header.bitRateIndex];
    else if (header.layer == 3 && header.version == 1)
        header.bitRate = kLayerThreeBitRates[header.bitRateIndex];
    else
        header.bitRate = Mp2BitRate(header.version, header.bitRateIndex);
    header.sampleRate = Mp2SamplingFrequency(header.version, header.samplingIndex);
    header.frameLength = header.layer == 1 ? 4 * (12000 * header.bitRate / header.sampleRate + header.padding)
                                           : 144000 * header.bitRate / header.sampleRate + header.padding;
    return header.frameLength >= 4;
}

// The synthesis window positions of each ring offset, output sample and tap.
struct TSynthesisIndex
{
    std::array<std::array<std::array<uint16_t, 16>, 32>, 16> ring{};
};

const TSynthesisIndex& SynthesisIndex()
{
    static const TSynthesisIndex index = [] {
        TSynthesisIndex t;
        for (int32_t o = 0; o < 16; ++o) {
            const int32_t offset = o * 64;
            for (int32_t i = 0; i < 32; ++i) {
                for (int32_t j = 0; j < 16; ++j) {
                    const int32_t m = j / 2;
                    t.ring[o][i][j] = uint16_t((offset + 128 * m + (j % 2 ? 96 : 0) + i) % 1024);
                }
            }
        }
        return t;
    }();
    return index;
}

} // namespace

struct TMp2DecoderState
{
    uint8_t input[kInputCapacity];
    int32_t held = 0;
    bool endOfInput = false;
    int16_t output[kOutputCapacity / 2];
    int32_t outputSamples = 0;
    double ring[2][1024];
    int32_t ringOffset = 64;
    int32_t tableNumber = -1;
};

namespace {

void Synthesize(TMp2DecoderState& state, int32_t channel, const double* subbands, int16_t* out, int32_t stride)
{
    if (channel == 0)
        state.ringOffset = (state.ringOffset - 64 + 1024) % 1024;
    double* v = state.ring[channel];
    const auto& n = Mp2SynthesisMatrix();
    for (int32_t i = 0; i < 64; ++i) {
        double sum = 0.0;
        for (int32_t k = 0; k < 32; ++k)
            sum += n[i][k] * subbands[k];
        v[(state.ringOffset + i) % 1024] = sum;
    }
    const auto& window = Mp2SynthesisWindow();
    const auto& index = SynthesisIndex().ring[state.ringOffset / 64];
    for (int32_t i = 0; i < 32; ++i) {
        double sum = 0.0;
        for (int32_t j = 0; j < 16; ++j)
            sum += window[32 * j + i] * v[index[i][j]];
        const double scaled = std::floor(sum * 32768.0 + 0.5);
        out[i * stride] = int16_t(std::clamp(scaled, -32768.0, 32767.0));
    }
}

double RequantiseLayerOne(uint32_t code, int32_t bits)
{
    const uint32_t half = 1u << (bits - 1);
    const double fraction = double(code & (half - 1)) / double(half) + ((code & half) ? 0.0 : -1.0) + 1.0 / half;
    return fraction * double(1u << bits) / double((1u << bits) - 1);
}

double RequantiseLayerTwo(uint32_t code, const TMp2AllocationStep& step)
{
    int32_t n = 0;
    while ((1 << n) < step.steps)
        ++n;
    const uint32_t half = 1u << (n - 1);
    const double fraction = double(code & (half - 1)) / double(half) + ((code & half) ? 0.0 : -1.0);
    return (fraction + Mp2RequantiserD(step.quantiserClass)) * Mp2RequantiserC(step.quantiserClass);
}

void DecodeLayerOne(TMp2DecoderState& state, const THeader& header, TBitReader& bits, int32_t channels)
{
    const int32_t bound = header.mode == 1 ? Mp2JointStereoBound(header.modeExtension) : 32;
    int32_t allocation[2][32] = {};
    int32_t scale[2][32] = {};
    for (int32_t sb = 0; sb < 32; ++sb) {
        if (sb < bound) {
            for (int32_t ch = 0; ch < channels; ++ch)
                allocation[ch][sb] = int32_t(bits.read(4));
        } else {
            allocation[0][sb] = allocation[1][sb] = int32_t(bits.read(4));
        }
    }
    for (int32_t sb = 0; sb < 32; ++sb) {
        for (int32_t ch = 0; ch < channels; ++ch)
            scale[ch][sb] = allocation[ch][sb] ? int32_t(bits.read(6)) : 63;
    }
    for (int32_t row = 0; row < 12; ++row) {
        double values[2][32] = {};
        for (int32_t sb = 0; sb < 32; ++sb) {
            if (sb < bound) {
                for (int32_t ch = 0; ch < channels; ++ch) {
                    if (allocation[ch][sb] == 15)
                        continue; // a forbidden value: silence
                    if (const int32_t n = allocation[ch][sb] ? allocation[ch][sb] + 1 : 0)
                        values[ch][sb] = RequantiseLayerOne(bits.read(n), n) * Mp2Scalefactor(scale[ch][sb]);
                }
            } else if (allocation[0][sb] && allocation[0][sb] != 15) {
                const int32_t n = allocation[0][sb] + 1;
                const double value = RequantiseLayerOne(bits.read(n), n);
                for (int32_t ch = 0; ch < channels; ++ch)
                    values[ch][sb] = value * Mp2Scalefactor(scale[ch][sb]);
            }
        }
        const int32_t group = row / 3;
        const int32_t inGroup = row % 3;
        for (int32_t ch = 0; ch < channels; ++ch) {
            int16_t* out = state.output + (group * 96 + inGroup * 32) * channels + ch;
            Synthesize(state, ch, values[ch], out, channels);
        }
    }
    state.outputSamples = 384 * channels;
}

void DecodeLayerTwo(TMp2DecoderState& state, const THeader& header, TBitReader& bits, int32_t channels)
{
    int32_t number = 4;
    if (header.version == 1) {
        const int32_t khz = header.sampleRate / 1000;
        number = Mp2ChooseAllocationTable(1, header.bitRate / (channels == 1 ? 1 : 2), khz);
    }
    state.tableNumber = number;
    const TMp2AllocationTable& table = Mp2AllocationTable(number);
    const int32_t limit = table.subbandLimit;
    const int32_t bound = header.mode == 1 ? std::min(Mp2JointStereoBound(header.modeExtension), limit) : limit;
    int32_t allocation[2][32] = {};
    int32_t selection[2][32] = {};
    int32_t scale[2][3][32];
    std::fill(&scale[0][0][0], &scale[0][0][0] + 2 * 3 * 32, 63);
    for (int32_t sb = 0; sb < limit; ++sb) {
        if (sb < bound) {
            for (int32_t ch = 0; ch < channels; ++ch)
                allocation[ch][sb] = int32_t(bits.read(table.allocationBits[sb]));
        } else {
            allocation[0][sb] = allocation[1][sb] = int32_t(bits.read(table.allocationBits[sb]));
        }
    }
    for (int32_t sb = 0; sb < limit; ++sb) {
        for (int32_t ch = 0; ch < channels; ++ch) {
            if (allocation[ch][sb])
                selection[ch][sb] = int32_t(bits.read(2));
        }
    }
    for (int32_t sb = 0; sb < limit; ++sb) {
        for (int32_t ch = 0; ch < channels; ++ch) {
            if (!allocation[ch][sb])
                continue;
            int32_t* s = nullptr;
            switch (selection[ch][sb]) {
            case 0:
                for (int32_t part = 0; part < 3; ++part)
                    scale[ch][part][sb] = int32_t(bits.read(6));
                break;
            case 1:
                scale[ch][0][sb] = scale[ch][1][sb] = int32_t(bits.read(6));
                scale[ch][2][sb] = int32_t(bits.read(6));
                break;
            case 2:
                s = &scale[ch][0][sb];
                *s = int32_t(bits.read(6));
                scale[ch][1][sb] = scale[ch][2][sb] = *s;
                break;
            default:
                scale[ch][0][sb] = int32_t(bits.read(6));
                scale[ch][1][sb] = scale[ch][2][sb] = int32_t(bits.read(6));
                break;
            }
        }
    }
    for (int32_t granule = 0; granule < 12; ++granule) {
        double values[2][3][32] = {};
        const int32_t part = granule / 4;
        for (int32_t sb = 0; sb < limit; ++sb) {
            const int32_t decodedChannels = sb < bound ? channels : 1;
            for (int32_t ch = 0; ch < decodedChannels; ++ch) {
                const int32_t index = allocation[ch][sb];
                if (!index)
                    continue;
                const TMp2AllocationStep& step = table.steps[sb][index];
                if (step.steps == 0)
                    continue;
                uint32_t codes[3];
                if (step.grouping == 1) {
                    uint32_t v = bits.read(step.bits);
                    for (uint32_t& code : codes) {
                        code = v % uint32_t(step.steps);
                        v /= uint32_t(step.steps);
                    }
                } else {
                    for (uint32_t& code : codes)
                        code = bits.read(step.bits);
                }
                for (int32_t sample = 0; sample < 3; ++sample) {
                    const double value = RequantiseLayerTwo(codes[sample], step);
                    if (sb < bound) {
                        values[ch][sample][sb] = value * Mp2Scalefactor(scale[ch][part][sb]);
                    } else {
                        for (int32_t c = 0; c < channels; ++c)
                            values[c][sample][sb] = value * Mp2Scalefactor(scale[c][part][sb]);
                    }
                }
            }
        }
        for (int32_t sample = 0; sample < 3; ++sample) {
            for (int32_t ch = 0; ch < channels; ++ch) {
                int16_t* out = state.output + (granule * 96 + sample * 32) * channels + ch;
                Synthesize(state, ch, values[ch][sample], out, channels);
            }
        }
    }
    state.outputSamples = kMp2FrameSamples * channels;
}

} // namespace

TMp2DecoderState* Mp2Dec_Create()
{
    auto* state = new (std::nothrow) TMp2DecoderState;
    if (!state)
        return nullptr;
    std::memset(state->ring, 0, sizeof(state->ring));
    Mp2SynthesisWindow(); // the tables, before the first frame
    SynthesisIndex();
    return state;
}

void Mp2Dec_Free(TMp2DecoderState* state)
{
    delete state;
}

int32_t Mp2Dec_SetEndOfInput(TMp2DecoderState* state)
{
    if (state)
        state->endOfInput = true;
    return 1;
}

int32_t Mp2Dec_Feed(TMp2DecoderState* state, const uint8_t* bytes, int32_t count)
{
    if (!state || !bytes || count <= 0)
        return 0;
    const int32_t taken = std::min(count, kInputCapacity - state->held);
    std::memcpy(state->input + state->held, bytes, size_t(taken));
    state->held += taken;
    return taken;
}

int32_t Mp2Dec_Decode(TMp2DecoderState* state, uint8_t* output, int32_t capacity, int32_t* written)
{
    if (written)
        *written = 0;
    if (!state)
        return -1;
    try {
        if (state->held == 0)
            return -1;
        const bool waiting = !state->endOfInput && state->held < kInputCapacity;
        THeader header;
        if (!ParseHeader(state->input, state->held, header))
            return waiting ? 0 : -1;
        if (header.frameLength > state->held)
            return waiting ? 0 : -1;
        if (header.layer == 3)
            return -1;
        const int32_t channels = header.mode == 3 ? 1 : 2;
        const int32_t samples = header.layer == 1 ? 384 : kMp2FrameSamples;
        if (!output || capacity < samples * channels * 2)
            return -1;
        TBitReader bits(state->input, header.frameLength);
        bits.skip(32);
        if (header.errorProtection)
            bits.skip(16); // a damaged frame is decoded all the same
        if (header.layer == 1)
            DecodeLayerOne(*state, header, bits, channels);
        else
            DecodeLayerTwo(*state, header, bits, channels);
        for (int32_t i = 0; i < state->outputSamples; ++i) {
            const int16_t sample = state->output[i];
            output[2 * i] = uint8_t(sample & 0xFF);
            output[2 * i + 1] = uint8_t((uint16_t(sample) >> 8) & 0xFF);
        }
        if (written)
            *written = state->outputSamples * 2;
        state->held -= header.frameLength;
        std::memmove(state->input, state->input + header.frameLength, size_t(state->held));
        return samples;
    } catch (...) {
        return -1;
    }
}
