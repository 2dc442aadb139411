#include "source/audio_process/swap_channels.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"

#include "audio_types/channel_groups.h"
#include "lib.qtx/source/documents/document.h"

#include <QtCore/QMutexLocker>

#include <bit>

void SwapStereoChannels(TWave& document)
{
    SwapChannelsInRange(document, GetProcessRange(document));
}

void SwapChannelsInRange(TWave& document, const TAudioRange& range)
{
    const uint64_t mask = range.channelMask;
    if (!IsStereoPairSelection(document.audioFormat().channelLayout.layout, mask))
        return;
    if (document.doc_isBusy(true, 1) || range.isEmpty())
        return;
    // The two channels of the mask, which need not be the first pair.
    const int32_t a = std::countr_zero(mask);
    const int32_t b = std::countr_zero(mask & ~(uint64_t(1) << a));

    const TDocumentLocker locker(&document);
    const TRetainPtr<TWaveModel> version = document.currentModel();
    const TAudioSegmentList::Ptr listA = ChannelList(version->channelLists, a);
    const TAudioSegmentList::Ptr listB = ChannelList(version->channelLists, b);
    TAudioSegmentList::Ptr copyA = listA ? listA->copyRange(range.first, range.last) : TAudioSegmentList::Ptr();
    TAudioSegmentList::Ptr copyB = listB ? listB->copyRange(range.first, range.last) : TAudioSegmentList::Ptr();
    if (!copyA || copyA->length() == 0)
        return;
    if (!copyB)
        copyB = TAudioSegmentList::create();

    TScopedWaveTransaction transaction(document, WaveKinds::kStereoChannelsSwapped);
    const QMutexLocker lock(&document.mutex());
    try {
        if (TAudioSegmentList* target = document.writableChannelSegments(a))
            target->overwriteList(range.first, copyB);
        if (TAudioSegmentList* target = document.writableChannelSegments(b))
            target->overwriteList(range.first, copyA);
        TWave::equalizeChannelLengths(document.writableModel(), false);
        document.setSelectedRange(range.range(), mask, BUserAction(false));
    } catch (...) {
        transaction.disable();
        TWave::equalizeChannelLengths(document.writableModel(), true);
        throw;
    }
}
