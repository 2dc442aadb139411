#include "source/audio_process/range_edits.h"

#include "source/audio_objects/audio_region.h"
#include "source/audio_process/channel_merging.h"
#include "source/audio_process/process_errors.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_document_info.h"
#include "source/wave/wave_media.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/wave_view.h"

#include "audio_types/channel_groups.h"
#include "foundation/numbers/time_conversion.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/doc_mime_data.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/project/project.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtCore/QMimeData>
#include <QtCore/QMutexLocker>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <bit>
#include <vector>

namespace {

uint64_t RangeEditsFileMask(const TWave& wave)
{
    return wave.channelMask();
}

// The clipboard's listeners hear of a change through its own signal.
void RangeEditsAnnounceClipboard()
{
    const auto& clipboard = WaveViewHooks().audioClipboard;
    if (QObject* object = clipboard ? clipboard() : nullptr)
        QMetaObject::invokeMethod(object, "signalUpdatedClipboard", Qt::DirectConnection);
}

void RangeEditsClearSystemClipboard()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->clear();
}

TClipboardRegion RangeEditsRegionRecord(TWave& source, const TAudioRange& range)
{
    if (const auto& create = RangeEditHooks().createRegionRecord)
        return create(source, range);
    TClipboardRegion region;
    if (const TRetainPtr<AMedia> media = CreateWaveMedia(source))
        media->filePaths(region.filePaths, nullptr, nullptr);
    const TSamplePattern pattern = source.audioFormat();
    region.layoutCode = pattern.channelLayout.layout;
    region.channelCount = pattern.channelLayout.channelCount;
    region.first = range.first;
    region.last = range.last;
    region.channelMask = range.channelMask;
    return region;
}

void RangeEditsSetRegion(const TClipboardRegion& region)
{
    if (const auto& set = RangeEditHooks().setClipboardRegion)
        set(region);
}

// The cursor goes to the start of what was edited, unless playback moves it.
void RangeEditsPlaceCursor(TWave& wave, uint64_t channels, int64_t position)
{
    if (!wave.isBeingPlayed())
        wave.setCursor(channels, position, true, BUserAction(false));
}

bool RangeEditsMidSideRefusal(const TAudioRange& range, int32_t midSideMode)
{
    if (midSideMode == 1 && std::popcount(range.channelMask) == 1) {
        ShowMidSideSingleChannelMessage();
        return true;
    }
    return false;
}

// Lengths equal again and the transaction dropped before the exception
// travels on: the document stays consistent and records nothing.
template <typename Edit>
void RangeEditsConsistently(TWave& wave, TScopedWaveTransaction* transaction, Edit&& edit)
{
    try {
        edit();
    } catch (...) {
        TWave::equalizeChannelLengths(wave.writableModel(), true);
        if (transaction)
            transaction->disable();
        throw;
    }
}

std::vector<int32_t> RangeEditsChannels(uint64_t mask, int32_t channelCount)
{
    std::vector<int32_t> channels;
    for (int32_t c = 0; c < std::min(channelCount, 64); ++c) {
        if ((mask >> c) & 1)
            channels.push_back(c);
    }
    return channels;
}

} // namespace

TRangeEditHooks& RangeEditHooks()
{
    static TRangeEditHooks hooks;
    return hooks;
}

TWave* ClipboardDocument()
{
    const auto& document = RangeEditHooks().clipboardDocument;
    return document ? document() : nullptr;
}

bool IsClipboardDocument(const TWave* wave)
{
    return wave && wave == ClipboardDocument();
}

void CopyRangeToClipboard(TWave* source, const TAudioRange& range, bool recordRegion)
{
    const TRangeEditHooks& hooks = RangeEditHooks();
    if (!source || range.isEmpty() || !hooks.setClipboardDocument)
        return;
    if (hooks.emptyClipboard)
        hooks.emptyClipboard();

    const uint64_t fileMask = RangeEditsFileMask(*source);
    const uint64_t mask = range.channelMask ? range.channelMask & fileMask : fileMask;
    const TAudioRange copied(range.range(), mask);
    // The copy shares the source's segments; only the markers are built anew.
    const TRetainPtr<TWave> clipboard = TWave::createCopyOfRange(
        source->type(), QCoreApplication::translate("Audio", "Clipboard"), *source, copied, false);
    if (!clipboard)
        return;
    try {
        const QMutexLocker lock(&clipboard->mutex());
        const TRetainPtr<TMarkerSequence> markers = source->rawMarkers();
        clipboard->writableMarkersField() =
            markers ? TRetainPtr<TMarkerSequence>(new TMarkerSequence(*markers, {range.first, range.last + 1}, 0,
                                                                      TMarker::ECopyMode::FreshIdentity))
                    : TRetainPtr<TMarkerSequence>(new TMarkerSequence());
        clipboard->publishCurrent();
        // A paste takes the clipboard's edit channels: all it holds.
        clipboard->setCursor(clipboard->channelMask(), 0, false, BUserAction(false));
    } catch (...) {
        TWave::equalizeChannelLengths(clipboard->writableModel(), true);
        throw;
    }
    hooks.setClipboardDocument(clipboard);
    if (recordRegion)
        RangeEditsSetRegion(RangeEditsRegionRecord(*source, copied));
    RangeEditsAnnounceClipboard();
}

