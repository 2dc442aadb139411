#include "source/audio_process/range_read_write.h"

#include "source/audio_engine/read_map/read_map.h"
#include "source/audio_files/file_read_setup.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/audio_process/file_output_task.h"
#include "source/wave/wave.h"
#include "source/wave/wave_input_streamer.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"

#include "dsp/interleaved_conversion.h"
#include "foundation/files/memory_file.h"
#include "lib.qtx/source/application/wait_cursor.h"

#include <QtCore/QMutexLocker>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace {

// One-shot range reads: 1 MiB blocks, the value passed on as the file layer defines it.
constexpr int32_t kRangeReadPurpose = 69;
constexpr uint64_t kRangeReadOptions = (uint64_t(1000) << 32) | 1;
// Above this many frames a write-back shows the wait cursor.
constexpr int64_t kRangeWriteWaitCursorFrames = 1000000;
constexpr int32_t kRangeWriteBlock = 4096;
// The channel arrangement of a one-channel output.
constexpr int32_t kRangeWriteOneChannel = 3;

uint64_t RangeReadMask(const TWaveModel& version, uint64_t mask)
{
    const uint64_t all = version.channelMask();
    return mask == 0 ? all : mask & all;
}

// The version of a small edit: the buffer's first frames of each channel as
// an in-memory 32-bit float document.
TRetainPtr<TWave> RangeWriteDocument(const TSampleBuffer<float>& buffer, int32_t channels, int64_t frames,
                                     const TSamplePattern& pattern)
{
    auto memory = std::make_unique<TMemoryFile>(int(frames * channels * int64_t(sizeof(float))));
    float* out = reinterpret_cast<float*>(memory->bytes.data());
    for (int64_t f = 0; f < frames; ++f) {
        for (int32_t c = 0; c < channels; ++c)
            *out++ = buffer.channel(c)[f];
    }
    return TWave::createFromMemory(nullptr, std::move(memory), pattern, BUntitledCopy(true));
}

template <typename T>
void StoreSwapped(void* buffer, int64_t index, T value, bool bigEndian)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if (bigEndian)
        std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(static_cast<unsigned char*>(buffer) + index * int64_t(sizeof(T)), bytes, sizeof(T));
}

void StoreBytes3(void* buffer, int64_t index, int32_t b0, int32_t b1, int32_t b2)
{
    unsigned char* out = static_cast<unsigned char*>(buffer) + index * 3;
    out[0] = static_cast<unsigned char>(b0 & 0xff);
    out[1] = static_cast<unsigned char>(b1 & 0xff);
    out[2] = static_cast<unsigned char>(b2 & 0xff);
}

// Halves away from zero, clamped, then truncated toward zero; NaN stores 0.
int64_t StoreRounded(double x, double low, double high)
{
    if (std::isnan(x))
        return 0;
    const double rounded = x > 0 ? x + 0.5 : x < 0 ? x - 0.5 : 0.0;
    return int64_t(std::clamp(rounded, low, high));
}

int64_t StoreTruncated24(double x)
{
    if (std::isnan(x))
        return 0;
    // Clamped first: a full-scale value must not wrap into the sign bit.
    return int64_t(std::clamp(x, -8388608.0, 8388607.0));
}

// Large write-backs go through the file writer: 64-bit frames into a
// scratch file, delivered over the range as one edit named by the title.
bool RangeWriteThroughFile(TWave& wave, const TSampleBuffer<float>& buffer, int32_t channels, int64_t first,
                           int64_t last, uint64_t mask, const TWriteBackFinalize& finalize, const QString& title)
{
    const int64_t frames = last - first + 1;
    std::optional<TScopedWaitCursor> waitCursor;
    if (frames > kRangeWriteWaitCursorFrames)
        waitCursor.emplace();
    TAudioFileFormatConfig format(wave.audioFormat(), 1);
    if (channels == 1)
        format.channelMode = kRangeWriteOneChannel;
    const TSamplePattern pattern(kFormatFloat64, channels, wave.audioFormat().sampleRate);
    TFileOutputTask task(pattern, format, title, &wave, TAudioRange({first, last}, mask), mask, nullptr);

    std::vector<std::vector<double>> block(static_cast<size_t>(channels), std::vector<double>(kRangeWriteBlock));
    std::vector<const double*> pointers;
    for (const std::vector<double>& channel : block)
        pointers.push_back(channel.data());
    for (int64_t done = 0; done < frames;) {
        const int32_t count = int32_t(std::min<int64_t>(kRangeWriteBlock, frames - done));
        for (int32_t c = 0; c < channels; ++c)
            std::copy_n(buffer.channel(c) + done, count, block[size_t(c)].data());
        if (!task.write(pointers.data(), count)) {
            TProcessFinishRecord dropped;
            (void)task.terminate(false, dropped, false, nullptr);
            return false;
        }
        done += count;
    }
    TProcessFinishRecord record;
    record.startTime = finalize.startTime;
    record.withUndo = true;
    return task.terminate(true, record, false, nullptr);
}

} // namespace

