#include "source/audio_process/paste_operations.h"

#include "source/audio_engine/fade_curves.h"
#include "source/audio_process/range_read_write.h"
#include "source/markers/marker.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/wave_view.h"

#include "audio_types/channel_groups.h"
#include "foundation/files/memory_file.h"
#include "lib.qtx/source/application/temp_messages.h"
#include "lib.qtx/source/documents/document.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kPasteMessageMs = 2000;

// A one-channel 64-bit document over the samples; its first channel list.
TAudioSegmentList::Ptr PasteFadeList(const std::vector<double>& samples, int32_t sampleRate)
{
    auto memory = std::make_unique<TMemoryFile>(int(samples.size() * sizeof(double)));
    std::memcpy(memory->bytes.data(), samples.data(), samples.size() * sizeof(double));
    const TRetainPtr<TWave> fade = TWave::createFromMemory(nullptr, std::move(memory),
                                                           TSamplePattern(kFormatFloat64, 1, sampleRate),
                                                           BUntitledCopy(true));
    TAudioSegmentList::Ptr list = fade ? ChannelList(fade->currentModel()->channelLists, 0) : TAudioSegmentList::Ptr();
    return list ? list : TAudioSegmentList::emptySegmentList();
}

std::vector<double> PasteReadChannel(const TRetainPtr<TWaveModel>& version, int32_t channel, int64_t first,
                                     int64_t frames)
{
    TSampleBuffer<double> buffer;
    ReadVersionRange(version, TAudioRange({first, first + frames - 1}, uint64_t(1) << channel), &buffer,
                     kStereoLeftRight);
    std::vector<double> samples(size_t(frames), 0.0);
    if (buffer.channelCount() > 0)
        std::copy_n(buffer.channel(0), std::min<int64_t>(frames, buffer.length()), samples.begin());
    return samples;
}

// Lengths equal again and the exception on its way: the document stays consistent.
template <typename Edit>
void PasteConsistently(TWave& wave, Edit&& edit)
{
    try {
        edit();
    } catch (...) {
        TWave::equalizeChannelLengths(wave.writableModel(), true);
        throw;
    }
}

} // namespace

QString PasteMidSideRefusalText()
{
    return QCoreApplication::translate("TPaste", "It is not allowed to paste audio in a Mid or Side channel.");
}

TCrossfadeSpec CrossfadeSpecFromPreferences(bool enabled, int32_t sampleRate)
{
    const Wave::TPreferences& preferences = Wave::Preferences();
    const uint32_t length =
        enabled ? uint32_t(std::max<int64_t>(0, std::llround(double(preferences.defFadeTimeMs) * sampleRate / 1000.0)))
                : 0;
    return TCrossfadeSpec::make(length, uint32_t(preferences.defFadeShape));
}

int64_t RoomAfter(std::pair<int64_t, int64_t> r, int64_t a, int64_t c)
{
    return std::max<int64_t>(0, std::min(c, r.second - a + 1));
}

int64_t RoomBefore(std::pair<int64_t, int64_t> r, int64_t b, int64_t c)
{
    if (b < r.first || b > r.second)
        return 0;
    return std::max<int64_t>(0, std::min(c, b - r.first));
}

std::pair<int64_t, int64_t> ComputePasteCrossfadeLengths(std::pair<int64_t, int64_t> r, const TAudioRange& source,
                                                         int64_t a, int64_t b, int64_t c)
{
    const int64_t length = source.length();
    int64_t head = 0;
    int64_t tail = 0;
    if (a != r.first) {
        tail = RoomBefore(r, b, c);
        head = RoomAfter(r, a, c);
    } else if (b != r.second + 1) {
        tail = std::min(length, c);
    }
    const int64_t most = std::min(c, length / 2);
    head = std::min(head, most);
    tail = std::min(tail, most);
    if (head <= 1 && tail <= 1)
        return {0, 0};
    return {head, tail};
}

