#include "source/wave/wave_zero_crossing.h"

#include "source/audio_engine/read_map/read_map.h"
#include "source/wave/wave.h"
#include "source/wave/wave_input_streamer.h"
#include "source/wave/wave_model.h"
#include "source/wave/wave_options.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <vector>

namespace {

// The read buffer of the scan, in frames.
constexpr int64_t kZeroCrossingBlockFrames = 10000;

int16_t ZeroCrossingSample16(double value)
{
    const double scaled = std::round(value * 32768.0);
    return int16_t(std::clamp(scaled, -32768.0, 32767.0));
}

// Reads the frames of one or two channels in scan order, a block at a time.
class TZeroCrossingReader
{
public:
    TZeroCrossingReader(TRetainPtr<TWaveModel> model, uint64_t channels, int channelCount, int64_t first, int64_t last,
                        bool forwards)
        : m_model(std::move(model))
        , m_channels(channels)
        , m_channelCount(channelCount)
        , m_first(first)
        , m_last(last)
        , m_forwards(forwards)
    {
    }

    // The sample of channel index c at the step's frame; false once the
    // range is used up.
    bool sample(int64_t step, int c, int16_t& value)
    {
        const int64_t frame = m_forwards ? m_first + step : m_last - step;
        if (frame < m_first || frame > m_last)
            return false;
        if (frame < m_blockFirst || frame >= m_blockFirst + m_blockFrames)
            load(frame);
        value = m_samples[size_t(c)][size_t(frame - m_blockFirst)];
        return true;
    }

private:
    void load(int64_t frame)
    {
        // Backwards the block ends at the frame, so that the next steps stay in it.
        const int64_t start =
            m_forwards ? frame : std::max(m_first, frame - kZeroCrossingBlockFrames + 1);
        const int64_t end = m_forwards ? std::min(m_last + 1, frame + kZeroCrossingBlockFrames) : frame + 1;
        m_blockFirst = start;
        m_blockFrames = end - start;
        std::vector<std::vector<double>> buffer(static_cast<size_t>(m_channelCount),
                                                std::vector<double>(static_cast<size_t>(m_blockFrames)));
        std::array<double*, 2> pointers = {buffer[0].data(), m_channelCount > 1 ? buffer[1].data() : nullptr};
        TWaveInputStreamer<double> streamer(m_model, m_channels, TWaveInputStreamer<double>::DefaultReadSpec(),
                                            TReadMapSystem(start, end));
        TReadBlockRequest request;
        const int32_t read = streamer.readBlock(pointers.data(), 0, int32_t(m_blockFrames), request);
        for (int c = 0; c < m_channelCount; ++c) {
            m_samples[size_t(c)].assign(size_t(m_blockFrames), 0);
            for (int64_t i = 0; i < std::max<int64_t>(read, 0) && i < m_blockFrames; ++i)
                m_samples[size_t(c)][size_t(i)] = ZeroCrossingSample16(buffer[size_t(c)][size_t(i)]);
        }
    }

    TRetainPtr<TWaveModel> m_model;
    uint64_t m_channels;
    int m_channelCount;
    int64_t m_first;
    int64_t m_last;
    bool m_forwards;
    int64_t m_blockFirst = 0;
    int64_t m_blockFrames = 0;
    std::array<std::vector<int16_t>, 2> m_samples;
};

} // namespace

int64_t ZeroCrossingScanWidth(int32_t sampleRate, int32_t scanRangeMs)
{
    return std::max<int64_t>(int64_t(sampleRate) * scanRangeMs / 1000, 1);
}

int64_t FindZeroCrossing(const TRetainPtr<TWaveModel>& model, int64_t position, uint64_t channels, int64_t bound,
                         int32_t scanRangeMs)
{
    if (!model)
        return position;
    const int64_t length = model->length();
    uint64_t scanned = channels & model->channelMask();
    // The two lowest channels at most.
    uint64_t kept = 0;
    for (int n = 0; n < 2 && scanned; ++n) {
        const uint64_t lowest = scanned & (~scanned + 1);
        kept |= lowest;
        scanned &= ~lowest;
    }
    if (!kept || position == bound || length <= 0)
        return position;
    const int channelCount = kept & (kept - 1) ? 2 : 1;

    const bool forwards = position < bound;
    const int64_t first = forwards ? std::max<int64_t>(position - 1, 0) : std::max<int64_t>(bound, 0);
    const int64_t last = forwards ? std::min(bound, length - 1) : std::min(position + 1, length - 1);
    if (last < first)
        return position;

    const int64_t width = ZeroCrossingScanWidth(model->audioFormat.sampleRate, scanRangeMs);
    TZeroCrossingReader reader(model, kept, channelCount, first, last, forwards);
    std::array<int16_t, 2> previous = {0, 0};
    int64_t lastReadFrame = position;
    for (int64_t step = 0; step < width; ++step) {
        const int64_t frame = forwards ? first + step : last - step;
        for (int c = 0; c < channelCount; ++c) {
            int16_t sample = 0;
            if (!reader.sample(step, c, sample))
                return position;
            if (step > 0) {
                const int16_t before = previous[size_t(c)];
                const bool crossing = forwards ? (sample >= before && sample >= 0 && before <= 0)
                                               : (sample <= before && sample <= 0 && before >= 0);
                // The frame of the read just before this one, in read order over the channels.
                if (crossing)
                    return lastReadFrame;
            }
            previous[size_t(c)] = sample;
            lastReadFrame = frame;
        }
    }
    return position;
}

int64_t FindZeroCrossing(const TWave& wave, int64_t position, uint64_t channels, int64_t bound)
{
    return FindZeroCrossing(wave.currentModel(), position, channels, bound, Wave::Preferences().snapScanRange);
}

// --- TWave's snapping ---

int64_t TWave::snapToZeroCrossing(int64_t position, bool forward) const
{
    return FindZeroCrossing(*this, position, channelMask(), forward ? length() - 1 : 0);
}

void TWave::snapSelectionToZeroCrossings(bool snapStart, bool snapEnd, int32_t displayType)
{
    // Spectrogram (1) and wavelet (2) displays show no waveform to snap to.
    if (!hasSelection() || !Wave::Preferences().snapToZeroCrossing || (displayType != 0 && displayType != 4))
        return;
    const TFrameRange selection = selectionRange();
    const uint64_t channels = editChannelMask();
    if (!snapStart && !snapEnd)
        return;
    const int64_t first = snapStart ? FindZeroCrossing(*this, selection.first, channels, 0) : selection.first;
    const int64_t last =
        snapEnd ? FindZeroCrossing(*this, selection.second, channels, length() - 1) : selection.second;
    setSelectedRange({first, last}, channels, BUserAction(true));
}
