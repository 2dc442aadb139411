#include "source/audio_files/peaks/display/display_peak_cache.h"

#include "source/audio_files/peaks/display/sample_reading.h"
#include "source/audio_files/peaks/peak_code.h"
#include "source/audio_files/peaks/waveform_audio_object.h"
#include "source/audio_files/peaks/waveform_preferences.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/system/run_mode.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <memory>

namespace {

std::unique_ptr<TWavePhotoCache>& Spare()
{
    static std::unique_ptr<TWavePhotoCache> spare;
    return spare;
}

// The spare lives from the start of the settings scope to its end.
class TAutoSetting_WavePhoto final : public TAutoSetting
{
public:
    TAutoSetting_WavePhoto()
        : TAutoSetting(200, "WavePhoto", 1)
    {
    }

    void loadHook(TArchiveDeserializer*) override { SparePeakCache(); }
    void saveHook(bool, TArchiveSerializer*) override { DestroySparePeakCache(); }
};

TAutoSetting_WavePhoto wavePhotoGroup;

int32_t ScreensWidth()
{
    const auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return 0;
    int32_t width = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        width += geometry.right() - geometry.left() + 1;
    }
    return width;
}

TPeak FlatPeak()
{
    return {0, 0, 0, 0, 0};
}

// The end of the audio object's list: 0 for an empty one.
int64_t ListEnd(const TChannelLists& lists)
{
    return lists.isEmpty() || !lists[0] ? 0 : lists[0]->length();
}

bool Move(TAudioSegmentListReadIterator* it)
{
    if (!it || !it->positioned)
        return false;
    if (it->offset < it->partSpan) {
        ++it->offset;
        return true;
    }
    return it->seek(it->partFirst + it->offset + 1);
}

float Sample(const TAudioSegmentListReadIterator* it)
{
    float value = 0.0f;
    if (it && it->positioned)
        ReadSampleAsFloat(it->channelData, int32_t(it->offset), it->fileChannels, it->formatWord, value);
    return value;
}

} // namespace

TWavePhotoCache::TWavePhotoCache(int32_t requested)
{
    if (requested < 0) {
        capacity = IsRegularRun() ? ScreensWidth() + 32 : 0;
        capacityFollowsScreens = IsRegularRun();
    } else {
        capacity = requested;
    }
}

TWavePhotoCache::~TWavePhotoCache() = default;

void SetPeakCacheChannelCount(TWavePhotoCache& cache, int32_t channels)
{
    channels = std::max(channels, 0);
    if (int32_t(cache.stores.size()) < channels)
        cache.stores.clear();
    cache.stores.resize(size_t(channels));
    for (std::vector<TPeak>& store : cache.stores)
        store.resize(size_t(std::max(cache.capacity, 0)));
}

int32_t GrowPeakCacheCapacity(TWavePhotoCache& cache, int32_t capacity)
{
    cache.capacity = std::max(capacity, 0);
    for (std::vector<TPeak>& store : cache.stores)
        store.resize(size_t(cache.capacity));
    return cache.capacity;
}

void MovePeakCacheToSpare(TWavePhotoCache& cache, TWavePhotoCache& spare)
{
    spare.lastColumn = cache.lastColumn;
    spare.cachedFirst = cache.cachedFirst;
    spare.cachedLast = cache.cachedLast;
    spare.zoomFactor = cache.zoomFactor;
    spare.channelCount = cache.channelCount;
    spare.mode = cache.mode;
    if (spare.capacity < cache.capacity)
        GrowPeakCacheCapacity(spare, cache.capacity);
    std::swap(cache.stores, spare.stores);
    const int32_t sparesCapacity = spare.capacity;
    spare.capacity = cache.capacity;
    GrowPeakCacheCapacity(cache, std::max(sparesCapacity, cache.capacity));
    SetPeakCacheChannelCount(cache, cache.channelCount);
}

TWavePhotoCache& SparePeakCache()
{
    std::unique_ptr<TWavePhotoCache>& spare = Spare();
    if (!spare)
        spare = std::make_unique<TWavePhotoCache>(0);
    return *spare;
}

void DestroySparePeakCache()
{
    Spare().reset();
}

