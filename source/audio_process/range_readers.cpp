#include "source/audio_process/range_readers.h"

#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/audio_objects/selection_ranges.h"
#include "source/audio_process/block_processor.h"
#include "source/audio_process/offline_runner.h"
#include "source/audio_process/range_read_write.h"
#include "source/wave/wave.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr int32_t kRangeReadersMinimumMs = 100;

// The float twin of ReadVersionRange: the same channels, sizes and silence
// outside the version.
void RangeReadersReadFloat(const TRetainPtr<TWaveModel>& version, const TAudioRange& range,
                           TSampleBuffer<float>& buffer, int32_t editMode)
{
    const int64_t wanted = std::min<int64_t>(range.length(), std::numeric_limits<int32_t>::max());
    const bool midSide = editMode == kStereoMidSide;
    const bool stereoSource = version && version->audioFormat.channelLayout.channelCount >= 2;
    uint64_t mask = 0;
    if (version) {
        const uint64_t all = version->channelMask();
        mask = midSide && stereoSource ? 0b11 : range.channelMask == 0 ? all : range.channelMask & all;
    }
    const int32_t channels = midSide ? 2 : std::popcount(mask);
    buffer.setSize(channels, int32_t(wanted));
    for (int32_t c = 0; c < channels; ++c)
        std::fill_n(buffer.channel(c), wanted, 0.0f);
    if (wanted == 0 || !version)
        return;

    const int64_t first = std::max<int64_t>(range.first, 0);
    const int64_t last = std::min(range.first + wanted, version->length()) - 1;
    if (last >= first)
        ReadVersionFramesInto(version, mask, first, int32_t(last - first + 1), buffer.channelPointers(),
                              std::min(channels, std::popcount(mask)), int32_t(first - range.first));

    if (midSide && stereoSource) {
        float* left = buffer.channel(0);
        float* right = buffer.channel(1);
        for (int64_t i = 0; i < wanted; ++i) {
            const float l = left[i];
            const float r = right[i];
            left[i] = (l + r) / 2;
            right[i] = (l - r) / 2;
        }
    }
}

// Writes the magnitude of every sample; a check of the runner's write-back,
// not a process of its own.
class TProcessTestGainProcessor final : public IReadWriteProcessor<double>
{
public:
    EProcessResult process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                           EProcessInput flag) override
    {
        if (flag != kBlock)
            return kFinished;
        output.setSize(output.channelCount(), input.frameCount);
        const int32_t channels = std::min(output.channelCount(), input.channelCount);
        for (int32_t c = 0; c < channels; ++c) {
            const double* in = input.channels[c];
            double* out = output.channel(c);
            for (int32_t f = 0; f < input.frameCount; ++f)
                out[f] = std::abs(in[f]);
        }
        return kOutputReady;
    }

    double gain = 1.0; // kept for the test; the magnitudes ignore it
};

} // namespace

bool ReadWaveRangeFloat(const TWave& wave, const TAudioRange& range, TSampleBuffer<float>& buffer)
{
    RangeReadersReadFloat(wave.currentModel(), range, buffer, kStereoLeftRight);
    return true;
}

bool ReadWaveRangeFloatEx(const TWave& wave, const TAudioRange& range, TSampleBuffer<float>& buffer,
                          int32_t editMode)
{
    RangeReadersReadFloat(wave.currentModel(), range, buffer, editMode);
    return true;
}

bool ReadWaveRangeDouble(const TWave& wave, const TAudioRange& range, TSampleBuffer<double>& buffer,
                         int32_t editMode)
{
    return ReadVersionRange(wave.currentModel(), range, &buffer, editMode) != 0;
}

QString MinimumLengthMessage()
{
    return QCoreApplication::translate("Audio", "This process must be applied to at least %1 milliseconds of audio.")
        .arg(kRangeReadersMinimumMs);
}

bool RunProcessTest(QWidget* parent, TWave& wave, int32_t editMode)
{
    TProcessTestGainProcessor processor;
    processor.gain = 2.0;
    TProcessWaveRangeOptions options;
    options.openTransaction = std::make_unique<TScopedWaveTransaction>(wave, WaveKinds::kProcessTest);
    options.format = TAudioFileFormatConfig(wave.audioFormat(), 1);
    options.title = QStringLiteral("Test");
    options.stereoMode = editMode;
    options.commitEmpty = false;
    options.withUndo = false;
    return ProcessWaveRange(parent, wave, GetProcessRange(wave), processor, std::move(options));
}
