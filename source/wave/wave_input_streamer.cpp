#include "source/wave/wave_input_streamer.h"

#include "source/audio_files/segments/channel_segment_reader.h"

#include <algorithm>

namespace {

TStreamerReadSpec SpecOf(const TFileReadSpec& readSpec)
{
    return {readSpec.bufferSize, readSpec.purpose, int64_t(readSpec.readOptions)};
}

uint64_t MaskOf(const TRetainPtr<TWaveModel>& version)
{
    return version ? version->channelMask() : 0;
}

} // namespace

template <typename TSample>
TFileReadSpec TWaveInputStreamer<TSample>::DefaultReadSpec()
{
    return TFileReadSpec(6, kSequentialReadOptions);
}

template <typename TSample>
TWaveInputStreamer<TSample>::TWaveInputStreamer(TRetainPtr<TWaveModel> version, uint64_t channelMask,
                                                const TFileReadSpec& readSpec, const TReadMapSystem& readMap)
    : AAudioObjectStreamer<TSample>(channelMask & MaskOf(version), SpecOf(readSpec), readMap)
    , m_version(version ? std::move(version) : TRetainPtr<TWaveModel>(TWaveModel::sharedEmpty()))
{
    buildReaders(readSpec);
}

template <typename TSample>
TWaveInputStreamer<TSample>::TWaveInputStreamer(TRetainPtr<TWaveModelSource> source, uint64_t channelMask,
                                                const TFileReadSpec& readSpec, const TReadMapSystem& readMap)
    : AAudioObjectStreamer<TSample>(channelMask & MaskOf(source->published()), SpecOf(readSpec), readMap)
    , m_source(std::move(source))
    , m_version(m_source->published())
{
    buildReaders(readSpec);
}

template <typename TSample>
TWaveInputStreamer<TSample>::~TWaveInputStreamer() = default;

template <typename TSample>
void TWaveInputStreamer<TSample>::buildReaders(const TFileReadSpec& readSpec)
{
    for (int32_t c = 0; c < 64; ++c) {
        if ((this->channelMask() >> c) & 1) {
            m_channels.push_back(c);
            m_readers.push_back(std::make_unique<TChannelSegmentReader>(uint64_t(1), readSpec));
            m_singleLists.push_back(TChannelLists{TAudioSegmentList::emptySegmentList()});
        }
    }
    TAudioSegmentList::Ptr parking = TAudioSegmentList::create();
    parking->appendSilence(1);
    m_parking = TChannelLists{parking};
}

// The holders and the readers' iterators let go of the lists they read, so
// that the version alone keeps them and they are freed with it on the main
// thread, whatever channels are silenced and whenever the main thread drains.
// real-time: no locks, no allocation
template <typename TSample>
void TWaveInputStreamer<TSample>::parkReaders()
{
    TChannelReadOptions keepGeneration;
    keepGeneration.bytes[4] = TChannelReadOptions::kKeepGeneration;
    TSample scratch = 0;
    TSample* target[] = {&scratch};
    for (size_t k = 0; k < m_readers.size(); ++k) {
        m_singleLists[k].front() = m_parking.front();
        // Restarting on the one-frame silence drops the iterator's list.
        m_readers[k]->read(m_singleLists[k], target, 0, 0, 1, false, keepGeneration, 0, 0, false);
    }
}

// real-time: no locks, no allocation
template <typename TSample>
void TWaveInputStreamer<TSample>::takeNewestVersion()
{
    if (!m_source)
        return;
    TRetainPtr<TWaveModel> newest;
    if (!m_source->tryTake(newest) || newest.get() == m_version.get())
        return; // busy: this block keeps its version
    parkReaders();
    this->pendingReleases().post(TAny(std::exchange(m_version, std::move(newest))));
}

// real-time: no locks, no allocation
template <typename TSample>
void TWaveInputStreamer<TSample>::clear(TSample* const* channels, int32_t offset, int32_t frames) const
{
    if (frames <= 0)
        return;
    for (size_t k = 0; k < m_channels.size(); ++k)
        std::fill_n(channels[k] + offset, frames, TSample(0));
}

// real-time: no locks, no allocation (once the files' buffers are warm)
template <typename TSample>
int32_t TWaveInputStreamer<TSample>::readBlock(TSample* const* channels, int32_t offset, int32_t frames,
                                               const TReadBlockRequest& request)
{
    if (request.ran)
        *request.ran = true;
    if (request.queueMode == 1) {
        clear(channels, offset, frames);
        return frames;
    }
    try {
        takeNewestVersion();
        this->adoptFrom(request);
        const TChannelLists& lists = m_version->channelLists;
        int32_t done = 0;
        bool first = true;
        while (done < frames) {
            int64_t start = 0;
            const int64_t stretch = this->m_readMap.read(frames - done, start, &this->m_pairs);
            if (first && request.position)
                *request.position = start;
            first = false;
            if (stretch <= 0) {
                clear(channels, offset + done, frames - done);
                break;
            }
            for (size_t k = 0; k < m_channels.size(); ++k) {
                TSample* target[] = {channels[k]};
                const bool silent = ((request.silentChannels >> m_channels[k]) & 1) != 0;
                if (silent || m_channels[k] >= lists.size()) {
                    std::fill_n(channels[k] + offset + done, stretch, TSample(0));
                    continue;
                }
                TChannelLists& single = m_singleLists[k];
                if (single.front().get() != lists[m_channels[k]].get())
                    single.front() = lists[m_channels[k]]; // private storage: no allocation
                m_readers[k]->read(single, target, offset + done, start, int32_t(stretch), request.readAhead,
                                   TChannelReadOptions(), 0, 0, false);
            }
            done += int32_t(stretch);
        }
        return done;
    } catch (...) {
        return -1;
    }
}

template class TWaveInputStreamer<double>;
template class TWaveInputStreamer<float>;
