#pragma once

// Plain 16-bit PCM WAV files for the tests of the audio-file document and
// its views, written byte by byte, and the sample values they hold.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <gtest/gtest.h>

#include <cstdint>

namespace WaveFiles {

// The 16-bit sample of a frame and channel in the test files.
inline int16_t SampleAt(int64_t frame, int32_t channel)
{
    return int16_t(((frame * 37 + channel * 4099) % 65521) - 32760);
}

inline void PutLe(QByteArray& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// A plain 16-bit PCM WAV file, written byte by byte.
inline QString WriteWav(const QString& path, int32_t channels, int64_t frames)
{
    QByteArray data;
    for (int64_t f = 0; f < frames; ++f) {
        for (int32_t c = 0; c < channels; ++c)
            PutLe(data, uint16_t(SampleAt(f, c)), 2);
    }
    QByteArray fmt;
    PutLe(fmt, channels > 2 ? 0xFFFE : 1, 2);
    PutLe(fmt, uint32_t(channels), 2);
    PutLe(fmt, 44100, 4);
    PutLe(fmt, uint32_t(44100 * channels * 2), 4);
    PutLe(fmt, uint32_t(channels * 2), 2);
    PutLe(fmt, 16, 2);
    if (channels > 2) {
        PutLe(fmt, 22, 2);
        PutLe(fmt, 16, 2);
        PutLe(fmt, 0, 4); // no speaker positions
        fmt.append(QByteArray::fromHex("0100000000001000800000aa00389b71")); // PCM sub-format
    }
    QByteArray body = "WAVE";
    body += "fmt ";
    PutLe(body, uint32_t(fmt.size()), 4);
    body += fmt;
    body += "data";
    PutLe(body, uint32_t(data.size()), 4);
    body += data;
    QByteArray file = "RIFF";
    PutLe(file, uint32_t(body.size()), 4);
    file += body;
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    return path;
}

} // namespace WaveFiles
