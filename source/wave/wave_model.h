#pragma once

// TWaveModel: the current copy-on-write state of an audio-file document: a segment
// list per channel over stretches of root audio files, the audio format,
// the markers and the root files. Copying a model shares every list;
// writers detach the current model first and change only the copy, so
// readers (views, playback, rendering) never see a model change.
//
// TWaveModelSource: the model last published for other threads. The
// main thread publishes; a streaming thread takes the newest model with
// one atomic exchange on a flag and never waits.

#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/formats/metadata_chunks.h"
#include "source/audio_files/sampler_meta_data.h"
#include "source/audio_files/segments/audio_segment_list.h"
#include "source/markers/marker_sequence.h"
#include "source/shared/ref_counted.h"
#include "source/shared/retain_ptr.h"

#include "audio_types/sample_pattern.h"

#include <QtCore/QList>

#include <atomic>
#include <cstdint>
#include <memory>

class TAudioFile;

// The file's metadata as a version carries it: the container kind (kind
// kFileTypeWave carries RIFF chunks such as "bext"), its chunks and how
// many root files the document has.
struct TWaveMetadata
{
    int32_t kind = kFileTypeWave;
    int32_t rootFileCount = 0;
    TMetadataChunkList chunks;
};

class TWaveModel final : public TRefCounted<TAtomicReferenceCounter>
{
public:
    // Empty: no channels, format word 0, sample rate 0, the shared empty markers.
    TWaveModel();
    // Shares the channel lists, markers and root files.
    TWaveModel(const TWaveModel& other);
    TWaveModel& operator=(const TWaveModel&) = delete;
    ~TWaveModel();

    // The process-wide empty version, never freed.
    static TWaveModel* sharedEmpty();
    // Gives the holder a private version (a copy when shared).
    static void Detach(TRetainPtr<TWaveModel>& holder);

    // One segment list per root channel over the whole of each root file:
    // max(6, channel count) lists; channels of empty files stay empty.
    static TChannelLists SegmentListsFromRootFiles(const QList<std::shared_ptr<TAudioFile>>& rootFiles,
                                                   int32_t channelCount);

    // Bit n for every channel the format has.
    uint64_t channelMask() const;
    // The end of the first channel's list.
    int64_t length() const;

    TChannelLists channelLists;
    TWaveMetadata metadata;
    TSamplePattern audioFormat{0, 0, 0};
    TRetainPtr<TMarkerSequence> markers;
    QList<std::shared_ptr<TAudioFile>> rootFiles;
    // Shared and never changed in place: an edit stores a new object; null
    // when the file has no sample attributes.
    std::shared_ptr<const TSamplerMetaData> samplerData;
};

// The root file that holds the document channel, and the channel inside it.
// A channel beyond every root file gives root file 0 (empty when there is
// none) and channel 0, with a warning logged once per process.
std::shared_ptr<TAudioFile> RootAudioFilePtrForChannel(const TWaveModel& version, int32_t channel,
                                                       int32_t& channelInFile);

class TWaveModelSource final : public TRefCounted<TAtomicReferenceCounter>
{
public:
    TWaveModelSource();
    ~TWaveModelSource();
    TWaveModelSource(const TWaveModelSource&) = delete;
    TWaveModelSource& operator=(const TWaveModelSource&) = delete;

    // Main thread: makes the version the one readers take; waits for a
    // reader that holds the flag (a few instructions).
    void publish(TRetainPtr<TWaveModel> version);
    // Any thread: the published version, waiting for the flag.
    TRetainPtr<TWaveModel> published() const;
    // Streaming threads: into an empty holder, the published version when
    // the flag was free; false (and nothing taken) when a publisher holds it.
    // real-time: no locks, no allocation
    bool tryTake(TRetainPtr<TWaveModel>& version) const noexcept;

private:
    // Its own cache lines, so that readers and the editor share none.
    struct alignas(64) TSlot
    {
        mutable std::atomic<bool> busy{false};
        TWaveModel* version = nullptr;
    };
    TSlot m_slot;
};
