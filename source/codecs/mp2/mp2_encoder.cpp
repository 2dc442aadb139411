#include "source/codecs/mp2/mp2_codec_entries.h"
#include "source/codecs/mp2/mp2_decoder.h"
#include "source/codecs/mp2/mp2_encoder_state.h"

#include "dsp/fourier/fft_complex.h"
#include "dsp/vector/vector_arithmetic.h"
#include "foundation/threads/global_context_mutex.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kScalefactorCount[4] = {3, 2, 1, 2};

// 123 keep all; 122 index2 := index1; 133 index1 := index2; 113 index1 :=
// index0; 111 index1, index2 := index0; 222 index0, index2 := index1; 333
// index0, index1 := index2; 444 index0 := min(index0, index2), then the
// other two := index0.
constexpr int32_t kSelectionPattern[5][5] = {
    {123, 122, 122, 133, 123}, {113, 111, 111, 444, 113}, {111, 111, 111, 333, 113},
    {222, 222, 222, 333, 123}, {123, 122, 122, 133, 123},
};

int32_t DifferenceClass(int32_t d)
{
    if (d <= -3)
        return 0;
    if (d < 0)
        return 1;
    if (d == 0)
        return 2;
    if (d < 3)
        return 3;
    return 4;
}

int32_t ScalefactorIndex(double value)
{
    if (value > 2.0)
        return 0;
    for (int32_t i = 62; i >= 0; --i) {
        if (value <= Mp2Scalefactor(i))
            return i;
    }
    return 0;
}

int32_t LargestIndex(const TMp2AllocationTable& table, int32_t sb)
{
    int32_t last = 0;
    for (int32_t a = 1; a < 16; ++a) {
        if (table.steps[sb][a].steps != 0)
            last = a;
    }
    return last;
}

int32_t StepBits(const TMp2AllocationTable& table, int32_t sb, int32_t a)
{
    if (a <= 0)
        return 0;
    const TMp2AllocationStep& step = table.steps[sb][a];
    return 12 * step.grouping * step.bits;
}

double StepSnr(const TMp2AllocationTable& table, int32_t sb, int32_t a)
{
    return a <= 0 ? Mp2SignalToNoise(0) : Mp2SignalToNoise(table.steps[sb][a].quantiserClass + 1);
}

void UpdateCrc(uint16_t& crc, uint32_t value, int32_t bits)
{
    for (int32_t i = bits - 1; i >= 0; --i) {
        const bool data = (value >> i) & 1u;
        const bool top = (crc & 0x8000) != 0;
        crc = uint16_t(crc << 1);
        if (top != data)
            crc ^= 0x8005;
    }
}

int32_t AllocationFieldBits(const TMp2EncoderState& s, int32_t bound)
{
    int32_t bits = 0;
    for (int32_t sb = 0; sb < s.subbandLimit; ++sb)
        bits += s.table->allocationBits[sb] * (sb < bound ? s.channelsInFrame : 1);
    return bits;
}

// Bits a frame needs so that no quantisation noise rises above the masking.
int32_t BitsForNoAudibleNoise(const TMp2EncoderState& s, int32_t bound)
{
    const TMp2AllocationTable& table = *s.table;
    int32_t bits = 32 + (s.header.errorProtection ? 16 : 0) + AllocationFieldBits(s, bound);
    for (int32_t sb = 0; sb < s.subbandLimit; ++sb) {
        const int32_t width = table.allocationBits[sb];
        const int32_t last = (1 << width) - 2;
        const int32_t coded = sb < bound ? s.channelsInFrame : 1;
        for (int32_t ch = 0; ch < coded; ++ch) {
            int32_t a = 0;
            while (a < last && StepSnr(table, sb, a) - s.smr[ch][sb] < 0.0)
                ++a;
            if (sb >= bound && s.channelsInFrame == 2) {
                while (a < last && StepSnr(table, sb, a) - s.smr[1][sb] < 0.0)
                    ++a;
            }
            if (a > 0) {
                bits += StepBits(table, sb, a) + 2 + 6 * kScalefactorCount[s.selection[ch][sb]];
                if (sb >= bound && s.channelsInFrame == 2)
                    bits += 2 + 6 * kScalefactorCount[s.selection[1][sb]];
            }
        }
    }
    return bits;
}