TAudioRange CopySelectionToClipboard(TWave* wave)
{
    if (!wave || IsClipboardDocument(wave) || !wave->hasSelection() || !RangeEditHooks().setClipboardDocument)
        return TAudioRange();
    const TAudioRange selection(wave->selectionRange(), wave->editChannelMask());
    const TDocumentLocker locker(wave);
    RangeEditsClearSystemClipboard();
    CopyRangeToClipboard(wave, selection, true);
    return selection;
}

void CutSelection(TWave* wave, bool smooth)
{
    if (!wave || IsClipboardDocument(wave) || wave->doc_isBusy(true, 0))
        return;
    // Audio that cannot go to the clipboard stays where it is.
    if (!wave->hasSelection() || !RangeEditHooks().setClipboardDocument)
        return;
    // The delete would refuse: nothing is copied either.
    const int32_t mode = TWaveView::stereoDisplayModeOf(wave);
    if (RangeEditsMidSideRefusal(TAudioRange(wave->selectionRange(), wave->editChannelMask()), mode))
        return;
    RangeEditsClearSystemClipboard();
    const TDocumentLocker locker(wave);
    const QMutexLocker lock(&wave->mutex());
    TScopedWaveTransaction transaction(*wave, WaveKinds::kCut);
    RangeEditsConsistently(*wave, &transaction, [&] {
        const uint64_t editChannels = wave->editChannelMask();
        const TAudioRange range = CopySelectionToClipboard(wave);
        if (range.isEmpty()) {
            transaction.disable();
            return;
        }
        TWave* clipboard = ClipboardDocument();
        std::optional<QMutexLocker<QRecursiveMutex>> clipboardLock;
        if (clipboard)
            clipboardLock.emplace(&clipboard->mutex());

        if (smooth)
            SmoothDeleteAudioRange(wave, range, mode);
        else
            DeleteAudioRange(wave, range, mode);
        wave->clearSelection();
        RangeEditsPlaceCursor(*wave, editChannels, range.first);

        // The clipboard's own audio is what later pastes refer to now.
        RangeEditsSetRegion(TClipboardRegion());
        if (clipboard && clipboard->length() > 0)
            RangeEditsSetRegion(RangeEditsRegionRecord(
                *clipboard, TAudioRange({0, clipboard->length() - 1}, editChannels == 0b11 ? 0b11 : 0b1)));
        RangeEditsAnnounceClipboard();
    });
}

bool DeleteAudioRange(TWave* wave, const TAudioRange& range, int32_t midSideMode)
{
    if (!wave || RangeEditsMidSideRefusal(range, midSideMode))
        return false;
    if (range.isEmpty() || range.first < 0 || range.first >= wave->length())
        return false;
    const TDocumentLocker locker(wave);
    const QMutexLocker lock(&wave->mutex());
    TScopedWaveTransaction transaction(*wave, WaveKinds::kAudioRangeDeleted);
    RangeEditsConsistently(*wave, &transaction, [&] {
        // The deletion of every channel takes the markers of the range along.
        wave->deleteRangeInChannels(range, false);
        wave->clearSelection();
        RangeEditsPlaceCursor(*wave, range.channelMask, range.first);
    });
    return true;
}

