#include "source/wave_view/wave_process_hooks.h"

#include "source/audio_engine/read_map/read_map.h"
#include "source/wave/wave.h"
#include "source/wave/wave_input_streamer.h"

#include "foundation/files/memory_file.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr int32_t kWaveProcessMixBlock = 4096;

} // namespace

TWaveProcessHooks& WaveProcessHooks()
{
    static TWaveProcessHooks hooks;
    return hooks;
}

TRetainPtr<TWave> MixStereoRangeToMono(TMetaDocument* type, TWave& source, const TAudioRange& range, bool subtract)
{
    const TRetainPtr<TWaveModel> model = source.currentModel();
    if (model->audioFormat.channelLayout.channelCount != 2)
        return {};
    const int64_t length = model->length();
    int64_t first = 0;
    int64_t last = length - 1;
    if (!range.isEmpty()) {
        first = std::max<int64_t>(range.first, 0);
        last = std::min(range.last, length - 1);
    }
    const int64_t frames = last - first + 1;
    // A memory file holds at most an int's worth of bytes.
    if (frames <= 0 || frames > std::numeric_limits<int>::max() / int64_t(sizeof(float)))
        return {};

    auto memory = std::make_unique<TMemoryFile>(int(frames * int64_t(sizeof(float))));
    auto* out = reinterpret_cast<float*>(memory->bytes.data());
    TWaveInputStreamer<double> streamer(model, 0b11, TWaveInputStreamer<double>::DefaultReadSpec(),
                                        TReadMapSystem(first, last + 1));
    std::vector<double> left(kWaveProcessMixBlock);
    std::vector<double> right(kWaveProcessMixBlock);
    double* channels[] = {left.data(), right.data()};
    TReadBlockRequest request;
    int64_t done = 0;
    while (done < frames) {
        const int32_t wanted = int32_t(std::min<int64_t>(kWaveProcessMixBlock, frames - done));
        const int32_t read = streamer.readBlock(channels, 0, wanted, request);
        if (read <= 0)
            break;
        for (int32_t i = 0; i < read; ++i) {
            const double mixed = subtract ? left[size_t(i)] - right[size_t(i)] : left[size_t(i)] + right[size_t(i)];
            out[done + i] = float(0.5 * mixed);
        }
        done += read;
    }
    if (done != frames)
        return {};
    TSamplePattern pattern(kFormatFloat32, 1, model->audioFormat.sampleRate);
    TRetainPtr<TWave> mono = TWave::createFromMemory(type, std::move(memory), pattern, BUntitledCopy(true));
    if (mono)
        mono->setUntitledName({QCoreApplication::translate("TWaveView", "Mono Mixdown")});
    return mono;
}
