#include "source/codecs/ffmpeg/av_frames.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/samplefmt.h>
}

#include <QtCore/QString>

#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// One sample as a left-aligned 32-bit integer or a float.
struct TSample
{
    bool isFloat = false;
    int32_t integer = 0;
    double real = 0.0;
};

TSample SampleAt(const AVFrame& frame, AVSampleFormat format, int32_t channels, int32_t channel, int32_t index)
{
    const bool planar = av_sample_fmt_is_planar(format);
    const uint8_t* plane = planar ? frame.extended_data[channel] : frame.extended_data[0];
    const size_t position = planar ? size_t(index) : size_t(index) * size_t(channels) + size_t(channel);
    TSample sample;
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
        sample.integer = int32_t(uint32_t(plane[position]) - 128u) * (1 << 24);
        break;
    case AV_SAMPLE_FMT_S16: {
        int16_t value;
        std::memcpy(&value, plane + 2 * position, 2);
        sample.integer = int32_t(uint32_t(int32_t(value)) << 16);
        break;
    }
    case AV_SAMPLE_FMT_S32:
        std::memcpy(&sample.integer, plane + 4 * position, 4);
        break;
    case AV_SAMPLE_FMT_FLT: {
        float value;
        std::memcpy(&value, plane + 4 * position, 4);
        sample.isFloat = true;
        sample.real = value;
        break;
    }
    case AV_SAMPLE_FMT_DBL:
        std::memcpy(&sample.real, plane + 8 * position, 8);
        sample.isFloat = true;
        break;
    default:
        break;
    }
    return sample;
}

int32_t Scaled(double value, double scale, int64_t lowest, int64_t highest)
{
    if (std::isnan(value))
        return 0;
    const double scaled = std::trunc(value * scale);
    if (scaled <= double(lowest))
        return int32_t(lowest);
    if (scaled >= double(highest))
        return int32_t(highest);
    return int32_t(scaled);
}

} // namespace

bool AppendInterleaved(const AVFrame& frame, int32_t channels, int32_t bitsPerSample, std::vector<uint8_t>& out)
{
    const auto format = AVSampleFormat(frame.format);
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_DBL:
        break;
    default:
        return false;
    }
    if (frame.ch_layout.nb_channels != channels || channels < 1 || frame.nb_samples < 0)
        return false;
    const int32_t width = bitsPerSample < 0 ? 4 : bitsPerSample / 8;
    const size_t start = out.size();
    out.resize(start + size_t(frame.nb_samples) * size_t(channels) * size_t(width));
    uint8_t* destination = out.data() + start;
    for (int32_t i = 0; i < frame.nb_samples; ++i) {
        for (int32_t c = 0; c < channels; ++c) {
            const TSample sample = SampleAt(frame, format, channels, c, i);
            switch (bitsPerSample) {
            case 8:
                *destination++ = uint8_t(
                    (sample.isFloat ? Scaled(sample.real, 128.0, -128, 127) : (sample.integer >> 24)) + 128);
                break;
            case 16: {
                const int32_t value = sample.isFloat ? Scaled(sample.real, 32768.0, -32768, 32767) : sample.integer >> 16;
                *destination++ = uint8_t(value);
                *destination++ = uint8_t(value >> 8);
                break;
            }
            case 24: {
                const int32_t value =
                    sample.isFloat ? Scaled(sample.real, 8388608.0, -8388608, 8388607) : sample.integer >> 8;
                *destination++ = uint8_t(value);
                *destination++ = uint8_t(value >> 8);
                *destination++ = uint8_t(value >> 16);
                break;
            }
            case 32: {
                const int32_t value =
                    sample.isFloat ? Scaled(sample.real, 2147483648.0, INT32_MIN, INT32_MAX) : sample.integer;
                std::memcpy(destination, &value, 4);
                destination += 4;
                break;
            }
            default: {
                const float value = sample.isFloat ? float(sample.real) : float(double(sample.integer) / 2147483648.0);
                std::memcpy(destination, &value, 4);
                destination += 4;
                break;
            }
            }
        }
    }
    return true;
}

QString AvErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof(text));
    return QString::fromUtf8(text);
}

void QuietFFmpegLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}
