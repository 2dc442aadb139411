// Psychoacoustic model 1 of the Layer II encoder: per frame and channel a
// 1024-point spectrum, tonal and noise maskers, their individual and global
// masking thresholds, and the signal-to-mask ratio of every subband.

#include "source/codecs/mp2/mp2_encoder_state.h"

#include "dsp/fourier/fft_complex.h"
#include "dsp/vector/vector_arithmetic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numbers>

namespace {

using Halvorn::DSP::Tool::Transform::FFTComplexDouble;

constexpr int32_t kFft = 1024;
constexpr int32_t kModel1Lines = 512;
constexpr double kNone = -200.0;
constexpr int kTonal = 20;
constexpr int kNoise = 10;

struct TStartupTables
{
    std::array<double, kFft> window{};
    std::array<double, 5000> addDb{};
};

const TStartupTables& StartupTables()
{
    static std::once_flag once;
    static TStartupTables* tables = nullptr;
    std::call_once(once, [] {
        tables = new TStartupTables;
        for (int32_t i = 0; i < kFft; ++i)
            tables->window[size_t(i)] =
                std::sqrt(8.0 / 3.0) * 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * i / kFft)) / kFft;
        for (int32_t i = 0; i < 5000; ++i) {
            const double x = i / 100.0;
            tables->addDb[size_t(i)] = 10.0 * std::log10(std::pow(10.0, x / 10.0) + 1.0) - x;
        }
        // The library's windowing kernel applies this table from now on.
        SetEncoderWindowTable(tables->window.data());
    });
    return *tables;
}

// The critical band boundaries of each table index (0 to 2 MPEG-1, 4 to 6
// the lower sampling frequencies).
const std::vector<int32_t>& Boundaries(int32_t index)
{
    static const std::vector<int32_t> tables[7] = {
        {1, 2, 3, 5, 7, 10, 13, 16, 19, 22, 26, 30, 35, 40, 46, 54, 64, 76, 90, 104, 124, 148, 176, 216, 264, 360, 464},
        {1, 2, 3, 5, 7, 9, 12, 14, 17, 20, 24, 27, 32, 37, 42, 50, 58, 70, 82, 100, 116, 136, 164, 200, 248, 328, 432},
        {1, 3, 6, 10, 13, 17, 21, 25, 30, 35, 41, 47, 54, 64, 74, 88, 104, 124, 148, 176, 208, 248, 296, 368, 480},
        {},
        {1, 5, 9, 14, 19, 25, 30, 36, 43, 50, 58, 68, 78, 92, 108, 124, 148, 176, 208, 248, 296, 352, 424, 480},
        {1, 4, 9, 13, 18, 23, 28, 33, 39, 46, 54, 62, 72, 84, 100, 116, 136, 164, 192, 232, 272, 328, 392, 480},
        {1, 6, 13, 20, 27, 34, 42, 50, 60, 70, 80, 94, 108, 124, 148, 172, 208, 248, 288, 344, 408, 480},
    };
    return tables[std::clamp(index, 0, 6)];
}

// The threshold rows of a table index: the spectral lines the standard's
// tables list (every line to 48, every second to 96, every fourth to 192,
// every eighth above), each with its critical band rate (Zwicker) and
// threshold in quiet (Terhardt) in the table's precision.
void ThresholdRows(int32_t index, double samplingFrequency, TMp2Model1& model)
{
    const int32_t lastLine = index == 0 ? 464 : index == 1 ? 432 : 480;
    model.rowLine.assign(1, 0);
    model.rowBark.assign(1, 0.0);
    model.rowQuiet.assign(1, 0.0);
    for (int32_t line = 1; line <= lastLine;) {
        const double khz = line * samplingFrequency / kFft / 1000.0;
        const double bark = 13.0 * std::atan(0.76 * khz) + 3.5 * std::atan((khz / 7.5) * (khz / 7.5));
        const double quiet = 3.64 * std::pow(khz, -0.8) - 6.5 * std::exp(-0.6 * (khz - 3.3) * (khz - 3.3))
            + 1e-3 * std::pow(khz, 4.0);
        model.rowLine.push_back(line);
        model.rowBark.push_back(std::round(bark * 1000.0) / 1000.0);
        model.rowQuiet.push_back(std::round(quiet * 100.0) / 100.0);
        line += line < 48 ? 1 : line < 96 ? 2 : line < 192 ? 4 : 8;
    }
}