std::pair<TAudioSegmentList::Ptr, TAudioSegmentList::Ptr> BuildPasteCrossfades(const TPasteCrossfadeParams& params)
{
    std::pair<TAudioSegmentList::Ptr, TAudioSegmentList::Ptr> result{TAudioSegmentList::emptySegmentList(),
                                                                      TAudioSegmentList::emptySegmentList()};
    if (!params.snapshot || !params.source || params.length <= 0)
        return result;
    const int64_t snapshotLength = params.snapshot->length();
    const auto [head, tail] =
        ComputePasteCrossfadeLengths({0, snapshotLength - 1}, TAudioRange({params.first, params.last}),
                                     params.position, params.endPoint, params.length);
    const int32_t rate = params.snapshot->audioFormat.sampleRate;
    const EFadeCurve shape = EFadeCurve(params.shape);

    if (head > 0 && params.head) {
        const std::vector<double> former =
            PasteReadChannel(params.snapshot, params.destinationChannel, params.position, head);
        const std::vector<double> pasted = PasteReadChannel(params.source, params.sourceChannel, params.first, head);
        std::vector<double> mixed(static_cast<size_t>(head));
        for (int64_t k = 0; k < head; ++k) {
            const double gain = FadeCurveValue(shape, double(k) / double(head));
            mixed[size_t(k)] = gain * pasted[size_t(k)] + (1.0 - gain) * former[size_t(k)];
        }
        result.first = PasteFadeList(mixed, rate);
    }
    if (tail > 0 && params.tail) {
        // The former audio that ran up to the end point; never before frame 0.
        const int64_t start = std::max<int64_t>(0, params.endPoint - tail);
        const std::vector<double> former = PasteReadChannel(params.snapshot, params.destinationChannel, start, tail);
        const std::vector<double> pasted =
            PasteReadChannel(params.source, params.sourceChannel, params.last - tail + 1, tail);
        std::vector<double> mixed(static_cast<size_t>(tail));
        for (int64_t k = 0; k < tail; ++k) {
            const double weight = FadeCurveValue(shape, double(k) / double(tail));
            mixed[size_t(k)] = (1.0 - weight) * pasted[size_t(k)] + weight * former[size_t(k)];
        }
        result.second = PasteFadeList(mixed, rate);
    }
    return result;
}

