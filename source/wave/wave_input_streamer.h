#pragma once

// TWaveInputStreamer: the streaming reader of an audio-file document, in a
// double variant (the engine) and a float one (analyses, encoders). It
// reads an immutable version; one made over the document's version source
// takes the newest published version before every block, and the version
// it lets go is handed to the main thread, never freed on the streaming
// thread. Every channel of its mask is delivered (up to 64).

#include "source/audio_objects/audio_object_streamer.h"
#include "source/audio_files/file_read_setup.h"
#include "source/wave/wave_model.h"

#include <memory>
#include <vector>

class TChannelSegmentReader;

template <typename TSample>
class TWaveInputStreamer final : public AAudioObjectStreamer<TSample>
{
public:
    // The read options the document's own streamers use: purpose 6,
    // sequential reads with a 1000 ms cache.
    static TFileReadSpec DefaultReadSpec();

    // Over a fixed version; the mask is cut to the version's channels.
    TWaveInputStreamer(TRetainPtr<TWaveModel> version, uint64_t channelMask, const TFileReadSpec& readSpec,
                       const TReadMapSystem& readMap);
    // Over the document's published versions.
    TWaveInputStreamer(TRetainPtr<TWaveModelSource> source, uint64_t channelMask, const TFileReadSpec& readSpec,
                       const TReadMapSystem& readMap);
    ~TWaveInputStreamer() override;

    // real-time: no locks, no allocation (once the files' buffers are warm)
    int32_t readBlock(TSample* const* channels, int32_t offset, int32_t frames,
                      const TReadBlockRequest& request) override;

    const TWaveModel& version() const { return *m_version; }

private:
    void buildReaders(const TFileReadSpec& readSpec);
    void takeNewestVersion();
    void parkReaders();
    void clear(TSample* const* channels, int32_t offset, int32_t frames) const;

    TRetainPtr<TWaveModelSource> m_source;
    TRetainPtr<TWaveModel> m_version;
    std::vector<int32_t> m_channels; // the document channels delivered, in order
    // One reader and one single-list holder per delivered channel: each
    // reader reads its holder's list as its channel 0, so channels past the
    // sixth are read like the others.
    std::vector<std::unique_ptr<TChannelSegmentReader>> m_readers;
    std::vector<TChannelLists> m_singleLists;
    // One frame of silence the readers hold between versions (see parkReaders).
    TChannelLists m_parking;
};

extern template class TWaveInputStreamer<double>;
extern template class TWaveInputStreamer<float>;