void PrepareModel(TMp2EncoderState& s)
{
    TMp2Model1& m = s.model1;
    for (auto& ring : m.rings)
        ring.assign(1408, 0.0);
    m.offsets = {256, 256};
    const int32_t index = s.header.samplingIndex + (s.header.version == 1 ? 0 : 4);
    m.boundaries = Boundaries(index);
    ThresholdRows(index, s.samplingFrequency, m);
    const int32_t rows = int32_t(m.rowLine.size());
    m.lineRow.fill(0);
    for (int32_t i = 1; i < rows; ++i) {
        for (int32_t line = m.rowLine[size_t(i - 1)]; line <= m.rowLine[size_t(i)] && line < kModel1Lines; ++line)
            m.lineRow[size_t(line)] = i;
    }
    m.fft = std::make_unique<FFTComplexDouble>(FFTComplexDouble::EDirection::Forward, false);
    m.fft->setLength(kFft);
    if (m.fft->activate())
        throw std::bad_alloc();
    m.real.assign(kFft, 0.0);
    m.imag.assign(kFft, 0.0);
    m.block.assign(kFft, 0.0);
    m.ready = true;
}

int32_t Neighbourhood(int32_t k)
{
    if (k < 3 || k > 500)
        return 0;
    if (k <= 62)
        return 2;
    if (k <= 126)
        return 3;
    if (k <= 254)
        return 6;
    return 12;
}

double Spreading(double dz, double level)
{
    if (dz < -1.0)
        return 17.0 * (dz + 1.0) - (0.4 * level + 6.0);
    if (dz < 0.0)
        return (0.4 * level + 6.0) * dz;
    if (dz < 1.0)
        return -17.0 * dz;
    return -(dz - 1.0) * (17.0 - 0.15 * level) - 17.0;
}

} // namespace

TMp2Model1::TMp2Model1() = default;
TMp2Model1::~TMp2Model1() = default;

double Mp2AddDb(double a, double b)
{
    const auto& table = StartupTables().addDb;
    const int32_t d = int32_t(float((a - b) * 100.0));
    if (d >= 0 && d <= 4900)
        return a + table[size_t(d)];
    if (d > 4900)
        return a;
    if (d >= -4900)
        return b + table[size_t(-d)];
    return b;
}