template <typename T>
void ReadVersionFramesInto(const TRetainPtr<TWaveModel>& version, uint64_t mask, int64_t first, int32_t frames,
                           T* const* channels, int32_t channelCount, int32_t offset)
{
    if (frames <= 0 || mask == 0)
        return;
    TWaveInputStreamer<T> streamer(version, mask, TFileReadSpec(kRangeReadPurpose, kRangeReadOptions),
                                   TReadMapSystem(first, first + frames));
    std::vector<T*> pointers(channels, channels + channelCount);
    TReadBlockRequest request;
    request.readAhead = true;
    int32_t done = 0;
    while (done < frames) {
        const int32_t read = streamer.readBlock(pointers.data(), offset + done, frames - done, request);
        if (read <= 0)
            break;
        done += read;
    }
}
template void ReadVersionFramesInto<double>(const TRetainPtr<TWaveModel>&, uint64_t, int64_t, int32_t,
                                            double* const*, int32_t, int32_t);
template void ReadVersionFramesInto<float>(const TRetainPtr<TWaveModel>&, uint64_t, int64_t, int32_t, float* const*,
                                           int32_t, int32_t);

int32_t ReadVersionRange(const TRetainPtr<TWaveModel>& version, const TAudioRange& range, TSampleBuffer<double>* buffer,
                         int32_t midSideMode)
{
    if (!buffer)
        return 1;
    const int64_t wanted = std::min<int64_t>(range.length(), std::numeric_limits<int32_t>::max());
    const bool midSide = midSideMode == kStereoMidSide;
    const bool stereoSource = version && version->audioFormat.channelLayout.channelCount >= 2;
    const uint64_t mask = !version ? 0 : midSide && stereoSource ? 0b11 : RangeReadMask(*version, range.channelMask);
    const int32_t channels = midSide ? 2 : std::popcount(mask);
    buffer->setSize(channels, int32_t(wanted));
    for (int32_t c = 0; c < channels; ++c)
        std::fill_n(buffer->channel(c), wanted, 0.0);
    if (wanted == 0 || !version)
        return 1;

    // Only the part inside the version is read; the rest stays silent.
    const int64_t end = range.first + wanted; // exclusive
    const int64_t first = std::max<int64_t>(range.first, 0);
    const int64_t last = std::min(end, version->length()) - 1;
    if (last >= first)
        ReadVersionFramesInto(version, mask, first, int32_t(last - first + 1), buffer->channelPointers(),
                      std::min(channels, std::popcount(mask)), int32_t(first - range.first));

    if (midSide && stereoSource) {
        double* left = buffer->channel(0);
        double* right = buffer->channel(1);
        for (int64_t i = 0; i < wanted; ++i) {
            const double l = left[i];
            const double r = right[i];
            left[i] = (l + r) / 2;
            right[i] = (l - r) / 2;
        }
    }
    return 1;
}

bool WriteBufferIntoWaveRange(TWave* wave, int32_t midSideMode, TSampleBuffer<float>* buffer, int64_t first,
                              int64_t last, const TWriteBackFinalize& finalize, uint64_t channelMask,
                              const QString& title)
{
    if (!wave || !buffer || last < first || first < 0)
        return false;
    const int64_t frames = last - first + 1;
    const uint64_t mask = channelMask & wave->channelMask();
    const int32_t channels = std::popcount(mask);
    if (channels == 0 || first > wave->length() || buffer->channelCount() < channels || buffer->length() < frames)
        return false;

    if (midSideMode == kStereoMidSide && channels == 2) {
        float* mid = buffer->channel(0);
        float* side = buffer->channel(1);
        for (int64_t i = 0; i < frames; ++i) {
            const float m = mid[i];
            const float s = side[i];
            mid[i] = m + s;
            side[i] = m - s;
        }
    }

    if (frames * channels * 4 > kWriteBackMemoryLimit)
        return RangeWriteThroughFile(*wave, *buffer, channels, first, last, mask, finalize, title);

    const TSamplePattern pattern(kFormatFloat32, channels, wave->audioFormat().sampleRate);
    const TRetainPtr<TWave> edit = RangeWriteDocument(*buffer, channels, frames, pattern);
    if (!edit)
        return false;
    const TRetainPtr<TWaveModel> source = edit->currentModel();

    TScopedWaveTransaction transaction(*wave, WaveKinds::kAudioProcessed);
    const QMutexLocker lock(&wave->mutex());
    try {
        int32_t index = 0;
        for (int32_t c = 0; c < 64; ++c) {
            if (!((mask >> c) & 1))
                continue;
            TAudioSegmentList* list = wave->writableChannelSegments(c);
            const TAudioSegmentList::Ptr replacement = ChannelList(source->channelLists, index++);
            if (!list || !replacement)
                continue;
            list->removeRange(first, last);
            list->insertList(first, replacement->copyRange(0, frames - 1));
        }
        TWave::equalizeChannelLengths(wave->writableModel(), false);
    } catch (...) {
        TWave::equalizeChannelLengths(wave->writableModel(), false);
        transaction.disable();
        throw;
    }
    return true;
}

