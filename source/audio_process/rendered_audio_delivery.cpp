#include "source/audio_process/rendered_audio_delivery.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_process/paste_operations.h"
#include "source/markers/marker.h"
#include "source/wave/wave.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"

#include <QtCore/QMutexLocker>

#include <algorithm>

namespace {

using TDeliveryTransaction = std::unique_ptr<TScopedWaveTransaction>;

// A later transaction replaces the earlier one, which closes first.
void DeliveryOpenTransaction(TDeliveryTransaction& transaction, TWave& wave, const QString& title)
{
    transaction.reset();
    transaction = std::make_unique<TScopedWaveTransaction>(wave, WaveKinds::kAudioProcessed);
    if (!title.isEmpty())
        transaction->setUndoTextOverride(title);
}

TRetainPtr<TMarkerSequence> DeliveryMarkerCopy(const TRetainPtr<TMarkerSequence>& markers)
{
    return markers ? TRetainPtr<TMarkerSequence>(new TMarkerSequence(*markers)) : TRetainPtr<TMarkerSequence>();
}

bool DeliveryHasExclusions(const TMarkerSequence& markers)
{
    return markers.containsTypes(MarkerTypeBit(kMarkerExclusionStart))
           && markers.containsTypes(MarkerTypeBit(kMarkerExclusionEnd));
}

// The marker handling of a new document against its own length.
void DeliveryAdjustNewMarkers(TWave& document, int32_t markerMode, bool exclusionFlag, int64_t renderedLength)
{
    if (markerMode != 0 && !exclusionFlag)
        return;
    const TRetainPtr<TMarkerSequence> markers = document.rawMarkers();
    if (exclusionFlag && DeliveryHasExclusions(*markers)) {
        document.writableMarkers().applyExclusions();
        return;
    }
    const int64_t length = document.length();
    if (markerMode == 0 && length != renderedLength && renderedLength > 0 && markers->count() > 0)
        document.writableMarkers().stretchRange({0, renderedLength - 1}, length, 0);
}

// The target channels and the rendered channel each of them takes.
std::vector<std::pair<int32_t, int32_t>> DeliveryChannels(const TWave& target, const TWave& rendered,
                                                          const TRenderedAudioRequest& request, bool inPlace)
{
    std::vector<std::pair<int32_t, int32_t>> channels;
    const int32_t targetCount = std::min(64, target.audioFormat().channelLayout.channelCount);
    const int32_t renderedCount = std::max(1, rendered.audioFormat().channelLayout.channelCount);
    if (inPlace && !request.channelAssignment.isEmpty()) {
        for (qsizetype i = 0; i < request.channelAssignment.size(); ++i) {
            const int32_t channel = request.channelAssignment[i];
            if (channel >= 0 && channel < targetCount && i < renderedCount)
                channels.emplace_back(channel, int32_t(i));
        }
        return channels;
    }
    for (int32_t c = 0; c < targetCount; ++c)
        channels.emplace_back(c, c % renderedCount);
    return channels;
}

// Frames [first, last] of the target channels are replaced by count frames
// of the rendered document from readPosition on.
void DeliveryReplace(TWave& target, const TWaveModel& rendered, const std::vector<std::pair<int32_t, int32_t>>& channels,
                     int64_t first, int64_t last, int64_t readPosition, int64_t count)
{
    for (const auto& [targetChannel, renderedChannel] : channels) {
        TAudioSegmentList* list = target.writableChannelSegments(targetChannel);
        const TAudioSegmentList::Ptr source = ChannelList(rendered.channelLists, renderedChannel);
        if (!list)
            continue;
        // A range reaching past the end of a shorter channel removes what is there.
        const int64_t end = std::min(last, list->length() - 1);
        if (end >= first)
            list->removeRange(first, end);
        if (source && count > 0)
            list->insertList(first, source->copyRange(readPosition, readPosition + count - 1));
    }
}

void DeliveryFill(TWave& target, TWave& rendered, const TRenderedAudioRequest& request, int32_t markerMode,
                  bool inPlace, int64_t first, int64_t last)
{
    // Audio of another rate is not the audio the engine plays: the playback
    // of the document stops before the rate changes under it.
    const int32_t renderedRate = rendered.audioFormat().sampleRate;
    const bool rateChanges = renderedRate > 0 && target.audioFormat().sampleRate != renderedRate;
    if (rateChanges && target.isBeingPlayed())
        target.doc_stopPlayback();

    const QMutexLocker lock(&target.mutex());
    const std::vector<std::pair<int32_t, int32_t>> channels = DeliveryChannels(target, rendered, request, inPlace);
    const TRetainPtr<TWaveModel> renderedModel = rendered.currentModel();
    const int64_t renderedLength = renderedModel->length();
    // Regions are source ranges: only an in-place delivery has them.
    QList<std::pair<int64_t, int64_t>> regions = inPlace ? request.regions : QList<std::pair<int64_t, int64_t>>();
    std::sort(regions.begin(), regions.end());
    int64_t total = 0;
    for (const auto& [a, b] : regions)
        total += b - a + 1;
    const int64_t rangeLength = regions.isEmpty() ? last - first + 1 : total;

    if (inPlace && (markerMode == 0 || request.exclusionFlag) && renderedLength != rangeLength
        && target.rawMarkers()->count() > 0) {
        if (!regions.isEmpty()) {
            for (qsizetype i = regions.size() - 1; i >= 0; --i) {
                const auto [a, b] = regions[i];
                target.writableMarkers().stretchRange({a, b}, renderedLength * (b - a + 1) / rangeLength, 0);
            }
        } else if (request.exclusionFlag && DeliveryHasExclusions(*target.rawMarkers())) {
            target.writableMarkers().applyExclusions();
        } else if (markerMode == 0) {
            target.writableMarkers().stretchRange({first, last}, renderedLength, 0);
        }
    }

    if (!regions.isEmpty()) {
        int64_t readPosition = 0;
        int64_t shift = 0;
        for (const auto& [a, b] : regions) {
            const int64_t length = b - a + 1;
            const int64_t rendered = renderedLength != rangeLength ? renderedLength * length / rangeLength : length;
            DeliveryReplace(target, *renderedModel, channels, a + shift, b + shift, readPosition, rendered);
            readPosition += rendered;
            shift += rendered - length;
        }
    } else {
        DeliveryReplace(target, *renderedModel, channels, first, last, 0, renderedLength);
        if (request.destination.addRegionMarkers) {
            target.writableMarkers().insertMarker(new TMarker({}, {}, first, kMarkerRegionStart, 0, 0));
            target.writableMarkers().insertMarker(new TMarker({}, {}, last + 1, kMarkerRegionEnd, 0, 0));
        }
    }

    if (rateChanges) {
        target.writableAudioFormat().sampleRate = renderedRate;
        target.renewChangeStamp(); // the engine's identity of the document
    }
    TWave::equalizeChannelLengths(target.writableModel(), false);

    if (inPlace) {
        if (request.routingValue == 0)
            target.setRouting(TAudioObject::kAlternativeRouting);
        const TWaveEditState& state = target.waveEditState();
        if (state.selectionLast >= state.selectionFirst && regions.isEmpty()) {
            uint64_t mask = 0;
            for (const auto& channel : channels)
                mask |= uint64_t(1) << channel.first;
            if (request.midSideEditChannel >= 0 && ((mask >> request.midSideEditChannel) & 1))
                mask = uint64_t(1) << request.midSideEditChannel;
            const auto [selectionFirst, selectionLast] = request.earlierSelection;
            const std::pair<int64_t, int64_t> selection = selectionLast >= selectionFirst
                                                              ? std::make_pair(selectionFirst, selectionLast)
                                                              : std::make_pair(first, first + renderedLength - 1);
            target.setSelectedRange(selection, mask, BUserAction(false));
        }
        target.emitDataAndSizeChanged();
    }
}

void DeliveryIntoMontage(TWave& document, const TRenderedAudioRequest& request)
{
    const TRenderedAudioDeliveryHooks& hooks = RenderedAudioDeliveryHooks();
    if (request.destination.montage && hooks.insertIntoMontage)
        hooks.insertIntoMontage(*request.destination.montage, document, request.destination);
}

// A new document goes into the project; without a placement hook it stays unplaced.
TRetainPtr<TWave> DeliveryPlace(TRetainPtr<TWave> document, const TRenderedAudioRequest& request)
{
    const TRenderedAudioDeliveryHooks& hooks = RenderedAudioDeliveryHooks();
    if (hooks.placeDocument && !hooks.placeDocument(document, request.dockLocation))
        return {};
    if (request.routingValue == 0)
        document->setRouting(TAudioObject::kAlternativeRouting);
    return document;
}

} // namespace

