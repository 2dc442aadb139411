#include "source/audio_files/peaks/display/column_peak_merging.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/peaks/display/sample_reading.h"
#include "source/audio_files/peaks/image_build_jobs.h"
#include "source/audio_files/peaks/peak_code.h"
#include "source/audio_files/peaks/peak_file_builder.h"
#include "source/audio_files/peaks/waveform_image_access.h"
#include "source/audio_files/waveform_image_set.h"
#include "foundation/logging/log_categories.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>

namespace {

constexpr int64_t kMinImageFrames = kFramesPerPeak;
constexpr float kMergingSqrt2 = 1.4142135f;

// The preview of running builds, shared by every read (main thread only).
struct TPreviewBuffer
{
    std::vector<TPeak> entries;
    std::array<int32_t, kWaveformImageKinds> count{};
    std::array<int32_t, kWaveformImageKinds> stride{};
    std::array<int64_t, kWaveformImageKinds> seenCounter{-1, -1, -1, -1};
};

TPreviewBuffer& PreviewBuffer()
{
    static TPreviewBuffer buffer;
    return buffer;
}

std::atomic<bool> pastEndWarned{false};

TAudioFile* FileOf(const AAudioFileSegment* segment)
{
    return segment ? dynamic_cast<TAudioFile*>(segment->source.get()) : nullptr;
}

// The file frame under the iterator's current frame.
int64_t FileFrameOf(const TAudioSegmentListIterator& it)
{
    const AAudioFileSegment* segment = it.current;
    return segment ? segment->offset + (it.currentFrame() - segment->position) : it.currentFrame();
}

uint64_t FactorOf(int32_t samplesPerPoint)
{
    return uint64_t(uint32_t(samplesPerPoint));
}

float SampleAt(const TAudioSegmentListIterator* it)
{
    float value = 0.0f;
    if (it && it->positioned && it->current)
        ReadSampleAsFloat(it->channelData, int32_t(it->offset), it->fileChannels, it->formatWord, value);
    return value;
}

// Moves one frame on, loading the next block at the end of one; false when
// no block follows.
bool Advance(TAudioSegmentListReadIterator* it)
{
    if (!it || !it->positioned)
        return false;
    if (it->offset < it->partSpan) {
        ++it->offset;
        return true;
    }
    return it->seek(it->partFirst + it->offset + 1);
}

bool Seek(TAudioSegmentListReadIterator* it, int64_t frame)
{
    return it && it->seek(frame);
}

void SeekBoth(TPeakChannelCursor& cursor, int64_t frame, int32_t kind)
{
    Seek(cursor.own, frame);
    if (kind != 0)
        Seek(cursor.partner, frame);
}

struct TLevelView
{
    const TPeak* points = nullptr;
    int64_t values = 0;
    uint64_t factor = 0;
    int32_t channels = 1;
};

TLevelView LevelView(const TWaveformImageData<TPeak>& image, int64_t width)
{
    const TWaveformLevel<TPeak> level = ChoosePeakLevel(image, width);
    TLevelView view;
    view.points = level.points;
    view.values = level.values;
    view.factor = FactorOf(level.samplesPerPoint);
    view.channels = std::max(level.channels, 1);
    return view;
}

TPeak CodesOf(float maximum, float minimum, float meanSquare)
{
    return {FloatToPeakCode(maximum * kPeakCodeScale), FloatToPeakCode(minimum * kPeakCodeScale),
            FloatToPeakCode(kMergingSqrt2 * std::sqrt(meanSquare) * kPeakCodeScale), 0, 0};
}

void MergeCodes(TPeak& peak, const TPeak& codes)
{
    const float* table = PeakCodeTable();
    if (table[codes.maximum] > table[peak.maximum])
        peak.maximum = codes.maximum;
    if (table[codes.minimum] < table[peak.minimum])
        peak.minimum = codes.minimum;
}

const TSegmentAuxiliary* FindMemo(const AAudioFileSegment& segment, int64_t fileFrame, int64_t frames)
{
    for (const TSegmentAuxiliary& entry : segment.auxiliary) {
        if (entry.first == fileFrame && entry.value == frames && frames > 0)
            return &entry;
    }
    return nullptr;
}

TPeak MemoCodes(const TSegmentAuxiliary& entry)
{
    const uint64_t packed = uint64_t(entry.second);
    return {uint16_t(packed), uint16_t(packed >> 16), uint16_t(packed >> 32), 0, 0};
}

void StoreMemo(AAudioFileSegment& segment, int64_t fileFrame, int64_t frames, const TPeak& codes)
{
    TSegmentAuxiliary& entry = segment.auxiliary[fileFrame == segment.offset ? 0 : 1];
    entry.first = fileFrame;
    entry.second = int64_t(uint64_t(codes.maximum) | uint64_t(codes.minimum) << 16 | uint64_t(codes.rms) << 32);
    entry.value = int32_t(frames);
}

void ReleaseLoadedBlocks(TPeakChannelCursor& cursor)
{
    if (cursor.reader)
        cursor.reader->loaded = false;
}

// Step 6: the running build's preview, or a flat column.
void PreviewPeak(int32_t imageKind, TPeakChannelCursor& cursor, TPeak& peak)
{
    peak = {0, 0, 0, 0, 0};
    if (cursor.status != 1 || !cursor.pendingFile)
        return;
    const TWaveformImageResourceReference* image = cursor.pendingFile->images().reference(imageKind);
    if (!image || image->building.load(std::memory_order_acquire) == 0)
        return;
    TPeakChannelCursor* holder = &cursor;
    if (cursor.previous && cursor.previous->preview && cursor.previous->pendingFile == cursor.pendingFile)
        holder = cursor.previous;
    if (!cursor.preview && holder == &cursor) {
        TPreviewBuffer& buffer = PreviewBuffer();
        const size_t wanted = size_t(std::max(cursor.columnCount, 1)) * 6;
        if (buffer.entries.size() < wanted)
            buffer.entries.resize(wanted);
        const size_t slot = size_t(imageKind);
        const int64_t counter = int64_t(ImageBuildProgressCounter(imageKind));
        if (counter != buffer.seenCounter[slot]) {
            int32_t samplesPerPoint = 0;
            int32_t stride = 0;
            const int32_t count = GetBuildPreviewPeaks(cursor.pendingFile, buffer.entries.data(),
                                                       int64_t(buffer.entries.size()), cursor.columnCount,
                                                       &samplesPerPoint, &stride);
            buffer.count[slot] = std::max(count, 0);
            buffer.stride[slot] = std::max(stride, 1);
            buffer.seenCounter[slot] = counter;
        }
        const size_t from = size_t(buffer.count[slot]) * size_t(buffer.stride[slot]);
        const size_t to = std::min(buffer.entries.size(), size_t(buffer.stride[slot]) * size_t(cursor.columnCount));
        for (size_t i = from; i < to; ++i)
            buffer.entries[i] = TPeak{0, 0, 0, 0, 0};
        cursor.preview = buffer.entries.data();
        cursor.previewCount = buffer.count[slot];
        cursor.previewStride = buffer.stride[slot];
    }
    // Each channel shows its own entry of the preview column.
    if (holder->preview && holder->previewCount > 0 && cursor.columnIndex < holder->previewCount) {
        const int32_t channel = std::min(cursor.channel, holder->previewStride - 1);
        peak = holder->preview[size_t(cursor.columnIndex) * size_t(holder->previewStride) + size_t(channel)];
    }
}

// Asks for the image of the file; false (with the cursor's status and the
// peak set) when it cannot be used now.
bool ImageAvailable(int32_t imageKind, TPeakChannelCursor& cursor, TAudioFile& file, TPeak& peak)
{
    const int32_t result = EnsureWaveformImage(cursor.audioObject, file, imageKind);
    if (result == 0)
        return true;
    cursor.status = result;
    if (result == 1) {
        cursor.pendingFile = &file;
        PreviewPeak(imageKind, cursor, peak);
    } else {
        peak = {0, 0, 0, 0, 0};
    }
    return false;
}

void ReadFromAudio(int32_t imageKind, TPeakChannelCursor& cursor, TPeak& peak, int64_t frames, int32_t depth,
                   int32_t kind);

// Steps 2 to 5 for frames r from the cursor's position (the iterators stand
// there); n is the width that chooses the level.
void MergeRange(int32_t imageKind, TPeakChannelCursor& cursor, TPeak& peak, int64_t n, int64_t r, int32_t depth,
                int32_t kind)
{
    if (cursor.status != 0) {
        PreviewPeak(imageKind, cursor, peak);
        return;
    }
    if (r <= 0)
        return;
    if (n < kMinImageFrames || r < kMinImageFrames || !cursor.own || !cursor.own->current) {
        ReadFromAudio(imageKind, cursor, peak, r, depth, kind);
        return;
    }
    AAudioFileSegment* segment = cursor.own->current;
    TAudioFile* file = FileOf(segment);
    TLevelView level;
    int64_t lastPeakIndex = INT64_MAX;
    int64_t fileEnd = segment->offset + segment->length - 1; // last file frame the segment maps
    if (!file) {
        level.factor = uint64_t(n);
    } else {
        TWaveformImageData<TPeak>& image = file->images().peaks[imageKind == 1 ? 1 : 0];
        if (!image.isOpen()) {
            if (kind != 0 && file->channelCount() == 1) {
                ReadFromAudio(imageKind, cursor, peak, r, depth, kind);
                return;
            }
            if (!ImageAvailable(imageKind, cursor, *file, peak))
                return;
            if (!image.isOpen()) {
                ReadFromAudio(imageKind, cursor, peak, r, depth, kind);
                return;
            }
        }
        level = LevelView(image, n);
        if (level.factor == 0 || level.values <= 0) {
            ReadFromAudio(imageKind, cursor, peak, r, depth, kind);
            return;
        }
        lastPeakIndex = level.values / level.channels - 1;
    }
    const int64_t f = int64_t(level.factor);
    int64_t h = FileFrameOf(*cursor.own);

    if (kind != 0 && depth == 0) {
        // Mid and side need both channels in the same file at the same frames.
        const auto together = [&] {
            return cursor.partner && cursor.partner->current && cursor.partner->current->source == segment->source
                && FileFrameOf(*cursor.partner) == FileFrameOf(*cursor.own);
        };
        bool same = together();
        if (same) {
            SeekBoth(cursor, cursor.position + r - 1, kind);
            same = together();
            SeekBoth(cursor, cursor.position, kind);
        }
        if (!same) {
            ReadFromAudio(imageKind, cursor, peak, r, depth, kind);
            return;
        }
    }

    bool aligned = true;
    if (depth == 0) {
        if (cursor.columnIndex == 0) {
            h = h / f * f;
            if (file && h < segment->offset)
                h = segment->offset;
        } else {
            aligned = !file || h % f == 0;
        }
    } else if (h % f != 0 || r % f != 0) {
        // A ragged piece: its head up to the grid, then its whole peaks,
        // then its tail, each one level deeper.
        const int64_t head = h % f != 0 ? std::min(r, f - h % f) : r - r % f;
        MergeRange(imageKind, cursor, peak, head, head, depth + 1, kind);
        const int64_t rest = r - head;
        if (rest <= 0 || cursor.status != 0)
            return;
        SeekBoth(cursor, cursor.position, kind);
        MergeRange(imageKind, cursor, peak, rest, rest, depth + 1, kind);
        return;
    }

    int64_t lastIndex = (r + h) / f - 1;
    const bool documentEnds = cursor.lastFrame < cursor.columnStart + cursor.step;
    if (depth == 0 && documentEnds)
        lastIndex = (r + h) / f;
    lastIndex = std::min(lastIndex, lastPeakIndex);
    int64_t endFileFrame = (lastIndex + 1) * f - 1;
    // The file's last peak ends with the file.
    if (file && lastIndex == lastPeakIndex)
        endFileFrame = std::min(endFileFrame, file->frameCount() - 1);
    const int64_t endListFrame = std::min(segment->position + (endFileFrame - segment->offset), cursor.lastFrame);

    if (aligned && lastIndex >= 0 && endFileFrame <= fileEnd && endFileFrame >= h) {
        if (!file) {
            MergeZeroPeak(peak);
        } else {
            const int64_t channel = segment->sourceChannel();
            for (int64_t index = std::min(h / f, lastPeakIndex); index <= lastIndex; ++index) {
                const int64_t entry = index * level.channels + channel;
                if (entry >= 0 && entry < level.values)
                    MergePeak(peak, level.points[entry]);
            }
        }
        if (cursor.reader && cursor.reader->loaded)
            ReleaseLoadedBlocks(cursor);
        cursor.position = endListFrame + 1;
        return;
    }
    if (depth > 0) {
        ReadFromAudio(imageKind, cursor, peak, r, depth, kind);
        return;
    }

    // Not on the grid, or the peaks end beyond the segment: the column's
    // frames segment by segment, each part one level deeper.
    if (cursor.columnStart > cursor.lastFrame) {
        if (!pastEndWarned.exchange(true))
            qCWarning(LogNoGoZone, "%s", MakeFunctionLineText("getOnePeak", 676).constData());
        MergeZeroPeak(peak);
        cursor.position += r;
        return;
    }
    const int64_t columnEnd = std::min(cursor.columnStart + cursor.step - 1, cursor.lastFrame);
    int64_t frame = cursor.position;
    while (frame <= columnEnd && cursor.status == 0) {
        if (!Seek(cursor.own, frame) || !cursor.own->current)
            break;
        AAudioFileSegment* part = cursor.own->current;
        int64_t frames = std::min(columnEnd - frame + 1, part->end() - frame);
        if (!part->source) {
            MergeZeroPeak(peak);
            cursor.position = frame + frames;
            frame = cursor.position;
            continue;
        }
        TAudioFile* partFile = FileOf(part);
        if (partFile && frames == columnEnd - frame + 1 && !documentEnds) {
            TWaveformImageData<TPeak>& image = partFile->images().peaks[imageKind == 1 ? 1 : 0];
            if (image.isOpen() || (partFile->frameCount() >= kMinImageFrames
                                   && ImageAvailable(imageKind, cursor, *partFile, peak) && image.isOpen())) {
                // Up to the last grid point in the column; the rest waits.
                const int64_t grid = int64_t(LevelView(image, cursor.step).factor);
                const int64_t fileStart = part->offset + (frame - part->position);
                const int64_t cut = grid > 0 ? (fileStart + frames) / grid * grid - fileStart : frames;
                if (cut <= 0)
                    return;
                frames = cut;
            } else if (cursor.status != 0) {
                return;
            }
        }
        SeekBoth(cursor, frame, kind);
        const int64_t before = cursor.position;
        cursor.position = frame;
        MergeRange(imageKind, cursor, peak, frames, frames, 1, kind);
        if (cursor.position <= before)
            break;
        frame = cursor.position;
    }
}

// Step 7: frames straight from the audio blocks, with the memo for short
// pieces and the RMS seeded from the image's 256-frame level.
void ReadFromAudio(int32_t imageKind, TPeakChannelCursor& cursor, TPeak& peak, int64_t frames, int32_t depth,
                   int32_t kind)
{
    const int64_t start = cursor.position;
    Seek(cursor.own, start);
    if (kind != 0)
        Seek(cursor.partner, start);
    AAudioFileSegment* segment = cursor.own ? cursor.own->current : nullptr;
    TAudioFile* file = FileOf(segment);
    const int64_t fileFrame = cursor.own && cursor.own->positioned ? FileFrameOf(*cursor.own) : start;
    const bool memoised = depth > 0 && frames < kMinImageFrames && file && segment;
    if (memoised) {
        if (const TSegmentAuxiliary* entry = FindMemo(*segment, fileFrame, frames)) {
            const TPeak codes = MemoCodes(*entry);
            MergeCodes(peak, codes);
            peak.rms = codes.rms;
            cursor.position = start + frames;
            return;
        }
    }
    if (file && file->frameCount() >= kMinImageFrames && !(kind != 0 && file->channelCount() == 1)) {
        TWaveformImageData<TPeak>& image = file->images().peaks[imageKind == 1 ? 1 : 0];
        if (!image.isOpen()) {
            const int32_t result = EnsureWaveformImage(cursor.audioObject, *file, imageKind);
            if (result != 0) {
                cursor.status = result;
                if (result == 1)
                    cursor.pendingFile = file;
                peak = {0, 0, 0, 0, 0};
                return;
            }
        }
        if (image.isOpen() && !image.levels.isEmpty()) {
            const TWaveformLevel<TPeak>& level0 = image.levels[0];
            const int64_t entry = fileFrame / kFramesPerPeak * std::max(level0.channels, 1) + segment->sourceChannel();
            if (entry >= 0 && entry < level0.values) {
                const float value = PeakCodeValue(level0.points[entry].rms) / kPeakCodeScale;
                cursor.meanSquare = value * value / 2.0f;
            }
        }
    }
    if (cursor.reader)
        cursor.reader->loaded = true;

    float maximum = -FLT_MAX;
    float minimum = FLT_MAX;
    float meanSquare = cursor.meanSquare;
    const float c = cursor.coefficient;
    int64_t read = 0;
    for (; read < frames; ++read) {
        float value;
        if (kind == 0) {
            if (!cursor.own || !cursor.own->positioned)
                break;
            value = SampleAt(cursor.own);
        } else {
            const float own = SampleAt(cursor.own);
            const float partner = SampleAt(cursor.partner);
            value = kind == 1 ? (partner + own) / 2.0f : (partner - own) / 2.0f;
        }
        maximum = std::max(maximum, value);
        minimum = std::min(minimum, value);
        meanSquare = value * value * (1.0f - c) + c * meanSquare;
        const bool ownMoved = Advance(cursor.own);
        const bool partnerMoved = kind == 0 || Advance(cursor.partner);
        if (read + 1 < frames && (!ownMoved || !partnerMoved)) {
            ++read;
            break;
        }
    }
    cursor.meanSquare = meanSquare;
    if (kind == 0 && read == 0) {
        peak = {0, 0, 0, 0, 0};
    } else if (read > 0) {
        const TPeak codes = CodesOf(maximum, minimum, meanSquare);
        MergeCodes(peak, codes);
        peak.rms = codes.rms;
        if (memoised)
            StoreMemo(*segment, fileFrame, frames, codes);
    }
    if (kind == 1)
        SeekBoth(cursor, start, kind);
    cursor.position = start + frames;
}

} // namespace