// The iterative allocation; returns the bits left over.
int32_t AllocateBits(TMp2EncoderState& s, int32_t availableBits, int32_t bound)
{
    const TMp2AllocationTable& table = *s.table;
    int32_t available = availableBits - AllocationFieldBits(s, bound) - 32 - (s.crcBitsFixed > 0 ? 16 : 0);
    double margin[2][32];
    int32_t used[2][32] = {};
    for (int32_t ch = 0; ch < 2; ++ch) {
        for (int32_t sb = 0; sb < 32; ++sb) {
            s.allocation[ch][sb] = 0;
            margin[ch][sb] = -s.smr[ch][sb];
        }
    }
    int32_t spent = 0;
    const bool twoChannels = s.channelsInFrame == 2;
    for (;;) {
        int32_t bestSb = -1, bestCh = -1;
        double smallest = 0.0;
        for (int32_t sb = 0; sb < s.subbandLimit; ++sb) {
            const int32_t coded = sb < bound ? s.channelsInFrame : 1;
            for (int32_t ch = 0; ch < coded; ++ch) {
                if (used[ch][sb] == 2)
                    continue;
                if (bestSb < 0 || margin[ch][sb] < smallest) {
                    smallest = margin[ch][sb];
                    bestSb = sb;
                    bestCh = ch;
                }
            }
        }
        if (bestSb < 0)
            break;
        const int32_t sb = bestSb, ch = bestCh;
        const int32_t current = s.allocation[ch][sb];
        const int32_t next = current + 1;
        const bool above = sb >= bound && twoChannels;
        int32_t cost = StepBits(table, sb, next) - (used[ch][sb] ? StepBits(table, sb, current) : 0);
        if (!used[ch][sb]) {
            cost += 2 + 6 * kScalefactorCount[s.selection[ch][sb]];
            if (above)
                cost += 2 + 6 * kScalefactorCount[s.selection[1][sb]];
        }
        if (table.steps[sb][next].steps != 0 && spent + cost <= available) {
            spent += cost;
            s.allocation[ch][sb] = next;
            used[ch][sb] = next >= LargestIndex(table, sb) ? 2 : 1;
            margin[ch][sb] = StepSnr(table, sb, next) - s.smr[ch][sb];
        } else {
            used[ch][sb] = 2;
        }
        if (above) {
            s.allocation[1][sb] = s.allocation[0][sb];
            used[1][sb] = used[0][sb];
            margin[1][sb] = StepSnr(table, sb, s.allocation[0][sb]) - s.smr[1][sb];
        }
    }
    for (int32_t sb = s.subbandLimit; sb < 32; ++sb)
        s.allocation[0][sb] = s.allocation[1][sb] = 0;
    return available - spent;
}

void AnalysisFilter(TMp2EncoderState& s)
{
    const auto& window = Mp2AnalysisWindow();
    const auto& matrix = Mp2AnalysisMatrix();
    double z[512];
    double y[64];
    for (int32_t part = 0; part < 3; ++part) {
        for (int32_t granule = 0; granule < 12; ++granule) {
            for (int32_t ch = 0; ch < s.channelsInFrame; ++ch) {
                const float* x = s.frame[ch].data() + (part * 12 + granule) * 32;
                std::array<double, 512>& ring = s.ring[ch];
                int32_t& offset = s.ringOffset[ch];
                for (int32_t n = 0; n < 32; ++n)
                    ring[size_t(offset + 31 - n)] = double(x[n]);
                // The ring in two contiguous stretches from the offset on.
                const int32_t first = 512 - offset;
                VectorMultiply(window.data(), ring.data() + offset, z, first);
                VectorMultiply(window.data() + first, ring.data(), z + first, offset);
                offset = (offset - 32 + 512) % 512;
                for (int32_t k = 0; k < 64; ++k) {
                    double sum = 0.0;
                    for (int32_t j = 0; j < 8; ++j)
                        sum += z[k + 64 * j];
                    y[k] = sum;
                }
                for (int32_t i = 0; i < 32; ++i) {
                    double sum = 0.0;
                    for (int32_t k = 0; k < 64; ++k)
                        sum += matrix[i][k] * y[k];
                    s.subband[ch][part][granule][i] = sum;
                }
            }
        }
    }
}

