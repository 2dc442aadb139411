#pragma once

// The peak image of a signal computed straight from the file format's
// rules, point by point and level by level, without the builder's buffers,
// chunks or accumulators: what a peak file's level data must be, byte for
// byte. Also the signals and audio files the peak tests share.

#include "source/audio_files/peaks/peak_code.h"
#include "source/audio_files/peaks/waveform_image_format.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace PeakReference {

using TChannels = std::vector<std::vector<float>>;

// Level-0 points of one channel.
inline std::vector<TPeak> BlockPoints(const std::vector<float>& samples, int32_t sampleRate, int32_t rmsMilliseconds)
{
    const float c = float(std::exp(-1.0 / (double(sampleRate) * double(rmsMilliseconds) / 1000.0)));
    std::vector<TPeak> points;
    float meanSquare = 0.0f;
    for (size_t start = 0; start < samples.size(); start += 256) {
        float maximum = -FLT_MAX;
        float minimum = FLT_MAX;
        for (size_t i = start; i < std::min(samples.size(), start + 256); ++i) {
            maximum = std::max(maximum, samples[i]);
            minimum = std::min(minimum, samples[i]);
            meanSquare = samples[i] * samples[i] * (1.0f - c) + meanSquare * c;
        }
        const float rms = 1.4142135f * std::sqrt(meanSquare);
        points.push_back({FloatToPeakCode(maximum * 2048.0f), FloatToPeakCode(minimum * 2048.0f),
                          FloatToPeakCode(rms * 2048.0f), CrestFactorByte(maximum, minimum, rms), 0});
    }
    return points;
}

// Every level, point-major (point k of channel c at k × channels + c).
inline std::vector<std::vector<TPeak>> Levels(const TChannels& channels, int32_t sampleRate, int32_t rmsMilliseconds)
{
    const uint64_t frames = channels.empty() ? 0 : channels[0].size();
    const size_t count = channels.size();
    std::vector<std::vector<TPeak>> perChannel;
    for (const std::vector<float>& samples : channels)
        perChannel.push_back(BlockPoints(samples, sampleRate, rmsMilliseconds));
    std::vector<std::vector<TPeak>> levels;
    if (frames == 0)
        return levels;
    std::vector<TPeak> level0;
    for (size_t k = 0; k < perChannel[0].size(); ++k)
        for (size_t c = 0; c < count; ++c)
            level0.push_back(perChannel[c][k]);
    levels.push_back(level0);
    for (int level = 1; level < kWaveformLevels; ++level) {
        const uint64_t factor = WaveformLevelFactor(level);
        const uint64_t below = WaveformLevelFactor(level - 1);
        if (frames < factor)
            break;
        const uint64_t points = (frames + factor - 1) / factor;
        std::vector<TPeak> current;
        for (uint64_t k = 0; k < points; ++k) {
            for (size_t c = 0; c < count; ++c) {
                TPeak merged = kEmptyPeak;
                // Only the whole points below take part.
                const uint64_t ratio = factor / below;
                for (uint64_t j = ratio * k; j < ratio * k + ratio && (j + 1) * below <= frames; ++j)
                    MergePeak(merged, levels[size_t(level - 1)][j * count + c]);
                current.push_back(merged);
            }
        }
        levels.push_back(current);
    }
    return levels;
}

inline QByteArray LevelData(const std::vector<std::vector<TPeak>>& levels)
{
    QByteArray bytes;
    for (const std::vector<TPeak>& level : levels)
        bytes.append(reinterpret_cast<const char*>(level.data()), qsizetype(level.size() * sizeof(TPeak)));
    return bytes;
}

// A signal whose every 256-frame block has one known maximum and one known
// minimum per channel over a quiet ripple.
inline float BlockMaximum(uint64_t block, size_t channel)
{
    return 0.125f + float((block * 7 + channel * 3) % 13) * 0.0625f;
}
inline float BlockMinimum(uint64_t block, size_t channel)
{
    return -0.25f - float((block * 5 + channel) % 11) * 0.0625f;
}
inline TChannels KnownPeakSignal(size_t channels, uint64_t frames)
{
    TChannels signal(channels, std::vector<float>(frames));
    for (size_t c = 0; c < channels; ++c) {
        for (uint64_t i = 0; i < frames; ++i)
            signal[c][i] = 0.05f * float(std::sin(double(i) * 0.02 * double(c + 1)));
        for (uint64_t block = 0; block * 256 < frames; ++block) {
            const uint64_t high = block * 256 + (block * 37 + c) % 256;
            const uint64_t low = block * 256 + (block * 91 + 128 + c) % 256;
            if (high < frames)
                signal[c][high] = BlockMaximum(block, c);
            if (low < frames && low != high)
                signal[c][low] = BlockMinimum(block, c);
        }
    }
    return signal;
}

// The signal as interleaved 32-bit float bytes.
inline QByteArray InterleavedFloat(const TChannels& signal)
{
    QByteArray bytes;
    const size_t frames = signal.empty() ? 0 : signal[0].size();
    bytes.reserve(qsizetype(frames * signal.size() * 4));
    for (size_t i = 0; i < frames; ++i)
        for (const std::vector<float>& channel : signal)
            bytes.append(reinterpret_cast<const char*>(&channel[i]), 4);
    return bytes;
}

inline QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline TWaveformImageHeader HeaderOf(const QByteArray& file)
{
    TWaveformImageHeader header{};
    if (file.size() >= kWaveformHeaderSize)
        std::memcpy(&header, file.constData() + file.size() - kWaveformHeaderSize, kWaveformHeaderSize);
    return header;
}

} // namespace PeakReference