TPeak FreshPeak()
{
    return kEmptyPeak;
}

void MergeZeroPeak(TPeak& peak)
{
    MergePeak(peak, TPeak{0, 0, 0, 0, 0});
}

TWaveformLevel<TPeak> ChoosePeakLevel(const TWaveformImageData<TPeak>& image, int64_t width)
{
    if (image.levels.isEmpty())
        return {};
    int chosen = 0;
    for (int index = 0; index < image.levels.size(); ++index) {
        const TWaveformLevel<TPeak>& level = image.levels[index];
        if (level.values > 0 && int64_t(FactorOf(level.samplesPerPoint)) <= width)
            chosen = index;
    }
    return image.levels[chosen];
}

void getOnePeak(int32_t imageKind, TPeakChannelCursor& cursor, TPeak& peak, int64_t frames, int32_t depth,
                int32_t kind)
{
    if (cursor.status != 0) {
        PreviewPeak(imageKind, cursor, peak);
        return;
    }
    int64_t r = frames;
    if (depth == 0) {
        SeekBoth(cursor, cursor.position, kind);
        r = frames + cursor.columnStart - cursor.position;
        peak = FreshPeak();
    }
    MergeRange(imageKind, cursor, peak, frames, r, depth, kind);
}

TPeakSegmentReader::TPeakSegmentReader(const TChannelLists& lists, int64_t cachedFirst, int64_t cachedLast)
    : m_spec((cachedLast - cachedFirst) * 4 + 4 <= 4999 ? 21 : 37, kPassiveReadOptions)
{
    const int channels = std::min<int>(int(lists.size()), TMultiFileBuffer::kSlotCount);
    m_buffer = std::make_unique<TAudioFileReadBuffer>(std::max(channels, 1), m_spec, 0, true);
    for (int channel = 0; channel < channels; ++channel) {
        TRange range{0, -1};
        m_iterators.push_back(
            std::make_unique<TAudioSegmentListReadIterator>(m_spec, m_buffer.get(), channel, lists[channel], range));
    }
}