void Mp2PsychoModel1(TMp2EncoderState& s, double smr[2][32])
{
    StartupTables();
    TMp2Model1& m = s.model1;
    if (!m.ready)
        PrepareModel(s);
    const int32_t rows = int32_t(m.rowLine.size());
    const int32_t perChannel = s.bitRateKbps / s.channelsInFrame;
    const double quietOffset = perChannel >= 96 ? -12.0 : 0.0;

    for (int32_t ch = 0; ch < s.channelsInFrame; ++ch) {
        // 1. The analysis block: the last 192 samples of the previous frame
        // and the first 832 of this one.
        std::vector<double>& ring = m.rings[size_t(ch)];
        int32_t& offset = m.offsets[size_t(ch)];
        for (int32_t k = 0; k < kMp2FrameSamples; ++k)
            ring[size_t((offset + k) % 1408)] = s.frame[ch][size_t(k)];
        for (int32_t j = 0; j < kFft; ++j)
            m.block[size_t(j)] = ring[size_t((offset + 1216 + j) % 1408)];
        offset = (offset + kMp2FrameSamples) % 1408;

        // 2. Spectrum levels.
        ApplyEncoderWindow1024(m.block.data());
        std::fill(m.imag.begin(), m.imag.end(), 0.0);
        m.fft->transform(m.block.data(), m.imag.data(), m.real.data(), m.imag.data());
        double level[kModel1Lines];
        int type[kModel1Lines];
        for (int32_t k = 0; k < kModel1Lines; ++k) {
            const double power = std::max(m.real[size_t(k)] * m.real[size_t(k)] + m.imag[size_t(k)] * m.imag[size_t(k)],
                                          1e-20);
            level[k] = 10.0 * std::log10(power) + 90.309;
            type[k] = 0;
        }
        // 3. Subband levels: energy sums.
        double subbandLevel[32];
        for (int32_t sb = 0; sb < 32; ++sb) {
            double sum = 0.0;
            for (int32_t k = 16 * sb; k < 16 * sb + 16; ++k)
                sum += std::pow(10.0, level[k] / 10.0);
            subbandLevel[sb] = 10.0 * std::log10(1e-20 + sum);
        }
        // 4. Tonal components.
        std::vector<int32_t> tonal;
        int32_t skipUntil = -1;
        for (int32_t k = 2; k <= 499; ++k) {
            if (k <= skipUntil || !(level[k] > level[k - 1] && level[k] >= level[k + 1]))
                continue;
            const int32_t n = Neighbourhood(k);
            bool isTonal = true;
            for (int32_t j = 2; j <= n && isTonal; ++j)
                isTonal = level[k] - 7.0 >= level[k - j] && level[k] - 7.0 >= level[k + j];
            if (!isTonal)
                continue;
            if (!tonal.empty() && k - tonal.back() <= n) {
                type[tonal.back()] = 0;
                tonal.pop_back();
            }
            tonal.push_back(k);
            type[k] = kTonal;
            skipUntil = k + n;
            level[k] = Mp2AddDb(level[k], Mp2AddDb(level[k - 1], level[k + 1]));
            for (int32_t j = 1; j <= n; ++j) {
                if (type[k - j] == kTonal)
                    continue;
                level[k - j] = kNone;
                level[k + j] = kNone;
                type[k - j] = 0;
                type[k + j] = 0;
            }
        }
        // 5. Noise components, one per critical band.
        std::vector<int32_t> noise;
        for (size_t i = 0; i + 1 < m.boundaries.size(); ++i) {
            const int32_t low = m.boundaries[i], high = m.boundaries[i + 1];
            double sum = kNone;
            double weight = 0.0;
            for (int32_t k = low; k < high; ++k) {
                if (type[k] == kTonal || level[k] <= kNone)
                    continue;
                sum = Mp2AddDb(sum, level[k]);
                weight += std::pow(10.0, level[k] / 10.0) * (k - low) / double(high - low);
                level[k] = kNone;
            }
            int32_t line = sum <= kNone
                ? (low + high) / 2
                : low + int32_t(std::floor(weight / std::pow(10.0, sum / 10.0) * (high - low)));
            line = std::clamp(line, 0, kModel1Lines - 2);
            if (type[line] == kTonal)
                line = type[line + 1] == kTonal ? line + 1 : std::max(line - 1, 0);
            level[line] = sum;
            type[line] = kNoise;
            noise.push_back(line);
        }
        // 6. Decimation.
        const auto quiet = [&](int32_t k) { return m.rowQuiet[size_t(m.lineRow[size_t(k)])]; };
        const auto bark = [&](int32_t k) { return m.rowBark[size_t(m.lineRow[size_t(k)])]; };
        for (std::vector<int32_t>* list : {&tonal, &noise}) {
            std::vector<int32_t> kept;
            for (int32_t k : *list) {
                if (level[k] < quiet(k)) {
                    level[k] = kNone;
                    type[k] = 0;
                } else {
                    kept.push_back(k);
                }
            }
            *list = kept;
        }
        for (size_t i = 0; i + 1 < tonal.size();) {
            const int32_t a = tonal[i], b = tonal[i + 1];
            if (bark(b) - bark(a) < 0.5) {
                const size_t weaker = level[b] > level[a] ? i : i + 1;
                level[tonal[weaker]] = kNone;
                type[tonal[weaker]] = 0;
                tonal.erase(tonal.begin() + std::ptrdiff_t(weaker));
            } else {
                ++i;
            }
        }
        // 7. Global masking threshold per row.
        std::vector<double> global(size_t(rows), kNone);
        for (int32_t i = 1; i < rows; ++i) {
            const double z = m.rowBark[size_t(i)];
            double sum = kNone;
            for (int32_t k : tonal) {
                const double dz = z - bark(k);
                if (dz >= -3.0 && dz < 8.0)
                    sum = Mp2AddDb(sum, level[k] - 1.525 - 0.275 * bark(k) - 4.5 + Spreading(dz, level[k]));
            }
            for (int32_t k : noise) {
                const double dz = z - bark(k);
                if (dz >= -3.0 && dz < 8.0)
                    sum = Mp2AddDb(sum, level[k] - 1.525 - 0.175 * bark(k) - 0.5 + Spreading(dz, level[k]));
            }
            global[size_t(i)] = Mp2AddDb(sum, m.rowQuiet[size_t(i)] + quietOffset);
        }
        // 8, 9. Minimum threshold and ratio per subband.
        int32_t j = 1;
        for (int32_t sb = 0; sb < s.subbandLimit; ++sb) {
            double minimum = 0.0;
            if (j < rows - 1) {
                minimum = global[size_t(j)];
                ++j;
                while (j < rows - 1 && m.rowLine[size_t(j)] / 16 == sb) {
                    minimum = std::min(minimum, global[size_t(j)]);
                    ++j;
                }
            } else {
                minimum = m.rowQuiet[size_t(rows - 1)];
            }
            const double scaleLevel = 20.0 * std::log10(s.largestScale[ch][sb] * 32768.0) - 10.0;
            smr[ch][sb] = std::max(subbandLevel[sb], scaleLevel) - minimum;
        }
    }
}
