#include "source/wave_view/wave_scene_peaks.h"

#include "source/audio_files/peaks/rainbow/rainbow_reader.h"
#include "source/wave/wave.h"

#include <algorithm>

TWaveScenePeakSource::TWaveScenePeakSource() = default;
TWaveScenePeakSource::~TWaveScenePeakSource() = default;

void TWaveScenePeakSource::setDocument(TWave* document)
{
    m_document = TRetainPtr<TWave>(document);
    m_progress = 0.0;
    resetCache();
}

void TWaveScenePeakSource::resetCache()
{
    m_cache.empty();
    m_cache.status = 0;
    m_cache.rainbowRequest = 0;
}

bool TWaveScenePeakSource::usesFile(const TAudioFile* file) const
{
    return m_document && file && m_document->usesAudioFile(file);
}

int64_t TWaveScenePeakSource::length() const
{
    return m_document ? m_document->length() : 0;
}

int32_t TWaveScenePeakSource::channelCount() const
{
    return m_document ? m_document->audioFormat().channelLayout.channelCount : 0;
}

int32_t TWaveScenePeakSource::sampleRate() const
{
    return m_document ? m_document->audioFormat().sampleRate : 0;
}

TChannelLists TWaveScenePeakSource::channelLists() const
{
    if (!m_document)
        return {};
    const TRetainPtr<TWaveModel> model = m_document->currentModel();
    return model ? model->channelLists : TChannelLists();
}

int32_t TWaveScenePeakSource::readPeaks(bool midSide, int32_t channels, const TTimelineZoom& zoom, int64_t first,
                                        int64_t last, std::array<const TPeak*, 64>& columns, int32_t& count)
{
    columns.fill(nullptr);
    count = 0;
    channels = std::clamp(channels, 0, 64);
    // Past the end there is nothing to read; the painter draws only the
    // columns it is given.
    last = std::min(last, length() - 1);
    if (!m_document || channels <= 0 || first < 0 || last < first)
        return 0;
    const TWaveformZoom readZoom = TWaveformZoom::fromSamplesPerPixel(zoom.samplesPerPixelRatio());
    const int32_t mode = midSide && channels == 2 ? 1 : 0;
    int32_t capacity = 0;
    const int32_t status = ReadPeakColumns(m_cache, *this, PeakColumnRequest(channels, mode), readZoom, first, last,
                                           m_columns, capacity);
    // The reader starts the first column at a whole multiple of its width.
    const int64_t alignedFirst =
        readZoom.samplesPerColumn >= 1 ? first / readZoom.samplesPerColumn * readZoom.samplesPerColumn : first;
    const int64_t columnsRead =
        readZoom.lastPixel(last - alignedFirst) + (readZoom.zoomedIn() ? readZoom.pixelsPerSample : 1);
    count = int32_t(std::clamp<int64_t>(columnsRead, 0, capacity));
    for (int32_t c = 0; c < channels && c < int32_t(m_columns.size()); ++c)
        columns[size_t(c)] = m_columns[size_t(c)];
    return status;
}

int32_t TWaveScenePeakSource::readRainbow(int32_t kind, int32_t channels, int32_t brightness,
                                          const TTimelineZoom& zoom, int64_t first,
                                          std::array<const QColor*, 64>& colors,
                                          std::array<const QColor*, 64>& rmsColors, int32_t count)
{
    colors.fill(nullptr);
    rmsColors.fill(nullptr);
    channels = std::clamp(channels, 0, 64);
    if (!m_document || channels <= 0 || count <= 0)
        return 5;
    const TWaveformZoom readZoom = TWaveformZoom::fromSamplesPerPixel(zoom.samplesPerPixelRatio());
    const int64_t request = int64_t(uint64_t(uint32_t(channels)) << 32 | uint32_t(kind));
    const int32_t status =
        ReadRainbowColumns(m_cache, *this, request, brightness, readZoom, first, m_colors, m_dimmed, count);
    for (int32_t c = 0; c < channels; ++c) {
        colors[size_t(c)] = c < int32_t(m_colors.size()) ? m_colors[size_t(c)] : nullptr;
        rmsColors[size_t(c)] = c < int32_t(m_dimmed.size()) ? m_dimmed[size_t(c)] : nullptr;
    }
    return status;
}
