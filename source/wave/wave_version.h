#pragma once

// TWaveVersion: one recorded version of an audio file's undo history. It
// shares everything with the model it was captured from (segment lists,
// markers, backing files), so consecutive versions cost only what changed,
// and it never changes once recorded: restoring builds a new model from it.
// Main thread, except the reference count.

#include "source/audio_objects/audio_object.h"
#include "source/markers/marker_selection.h"
#include "source/wave/wave_model.h"

#include <QtCore/QList>

#include <cstdint>
#include <memory>

// The edit state of an audio file: the audio object's words, then the
// selected markers, the marker type mask, a second range and one word.
struct TWaveEditState : TAudioEditState
{
    TMarkerIdSelection selectedMarkers;
    int32_t markerTypeMask = -1;
    int64_t secondFirst = 0;
    int64_t secondLast = -1;
    uint64_t word = 0;

    bool operator==(const TWaveEditState& other) const;
};

class TWaveVersion final : public TRefCounted<TAtomicReferenceCounter>
{
public:
    // Routing word of a version: 0 for the alternative routing, else 2.
    static constexpr int32_t kRoutingWordAlternative = 0;
    static constexpr int32_t kRoutingWordMasterSection = 2;

    TWaveVersion() = default;
    TWaveVersion(const TWaveVersion&) = delete;
    TWaveVersion& operator=(const TWaveVersion&) = delete;

    // The process-wide empty version, never freed.
    static TWaveVersion* sharedEmpty();
    static TRetainPtr<TWaveVersion> capture(const TWaveModel& model, const TWaveEditState& selection,
                                            int32_t masterSectionRouting);
    // A new model (one reference) over the version's audio, markers and format.
    TRetainPtr<TWaveModel> buildModel() const;
    // Whether the audio, markers, format or files differ; the selection and
    // the routing word are not compared, so a selection change records nothing.
    bool differsFrom(const TWaveVersion& other) const;
    // The pattern and the segment lists of an empty model.
    bool isEmptyModel() const;

    TChannelLists segmentLists;
    TRetainPtr<TMarkerSequence> markers;
    TSamplePattern samplePattern{0, 0, 0};
    QList<std::shared_ptr<TAudioFile>> backingFiles;
    TWaveMetadata fileFormat;
    std::shared_ptr<const TSamplerMetaData> samplerData;
    TWaveEditState selection;
    int32_t routingWord = kRoutingWordMasterSection;
};
