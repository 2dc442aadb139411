#include "source/audio_files/peaks/rainbow/rainbow_reader.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/peaks/display/display_peak_cache.h"
#include "source/audio_files/peaks/waveform_audio_object.h"
#include "source/audio_files/peaks/waveform_image_access.h"
#include "source/audio_files/waveform_image_set.h"

#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kColorCount = 512;
constexpr int kLowestFrequency = 20;
constexpr int kHighestFrequency = 20000;

// The position on the colour-map axis of every whole frequency from 20 Hz
// to 20 kHz.
const std::vector<float>& FrequencyAxisTable()
{
    static const std::vector<float> table = [] {
        std::vector<float> positions(size_t(kHighestFrequency - kLowestFrequency + 1));
        for (int f = kLowestFrequency; f <= kHighestFrequency; ++f)
            positions[size_t(f - kLowestFrequency)] = float(RainbowPositionOfFrequency(double(f)));
        positions.front() = 0.0f;
        return positions;
    }();
    return table;
}

template <class T>
TWaveformLevel<T> ChooseLevel(const TWaveformImageData<T>& image, int64_t width)
{
    if (!image.isOpen() || image.levels.isEmpty())
        return {};
    int chosen = 0;
    for (int index = 0; index < image.levels.size(); ++index) {
        const TWaveformLevel<T>& level = image.levels[index];
        if (level.values > 0 && int64_t(uint32_t(level.samplesPerPoint)) <= width)
            chosen = index;
    }
    return image.levels[chosen];
}

} // namespace

TRainbowDisplayHooks& RainbowDisplayHooks()
{
    static TRainbowDisplayHooks hooks;
    return hooks;
}

int32_t RainbowColorIndex(int32_t frequency)
{
    const int32_t clamped = std::clamp(frequency, kLowestFrequency, kHighestFrequency);
    const float position = FrequencyAxisTable()[size_t(clamped - kLowestFrequency)];
    return std::clamp(int32_t(position * float(kColorCount)), 0, kColorCount - 1);
}

TWaveformLevel<TRainbow> RainbowImageLevel(TAudioFile& file, int32_t kind, int64_t width)
{
    if (kind != 2 && kind != 3)
        return {};
    return ChooseLevel(file.images().rainbows[kind - 2], width);
}

TWaveformLevel<TPeak> PeakImageLevel(TAudioFile& file, int32_t kind, int64_t width)
{
    if (kind != 0 && kind != 1)
        return {};
    return ChooseLevel(file.images().peaks[kind], width);
}

int32_t BuildRainbowColors(TRainbowColorLookup& lookup, const QGradientStops& colorMap, double opacity)
{
    if (!lookup.stale)
        return 0;
    lookup.stale = 0;
    QImage image(1, kColorCount, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        QLinearGradient gradient(0.0, 0.0, 0.0, double(kColorCount));
        gradient.setStops(colorMap);
        painter.fillRect(image.rect(), gradient);
        if (opacity != 0.0) {
            const double veil = 0.7 * std::max(opacity, 0.15);
            const int grey = int(std::lround((1.0 - veil) * 255.0));
            painter.fillRect(image.rect(), QColor(grey, grey, grey, int(std::lround(veil * 255.0))));
        }
    }
    for (int row = 0; row < kColorCount; ++row)
        lookup.colors[size_t(row)] = image.pixel(0, row);
    return 1;
}

void DimRainbowColors(TRainbowColorLookup& lookup, double factor)
{
    for (int i = 0; i < kColorCount; ++i) {
        QColor color = QColor::fromRgb(lookup.colors[size_t(i)]).toHsv();
        const int value = std::clamp(int(std::lround(double(color.value()) * factor)), 0, 255);
        color.setHsv(color.hsvHue(), color.hsvSaturation(), value, 255);
        lookup.dimmedColors[size_t(i)] = color.rgb();
    }
}