void ComputeScalefactors(TMp2EncoderState& s)
{
    for (int32_t ch = 0; ch < s.channelsInFrame; ++ch) {
        for (int32_t sb = 0; sb < 32; ++sb) {
            int32_t smallestIndex = 63;
            for (int32_t part = 0; part < 3; ++part) {
                int32_t index = 63;
                if (sb < s.subbandLimit) {
                    double largest = 0.0;
                    for (int32_t g = 0; g < 12; ++g)
                        largest = std::max(largest, std::abs(s.subband[ch][part][g][sb]));
                    index = ScalefactorIndex(largest);
                }
                s.scaleIndex[ch][part][sb] = index;
                smallestIndex = std::min(smallestIndex, index);
            }
            s.largestScale[ch][sb] = sb < s.subbandLimit ? Mp2Scalefactor(smallestIndex) : 1e-20;
        }
    }
    if (s.actualMode == 1 && s.channelsInFrame == 2) {
        for (int32_t part = 0; part < 3; ++part) {
            for (int32_t sb = 0; sb < 32; ++sb) {
                double largest = 0.0;
                for (int32_t g = 0; g < 12; ++g) {
                    const double value = sb < s.subbandLimit
                        ? (s.subband[0][part][g][sb] + s.subband[1][part][g][sb]) / 2.0
                        : 0.0;
                    s.joint[part][g][sb] = value;
                    largest = std::max(largest, std::abs(value));
                }
                s.jointScaleIndex[part][sb] = sb < s.subbandLimit ? ScalefactorIndex(largest) : 63;
            }
        }
    }
}

void SelectScalefactors(TMp2EncoderState& s)
{
    for (int32_t ch = 0; ch < s.channelsInFrame; ++ch) {
        for (int32_t sb = 0; sb < s.subbandLimit; ++sb) {
            int32_t* index = &s.scaleIndex[ch][0][sb];
            int32_t& i0 = s.scaleIndex[ch][0][sb];
            int32_t& i1 = s.scaleIndex[ch][1][sb];
            int32_t& i2 = s.scaleIndex[ch][2][sb];
            static_cast<void>(index);
            switch (kSelectionPattern[DifferenceClass(i0 - i1)][DifferenceClass(i1 - i2)]) {
            case 123: s.selection[ch][sb] = 0; break;
            case 122: s.selection[ch][sb] = 3; i2 = i1; break;
            case 133: s.selection[ch][sb] = 3; i1 = i2; break;
            case 113: s.selection[ch][sb] = 1; i1 = i0; break;
            case 111: s.selection[ch][sb] = 2; i1 = i2 = i0; break;
            case 222: s.selection[ch][sb] = 2; i0 = i2 = i1; break;
            case 333: s.selection[ch][sb] = 2; i0 = i1 = i2; break;
            default: s.selection[ch][sb] = 2; i0 = std::min(i0, i2); i1 = i2 = i0; break;
            }
        }
    }
}

uint32_t Quantise(double sample, double scale, const TMp2AllocationStep& step)
{
    const double d = sample / scale * Mp2QuantiserA(step.quantiserClass) + Mp2QuantiserB(step.quantiserClass);
    int32_t n = 1;
    while (n < step.steps)
        n <<= 1;
    const double half = n / 2;
    const double code = d >= 0.0 ? half + std::floor(half * d) : std::floor(half * (d + 1.0));
    // A value at or beyond its scalefactor would fall outside the steps.
    return uint32_t(std::clamp(code, 0.0, double(step.steps - 1)));
}

