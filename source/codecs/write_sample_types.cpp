#include "source/codecs/write_sample_types.h"

#include "audio_types/sample_pattern.h"
#include "dsp/interleaved_conversion.h"
#include "foundation/logging/log_categories.h"

#include <algorithm>
#include <cfloat>

namespace {

int32_t FormatWord(EWriteSampleType type)
{
    switch (type) {
    case EWriteSampleType::Int8:
        return kFormatInt8LittleEndian;
    case EWriteSampleType::Int24:
        return kFormatInt24;
    case EWriteSampleType::Int32:
        return kFormatInt32;
    case EWriteSampleType::Float32:
        return kFormatFloat32;
    case EWriteSampleType::Float64:
        return kFormatFloat64;
    default:
        return kFormatInt16;
    }
}

int32_t BytesPerSample(EWriteSampleType type)
{
    switch (type) {
    case EWriteSampleType::Int8:
        return 1;
    case EWriteSampleType::Int24:
        return 3;
    case EWriteSampleType::Int32:
    case EWriteSampleType::Float32:
    case EWriteSampleType::Float32Planar:
        return 4;
    case EWriteSampleType::Float64:
        return 8;
    default:
        return 2;
    }
}

float ToFloat(double value)
{
    return float(std::clamp(value, -double(FLT_MAX), double(FLT_MAX)));
}

} // namespace

EWriteSampleType ResolveWriteSampleType(int32_t writeSampleType, int32_t bitsPerSample, bool* unknownOut)
{
    if (unknownOut)
        *unknownOut = false;
    switch (writeSampleType) {
    case 1:
    case 2:
    case 8:
    case 16:
    case 32:
    case 64:
    case 128:
        return EWriteSampleType(writeSampleType);
    case -1:
        switch (bitsPerSample) {
        case 8:
            return EWriteSampleType::Int8;
        case 24:
            return EWriteSampleType::Int24;
        case 32:
            return EWriteSampleType::Int32;
        case -32:
            return EWriteSampleType::Float32;
        case -64:
            return EWriteSampleType::Float64;
        default:
            return EWriteSampleType::Int16;
        }
    default:
        if (unknownOut)
            *unknownOut = true;
        return EWriteSampleType::Int16;
    }
}

TWriteSampleConverter::TWriteSampleConverter(int32_t writeSampleType, int32_t bitsPerSample, int32_t channels)
    : m_channels(std::max(channels, 0))
{
    bool unknown = false;
    m_type = ResolveWriteSampleType(writeSampleType, bitsPerSample, &unknown);
    if (unknown)
        qCWarning(LogAudioFileFormat, "Encode: unknown sample type %d, writing 16-bit samples", writeSampleType);
}

int32_t TWriteSampleConverter::bytesPerFrame() const
{
    return BytesPerSample(m_type) * m_channels;
}

const void* TWriteSampleConverter::convert(const double* const* channels, int32_t frames)
{
    if (frames <= 0 || m_channels == 0 || !channels)
        return nullptr;
    if (m_type == EWriteSampleType::Float32Planar) {
        const size_t total = size_t(frames) * size_t(m_channels);
        if (m_planar.size() < total)
            m_planar.resize(total);
        m_planarPointers.resize(size_t(m_channels));
        for (int32_t c = 0; c < m_channels; ++c) {
            float* out = m_planar.data() + size_t(c) * size_t(frames);
            const double* in = channels[c];
            for (int32_t i = 0; i < frames; ++i)
                out[i] = ToFloat(in[i]);
            m_planarPointers[size_t(c)] = out;
        }
        return m_planarPointers.data();
    }
    const size_t bytes = size_t(frames) * size_t(bytesPerFrame());
    if (m_interleaved.size() < bytes)
        m_interleaved.resize(bytes);
    EncodeDoubleToInterleaved(channels, 0, m_channels, frames, m_interleaved.data(), 0, FormatWord(m_type));
    return m_interleaved.data();
}