void CopyWaveVersionData(TWaveModel& destination, const TWaveModel& source)
{
    destination.channelLists = source.channelLists;
    destination.metadata = source.metadata;
    destination.audioFormat = source.audioFormat;
    destination.markers = source.markers;
    destination.rootFiles = source.rootFiles;
    destination.samplerData = source.samplerData;
}

int32_t StoredSampleBytes(int32_t word)
{
    if (word & 0x8000)
        return 2;
    if (word == kFormatInt24In32 || word == kFormatInt24In32High)
        return 4;
    if (word & 0x30000)
        return 3;
    if ((word & 0x40010) == 0x40010)
        return 4;
    if ((word & 0x80010) == 0x80010)
        return 8;
    if ((word & 0x40004) == 0x40004)
        return 4;
    if (word & 0x2000)
        return 1;
    return 0;
}

void StoreSampleInFormat(void* buffer, int32_t a, int32_t b, int32_t word, double value)
{
    if (!buffer)
        return;
    const int64_t index = int64_t(a) * int64_t(b);
    const bool bigEndian = (word & 2) != 0;
    if (word & 0x8000) {
        StoreSwapped(buffer, index, int16_t(StoreRounded(value * 32768.0, -32768.0, 32767.0)), bigEndian);
    } else if (word == kFormatInt24In32) {
        StoreSwapped(buffer, index, int32_t(StoreTruncated24(value * 8388608.0)), false);
    } else if (word == kFormatInt24In32High) {
        StoreSwapped(buffer, index, int32_t(uint32_t(StoreTruncated24(value * 8388608.0)) << 8), false);
    } else if (word & 0x20000) {
        const int32_t v = int32_t(StoreRounded(value * 8388608.0, -8388608.0, 8388607.0));
        if (bigEndian)
            StoreBytes3(buffer, index, v >> 16, v >> 8, v);
        else
            StoreBytes3(buffer, index, v, v >> 8, v >> 16);
    } else if (word & 0x10000) {
        const int32_t v = int32_t(StoreRounded(value * 8388608.0, -8388608.0, 8388607.0));
        if (bigEndian) {
            StoreBytes3(buffer, index, v >> 16, v >> 8, v & 0xf0);
        } else if (word & 0x200) {
            StoreBytes3(buffer, index, v & 0xf0, v >> 8, v >> 16);
        } else {
            const int32_t w = v >> 4;
            StoreBytes3(buffer, index, w, w >> 8, (w >> 16) & 0xf);
        }
    } else if ((word & 0x40010) == 0x40010) {
        StoreSwapped(buffer, index, float(value), bigEndian);
    } else if ((word & 0x80010) == 0x80010) {
        StoreSwapped(buffer, index, value, bigEndian);
    } else if ((word & 0x40004) == 0x40004) {
        StoreSwapped(buffer, index, int32_t(StoreRounded(value * 2147483648.0, -2147483648.0, 2147483647.0)),
                     bigEndian);
    } else if (word & 0x2000) {
        const int32_t s = int32_t(StoreRounded(value * 32768.0, -32768.0, 32767.0));
        uint8_t byte = 0;
        if (word & 0x40)
            byte = MuLawFromInt16(s);
        else if (word & 0x80)
            byte = ALawFromInt16(s);
        else if (word & 4)
            byte = uint8_t(int8_t(s >> 8));
        else
            byte = uint8_t((s + 32768) >> 8);
        static_cast<unsigned char*>(buffer)[index] = byte;
    }
}