void EncodeFrame(TMp2EncoderState& s, std::vector<uint8_t>& out)
{
    const int32_t createdChannels = s.channels;
    // 1. Peaks
    uint16_t peaks[2] = {};
    if (s.writePeaks) {
        for (int32_t ch = 0; ch < createdChannels; ++ch) {
            float largest = 0.0f;
            for (float v : s.frame[ch])
                largest = std::max(largest, std::abs(v));
            peaks[ch] = uint16_t(int32_t(double(largest) * 32767.0) & 0xFFFF);
        }
    }
    // 2. Padding
    s.header.padding = 0;
    if (s.fractionalSlots != 0.0) {
        if (s.slotLag > s.fractionalSlots - 1.0) {
            s.slotLag -= s.fractionalSlots;
        } else {
            s.header.padding = 1;
            s.slotLag += 1.0 - s.fractionalSlots;
        }
    }
    const int32_t frameBits = (s.wholeSlots + s.header.padding) * 8;
    const int32_t peakBits = s.writePeaks ? (createdChannels == 2 ? 40 : 24) : 0;
    const int32_t availableBits = frameBits - peakBits;
    // 3-7.
    AnalysisFilter(s);
    ComputeScalefactors(s);
    if (s.psychoModel == 2 && s.model2) {
        for (int32_t ch = 0; ch < s.channelsInFrame; ++ch) {
            float ratios[32];
            Mp2PsychoModel2(s, s.frame[ch].data(), ch, ratios);
            for (int32_t sb = 0; sb < 32; ++sb)
                s.smr[ch][sb] = ratios[sb];
        }
    } else {
        Mp2PsychoModel1(s, s.smr);
    }
    SelectScalefactors(s);
    // 8. Bit allocation, trying stereo before joint stereo.
    int32_t bound = s.subbandLimit;
    s.header.mode = s.actualMode;
    s.header.modeExtension = 0;
    if (s.actualMode == 1) {
        s.header.mode = 0;
        if (BitsForNoAudibleNoise(s, bound) > availableBits) {
            s.header.mode = 1;
            for (int32_t extension = 3; extension >= 0; --extension) {
                s.header.modeExtension = extension;
                bound = std::min(Mp2JointStereoBound(extension), s.subbandLimit);
                if (BitsForNoAudibleNoise(s, bound) <= availableBits)
                    break;
            }
        }
    }
    s.jointBound = bound;
    if (s.crcBitsFixed < 0)
        s.crcBitsFixed = s.header.errorProtection ? 16 : 0;
    AllocateBits(s, availableBits, bound);

    const TMp2AllocationTable& table = *s.table;
    const auto codedChannels = [&](int32_t sb) { return sb < bound ? s.channelsInFrame : 1; };
    // 9. CRC
    if (s.header.errorProtection) {
        uint16_t crc = 0xFFFF;
        const TMp2FrameHeader& h = s.header;
        UpdateCrc(crc, uint32_t(h.bitRateIndex), 4);
        UpdateCrc(crc, uint32_t(h.samplingIndex), 2);
        UpdateCrc(crc, uint32_t(h.padding), 1);
        UpdateCrc(crc, uint32_t(h.privateBit), 1);
        UpdateCrc(crc, uint32_t(h.mode), 2);
        UpdateCrc(crc, uint32_t(h.modeExtension), 2);
        UpdateCrc(crc, uint32_t(h.copyright), 1);
        UpdateCrc(crc, uint32_t(h.original), 1);
        UpdateCrc(crc, uint32_t(h.emphasis), 2);
        for (int32_t sb = 0; sb < s.subbandLimit; ++sb) {
            for (int32_t ch = 0; ch < codedChannels(sb); ++ch)
                UpdateCrc(crc, uint32_t(s.allocation[ch][sb]), table.allocationBits[sb]);
        }
        for (int32_t sb = 0; sb < s.subbandLimit; ++sb) {
            for (int32_t ch = 0; ch < s.channelsInFrame; ++ch) {
                if (s.allocation[ch][sb])
                    UpdateCrc(crc, uint32_t(s.selection[ch][sb]), 2);
            }
        }
        s.crc = crc;
    }
    // 10. Header
    TMp2BitWriter& w = s.bits;
    const int64_t start = w.bitsWritten();
    const TMp2FrameHeader& h = s.header;
    w.write(0xFFF, 12, out);
    w.write(uint32_t(h.version), 1, out);
    w.write(2, 2, out);
    w.write(h.errorProtection ? 0 : 1, 1, out);
    w.write(uint32_t(h.bitRateIndex), 4, out);
    w.write(uint32_t(h.samplingIndex), 2, out);
    w.write(uint32_t(h.padding), 1, out);
    w.write(uint32_t(h.privateBit), 1, out);
    w.write(uint32_t(h.mode), 2, out);
    w.write(uint32_t(h.modeExtension), 2, out);
    w.write(uint32_t(h.copyright), 1, out);
    w.write(uint32_t(h.original), 1, out);
    w.write(uint32_t(h.emphasis), 2, out);
    if (h.errorProtection)
        w.write(s.crc, 16, out);
    // 11. Allocation, selection, scalefactors
    for (int32_t sb = 0; sb < s.subbandLimit; ++sb) {
        for (int32_t ch = 0; ch < codedChannels(sb); ++ch)
            w.write(uint32_t(s.allocation[ch][sb]), table.allocationBits[sb], out);
    }
    for (int32_t sb = 0; sb < s.subbandLimit; ++sb) {
        for (int32_t ch = 0; ch < s.channelsInFrame; ++ch) {
            if (s.allocation[ch][sb])
                w.write(uint32_t(s.selection[ch][sb]), 2, out);
        }
    }
    for (int32_t sb = 0; sb < s.subbandLimit; ++sb) {
        for (int32_t ch = 0; ch < s.channelsInFrame; ++ch) {
            if (!s.allocation[ch][sb])
                continue;
            const int32_t* index = nullptr;
            const int32_t i0 = s.scaleIndex[ch][0][sb], i1 = s.scaleIndex[ch][1][sb], i2 = s.scaleIndex[ch][2][sb];
            static_cast<void>(index);
            switch (s.selection[ch][sb]) {
            case 0: w.write(uint32_t(i0), 6, out); w.write(uint32_t(i1), 6, out); w.write(uint32_t(i2), 6, out); break;
            case 1:
            case 3: w.write(uint32_t(i0), 6, out); w.write(uint32_t(i2), 6, out); break;
            default: w.write(uint32_t(i0), 6, out); break;
            }
        }
    }
    // 12. Samples, in granules of three.
    for (int32_t granule = 0; granule < 12; ++granule) {
        const int32_t part = granule / 4;
        const int32_t first = (granule % 4) * 3;
        for (int32_t sb = 0; sb < s.subbandLimit; ++sb) {
            for (int32_t ch = 0; ch < codedChannels(sb); ++ch) {
                const int32_t a = s.allocation[ch][sb];
                if (!a)
                    continue;
                const TMp2AllocationStep& step = table.steps[sb][a];
                const bool jointPart = sb >= bound && s.channelsInFrame == 2;
                const double scale =
                    Mp2Scalefactor(jointPart ? s.jointScaleIndex[part][sb] : s.scaleIndex[ch][part][sb]);
                uint32_t codes[3];
                for (int32_t k = 0; k < 3; ++k) {
                    const double sample =
                        jointPart ? s.joint[part][first + k][sb] : s.subband[ch][part][first + k][sb];
                    codes[k] = Quantise(sample, scale, step);
                }
                if (step.grouping == 1) {
                    const uint32_t steps = uint32_t(step.steps);
                    w.write(codes[0] + steps * (codes[1] + steps * codes[2]), step.bits, out);
                } else {
                    for (uint32_t code : codes)
                        w.write(code, step.bits, out);
                }
            }
        }
    }
    // 13. The bits left over, then 14. the peaks.
    for (int64_t left = availableBits - (w.bitsWritten() - start); left > 0; left -= std::min<int64_t>(left, 16))
        w.write(0, int32_t(std::min<int64_t>(left, 16)), out);
    if (s.writePeaks) {
        if (createdChannels == 2)
            w.write(peaks[1], 16, out);
        w.write(0, 8, out);
        w.write(peaks[0], 16, out);
    }
}

} // namespace