int32_t ReadPeakColumns(TWavePhotoCache& cache, IWaveformAudioObject& object, int64_t request,
                        const TWaveformZoom& zoom, int64_t rangeFirst, int64_t rangeLast,
                        std::vector<const TPeak*>& columns, int32_t& capacity)
{
    const int32_t channels = int32_t(uint64_t(request) >> 32);
    const int32_t mode = int32_t(uint32_t(request));
    SetPeakCacheChannelCount(cache, channels);
    capacity = cache.capacity;
    columns.assign(size_t(std::max(channels, 0)), nullptr);
    if (channels <= 0 || rangeLast < rangeFirst)
        return 0;

    const bool zoomedIn = zoom.zoomedIn();
    const int64_t spc = zoom.samplesPerColumn;
    const int32_t step = zoom.pixelsPerSample >= 2 ? zoom.pixelsPerSample
                                                   : int32_t(std::min<int64_t>(std::max<int64_t>(spc, 1), INT32_MAX));
    const int64_t first = spc >= 1 ? rangeFirst / spc * spc : rangeFirst;

    if (channels != cache.channelCount || mode != cache.mode) {
        cache.channelCount = channels;
        cache.mode = mode;
        cache.empty();
    }
    if (zoom.samplesPerPixel == cache.zoomFactor) {
        if (cache.cachedFirst <= first && rangeLast <= cache.cachedLast && cache.status != 1) {
            const int64_t offset = zoom.samplesToPixels(first - cache.cachedFirst);
            for (int32_t i = 0; i < channels; ++i)
                columns[size_t(i)] = cache.stores[size_t(i)].data() + offset;
            return cache.status;
        }
    } else {
        cache.empty();
    }

    // The old columns go to the spare; the spare's stores serve this read.
    TWavePhotoCache& spare = SparePeakCache();
    bool useSpare = false;
    if (!cache.isEmpty()) {
        if (spare.stores.size() == cache.stores.size() && spare.channelCount == cache.channelCount) {
            MovePeakCacheToSpare(cache, spare);
            useSpare = spare.zoomFactor == zoom.samplesPerPixel && spare.mode == mode;
        } else {
            SetPeakCacheChannelCount(spare, channels);
            spare.channelCount = channels;
            spare.empty();
        }
    }

    cache.cachedFirst = first;
    cache.cachedLast = rangeLast;
    const auto columnsFor = [&](int64_t n) { return zoom.lastPixel(n) + (zoomedIn ? zoom.pixelsPerSample : 1); };
    if (columnsFor(rangeLast - first) > cache.capacity)
        GrowPeakCacheCapacity(cache, int32_t(columnsFor(rangeLast - first)));
    if (useSpare) {
        const int64_t unionFirst = std::min(first, spare.cachedFirst);
        const int64_t unionLast = std::max(rangeLast, spare.cachedLast);
        if (columnsFor(unionLast - unionFirst) <= cache.capacity) {
            cache.cachedFirst = unionFirst;
            cache.cachedLast = unionLast;
        } else {
            useSpare = false;
        }
    }

    capacity = cache.capacity;
    cache.lastColumn = int32_t(zoom.samplesToPixels(cache.cachedLast - cache.cachedFirst));
    const int64_t firstOffset = zoom.samplesToPixels(first - cache.cachedFirst);
    for (int32_t i = 0; i < channels; ++i)
        columns[size_t(i)] = cache.stores[size_t(i)].data() + firstOffset;

    const TChannelLists lists = object.channelLists();
    const int64_t end = ListEnd(lists);
    const int64_t lastFrame = object.length() - 1;
    const int32_t lastLoopColumn = zoomedIn ? cache.lastColumn - 1 + step : cache.lastColumn;
    const int32_t storeColumns = int32_t(cache.stores.empty() ? 0 : cache.stores[0].size());
    const int32_t imageKind = mode == 1 ? 1 : 0;

    std::unique_ptr<TPeakSegmentReader> reader;
    bool previousFromSpare = false;
    bool allFromSpare = true;
    bool usedImages = false;
    int32_t countdown = step - 1;
    int64_t frame = cache.cachedFirst;
    for (int32_t column = 0; column <= lastLoopColumn && column < storeColumns; ++column) {
        if (frame >= end) {
            for (int32_t i = 0; i < channels; ++i)
                cache.stores[size_t(i)][size_t(column)] = FlatPeak();
        } else if (useSpare && frame >= spare.cachedFirst && frame <= spare.cachedLast) {
            const int64_t spareColumn = zoom.samplesToPixels(frame - spare.cachedFirst) + (zoomedIn ? step - 1 - countdown : 0);
            for (int32_t i = 0; i < channels; ++i) {
                const std::vector<TPeak>& source = spare.stores[size_t(i)];
                cache.stores[size_t(i)][size_t(column)] =
                    spareColumn < int64_t(source.size()) ? source[size_t(spareColumn)] : FlatPeak();
            }
            previousFromSpare = true;
        } else {
            allFromSpare = false;
            if (reader && previousFromSpare) {
                // Columns after the spare's: the frames it covered are done.
                for (TPeakChannelCursor& cursor : cache.cursors) {
                    cursor.columnStart = frame;
                    cursor.position = std::max(cursor.position, spare.cachedLast + 1);
                }
                for (int i = 0; i < reader->channels(); ++i)
                    reader->iterator(i)->seek(frame);
            }
            previousFromSpare = false;
            if (!reader) {
                reader = std::make_unique<TPeakSegmentReader>(lists, cache.cachedFirst, cache.cachedLast);
                cache.status = 0;
                const float coefficient = RmsFollowerCoefficient(object.sampleRate(), RmsMilliseconds());
                cache.cursors.assign(size_t(channels), TPeakChannelCursor());
                for (int32_t i = 0; i < channels; ++i) {
                    TPeakChannelCursor& cursor = cache.cursors[size_t(i)];
                    cursor.reader = reader.get();
                    cursor.own = reader->iterator(i);
                    if (mode == 1)
                        cursor.partner = reader->iterator(1 - std::min(i, 1));
                    cursor.step = step;
                    cursor.columnStart = frame;
                    cursor.position = useSpare && frame > spare.cachedLast ? spare.cachedLast + 1 : frame;
                    cursor.position = std::max<int64_t>(cursor.position, 0);
                    cursor.lastFrame = lastFrame;
                    cursor.columnCount = cache.lastColumn + 1;
                    cursor.audioObject = &object;
                    cursor.coefficient = coefficient;
                    cursor.previous = i > 0 ? &cache.cursors[size_t(i - 1)] : nullptr;
                    cursor.channel = i;
                    if (cursor.own)
                        cursor.own->seek(frame);
                    if (cursor.partner)
                        cursor.partner->seek(frame);
                }
            }
            if (zoomedIn || spc < 9) {
                reader->loaded = true;
                if (!zoomedIn) {
                    std::vector<float> maximum(size_t(channels), -FLT_MAX);
                    std::vector<float> minimum(size_t(channels), FLT_MAX);
                    bool moving = true;
                    for (int32_t n = 0; n < step && moving; ++n) {
                        const float s0 = Sample(reader->iterator(0));
                        const float s1 = Sample(reader->iterator(1));
                        for (int32_t i = 0; i < channels; ++i) {
                            float value = Sample(reader->iterator(i));
                            if (mode == 1 && i < 2)
                                value = i == 0 ? (s0 + s1) / 2.0f : (s0 - s1) / 2.0f;
                            maximum[size_t(i)] = std::max(maximum[size_t(i)], value);
                            minimum[size_t(i)] = std::min(minimum[size_t(i)], value);
                        }
                        for (int i = 0; i < reader->channels(); ++i)
                            moving = Move(reader->iterator(i)) && moving;
                    }
                    for (int32_t i = 0; i < channels; ++i) {
                        TPeak& peak = cache.stores[size_t(i)][size_t(column)];
                        peak = {FloatToPeakCode(maximum[size_t(i)] * kPeakCodeScale),
                                FloatToPeakCode(minimum[size_t(i)] * kPeakCodeScale), 0, 0, 0};
                    }
                } else if (countdown == step - 1) {
                    const float s0 = Sample(reader->iterator(0));
                    const float s1 = Sample(reader->iterator(1));
                    for (int32_t i = 0; i < channels; ++i) {
                        float value = Sample(reader->iterator(i));
                        if (mode == 1 && i < 2)
                            value = i == 0 ? (s0 + s1) / 2.0f : (s0 - s1) / 2.0f;
                        cache.stores[size_t(i)][size_t(column)] = {FloatToPeakCode(value * kPeakCodeScale), 0, 0, 0, 0};
                    }
                } else {
                    for (int32_t i = 0; i < channels; ++i)
                        cache.stores[size_t(i)][size_t(column)] = {cache.stores[size_t(i)][size_t(column - 1)].maximum,
                                                                   0, 0, 0, 0};
                }
            } else {
                usedImages = true;
                if (mode == 1 && channels >= 2) {
                    getOnePeak(1, cache.cursors[0], cache.stores[0][size_t(column)], step, 0, 1);
                    getOnePeak(1, cache.cursors[1], cache.stores[1][size_t(column)], step, 0, 2);
                } else {
                    for (int32_t i = 0; i < channels; ++i)
                        getOnePeak(imageKind, cache.cursors[size_t(i)], cache.stores[size_t(i)][size_t(column)], step,
                                   0, 0);
                }
                for (TPeakChannelCursor& cursor : cache.cursors) {
                    cursor.columnStart += step;
                    ++cursor.columnIndex;
                }
            }
        }
        if (!zoomedIn) {
            frame += step;
        } else if (countdown == 0) {
            ++frame;
            countdown = step - 1;
            if (reader) {
                for (int i = 0; i < reader->channels(); ++i)
                    Move(reader->iterator(i));
            }
        } else {
            --countdown;
        }
    }

    if (allFromSpare && useSpare) {
        cache.cachedFirst = std::min(cache.cachedFirst, spare.cachedFirst);
    } else if (usedImages && !cache.cursors.empty()) {
        // Frames a column left for the next one are not cached.
        int64_t reached = INT64_MAX;
        for (const TPeakChannelCursor& cursor : cache.cursors)
            reached = std::min(reached, cursor.position - 1);
        if (useSpare)
            reached = std::max(reached, spare.cachedLast);
        cache.cachedLast = std::min(cache.cachedLast, reached);
    }
    cache.zoomFactor = zoom.samplesPerPixel;

    if (reader && cache.status == 0) {
        for (const TPeakChannelCursor& cursor : cache.cursors) {
            if (cursor.status == 1) {
                cache.status = 1;
                break;
            }
            if (cursor.status != 0)
                cache.status = 3;
        }
    }
    if (reader) {
        for (TPeakChannelCursor& cursor : cache.cursors) {
            cursor.reader = nullptr;
            cursor.own = nullptr;
            cursor.partner = nullptr;
        }
    }
    return cache.status;
}