bool PasteAudioRange(TWave& destination, TPasteFlags flags, TWave& source, const TAudioRange& sourceRange,
                     const TPasteTarget& target, TCrossfadeSpec crossfade, bool selectResult)
{
    const int32_t destinationChannels = destination.audioFormat().channelLayout.channelCount;
    if (TWaveView::stereoDisplayModeOf(&destination) != 0 && destinationChannels == 2
        && std::popcount(target.channelMask) == 1) {
        ShowTempInfoMessage(PasteMidSideRefusalText(), kPasteMessageMs);
        return false;
    }
    if (sourceRange.isEmpty() || sourceRange.first < 0)
        return false;

    const TDocumentLocker locker(&destination);
    const QMutexLocker lock(&destination.mutex());
    const TRetainPtr<TWaveModel> sourceVersion = source.currentModel();
    const uint64_t sourceMask = sourceRange.channelMask & sourceVersion->channelMask();
    const int64_t first = sourceRange.first;
    const int64_t last = sourceRange.last;
    const int64_t length = last - first + 1;

    // The source lists first: when source and destination are one document,
    // the splice must not read what it has already changed.
    std::vector<TAudioSegmentList::Ptr> lists;
    std::vector<int32_t> listChannels;
    for (int32_t c = 0; c < 64; ++c) {
        if (!((sourceMask >> c) & 1))
            continue;
        const TAudioSegmentList::Ptr channel = ChannelList(sourceVersion->channelLists, c);
        TAudioSegmentList::Ptr part = channel ? channel->copyRange(first, last) : TAudioSegmentList::Ptr();
        lists.push_back(part ? part : TAudioSegmentList::create());
        listChannels.push_back(c);
    }
    const int32_t count = int32_t(lists.size());
    if (count == 0)
        return false;

    const TWaveEditState& editState = destination.waveEditState();
    std::pair<int64_t, int64_t> selection{editState.selectionFirst, editState.selectionLast};
    const int64_t destinationLength = destination.length();
    int64_t position = target.position;
    if (position == destinationLength)
        flags |= kPasteAppend;
    if (flags & kPasteAppend) {
        position = destinationLength;
        if (crossfade.length() != 0) {
            // The appended audio crossfades with the last frames, which it replaces.
            const int64_t overlap = std::min(
                int64_t(CrossfadeSpecFromPreferences(true, destination.audioFormat().sampleRate).length()),
                destinationLength);
            position = destinationLength - overlap;
            selection = {destinationLength - overlap, destinationLength - 1};
            flags |= kPasteReplaceSelection;
        }
    } else if (flags & kPastePrepend) {
        position = 0;
    }

    const bool spread =
        count == 1 && IsStereoPairSelection(destination.audioFormat().channelLayout.layout, target.channelMask);
    const TRetainPtr<TWaveModel> snapshot = crossfade.length() > 0 ? destination.currentModel() : TRetainPtr<TWaveModel>();
    const uint64_t editChannels = destination.editChannelMask();
    const bool selectionValid = selection.second >= selection.first;
    bool selectionRemoved = false;
    uint64_t changed = 0;

    PasteConsistently(destination, [&] {
        if (target.channelMask == 0)
            return;
        const int32_t lowest = std::countr_zero(target.channelMask);
        const int32_t highest = 63 - std::countl_zero(target.channelMask);
        int32_t used = 0;
        for (int32_t g = lowest; g <= highest; ++g) {
            if (used >= count && !spread)
                break;
            if (g >= 64 || g >= destinationChannels)
                break;
            // A channel between two target channels is not a target itself.
            if (!((target.channelMask >> g) & 1))
                continue;
            int64_t endPoint = 0;
            if ((flags & kPasteReplaceSelection) && ((editChannels >> g) & 1) && selectionValid) {
                if (TAudioSegmentList* list = destination.writableChannelSegments(g))
                    list->removeRange(selection.first, selection.second);
                position = selection.first;
                endPoint = selection.second + 1;
                selectionRemoved = true;
            } else {
                endPoint = (flags & kPasteOverwrite) ? position + length : position;
            }
            const int32_t index = used % count;
            ++used;
            const TAudioSegmentList::Ptr& pasted = lists[size_t(index)];

            std::pair<TAudioSegmentList::Ptr, TAudioSegmentList::Ptr> fades;
            if (crossfade.length() > 0) {
                TPasteCrossfadeParams params;
                params.length = int32_t(crossfade.length());
                params.shape = crossfade.shape();
                params.snapshot = snapshot;
                params.destinationChannel = g;
                params.position = position;
                params.endPoint = endPoint;
                params.source = sourceVersion;
                params.first = first;
                params.last = last;
                params.sourceChannel = listChannels[size_t(index)];
                params.head = true;
                params.tail = !(flags & kPasteNoEndCrossfade);
                fades = BuildPasteCrossfades(params);
            }

            TAudioSegmentList* list = destination.writableChannelSegments(g);
            if (!list)
                continue;
            if (flags & kPasteOverwrite)
                list->overwriteList(position, pasted);
            else
                list->insertList(position, pasted);
            if (fades.first && fades.first->length() > 0)
                list->overwriteList(position, fades.first);
            if (fades.second && fades.second->length() > 0)
                list->overwriteList(position + pasted->length() - fades.second->length(), fades.second);
            changed |= uint64_t(1) << g;
        }
        TWave::equalizeChannelLengths(destination.writableModel(), true);

        if (!(flags & kPasteOverwrite) && !(flags & kPasteKeepMarkers)) {
            const TRetainPtr<TMarkerSequence> sourceMarkers = source.rawMarkers();
            const TRetainPtr<TMarkerSequence> destinationMarkers = destination.rawMarkers();
            if (destinationMarkers && destinationMarkers->count() > 0) {
                // Only a selection that went makes room for the paste.
                const int64_t removed = selectionRemoved ? selection.second - selection.first + 1 : 0;
                destination.writableMarkers().shiftAfter(position, length - removed, TMarkerId());
            }
            if (!(flags & kPasteNoSourceMarkers) && sourceMarkers)
                destination.writableMarkers().replaceRangeFrom(*sourceMarkers, first, position, length);
            if ((flags & kPasteAddTemporaryMarker) && position != 0)
                destination.writableMarkers().insertMarker(new TMarker({}, {}, position, kMarkerTemporary, 0, 0));
        }
        if (selectResult && changed != 0)
            destination.setSelectedRange({position, position + length - 1}, changed, BUserAction(false));
    });
    return true;
}