void SmoothDeleteAudioRange(TWave* wave, const TAudioRange& range, int32_t midSideMode)
{
    if (!wave || RangeEditsMidSideRefusal(range, midSideMode))
        return;
    if (range.isEmpty() || range.first < 0)
        return;
    const int64_t length = wave->length();
    const int64_t first = range.first;
    const int64_t last = std::min(range.last, length - 1);
    if (first > last)
        return;
    const Wave::TPreferences& preferences = Wave::Preferences();
    const int64_t fade = MillisecondsToSamples(int64_t(preferences.defFadeTimeMs), wave->audioFormat().sampleRate);
    int64_t half = std::min(fade, last - first + 1) / 2;
    half = std::min(half, first);
    half = std::min(half, length - 1 - last);
    half -= half % 2;
    if (half <= 2) {
        DeleteAudioRange(wave, TAudioRange({first, last}, range.channelMask), midSideMode);
        return;
    }

    const uint64_t mask = range.channelMask & RangeEditsFileMask(*wave);
    if (mask == 0)
        return;
    const bool allChannels = mask == RangeEditsFileMask(*wave);
    const TRetainPtr<TMarkerSequence> keptMarkers = wave->rawMarkers();
    const TDocumentLocker locker(wave);
    const QMutexLocker lock(&wave->mutex());
    TScopedWaveTransaction transaction(*wave, WaveKinds::kSmoothDelete);
    RangeEditsConsistently(*wave, &transaction, [&] {
        // The last frames of the range and all after it: the pasted tail
        // crossfades from the audio before the cut into the audio after it.
        const TRetainPtr<TWave> snapshot =
            TWave::createCopyOfRange(wave->type(), QString(), *wave, TAudioRange({last - half + 1, length - 1}, mask),
                                     false);
        if (!snapshot || !DeleteAudioRange(wave, TAudioRange({first + half, length - 1}, mask), midSideMode)) {
            transaction.disable();
            return;
        }
        // Overwriting from first - half with every mask keeps each frame
        // outside the range: the channels end range-length frames shorter.
        const TCrossfadeSpec crossfade = TCrossfadeSpec::make(uint32_t(2 * half), uint32_t(preferences.defFadeShape));
        PasteAudioRange(*wave, TPasteFlags(kPasteOverwrite) | kPasteNoEndCrossfade | kPasteKeepMarkers, *snapshot,
                        TAudioRange({0, snapshot->length() - 1}, snapshot->channelMask()), {first - half, mask},
                        crossfade, false);
        TWave::equalizeChannelLengths(wave->writableModel(), true);

        // Markers move only when the whole file got shorter.
        if (allChannels && keptMarkers) {
            const TRetainPtr<TMarkerSequence> markers(new TMarkerSequence(*keptMarkers));
            markers->removeRange({first, last}, false);
            const TRetainPtr<TMarkerSequence> current = wave->rawMarkers();
            if (!current || !markers->equals(*current, true))
                wave->writableMarkersField() = markers;
        }
        wave->clearSelection();
        RangeEditsPlaceCursor(*wave, mask, first);
    });
}

void CropToSelection(TWave* wave, int32_t midSideMode)
{
    if (!wave || IsClipboardDocument(wave) || wave->doc_isBusy(true, 0) || !wave->hasSelection())
        return;
    const TAudioRange selection(wave->selectionRange(), wave->editChannelMask());
    if (RangeEditsMidSideRefusal(selection, midSideMode))
        return;
    const TDocumentLocker locker(wave);
    const QMutexLocker lock(&wave->mutex());
    TScopedWaveTransaction transaction(*wave, WaveKinds::kAudioRangeCropped);
    RangeEditsConsistently(*wave, &transaction, [&] {
        const TAudioRange kept = wave->cropToRange(selection, Wave::Preferences().canXFadePasteOperations);
        if (kept.isEmpty())
            return;
        wave->setSelectedRange(kept.range(), kept.channelMask, BUserAction(false));
        wave->setCursor(kept.channelMask, 0, true, BUserAction(false));
    });
}

void RemoveSelectedAudio(TWave* wave, bool smooth, int32_t midSideMode)
{
    if (!wave || wave->doc_isBusy(true, 0) || !wave->hasSelection())
        return;
    const TAudioRange selection(wave->selectionRange(), wave->editChannelMask());
    if (smooth)
        SmoothDeleteAudioRange(wave, selection, midSideMode);
    else
        DeleteAudioRange(wave, selection, midSideMode);
}