TRenderedAudioDeliveryHooks& RenderedAudioDeliveryHooks()
{
    static TRenderedAudioDeliveryHooks hooks;
    return hooks;
}

TRetainPtr<TWave> DeliverRenderedAudio(const TRenderedAudioRequest& request)
{
    if (!request.renderedFile)
        return {};
    const TRetainPtr<TWave> target = request.openTransactionDocument ? request.openTransactionDocument : request.source;
    const TRetainPtr<TWave>& destination = request.destination.wave;

    TDeliveryTransaction transaction;
    if (request.withUndo) {
        TWave* undoTarget = request.openTransaction || !request.source ? (destination ? destination.get() : target.get())
                                                                       : request.source.get();
        if (undoTarget)
            DeliveryOpenTransaction(transaction, *undoTarget, request.title);
    }

    int64_t rangeLength = request.last - request.first + 1;
    if (!request.regions.isEmpty()) {
        rangeLength = 0;
        for (const auto& [a, b] : request.regions)
            rangeLength += b - a + 1;
    }
    int32_t markerMode = request.markerMode;
    TRetainPtr<TWave> rendered;
    if (request.openResult) {
        rendered = TWave::createFromAudioFile(nullptr, request.renderedFile, DeliveryMarkerCopy(request.markers));
        if (request.inPlace && markerMode != 9 && rendered->length() != rangeLength)
            markerMode = 0;
    }

    if (request.inPlace) {
        // The rendered audio is read through a document of its own.
        if (!rendered)
            rendered = TWave::createFromAudioFile(nullptr, request.renderedFile);
        if (!target)
            return {};
        try {
            DeliveryFill(*target, *rendered, request, markerMode, true, request.first, request.last);
        } catch (...) {
            // Half an edit is never an undo step.
            if (transaction)
                transaction->disable();
            throw;
        }
        return target;
    }

    if (request.openResult && destination) {
        const int64_t renderedLength = rendered->length();
        if (request.destination.addRegionMarkers) {
            rendered->writableMarkers().insertMarker(new TMarker({}, {}, 0, kMarkerRegionStart, 0, 0));
            rendered->writableMarkers().insertMarker(new TMarker({}, {}, renderedLength, kMarkerRegionEnd, 0, 0));
        }
        const int64_t position =
            request.destination.position < 0 ? destination->cursorPosition() : request.destination.position;
        if (!destination->doc_isBusy(true, 0) && renderedLength > 0) {
            PasteAudioRange(*destination, {}, *rendered, TAudioRange({0, renderedLength - 1}, rendered->channelMask()),
                            {position, destination->channelMask()}, {}, false);
            if (RenderedAudioDeliveryHooks().showRange)
                RenderedAudioDeliveryHooks().showRange(*destination, position, position + renderedLength - 1);
            if (request.destination.moveCursorAfter)
                destination->setCursor(destination->channelMask(),
                                       position + renderedLength + request.destination.cursorOffset, true,
                                       BUserAction(false));
        }
        return {};
    }

    if (request.openResult) {
        const TRetainPtr<TWave> document = TWave::createEmpty(nullptr, request.renderedFile->samplePattern);
        if (request.withUndo)
            DeliveryOpenTransaction(transaction, *document, request.title);
        document->copyMetadataFromRootFile(*request.renderedFile);
        DeliveryFill(*document, *rendered, request, markerMode, false, 0, rangeLength - 1);
        if (request.markers)
            document->writableMarkersField() = DeliveryMarkerCopy(request.markers);
        DeliveryAdjustNewMarkers(*document, markerMode, request.exclusionFlag, rangeLength);
        document->emitDataAndSizeChanged();
        transaction.reset();
        DeliveryIntoMontage(*document, request);
        return DeliveryPlace(document, request);
    }

    const TRetainPtr<TWave> document =
        TWave::createFromAudioFile(nullptr, request.renderedFile, DeliveryMarkerCopy(request.markers));
    if (request.withUndo)
        DeliveryOpenTransaction(transaction, *document, request.title);
    DeliveryAdjustNewMarkers(*document, markerMode, request.exclusionFlag, rangeLength);
    transaction.reset();
    DeliveryIntoMontage(*document, request);
    return DeliveryPlace(document, request);
}
