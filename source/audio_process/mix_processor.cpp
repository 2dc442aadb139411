#include "source/audio_process/mix_processor.h"

#include "source/audio_process/offline_runner.h"
#include "source/audio_process/range_read_write.h"

#include "source/audio_engine/read_map/read_map.h"
#include "source/wave/wave.h"
#include "source/wave/wave_input_streamer.h"
#include "source/wave/wave_model.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

TMixer::TMixer(const TRetainPtr<TWaveModel>& sourceVersion)
    : m_source(new TWaveModel())
{
    if (sourceVersion)
        CopyWaveVersionData(*m_source, *sourceVersion);
    const int32_t channels = std::max(m_source->audioFormat.channelLayout.channelCount, 0);
    const int64_t length = m_source->length();
    if (channels > 0 && length > 0)
        m_reader = std::make_unique<TWaveInputStreamer<double>>(m_source, m_source->channelMask(),
                                                                TWaveInputStreamer<double>::DefaultReadSpec(),
                                                                TReadMapSystem(0, length));
    m_sourceBuffer.setSize(std::max(channels, 1), kProcessBlockFrames);
}

TMixer::~TMixer() = default;

int32_t TMixer::readSource(int32_t frames)
{
    const int32_t channels = m_sourceBuffer.channelCount();
    int32_t done = 0;
    if (m_reader) {
        TReadBlockRequest request;
        request.readAhead = true;
        while (done < frames) {
            const int32_t read = m_reader->readBlock(m_sourceBuffer.channelPointers(), done, frames - done, request);
            if (read <= 0)
                break;
            done += read;
        }
    }
    for (int32_t c = 0; c < channels; ++c)
        std::fill(m_sourceBuffer.channel(c) + done, m_sourceBuffer.channel(c) + frames, 0.0);
    return channels;
}

EProcessResult TMixer::process(const TProcessBlockView& input, TSampleBuffer<double>& output, EProcessInput flag)
{
    if (flag == kEndOfInput)
        return kFinished;
    const int32_t frames = std::clamp(input.frameCount, 0, kProcessBlockFrames);
    const int32_t channels = input.channelCount;
    const int32_t sourceChannels = readSource(frames);
    const double sourceGain = m_sourceGain;
    const double destinationGain = m_destinationGain;
    output.setSize(channels, frames);
    for (int32_t c = 0; c < channels; ++c) {
        const double* source = m_sourceBuffer.channel(c % sourceChannels);
        const double* in = input.channels[c];
        double* out = output.channel(c);
        for (int32_t j = 0; j < frames; ++j)
            out[j] = sourceGain * source[j] + destinationGain * in[j];
    }
    return kOutputReady;
}

TAudioRange MixClipboardIntoWave(QWidget* parent, TWave& destination, const TPasteTarget& position,
                                 float destinationGain, const TRetainPtr<TWaveModel>& sourceVersion,
                                 const TAudioRange& sourceRange, float sourceGain)
{
    TMixer mixer(sourceVersion);
    mixer.setDestinationGain(destinationGain);
    mixer.setSourceGain(sourceGain);

    const TAudioRange range({position.position, position.position + (sourceRange.last - sourceRange.first)},
                            position.channelMask);
    TProcessWaveRangeOptions options;
    options.format = TAudioFileFormatConfig(destination.audioFormat(), 1);
    options.title = QCoreApplication::translate("Audio", "Mix");
    if (!ProcessWaveRange(parent, destination, range, mixer, std::move(options)))
        return TAudioRange();
    return range;
}