void MoveAudioRange(TWave* wave, const TAudioRange& range, const TPasteTarget& target)
{
    if (!wave || range.isEmpty() || range.first < 0 || wave->doc_isBusy(true, 0))
        return;
    const TDocumentLocker locker(wave);
    const QMutexLocker lock(&wave->mutex());
    TScopedWaveTransaction transaction(*wave, WaveKinds::kAudioRangeMoved);
    const TSamplePattern format = wave->audioFormat();
    const int32_t channelCount = format.channelLayout.channelCount;
    const uint64_t fileMask = RangeEditsFileMask(*wave);
    const uint64_t targetMask = target.channelMask & fileMask;
    RangeEditsConsistently(*wave, &transaction, [&] {
        const std::vector<int32_t> sources = RangeEditsChannels(range.channelMask, channelCount);
        const std::vector<int32_t> destinations = RangeEditsChannels(targetMask, channelCount);
        if (sources.empty() || destinations.empty()) {
            transaction.disable();
            return;
        }
        if (sources.size() == 1 && destinations.size() == 2
            && IsStereoPairSelection(format.channelLayout.layout, targetMask)) {
            TAudioSegmentList* source = wave->writableChannelSegments(sources.front());
            const TAudioSegmentList::Ptr taken = source ? source->cutRange(range.first, range.last) : nullptr;
            if (taken) {
                for (const int32_t channel : destinations) {
                    if (TAudioSegmentList* list = wave->writableChannelSegments(channel))
                        list->insertList(target.position, taken);
                }
            }
        } else {
            for (size_t i = 0; i < sources.size(); ++i) {
                // A destination beyond the file would lose what was taken.
                const int32_t destination = destinations.front() + int32_t(i);
                if (destination >= channelCount)
                    break;
                TAudioSegmentList* source = wave->writableChannelSegments(sources[i]);
                const TAudioSegmentList::Ptr taken = source ? source->cutRange(range.first, range.last) : nullptr;
                if (!taken)
                    continue;
                if (TAudioSegmentList* list = wave->writableChannelSegments(destination))
                    list->insertList(target.position, taken);
            }
        }
        TWave::equalizeChannelLengths(wave->writableModel(), true);
        const TRetainPtr<TMarkerSequence> markers = wave->rawMarkers();
        if (targetMask == fileMask && markers && markers->count() > 0)
            wave->writableMarkers().moveRange(range.first, range.last + 1, target.position);
        wave->setSelectedRange({target.position, target.position + range.last - range.first}, targetMask,
                               BUserAction(false));
    });
}

void NudgeAudioRange(TWave* wave, const TAudioRange& range, int64_t newPosition)
{
    if (!wave || range.isEmpty() || range.first < 0 || newPosition < 0 || wave->doc_isBusy(true, 0))
        return;
    const TDocumentLocker locker(wave);
    const QMutexLocker lock(&wave->mutex());
    TScopedWaveTransaction transaction(*wave, WaveKinds::kAudioNudged);
    RangeEditsConsistently(*wave, &transaction, [&] {
        for (int32_t channel = 0; channel < 2; ++channel) {
            if (!((range.channelMask >> channel) & 1))
                continue;
            TAudioSegmentList* list = wave->writableChannelSegments(channel);
            if (!list)
                continue;
            // Copied before the silence goes in: the two places may overlap.
            const TAudioSegmentList::Ptr moved = list->copyRange(range.first, range.last);
            if (!moved)
                continue;
            list->silenceRange(range.first, std::min(range.last, list->length() - 1));
            list->overwriteList(newPosition, moved);
        }
        TWave::equalizeChannelLengths(wave->writableModel(), true);
        wave->setSelectedRange({newPosition, newPosition + range.last - range.first}, range.channelMask,
                               BUserAction(false));
    });
}

bool DropAudioIntoWave(TWave* source, int32_t dropAction, const TAudioRange& sourceRange, TWave* destination,
                       const TPasteTarget& target, bool snap)
{
    if (!source || !destination || sourceRange.isEmpty())
        return false;
    TPasteTarget placed = target;
    if (snap) {
        if (const auto& snapTo = RangeEditHooks().snapToMagnets)
            placed.position = snapTo(*destination, placed.position, RangeEditsFileMask(*destination),
                                     std::max<int64_t>(destination->length() - 1, 0));
    }
    if (!TWave::confirmPasteSampleRate(*destination, *source))
        return false;
    try {
        if (dropAction == kAudioDropCopy) {
            if (destination->doc_isBusy(true, 0))
                return true;
            TScopedWaveTransaction transaction(*destination, WaveKinds::kAudioPasted);
            RangeEditsConsistently(*destination, &transaction, [&] {
                if (!PasteAudioRange(*destination, {}, *source, sourceRange, placed,
                                     CrossfadeSpecFromPreferences(Wave::Preferences().canXFadePasteOperations,
                                                                  destination->audioFormat().sampleRate),
                                     true))
                    transaction.disable();
            });
        } else if (source == destination) {
            MoveAudioRange(destination, sourceRange, placed);
        } else {
            // The cut takes the source's selection: make it the dragged range.
            source->setSelectedRange(sourceRange.range(), sourceRange.channelMask, BUserAction(false));
            CutSelection(source, false);
            destination->clearSelection();
            destination->setCursor(placed.channelMask, placed.position, true, BUserAction(false));
            if (TWave* clipboard = ClipboardDocument())
                PasteFromClipboard(*destination, clipboard, kPasteModeInsert, 1);
        }
    } catch (const TException& error) {
        LogProcessError(error);
        return false;
    }
    return true;
}

