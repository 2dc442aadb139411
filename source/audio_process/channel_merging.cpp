#include "source/audio_process/channel_merging.h"

#include "source/audio_process/offline_runner.h"
#include "source/wave/wave.h"
#include "source/wave_view/wave_process_hooks.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstring>

TConvertProcessor::TConvertProcessor(const TSamplePattern& inputPattern, bool merge, bool duplicate, bool subtract)
    : m_inputPattern(inputPattern)
    , m_outputPattern(inputPattern)
    , m_merge(merge)
    , m_duplicate(duplicate)
    , m_subtract(subtract)
{
    if (m_merge)
        m_outputPattern.channelLayout.setChannelCount(1, false);
}

EProcessResult TConvertProcessor::process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                                          EProcessInput flag)
{
    if (flag == kEndOfInput) {
        if (m_merge && !m_secondPass) {
            if (m_peak > 1.0)
                m_gain = 1.0 / m_peak;
            m_secondPass = true;
            return kNextPass;
        }
        return kFinished;
    }

    const int32_t n = input.frameCount;
    TProcessBlockView block = input;
    if (m_merge) {
        if (flag == kBlock) {
            if (input.channelCount < 2)
                return kFailed;
            const double* a = input.channels[0];
            const double* b = input.channels[1];
            if (!m_secondPass) {
                double peak = m_peak;
                for (int32_t i = 0; i < n; ++i)
                    peak = std::max(peak, std::fabs(m_subtract ? a[i] - b[i] : a[i] + b[i]));
                m_peak = peak;
                return kNeedInput;
            }
            m_work.setSize(m_outputPattern.channelLayout.channelCount, n);
            double* out = m_work.channel(0);
            for (int32_t i = 0; i < n; ++i)
                out[i] = (m_subtract ? a[i] - b[i] : a[i] + b[i]) * m_gain;
        }
        block = MakeProcessBlockView(m_work);
    }

    const int32_t frames = block.frameCount;
    // A one-channel output that duplicates grows to two channels first.
    const int32_t channels = m_duplicate ? std::max(output.channelCount(), 2) : output.channelCount();
    output.setSize(channels, frames);
    if (block.channelCount > 0) {
        for (int32_t c = 0; c < channels; ++c)
            std::memcpy(output.channel(c), block.channels[c % block.channelCount], sizeof(double) * size_t(frames));
    }
    if (m_duplicate)
        std::memcpy(output.channel(1), output.channel(0), sizeof(double) * size_t(frames));
    return kOutputReady;
}

TRetainPtr<TWave> MergeChannelsToDocument(QWidget* parent, TWave* document, int64_t first, int64_t last,
                                          bool subtract, int32_t flag,
                                          const std::optional<TDockLocation>& dockLocation)
{
    // The runner has no use for the flag; the window's range copy passes 1.
    Q_UNUSED(flag);
    if (!document || last < first)
        return {};
    const TSamplePattern pattern = document->audioFormat();
    if (pattern.channelLayout.channelCount != 2)
        return {};
    TConvertProcessor processor(pattern, true, false, subtract);

    TRetainPtr<TWave> result;
    TProcessWaveRangeOptions options;
    options.format = TAudioFileFormatConfig(processor.outputPattern(), 1);
    options.channelCount = 1;
    options.title = QCoreApplication::translate("Audio", "Merging Channels");
    options.toNewDocument = true;
    options.dockLocation = dockLocation;
    options.newDocument = &result;
    if (!ProcessWaveRange(parent, *document, TAudioRange({first, last}, 0b11), processor, std::move(options)))
        return {};
    return result;
}

void MergeChannels(QWidget* parent, TWave* document, int64_t first, int64_t last, bool subtract, int32_t flag,
                   const std::optional<TDockLocation>& dockLocation)
{
    (void)MergeChannelsToDocument(parent, document, first, last, subtract, flag, dockLocation);
}

void InstallChannelMerging()
{
    WaveProcessHooks().channelProcess = [](TWave& source, const TAudioRange& range, bool subtract) {
        int64_t first = range.first;
        int64_t last = range.last;
        if (range.isEmpty()) {
            first = 0;
            last = source.length() - 1;
        }
        return MergeChannelsToDocument(nullptr, &source, first, last, subtract, 1, std::nullopt);
    };
}