void TMp2BitWriter::write(uint32_t value, int32_t count, std::vector<uint8_t>& output)
{
    for (int32_t i = count - 1; i >= 0; --i) {
        --m_bitIndex;
        if ((value >> i) & 1u)
            m_buffer[m_byteIndex] |= uint8_t(1u << m_bitIndex);
        ++m_bitsWritten;
        if (m_bitIndex > 0)
            continue;
        m_bitIndex = 8;
        if (m_byteIndex > 0) {
            --m_byteIndex;
            continue;
        }
        // Full: the oldest bytes leave, the four newest move to the top.
        for (int32_t b = kSize - 1; b >= kSize - kHandedOver; --b)
            output.push_back(m_buffer[b]);
        uint8_t newest[4];
        std::memcpy(newest, m_buffer, 4);
        std::memset(m_buffer, 0, sizeof(m_buffer));
        std::memcpy(m_buffer + kSize - 4, newest, 4);
        m_byteIndex = kSize - 5;
    }
}

void TMp2BitWriter::close(std::vector<uint8_t>& output)
{
    for (int32_t b = kSize - 1; b > m_byteIndex; --b)
        output.push_back(m_buffer[b]);
    m_closed = true;
}

void TMp2EncoderSettings::toBytes(uint8_t* bytes) const
{
    qToLittleEndian<qint32>(bitRate, bytes);
    qToLittleEndian<qint32>(psychoModel, bytes + 4);
    qToLittleEndian<qint32>(stereoMode, bytes + 8);
    bytes[12] = copyright;
    bytes[13] = original;
    bytes[14] = errorProtection;
    bytes[15] = privateBit;
    qToLittleEndian<qint32>(writePeaks, bytes + 16);
}