bool IsWaveDocumentDrag(const QMimeData* data, const TWave* exclude)
{
    const auto* drag = qobject_cast<const TDocMimeData*>(data);
    if (!drag || !drag->isOfType(QByteArrayLiteral("Wave")))
        return false;
    return !exclude || drag->document() != exclude;
}

TWave* WaveFromDocumentDrag(const QMimeData* data)
{
    const auto* drag = qobject_cast<const TDocMimeData*>(data);
    return drag ? qobject_cast<TWave*>(drag->document()) : nullptr;
}

namespace {

TRetainPtr<TWave> RangeEditsOpenDropped(const QString& path, QWidget* window)
{
    if (const auto& open = RangeEditHooks().openAudioFile)
        return open(path, window);
    TDocManager* manager = GetDocManager();
    TWaveMetaDocument* type = WaveMetaDocument();
    if (!manager || !type)
        return {};
    const TRetainPtr<TDocument> document =
        manager->openFile(window, type, path, TDocManager::kNoInsertion, false, false, TDocManager::kOpenPlain,
                          TOpenContext(), TDocViewPlacement::makeDefault());
    return TRetainPtr<TWave>(qobject_cast<TWave*>(document.get()));
}

bool RangeEditsSameFile(const TWave& wave, const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const QString& own : wave.filePaths()) {
        if (!canonical.isEmpty() && QFileInfo(own).canonicalFilePath() == canonical)
            return true;
    }
    return false;
}

} // namespace

bool HandleAudioDrop(const QMimeData* data, int32_t dropAction, TWave* destination, uint64_t channelMask,
                     int64_t position, bool snap, QWidget* window, bool mergeToMono, bool fileDrop,
                     const std::optional<TDockLocation>& dockLocation)
{
    Q_UNUSED(fileDrop);
    if (!data)
        return false;
    const bool documentDrag = IsWaveDocumentDrag(data, nullptr);
    const bool hasRegion = HasAudioRegion(data);
    if (!documentDrag && !data->hasUrls() && !hasRegion)
        return false;
    if (const auto& blocked = RangeEditHooks().dropsBlocked; blocked && blocked())
        return false;

    // Only files on this machine are taken.
    QStringList files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    TAudioRegion region;
    QString regionFile;
    bool regionRead = false;
    if (hasRegion)
        regionRead = GetAudioRegion(data, region, regionFile, nullptr);
    TRetainPtr<TWave> source(documentDrag ? WaveFromDocumentDrag(data) : nullptr);

    if (destination) {
        if (source.get() == destination && !regionRead)
            return false;
        const QString& dropped = !regionFile.isEmpty() ? regionFile : (files.isEmpty() ? QString() : files.front());
        if (!source && !dropped.isEmpty() && RangeEditsSameFile(*destination, dropped))
            return false;
    }
    if (!source) {
        const QString path = regionRead && !regionFile.isEmpty() ? regionFile
                             : files.isEmpty()                   ? QString()
                                                                 : files.front();
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return false;
        source = RangeEditsOpenDropped(path, window);
        if (!source)
            return false;
    }

    TAudioRange range({0, source->length() - 1}, RangeEditsFileMask(*source));
    if (regionRead && region.range.last >= region.range.first)
        range = TAudioRange(region.range.range(),
                            region.range.channelMask ? region.range.channelMask : RangeEditsFileMask(*source));
    if (range.isEmpty())
        return false;

    if (destination) {
        const uint64_t mask = channelMask & RangeEditsFileMask(*destination);
        return DropAudioIntoWave(source.get(), dropAction, range, destination, {position, mask}, snap);
    }
    try {
        const bool bothOfTwo =
            source->audioFormat().channelLayout.channelCount == 2 && (range.channelMask & 0b11) == 0b11;
        if (mergeToMono && bothOfTwo) {
            MergeChannels(window, source.get(), range.first, range.last, false, 1, dockLocation);
            return true;
        }
        const TRetainPtr<TWave> copy = TWave::createCopyOfRange(source->type(), QString(), *source, range, false);
        if (!copy)
            return false;
        if (TProject* project = GetProject())
            project->insertDoc(TRetainPtr<TDocument>(copy.get()), EVisibility::TemporaryMoved,
                               TDocViewPlacement::makeDefault(), EExecution::Asynchronous);
    } catch (const TException& error) {
        LogProcessError(error);
        return false;
    }
    return true;
}