void PasteFromClipboard(TWave& destination, TWave* clipboard, int32_t mode, int32_t copies)
{
    if (destination.doc_isBusy(true, 0))
        return;
    if (!clipboard || copies < 1)
        return;
    const TRetainPtr<TWaveModel> clip = clipboard->currentModel();
    const TAudioSegmentList::Ptr firstChannel = ChannelList(clip->channelLists, 0);
    if (!firstChannel || firstChannel->length() == 0)
        return;
    if (!TWave::confirmPasteSampleRate(destination, *clipboard))
        return;

    const TDocumentLocker locker(&destination);
    const QMutexLocker lock(&destination.mutex());
    TScopedWaveTransaction transaction(destination, WaveKinds::kAudioPasted);
    try {
        const TWaveEditState& state = destination.waveEditState();
        int64_t position = 0;
        uint64_t channels = destination.editChannelMask();
        if (mode & (kPasteModeAppend | kPasteModePrepend)) {
            if (destination.audioFormat().channelLayout.channelCount == 1)
                channels = 1;
            const TAudioSegmentList::Ptr own = ChannelList(destination.currentModel()->channelLists, 0);
            position = (mode & kPasteModeAppend) ? (own && own->length() > 0 ? destination.length() : 0) : 0;
        } else if (state.selectionLast < state.selectionFirst) {
            position = state.cursor;
        } else {
            mode = (mode & ~kPasteModeOverwrite) | kPasteModeReplaceSelection;
            position = state.selectionFirst;
        }

        const int64_t clipLength = clip->length();
        const TAudioRange sourceRange({0, clipLength - 1}, clipboard->editChannelMask());
        TPasteFlags flags = TPasteFlags::fromInt(mode);
        for (int32_t i = 0; i < copies; ++i) {
            const TCrossfadeSpec crossfade = CrossfadeSpecFromPreferences(Wave::Preferences().canXFadePasteOperations,
                                                                          destination.audioFormat().sampleRate);
            PasteAudioRange(destination, flags, *clipboard, sourceRange, {position + i * clipLength, channels},
                            crossfade, copies == 1);
            if (copies == 1)
                break;
            if (i == 0) {
                // Only the first copy replaces the selection.
                destination.clearSelection();
                flags &= ~TPasteFlags(kPasteReplaceSelection);
            }
        }
        if (copies >= 2) {
            destination.setSelectedRange({position, position + copies * clipLength - 1}, channels, BUserAction(false));
            destination.emitDataAndSizeChanged();
        }
    } catch (...) {
        TWave::equalizeChannelLengths(destination.writableModel(), true);
        transaction.disable();
        throw;
    }
}

void PasteAudioRangeRepeated(TWave& destination, TWave& source, int64_t first, int64_t last,
                             const TPasteTarget& target, int32_t copies, bool crossfade)
{
    if (destination.doc_isBusy(true, 0))
        return;
    const TDocumentLocker locker(&destination);
    const QMutexLocker lock(&destination.mutex());
    TScopedWaveTransaction transaction(destination, WaveKinds::kAudioPasted);
    const int64_t length = last - first + 1;
    try {
        for (int32_t i = 0; i < copies; ++i) {
            const TCrossfadeSpec fade = CrossfadeSpecFromPreferences(crossfade, destination.audioFormat().sampleRate);
            PasteAudioRange(destination, kPasteNoSourceMarkers, source,
                            TAudioRange({first, last}, source.editChannelMask()),
                            {target.position + i * length, target.channelMask}, fade, copies == 1);
            if (i == 0 && copies > 1)
                destination.clearSelection();
        }
        if (copies >= 2)
            destination.setSelectedRange({target.position, target.position + copies * length - 1}, target.channelMask,
                                         BUserAction(false));
        TWave::equalizeChannelLengths(destination.writableModel(), true);
    } catch (...) {
        TWave::equalizeChannelLengths(destination.writableModel(), true);
        transaction.disable();
        throw;
    }
}