bool TMp2EncoderSettings::fromBytes(const uint8_t* bytes, int32_t size, TMp2EncoderSettings& settings)
{
    if (!bytes || size < kSize)
        return false;
    settings.bitRate = qFromLittleEndian<qint32>(bytes);
    settings.psychoModel = qFromLittleEndian<qint32>(bytes + 4);
    settings.stereoMode = qFromLittleEndian<qint32>(bytes + 8);
    settings.copyright = bytes[12];
    settings.original = bytes[13];
    settings.errorProtection = bytes[14];
    settings.privateBit = bytes[15];
    settings.writePeaks = qFromLittleEndian<qint32>(bytes + 16);
    return true;
}

TMp2EncoderState* Mp2Enc_Create(int32_t channels, int32_t sampleRate, const TMp2EncoderSettings& settings)
{
    if (channels < 1 || channels > 2)
        return nullptr;
    try {
        auto state = std::make_unique<TMp2EncoderState>();
        TMp2EncoderState& s = *state;
        s.channels = channels;
        s.psychoModel = settings.psychoModel == 2 ? 2 : 1;
        s.writePeaks = settings.writePeaks != 0;
        s.actualMode = channels == 1 ? 3 : std::clamp(settings.stereoMode, 0, 2);
        s.header.copyright = settings.copyright ? 1 : 0;
        s.header.original = settings.original ? 1 : 0;
        s.header.errorProtection = settings.errorProtection ? 1 : 0;
        s.header.privateBit = settings.privateBit ? 1 : 0;
        switch (sampleRate) {
        case 44100: s.header.version = 1; s.header.samplingIndex = 0; break;
        case 48000: s.header.version = 1; s.header.samplingIndex = 1; break;
        case 32000: s.header.version = 1; s.header.samplingIndex = 2; break;
        case 22050: s.header.version = 0; s.header.samplingIndex = 0; break;
        case 24000: s.header.version = 0; s.header.samplingIndex = 1; break;
        case 16000: s.header.version = 0; s.header.samplingIndex = 2; break;
        default: return nullptr;
        }
        const int32_t bitRate = settings.bitRate == 0 ? (s.header.version == 1 ? 384 : 160) : settings.bitRate;
        s.header.bitRateIndex = -1;
        for (int32_t i = 1; i < 15; ++i) {
            if (Mp2BitRate(s.header.version, i) == bitRate)
                s.header.bitRateIndex = i;
        }
        if (s.header.bitRateIndex < 0)
            return nullptr;
        s.bitRateKbps = bitRate;
        s.samplingFrequency = sampleRate;
        s.channelsInFrame = s.actualMode == 3 ? 1 : 2;
        const int32_t number = Mp2ChooseAllocationTable(s.header.version, bitRate / s.channelsInFrame,
                                                        sampleRate / 1000);
        s.table = &Mp2AllocationTable(number);
        s.subbandLimit = s.table->subbandLimit;
        s.jointBound = s.subbandLimit;
        s.averageSlots = (bitRate / 8.0) * (1152.0 / (sampleRate / 1000.0));
        s.wholeSlots = int32_t(s.averageSlots);
        s.fractionalSlots = s.averageSlots - s.wholeSlots;
        s.slotLag = -s.fractionalSlots;
        if (s.psychoModel == 2) {
            s.model2 = std::make_unique<TMp2Model2>();
            Mp2PsychoModel2Init(s, sampleRate);
        }
        return state.release();
    } catch (...) {
        return nullptr;
    }
}