int32_t ReadRainbowColumns(TWavePhotoCache& cache, IWaveformAudioObject& object, int64_t request,
                           int32_t brightness, const TWaveformZoom& zoom, int64_t firstFrame,
                           std::vector<const QColor*>& colors, std::vector<const QColor*>& dimmed,
                           int32_t columnCount)
{
    const TRainbowDisplayHooks& hooks = RainbowDisplayHooks();
    if (!hooks.hasActiveAudioView || !hooks.hasActiveAudioView())
        return 5;
    const int32_t kind = int32_t(uint32_t(request));
    const int32_t channels = std::max(int32_t(uint64_t(request) >> 32), 0);
    columnCount = std::max(columnCount, 0);

    const TRainbowConfig& config = EffectiveRainbowConfig(&object);
    TRainbowColorLookup& lookup = config.colorLookup();
    if (BuildRainbowColors(lookup, config.colorMap, 0.0) != 0 || lookup.brightness != brightness) {
        lookup.brightness = brightness;
        DimRainbowColors(lookup, brightness == 0 ? 1.0 : 100.0 / double(brightness));
    }
    const bool overlay = config.overlayRegions && config.sensitivity != 0.0f;
    const float crestLimit = (1.0f - config.sensitivity) * 80.0f + 60.0f;
    const int32_t peakKind = kind == 3 ? 1 : 0;

    cache.rainbowRequest = request;
    const TChannelLists lists = object.channelLists();
    if (int32_t(cache.rainbowStores.size()) < channels) {
        cache.rainbowStores.resize(size_t(channels));
        cache.rainbowDimmedStores.resize(size_t(channels));
    }
    colors.assign(size_t(channels), nullptr);
    dimmed.assign(size_t(channels), nullptr);

    for (int32_t channel = 0; channel < channels; ++channel) {
        std::vector<QColor>& normal = cache.rainbowStores[size_t(channel)];
        std::vector<QColor>& dim = cache.rainbowDimmedStores[size_t(channel)];
        if (int32_t(normal.size()) < columnCount) {
            normal.resize(size_t(columnCount) + 16);
            dim.resize(size_t(columnCount) + 16);
        }
        colors[size_t(channel)] = normal.data();
        dimmed[size_t(channel)] = dim.data();
        const TAudioSegmentList* list = channel < lists.size() ? lists[channel].get() : nullptr;

        AAudioFileSegment* segment = nullptr;
        TWaveformLevel<TRainbow> level;
        TWaveformLevel<TPeak> peaks;
        int64_t stride = 1;
        int64_t base = 0;
        for (int32_t column = 0; column < columnCount; ++column) {
            const int64_t u = firstFrame + zoom.columnFrameOffset(column);
            if (!segment || u < segment->position || u >= segment->end()) {
                segment = list ? TAudioSegmentList::findSegment(list->first(), u) : nullptr;
                if (segment && u < segment->position)
                    segment = nullptr;
                if (!segment) {
                    std::fill(normal.begin() + column, normal.begin() + columnCount, QColor());
                    std::fill(dim.begin() + column, dim.begin() + columnCount, QColor());
                    break;
                }
                level = {};
                peaks = {};
                auto* file = dynamic_cast<TAudioFile*>(segment->source.get());
                if (file) {
                    stride = std::max<int64_t>(file->channelCount(), 1);
                    base = segment->sourceChannel();
                    if (const int32_t status = EnsureWaveformImage(&object, *file, kind))
                        return status;
                    const int64_t width = std::max<int64_t>(zoom.samplesPerColumn, kFramesPerPeak);
                    level = RainbowImageLevel(*file, kind, width);
                    if (overlay) {
                        if (const int32_t status = EnsureWaveformImage(&object, *file, peakKind))
                            return status;
                        peaks = PeakImageLevel(*file, peakKind, width);
                    }
                }
            }
            if (level.values <= 0 || !level.points || level.samplesPerPoint == 0) {
                normal[size_t(column)] = QColor();
                dim[size_t(column)] = QColor();
                continue;
            }
            const int64_t perEntry = int64_t(uint32_t(level.samplesPerPoint));
            const int64_t index =
                std::min(base + ((segment->offset + u - segment->position) / perEntry) * stride, level.values - 1);
            const TRainbow& entry = level.points[index];
            const int32_t frequency = config.frequencyMapping == kDominantFrequency ? entry.dominant : entry.average;
            const int32_t colorIndex = RainbowColorIndex(frequency);
            QColor color = QColor::fromRgb(lookup.colors[size_t(colorIndex)]);
            QColor dimColor = QColor::fromRgb(lookup.dimmedColors[size_t(colorIndex)]);
            if (overlay && peaks.points && index < peaks.values && peaks.points[index].crest > crestLimit)
                color = config.overlayColor;
            normal[size_t(column)] = color.toRgb();
            dim[size_t(column)] = dimColor.toRgb();
        }
    }
    return 0;
}
