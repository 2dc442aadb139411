#include "source/audio_files/peaks/image_levels.h"

#include "source/audio_files/waveform_image_set.h"
#include "foundation/files/file.h"

#include <algorithm>
#include <cstring>

int32_t ImageLevelBufferBytes(int level)
{
    return std::max(0x20000 >> level, 16384);
}

AWaveformImageBuilder::AWaveformImageBuilder(int32_t kind, int32_t channels, int32_t pointSize, TFile* output,
                                             const TImageSettingsWord& settings)
    : m_kind(kind)
    , m_channels(std::max(channels, 1))
    , m_pointSize(pointSize)
    , m_pointBytes(std::max(channels, 1) * pointSize)
    , m_output(output)
    , m_settings(settings)
{
    for (int index = 0; index < kWaveformLevels; ++index)
        m_levels[size_t(index)].capacity = std::max(1, ImageLevelBufferBytes(index) / m_pointBytes);
    InitWaveformImageHeader(m_header, ImageFamilyOfKind(kind));
}

AWaveformImageBuilder::~AWaveformImageBuilder() = default;

void AWaveformImageBuilder::reserveMemory(int64_t bytes)
{
    if (!m_output && bytes > 0)
        m_memory.reserve(size_t(bytes));
}

std::vector<uint8_t> AWaveformImageBuilder::takeMemory()
{
    return std::move(m_memory);
}

void AWaveformImageBuilder::attachTo(TWaveformImageData<TPeak>& reference) const
{
    reference.setLevels(m_header, reference.data);
}

void AWaveformImageBuilder::attachTo(TWaveformImageData<TRainbow>& reference) const
{
    reference.setLevels(m_header, reference.data);
}

uint8_t* AWaveformImageBuilder::nextPointSlot(int index)
{
    TLevel& target = m_levels[size_t(index)];
    if (target.buffers.empty() || target.buffers.back().count >= target.capacity) {
        TBuffer buffer;
        buffer.bytes.assign(size_t(target.capacity) * size_t(m_pointBytes), 0);
        target.buffers.push_back(std::move(buffer));
    }
    TBuffer& last = target.buffers.back();
    return last.bytes.data() + size_t(last.count) * size_t(m_pointBytes);
}

void AWaveformImageBuilder::countPoint(int index)
{
    TLevel& target = m_levels[size_t(index)];
    TBuffer& last = target.buffers.back();
    ++last.count;
    ++target.written;
    if (index == 0 && last.count >= target.capacity)
        flushLevel(0);
}

void AWaveformImageBuilder::flushLevel(int index)
{
    for (TBuffer& buffer : m_levels[size_t(index)].buffers) {
        append(buffer.bytes.data(), int64_t(buffer.count) * m_pointBytes);
        buffer.count = 0;
    }
}

void AWaveformImageBuilder::append(const uint8_t* bytes, int64_t count)
{
    if (count <= 0)
        return;
    if (m_output)
        m_output->write(bytes, uint32_t(count));
    else
        m_memory.insert(m_memory.end(), bytes, bytes + count);
    m_dataSize += count;
}

void AWaveformImageBuilder::finishLevels(const QDateTime& date)
{
    for (int index = 1; index < kWaveformLevels; ++index) {
        TLevel& target = m_levels[size_t(index)];
        if (target.written == 0 || m_total / WaveformLevelFactor(index) == 0) {
            target.buffers.clear();
            target.written = 0;
        }
    }
    for (int index = 0; index < kWaveformLevels; ++index)
        flushLevel(index);

    m_header.audioDate = AudioDateOf(date);
    m_header.kind = uint32_t(m_kind);
    m_header.rmsMilliseconds = int16_t(m_settings.rmsMilliseconds);
    m_header.rainbowFilter = m_settings.rainbowFilter;
    m_header.channels = uint32_t(m_channels);
    m_header.frames = m_total;
    uint64_t offset = 0;
    for (int index = 0; index < kWaveformLevels && m_levels[size_t(index)].written > 0; ++index) {
        const uint64_t count = uint64_t(m_levels[size_t(index)].written);
        m_header.counts[index] = count;
        m_header.offsets[index] = offset;
        offset += count * uint64_t(m_pointBytes);
    }
    m_header.checksum = WaveformImageHeaderCrc(m_header);
    if (!m_output)
        return;
    // Padding and header in one write.
    const int64_t padding = (8 - m_dataSize % 8) % 8;
    uint8_t tail[8 + kWaveformHeaderSize] = {};
    std::memcpy(tail + padding, &m_header, kWaveformHeaderSize);
    m_output->write(tail, uint32_t(padding + kWaveformHeaderSize));
}
