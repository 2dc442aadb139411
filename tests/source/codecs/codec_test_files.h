#pragma once

// What the codec tests share: a host sink over a file (the part of a
// rendering task that an entry sees), the host information of the file
// layer, generated signals and levels, and the FFmpeg program as the
// outside tool that makes and checks files.

#include "source/audio_files/formats/fio_interface.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/codecs/ffmpeg/ffmpeg_runner.h"
#include "foundation/system/process_runner.h"

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

class TFileSink final : public IFioOutputStream
{
public:
    explicit TFileSink(const QString& path)
        : m_file(path)
    {
        m_file.open(QIODevice::ReadWrite | QIODevice::Truncate);
    }

    int64_t write(int64_t position, const void* data, int64_t count) override
    {
        ++writes;
        if (failWrites || !m_file.seek(position))
            return -1;
        return m_file.write(static_cast<const char*>(data), count) == count ? 0 : -1;
    }
    int64_t readBack(int64_t position, void* buffer, int64_t count) override
    {
        const int64_t kept = m_file.pos();
        if (!m_file.seek(position))
            return 0;
        const int64_t got = m_file.read(static_cast<char*>(buffer), count);
        m_file.seek(kept);
        return got < 0 ? 0 : got;
    }
    int64_t flush(int64_t, int64_t) override { return m_file.flush() ? 0 : -1; }
    void close() { m_file.close(); }

    bool failWrites = false;
    int writes = 0;

private:
    QFile m_file;
};

inline FIO_HostStream* AsHostStream(IFioOutputStream* sink)
{
    return reinterpret_cast<FIO_HostStream*>(sink);
}

// Interleaved sine of amplitude at frequency, the same in every channel
// except that channel c is shifted by c quarter periods.
inline std::vector<float> Sine(int channels, int frames, double rate, double frequency, double amplitude)
{
    std::vector<float> samples(size_t(channels) * size_t(frames));
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c)
            samples[size_t(i) * channels + c] =
                float(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate + c * std::numbers::pi / 2));
    }
    return samples;
}

inline double Rms(const float* samples, size_t count)
{
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return count ? std::sqrt(sum / double(count)) : 0.0;
}

inline bool RunFFmpeg(const QStringList& arguments)
{
    QStringList all{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                    QStringLiteral("error")};
    all += arguments;
    return RunProcessCapture(FFmpeg::ExecutablePath(), all).exitCode == 0;
}

// A file decoded by FFmpeg into interleaved floats (empty on failure).
inline std::vector<float> DecodeWithFFmpeg(const QString& path, int channels)
{
    const TProcessOutput output = RunProcessCapture(
        FFmpeg::ExecutablePath(),
        {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"), path,
         QStringLiteral("-ac"), QString::number(channels), QStringLiteral("-f"), QStringLiteral("f32le"),
         QStringLiteral("-")});
    if (output.exitCode != 0)
        return {};
    std::vector<float> samples(size_t(output.standardOutput.size()) / sizeof(float));
    std::memcpy(samples.data(), output.standardOutput.constData(), samples.size() * sizeof(float));
    return samples;
}
