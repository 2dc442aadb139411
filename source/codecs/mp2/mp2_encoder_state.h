#pragma once

// Inside the Layer II encoder: the state of one stream and the
// psychoacoustic models that fill its signal-to-mask ratios. Only the
// encoder and its models include this; callers hold the state opaquely.

#include "source/codecs/mp2/mp2_codec_entries.h"
#include "source/codecs/mp2/mp2_frame_header.h"
#include "source/codecs/mp2/mp2_tables.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Halvorn::DSP::Tool::Transform {
class FFTComplexDouble;
}

// Bytes enter from the last byte of the buffer towards the first; the 4092
// oldest leave whenever it fills.
class TMp2BitWriter
{
public:
    static constexpr int32_t kSize = 4096;
    static constexpr int32_t kHandedOver = 4092;

    // Writes value's lowest count bits, most significant first. Bytes handed
    // over go to output (which has room for kHandedOver more).
    void write(uint32_t value, int32_t count, std::vector<uint8_t>& output);
    // Appends every complete byte still held, oldest first.
    void close(std::vector<uint8_t>& output);
    int64_t bitsWritten() const { return m_bitsWritten; }
    bool isClosed() const { return m_closed; }

private:
    uint8_t m_buffer[kSize] = {};
    int32_t m_byteIndex = kSize - 1;
    int32_t m_bitIndex = 8;
    int64_t m_bitsWritten = 0;
    bool m_closed = false;
};

// Psychoacoustic model 1: per encoder, built on the first frame.
struct TMp2Model1
{
    bool ready = false;
    std::array<std::vector<double>, 2> rings;
    std::array<int32_t, 2> offsets{256, 256};
    std::vector<int32_t> boundaries;
    // Rows: spectral line, critical band rate, threshold in quiet; row 0 is zero.
    std::vector<int32_t> rowLine;
    std::vector<double> rowBark;
    std::vector<double> rowQuiet;
    std::array<int32_t, 512> lineRow{};
    std::unique_ptr<Halvorn::DSP::Tool::Transform::FFTComplexDouble> fft;
    std::vector<double> real, imag, block;

    TMp2Model1();
    ~TMp2Model1();
};

// Psychoacoustic model 2: prepared at creation.
struct TMp2Model2
{
    int32_t samplingNumber = 0;
    std::array<float, 513> quiet{};
    std::array<float, 1024> window{};
    std::array<int32_t, 513> partitionOfLine{};
    int32_t partitions = 0;
    std::array<int32_t, 63> lineCount{};
    std::array<double, 63> cbval{};
    std::array<std::array<double, 63>, 63> spreading{};
    std::array<double, 63> tmn{};
    std::array<double, 63> rnorm{};
    std::array<std::array<float, 1056>, 2> kept{};
    std::array<std::array<std::array<float, 513>, 2>, 2> magnitude{};
    std::array<std::array<std::array<float, 513>, 2>, 2> phase{};
    int32_t newest = 0;
    int32_t previous = 1;
    int32_t oldest = 0;
    std::array<std::array<float, 513>, 2> previousThresholds{};
    std::unique_ptr<Halvorn::DSP::Tool::Transform::FFTComplexDouble> fft;
    std::vector<double> real, imag;

    TMp2Model2();
    ~TMp2Model2();
};

struct TMp2EncoderState
{
    int32_t channels = 2;
    std::array<std::array<float, kMp2FrameSamples>, 2> frame{};
    int32_t buffered = 0;
    int32_t psychoModel = 1;
    bool writePeaks = false;

    TMp2FrameHeader header;
    int32_t actualMode = 0;
    const TMp2AllocationTable* table = nullptr;
    int32_t channelsInFrame = 2;
    int32_t jointBound = 32;
    int32_t subbandLimit = 32;
    int32_t bitRateKbps = 0;
    int32_t samplingFrequency = 0;

    double averageSlots = 0.0;
    int32_t wholeSlots = 0;
    double fractionalSlots = 0.0;
    double slotLag = 0.0;

    std::array<std::array<double, 512>, 2> ring{};
    std::array<int32_t, 2> ringOffset{};

    double subband[2][3][12][32] = {};
    double joint[3][12][32] = {};
    int32_t scaleIndex[2][3][32] = {};
    int32_t jointScaleIndex[3][32] = {};
    double largestScale[2][32] = {};
    int32_t selection[2][32] = {};
    int32_t allocation[2][32] = {};
    double smr[2][32] = {};

    TMp2BitWriter bits;
    uint16_t crc = 0;
    int32_t crcBitsFixed = -1; // error protection bits counted at the first frame
    bool flushed = false;

    TMp2Model1 model1;
    std::unique_ptr<TMp2Model2> model2;
};

// Model 1: the ratios of every channel of the frame, subbands below the limit.
void Mp2PsychoModel1(TMp2EncoderState& state, double smr[2][32]);
// Model 2: prepares the tables; throws for a rate other than 32, 44.1, 48 kHz.
void Mp2PsychoModel2Init(TMp2EncoderState& state, double samplingFrequency);
// Model 2: 32 ratios of one channel's 1152 samples.
void Mp2PsychoModel2(TMp2EncoderState& state, const float* samples, int32_t channel, float smr[32]);
// A + B in dB through the 0.01 dB table of model 1.
double Mp2AddDb(double a, double b);