int32_t Mp2Enc_Encode(TMp2EncoderState* state, const float* samples, int32_t byteCount, int32_t* consumed,
                      uint8_t* output, int32_t capacity)
{
    if (consumed)
        *consumed = 0;
    if (!state || !output || byteCount < 0)
        return -1;
    TMp2EncoderState& s = *state;
    if (s.bits.isClosed())
        return 0;
    std::vector<uint8_t> out;
    out.reserve(8192);
    if (byteCount == 0) {
        if (s.buffered > 0) {
            for (int32_t ch = 0; ch < 2; ++ch)
                std::fill(s.frame[ch].begin() + s.buffered, s.frame[ch].end(), 0.0f);
            EncodeFrame(s, out);
            s.buffered = 0;
        }
        s.bits.close(out);
    } else {
        if (!samples)
            return -1;
        const int32_t frameBytes = s.channels * 4;
        const int32_t frames = std::min(byteCount / frameBytes, kMp2FrameSamples - s.buffered);
        for (int32_t i = 0; i < frames; ++i) {
            for (int32_t ch = 0; ch < s.channels; ++ch)
                s.frame[ch][size_t(s.buffered + i)] = samples[size_t(i) * size_t(s.channels) + size_t(ch)];
        }
        s.buffered += frames;
        if (consumed)
            *consumed = frames * frameBytes;
        if (s.buffered < kMp2FrameSamples)
            return 0;
        EncodeFrame(s, out);
        s.buffered = 0;
    }
    if (int32_t(out.size()) > capacity)
        return -1;
    if (!out.empty())
        std::memcpy(output, out.data(), out.size());
    return int32_t(out.size());
}

void Mp2Enc_Free(TMp2EncoderState* state)
{
    delete state;
}

TMp2CodecEntries& Mp2CodecEntries()
{
    static TMp2CodecEntries entries;
    return entries;
}

void InstallMp2CodecEntries()
{
    QMutexLocker lock(&GlobalContextMutex());
    TMp2CodecEntries& entries = Mp2CodecEntries();
    if (entries.decCreate)
        return;
    entries.decFree = &Mp2Dec_Free;
    entries.decSetEndOfInput = &Mp2Dec_SetEndOfInput;
    entries.decFeed = &Mp2Dec_Feed;
    entries.decDecode = &Mp2Dec_Decode;
    entries.encCreate = &Mp2Enc_Create;
    entries.encEncode = &Mp2Enc_Encode;
    entries.encFree = &Mp2Enc_Free;
    entries.decCreate = &Mp2Dec_Create; // last: the slot that says the table is filled
}
