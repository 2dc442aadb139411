#include "source/wave/wave_version.h"

bool TWaveEditState::operator==(const TWaveEditState& other) const
{
    return selectionFirst == other.selectionFirst && selectionLast == other.selectionLast && cursor == other.cursor
           && focusedChannels == other.focusedChannels && selectedMarkers == other.selectedMarkers
           && markerTypeMask == other.markerTypeMask && secondFirst == other.secondFirst
           && secondLast == other.secondLast && word == other.word;
}

TWaveVersion* TWaveVersion::sharedEmpty()
{
    static TWaveVersion* const empty = [] {
        auto* version = new TWaveVersion();
        version->retain();
        return version;
    }();
    return empty;
}

TRetainPtr<TWaveVersion> TWaveVersion::capture(const TWaveModel& model, const TWaveEditState& selection,
                                               int32_t masterSectionRouting)
{
    TRetainPtr<TWaveVersion> version(new TWaveVersion());
    version->segmentLists = model.channelLists;
    version->markers = model.markers;
    version->samplePattern = model.audioFormat;
    version->backingFiles = model.rootFiles;
    version->fileFormat = model.metadata;
    version->samplerData = model.samplerData;
    version->selection = selection;
    version->routingWord = masterSectionRouting == TAudioObject::kAlternativeRouting ? kRoutingWordAlternative
                                                                                    : kRoutingWordMasterSection;
    return version;
}

TRetainPtr<TWaveModel> TWaveVersion::buildModel() const
{
    TRetainPtr<TWaveModel> model(new TWaveModel());
    model->audioFormat = samplePattern;
    model->rootFiles = backingFiles;
    model->channelLists = segmentLists;
    model->metadata = fileFormat;
    model->samplerData = samplerData;
    if (markers)
        model->markers = markers;
    return model;
}

namespace {

bool WaveVersionMarkersDiffer(const TMarkerSequence* a, const TMarkerSequence* b)
{
    if (a == b)
        return false;
    const qsizetype countA = a ? a->count() : 0;
    const qsizetype countB = b ? b->count() : 0;
    if (countA != countB)
        return true;
    if (countA == 0)
        return false;
    return !a->equals(*b, true);
}

bool WaveVersionMetadataDiffers(const TWaveMetadata& a, const TWaveMetadata& b)
{
    return a.kind != b.kind || a.rootFileCount != b.rootFileCount || a.chunks.chunks != b.chunks.chunks
           || a.chunks.trailingChunks != b.chunks.trailingChunks || a.chunks.value != b.chunks.value;
}

// Field by field: an edit that writes the same values records nothing.
bool WaveVersionSamplerDataDiffers(const TSamplerMetaData* a, const TSamplerMetaData* b)
{
    if (a == b)
        return false;
    if (!a || !b)
        return true;
    return !(*a == *b);
}

} // namespace

bool TWaveVersion::differsFrom(const TWaveVersion& other) const
{
    if (this == &other)
        return false;
    if (!ChannelListsEqual(segmentLists, other.segmentLists))
        return true;
    if (WaveVersionMarkersDiffer(markers.get(), other.markers.get()))
        return true;
    if (!(samplePattern == other.samplePattern))
        return true;
    if (backingFiles.size() != other.backingFiles.size())
        return true;
    for (qsizetype i = 0; i < backingFiles.size(); ++i) {
        if (backingFiles[i].get() != other.backingFiles[i].get())
            return true;
    }
    if (WaveVersionSamplerDataDiffers(samplerData.get(), other.samplerData.get()))
        return true;
    return WaveVersionMetadataDiffers(fileFormat, other.fileFormat);
}

bool TWaveVersion::isEmptyModel() const
{
    const TWaveModel* empty = TWaveModel::sharedEmpty();
    return samplePattern == empty->audioFormat && ChannelListsEqual(segmentLists, empty->channelLists);
}
