#include "source/wave/wave.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/events/queue_events.h"
#include "source/audio_files/segments/audio_file_segment.h"
#include "source/audio_objects/playback_commands.h"
#include "source/markers/marker_file.h"
#include "source/wave/wave_input_streamer.h"
#include "source/wave/wave_marker_insertion.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_transaction_kinds.h"

#include "foundation/containers/object_id.h"
#include "foundation/tasks/task_scope.h"
#include "foundation/files/memory_file.h"

#include <QtCore/QMutexLocker>

#include <bit>

TWave::TWave(TMetaDocument* type, const QString& path)
    : TAudioObject(type, path)
    , m_versions(*this)
{
}

TWave::~TWave() = default;

TRetainPtr<TWave> TWave::createFromAudioFile(TMetaDocument* type, std::shared_ptr<TAudioFile> file,
                                             TRetainPtr<TMarkerSequence> markers, BUntitledCopy untitledCopy,
                                             const std::optional<TSamplePattern>& format)
{
    if (untitledCopy && file) {
        const TRetainPtr<TWave> copy = createEmpty(type, format ? *format : file->samplePattern);
        const TRetainPtr<TWave> over = createFromAudioFile(type, file);
        moveChannelsFrom(*copy, *over, 0, copy->channelMask());
        emit copy->signalDataChanged();
        if (markers) {
            TScopedWaveMutationTracker use(*copy, false);
            copy->writableMarkersField() = std::move(markers);
        }
        copy->m_versions.setupHistory();
        return copy;
    }
    TRetainPtr<TWave> wave(new TWave(type, file ? file->pathText() : QString()));
    if (!file)
        return wave;
    {
        TScopedWaveMutationTracker use(*wave, false);
        const QMutexLocker lock(&wave->m_mutex);
        TWaveModel& version = wave->writableModel();
        version.audioFormat = file->samplePattern;
        version.rootFiles = {file};
        wave->copyMetadataFromRootFile(*file);
        version.channelLists = TWaveModel::SegmentListsFromRootFiles(version.rootFiles,
                                                                       file->samplePattern.channelLayout.channelCount);
        if (markers)
            version.markers = std::move(markers);
        wave->m_changeStamp = NewUniqueId();
        wave->m_editState = TWaveEditState();
        wave->m_editState.focusedChannels = version.channelMask();
    }
    wave->m_versions.setupHistory();
    wave->m_stateWord = 1;
    return wave;
}

TRetainPtr<TWave> TWave::createFromMemory(TMetaDocument* type, std::unique_ptr<TMemoryFile> data,
                                          const TSamplePattern& format, BUntitledCopy untitledCopy)
{
    const int64_t bytes = data ? data->size() : 0;
    auto file = std::make_shared<TAudioFile>(data, format);
    const int32_t frameBytes = format.bytesPerFrame();
    file->setFrameCount(frameBytes > 0 ? bytes / frameBytes : 0);
    return createFromAudioFile(type, std::move(file), {}, untitledCopy);
}

void TWave::copyMetadataFromRootFile(const TAudioFile& file)
{
    TWaveMetadata metadata;
    metadata.kind = file.formatSpec.fileType;
    metadata.rootFileCount = 1;
    metadata.chunks = file.metadata;
    writableModel().metadata = metadata;
    writableModel().samplerData = file.samplerData;
    m_metadataCopy = std::move(metadata);
}

TRetainPtr<TWaveModel> TWave::currentModel() const
{
    const QMutexLocker lock(&m_mutex);
    return m_versions.current();
}

TWaveModel& TWave::writableModel()
{
    const QMutexLocker lock(&m_mutex);
    return m_versions.writableModel();
}

TChannelLists& TWave::writableChannelLists()
{
    TWaveModel& version = writableModel();
    m_changeStamp = NewUniqueId();
    return version.channelLists;
}

TSamplePattern& TWave::writableAudioFormat()
{
    TWaveModel& version = writableModel();
    m_changeStamp = NewUniqueId();
    return version.audioFormat;
}

void TWave::publishCurrent()
{
    const QMutexLocker lock(&m_mutex);
    m_versions.publishCurrent();
}

TRetainPtr<TWaveModel> TWave::versionSnapshot(int32_t requesterKey)
{
    const QMutexLocker lock(&m_mutex);
    if (requesterKey != m_snapshotKey)
        m_snapshot = nullptr;
    if (!m_snapshot) {
        const TRetainPtr<TWaveModel> published = m_versions.publishedModel();
        m_snapshot = TRetainPtr<TWaveModel>(new TWaveModel(*published));
        m_snapshotKey = requesterKey;
    }
    return m_snapshot;
}

void TWave::dropVersionSnapshot(int32_t requesterKey)
{
    const QMutexLocker lock(&m_mutex);
    if (requesterKey == 0 || requesterKey == m_snapshotKey)
        m_snapshot = nullptr;
}

std::shared_ptr<TAudioFile> TWave::rootAudioFile(int32_t index) const
{
    const QMutexLocker lock(&m_mutex);
    if (index < 0 || index >= m_versions.current()->rootFiles.size())
        return {};
    return m_versions.current()->rootFiles[index];
}

TAudioFile* TWave::rootAudioFileAt(int32_t index) const
{
    const QMutexLocker lock(&m_mutex);
    const QList<std::shared_ptr<TAudioFile>>& files = m_versions.current()->rootFiles;
    if (files.isEmpty())
        return nullptr;
    return (index >= 0 && index < files.size() ? files[index] : files.front()).get();
}

bool TWave::usesAudioFile(const TAudioFile* file) const
{
    const QMutexLocker lock(&m_mutex);
    for (const TAudioSegmentList::Ptr& list : m_versions.current()->channelLists) {
        if (list && list->usesSource(file))
            return true;
    }
    return false;
}

TQuickMarkers& TWave::quickMarkers()
{
    return UpdateQuickMarkers(m_quickMarkers, *rawMarkers());
}

TSamplePattern TWave::audioFormat() const
{
    const QMutexLocker lock(&m_mutex);
    return m_versions.current()->audioFormat;
}

uint64_t TWave::channelMask() const
{
    const QMutexLocker lock(&m_mutex);
    return m_versions.current()->channelMask();
}

int64_t TWave::length() const
{
    const QMutexLocker lock(&m_mutex);
    return m_versions.current()->length();
}

TPlayModeSettings TWave::playModeSettings() const
{
    TPlayModeSettings settings;
    settings.rangeStart = 0;
    settings.rangeEnd = length();
    return settings;
}

void TWave::replay(std::function<void()> callback)
{
    if (callback)
        callback();
}

std::shared_ptr<AAudioInputStreamer<double>> TWave::createInputStreamer(const TStreamerArguments& arguments)
{
    publishCurrent();
    const TReadMapSystem readMap = arguments.readMap ? *arguments.readMap : TReadMapSystem(0, length());
    return std::make_shared<TWaveInputStreamer<double>>(versionSource(), ~uint64_t(0),
                                                        TWaveInputStreamer<double>::DefaultReadSpec(), readMap);
}

TMarkerSequence& TWave::writableMarkers()
{
    TWaveModel& version = writableModel();
    TMarkerSequence::Detach(version.markers);
    return *version.markers;
}

TRetainPtr<TMarkerSequence> TWave::rawMarkers() const
{
    const QMutexLocker lock(&m_mutex);
    return m_versions.current()->markers ? m_versions.current()->markers : TRetainPtr<TMarkerSequence>(TMarkerSequence::sharedEmpty());
}

QString TWave::titleText() const
{
    return hasFilePath() ? fileNameText(3) : untitledDisplayName();
}

void TWave::setCursorPosition(int64_t position)
{
    setCursor(editChannelMask(), position, false, BUserAction(false));
}

int64_t TWave::displayLength() const
{
    const int64_t frames = length();
    const int64_t rate = std::max<int64_t>(1, audioFormat().sampleRate);
    const int64_t margin = std::max<int64_t>({int64_t(0.4 * double(frames)), 60 * rate, 5 * rate});
    return std::max(frames + margin, 10 * rate);
}

void TWave::notify(int32_t code, int64_t value, int64_t value2)
{
    m_notifiers.notify(code, value, value2);
    notifyClients();
}

TLatentSubjectConnection TWave::addClientNotifier(TClientNotifier notifier)
{
    return m_notifiers.observeWith(std::move(notifier));
}

TLatentSubjectConnection TWave::addVersionObserver(TVersionObserver observer)
{
    return m_versionObservers.observeWith(std::move(observer));
}

uint64_t TWave::editChannelMask() const
{
    const uint64_t all = channelMask();
    if (Wave::CurrentOptions().waveEditCursorMode == 1)
        return all;
    const uint64_t focused = m_editState.focusedChannels & all;
    return focused ? focused : all;
}

bool TWave::setCursor(uint64_t channels, int64_t position, bool refresh, BUserAction userAction)
{
    const uint64_t all = channelMask();
    const uint64_t newChannels = (channels & all) ? (channels & all) : all;
    const int64_t newPosition = std::clamp<int64_t>(position, 0, std::max<int64_t>(0, displayLength() - 1));
    if (userAction && !IsTaskScopeOpen(NowSelectingAudioRangeKey()))
        SetRestartPosition(*this, newPosition, kRestartWhilePlaying);
    const bool channelsChange = newChannels != editChannelMask();
    const bool positionChange = newPosition != m_editState.cursor;
    if (!channelsChange && !positionChange)
        return false;
    if (refresh)
        notify(kNotifyRefresh, 0, 0);
    if (positionChange) {
        m_editState.cursor = newPosition;
        m_playStartPosition = newPosition;
    }
    if (channelsChange)
        setFocusedChannels(newChannels, true);
    if (!refresh)
        notify(kNotifyCursorSet, newPosition, 0);
    emit signalNewCursorPosition(this, userAction);
    return true;
}

void TWave::setFocusedChannels(uint64_t channels, bool notifyClients)
{
    const uint64_t all = channelMask();
    const uint64_t focused = (channels & all) ? (channels & all) : all;
    if (focused != editChannelMask()) {
        m_editState.focusedChannels = focused;
        if (notifyClients) {
            notify(kNotifyRefresh, 0, 0);
            emit signalNewEditCursorChannel();
        }
    }
    if (!isBeingPlayed()) {
        notify(kNotifyRefresh, 0, 0);
        notify(kNotifyCursorMoved, 0, 0);
    }
}

void TWave::toggleEditChannel(bool backwards, bool skipAll)
{
    const int32_t count = audioFormat().channelLayout.channelCount;
    if (Wave::CurrentOptions().waveEditCursorMode == 1 || count <= 1)
        return;
    const uint64_t current = editChannelMask();
    uint64_t next = current;
    if (count == 2) {
        if (!backwards)
            next = current == 1 ? 2 : current == 2 ? (skipAll ? 1 : 3) : 1;
        else
            next = current == 1 ? 3 : current == 2 ? 1 : 2;
    } else {
        // The single channels in channel order.
        int32_t index = -1;
        for (int32_t c = 0; c < count && c < 64; ++c) {
            if (current == (uint64_t(1) << c))
                index = c;
        }
        if (index >= 0) {
            index = backwards ? (index + count - 1) % count : (index + 1) % count;
            next = uint64_t(1) << index;
        } else if (current != 0) {
            const int32_t highest = 63 - __builtin_clzll(current & channelMask());
            next = current & ~(uint64_t(1) << highest);
        }
    }
    if (next != 0)
        setFocusedChannels(next, true);
}

void TWave::moveCursorTo(int64_t target)
{
    setCursor(editChannelMask(), target, false, BUserAction(true));
    notify(kNotifyCursorMoved, 0, 0);
}

void TWave::moveCursorToEnd()
{
    const int64_t end = length();
    if (end != 0 && end != cursorPosition())
        moveCursorTo(end);
}

void TWave::moveCursorToSelectionStart()
{
    if (!hasSelection() || selectionStart() < 0 || selectionStart() == cursorPosition())
        return;
    moveCursorTo(selectionStart());
}

void TWave::moveCursorToSelectionEnd()
{
    if (!hasSelection() || selectionStart() < 0 || selectionEnd() + 1 == cursorPosition())
        return;
    moveCursorTo(selectionEnd() + 1);
}

void TWave::onPlaybackPosition(int64_t position)
{
    TAudioObject::onPlaybackPosition(position);
    // 1004: no playback position.
    notify(position >= 0 ? kNotifyPlayPosition : kNotifyNoPlayPosition, position, 0);
}

TAudioRange TWave::setSelectedRange(TAudioRange::TRange range, uint64_t channels, BUserAction userAction)
{
    const auto current = [this] {
        return hasSelection() ? TAudioRange(selectionRange(), editChannelMask()) : TAudioRange();
    };
    if (IsTaskScopeOpen(BypassWaveSelectionKey()) || length() <= 0)
        return current();
    if (range.second < range.first) {
        clearSelection();
        return current();
    }
    const TTaskScope selecting(NowSelectingAudioRangeKey());
    const TAudioRange cut = TAudioRange(range).intersected({0, length() - 1});
    const uint64_t all = channelMask();
    const uint64_t newChannels = (channels & all) ? (channels & all) : all;
    const bool channelsChange = newChannels != editChannelMask();
    const bool rangeChange = cut.range() != selectionRange();
    if (!channelsChange && !rangeChange)
        return current();
    m_editState.selectionFirst = cut.first;
    m_editState.selectionLast = cut.last;
    if (channelsChange)
        setFocusedChannels(newChannels, true);
    if (rangeChange)
        OnSelectionChangedWhilePlaying(this);
    SetRestartPosition(*this, cut.first, kRestartSelection);
    emit signalUpdatedSelectedRange(this, userAction);
    return current();
}

void TWave::clearSelection()
{
    if (!hasSelection())
        return;
    m_previousSelection = selectionRange();
    m_editState.selectionFirst = 0;
    m_editState.selectionLast = -1;
    emit signalUpdatedSelectedRange(this, BUserAction(true));
    OnSelectionChangedWhilePlaying(this);
}

void TWave::selectFrom(int64_t position)
{
    const int64_t last = hasSelection() && selectionEnd() >= position ? selectionEnd() : length() - 1;
    setSelectedRange({position, last}, editChannelMask(), BUserAction(true));
}

void TWave::selectTo(int64_t position)
{
    const int64_t first = hasSelection() && position >= selectionStart() ? selectionStart() : 0;
    setSelectedRange({first, position}, editChannelMask(), BUserAction(true));
}

void TWave::renewChangeStamp()
{
    m_changeStamp = NewUniqueId();
}

TAudioSegmentList* TWave::writableChannelSegments(int32_t channel)
{
    TChannelLists& lists = writableChannelLists();
    if (channel < 0 || channel >= lists.size())
        return nullptr;
    if (!lists[channel])
        lists[channel] = TAudioSegmentList::create();
    TAudioSegmentList::detach(lists[channel]);
    return lists[channel].get();
}

TAudioSegmentList::Ptr& TWave::writableChannelSlot(int32_t channel)
{
    TChannelLists& lists = writableChannelLists();
    while (lists.size() <= channel)
        lists.append(TAudioSegmentList::create());
    return lists[std::max(channel, 0)];
}

QList<std::shared_ptr<TAudioFile>>& TWave::writableRootFiles()
{
    return writableModel().rootFiles;
}

std::shared_ptr<TAudioFile>& TWave::writableRootFileSlot(int32_t index)
{
    QList<std::shared_ptr<TAudioFile>>& files = writableRootFiles();
    if (files.size() <= index)
        files.resize(index + 1);
    return files[std::max(index, 0)];
}

TRetainPtr<TMarkerSequence>& TWave::writableMarkersField()
{
    return writableModel().markers;
}

void TWave::announceVersionChange()
{
    const TRetainPtr<TWaveModel> current = m_versions.current();
    const TRetainPtr<TWaveModel> previous = m_versions.announcedModel();
    m_versionObservers.notify(*current, m_editState, *previous);
}

void TWave::applyModelChange(const TRetainPtr<TWaveModel>& oldModel, const TWaveEditState& announcedSelection,
                             const TWaveViewSnapshotPtr& snapshot, const int32_t* routingWord)
{
    const TRetainPtr<TWaveModel> current = m_versions.current();
    const TWaveModel& old = oldModel ? *oldModel : *TWaveModel::sharedEmpty();
    if (old.audioFormat.channelLayout.channelCount != current->audioFormat.channelLayout.channelCount)
        emit signalChannelLayoutChange();
    if (!ChannelListsEqual(old.channelLists, current->channelLists)) {
        clearTransientCache();
        emit signalPossibleStyleSwitch();
        if (old.length() != current->length())
            emit signalNewSize();
    }
    if (announcedSelection.selectionFirst != m_editState.selectionFirst
        || announcedSelection.selectionLast != m_editState.selectionLast)
        emit signalUpdatedSelectedRange(this, BUserAction(false));
    emit signalDataChanged();
    const bool markersChanged = old.markers.get() != current->markers.get()
                                || announcedSelection.selectedMarkers != m_editState.selectedMarkers
                                || announcedSelection.markerTypeMask != m_editState.markerTypeMask;
    if (markersChanged) {
        emit signalDataChanged();
        emit signalMarkerSelection();
        emit signalMarkerUpdate();
    }
    if (routingWord && *routingWord != 5)
        setRouting(*routingWord == TWaveVersion::kRoutingWordAlternative ? kAlternativeRouting : kMasterSectionRouting);
    if (snapshot && WaveViewSnapshotHooks().apply) {
        int32_t parts = Wave::HistoryPreferences().undoRedoWithSnapshot ? -1 : 2 | 4;
        if (PlayingAudioObject() == this)
            parts &= ~4;
        WaveViewSnapshotHooks().apply(*this, snapshot, parts);
    }
    const int32_t oldRate = old.audioFormat.sampleRate;
    const int32_t newRate = current->audioFormat.sampleRate;
    if (oldRate != newRate) {
        clearTransientCache();
        emit signalUpdatedSampleRate();
        // An empty model has rate 0: the cursor keeps its frame then.
        if (oldRate > 0 && newRate > 0)
            m_editState.cursor = m_editState.cursor * int64_t(newRate) / int64_t(oldRate);
    }
    if (old.audioFormat.sampleFormat != current->audioFormat.sampleFormat)
        emit signalUpdatedBitFormat();
}

void TWave::emitDataAndSizeChanged()
{
    emit signalDataChanged();
    emit signalNewSize();
}

std::atomic<int32_t>& MontageDiscardCounter()
{
    static std::atomic<int32_t> counter{0};
    return counter;
}

void TWave::resetEditState(const TDocMementoPtr& savedState)
{
    TScopedWaveMutationTracker use(*this, true);
    const QMutexLocker lock(&m_mutex);
    if (!savedState || !doc_restoreMemento(savedState)) {
        m_editState = TWaveEditState();
        m_editState.focusedChannels = 3;
    }
    m_stateWord = 0;
    TWaveModel& version = writableModel();
    const int32_t channels = version.audioFormat.channelLayout.channelCount;
    version.channelLists.resize(channels < 3 ? 2 : channels);
    version.rootFiles.clear();
    m_snapshot = nullptr;
    m_metadataCopy.reset();
    m_markerFileFlags[0] = false;
}

bool TWave::equalizeChannelLengths(TWaveModel& version, bool trimSilence)
{
    const int32_t count = std::min<int32_t>(version.audioFormat.channelLayout.channelCount, version.channelLists.size());
    if (count < 2)
        return false;
    TChannelLists used = version.channelLists.mid(0, count);
    if (AllSameLength(used))
        return false;
    for (TAudioSegmentList::Ptr& list : used) {
        if (!list)
            list = TAudioSegmentList::create();
        TAudioSegmentList::detach(list);
    }
    const bool changed = EqualiseLengths(used, trimSilence);
    for (int32_t c = 0; c < count; ++c)
        version.channelLists[c] = used[c];
    return changed;
}

void TWave::rebuildChannelSegments(int32_t channel)
{
    TScopedWaveMutationTracker use(*this, true);
    const QMutexLocker lock(&m_mutex);
    TWaveModel& version = writableModel();
    renewChangeStamp();
    const int32_t count = version.audioFormat.channelLayout.channelCount;
    if (channel < 0)
        version.channelLists.resize(count);
    for (int32_t c = 0; c < version.channelLists.size(); ++c) {
        if (channel >= 0 && c != channel)
            continue;
        TAudioSegmentList::Ptr list = TAudioSegmentList::create();
        int32_t inFile = 0;
        const std::shared_ptr<TAudioFile> file = RootAudioFilePtrForChannel(version, c, inFile);
        if (file && file->frameCount() > 0)
            list->insertSegment(new TAudioFileSegment(file, file->frameCount(), inFile), 0);
        version.channelLists[c] = list;
    }
    equalizeChannelLengths(version, true);
    const int64_t length = version.length();
    if (m_editState.cursor > length)
        m_editState.cursor = 0;
    if (m_editState.selectionLast >= length) {
        m_editState.selectionFirst = 0;
        m_editState.selectionLast = -1;
        m_editState.cursor = 0;
    }
    if (m_editState.focusedChannels & ~version.channelMask())
        m_editState.focusedChannels = version.channelMask();
}

void TWave::releaseData()
{
    TScopedWaveMutationTracker use(*this, false);
    const QMutexLocker lock(&m_mutex);
    if (isBeingPlayed())
        StopPlayback(true);
    TWaveModel& version = writableModel();
    version.channelLists.clear();
    m_snapshot = nullptr;
    m_versions.releaseHistory();
    const bool discardMarkerFile =
        m_markerFileFlags[1] || (m_markerFileFlags[0] && MontageDiscardCounter().load() > 0);
    if (discardMarkerFile && hasFilePath())
        DeleteMarkerFile(TDocument::filePath());
    version.rootFiles.clear();
    version.markers = TRetainPtr<TMarkerSequence>(TMarkerSequence::sharedEmpty());
    m_metadataCopy.reset();
    renewChangeStamp();
}

void TWave::replaceRootFiles(const QList<std::shared_ptr<TAudioFile>>& files)
{
    if (files.isEmpty() || !files.front() || doc_isBusy(true, 2))
        return;
    {
        TScopedWaveMutationTracker use(*this, false);
        const QMutexLocker lock(&m_mutex);
        releaseData();
        resetEditState();
        TWaveModel& version = writableModel();
        version.rootFiles = files;
        version.audioFormat = files.front()->samplePattern;
        if (files.size() > 1)
            version.audioFormat.channelLayout = TChannelLayout(int32_t(files.size()));
        copyMetadataFromRootFile(*files.front());
        writableModel().metadata.rootFileCount = int32_t(files.size());
        rebuildChannelSegments(-1);
        if (hasFilePath()) {
            TRetainPtr<TMarkerSequence> markers(new TMarkerSequence());
            if (ReadMarkerFile(TDocument::filePath(), *markers))
                writableModel().markers = markers;
        }
        m_versions.setupHistory();
        m_stateWord = 1;
    }
    emit signalUpdatedChangeStatus();
    emitDataAndSizeChanged();
}

TRetainPtr<TWave> TWave::createEmpty(TMetaDocument* type, const TSamplePattern& format, bool dualMono)
{
    TRetainPtr<TWave> wave(new TWave(type));
    {
        const QMutexLocker lock(&wave->m_mutex);
        TWaveModel& version = wave->writableModel();
        version.audioFormat = format;
        wave->resetEditState();
        if (format.channelLayout.channelCount == 2 && dualMono) {
            TSamplePattern mono(format.sampleFormat, 1, format.sampleRate);
            version.rootFiles = {std::make_shared<TAudioFile>(&mono), std::make_shared<TAudioFile>(&mono)};
        } else {
            version.rootFiles = {std::make_shared<TAudioFile>(&format)};
        }
        version.channelLists = TWaveModel::SegmentListsFromRootFiles(version.rootFiles,
                                                                       format.channelLayout.channelCount);
        wave->renewChangeStamp();
    }
    wave->m_versions.setupHistory();
    wave->m_stateWord = 1;
    return wave;
}

TRetainPtr<TWave> TWave::createTemporary(TMetaDocument* type, const QString& nearPath, int64_t frames,
                                         int32_t channels, int32_t sampleRate, int32_t signedBitDepth)
{
    const int32_t count = std::clamp(channels, 1, 64);
    const TSamplePattern format(TSamplePattern::formatFromBits(signedBitDepth, 1), count, sampleRate);
    TRetainPtr<TWave> wave(new TWave(type));
    {
        const QMutexLocker lock(&wave->m_mutex);
        wave->writableModel().audioFormat = format;
        wave->resetEditState();
        wave->setUntitledName({QStringLiteral("$temp")});
        auto file = std::make_shared<TAudioFile>(nearPath, format, format.bytesForFrames(frames));
        wave->writableModel().rootFiles = {file};
        wave->rebuildChannelSegments(-1);
    }
    wave->m_versions.setupHistory();
    wave->m_stateWord = 1;
    return wave;
}

TRetainPtr<TWave> TWave::createCopyOfRange(TMetaDocument* type, const QString& name, TWave& source,
                                           const TAudioRange& range, bool monoToStereo)
{
    const TRetainPtr<TWaveModel> from = source.currentModel();
    TAudioRange::TRange frames = range.range();
    if (frames.second < frames.first)
        frames = {0, from->length() - 1};
    const uint64_t mask = (range.channelMask ? range.channelMask : ~uint64_t(0)) & from->channelMask();
    QList<int32_t> channels;
    for (int32_t c = 0; c < 64; ++c) {
        if ((mask >> c) & 1)
            channels.append(c);
    }
    if (channels.size() == 1 && monoToStereo)
        channels.append(channels.front());

    TRetainPtr<TWave> wave(new TWave(type, QString()));
    if (!name.isEmpty())
        wave->setUntitledName({name});
    else
        wave->setSource(source.sessionId());
    TChannelLayout layout(int32_t(channels.size()));
    if (channels.size() > 2) {
        // The arrangement the selected speakers form, else discrete channels.
        TChannelLayout selected = from->audioFormat.channelLayout;
        selected.setChannelMask(mask, false);
        const int32_t code = LayoutFromSpeakerMap(*selected.speakerMap());
        layout = code != kLayoutNone ? TChannelLayout(EChannelLayout(code))
                                     : TChannelLayout(EChannelLayout(kLayoutMultiMono1 + channels.size() - 1));
        if (layout.channelCount != channels.size())
            layout = TChannelLayout(int32_t(channels.size()));
    }
    {
        const QMutexLocker lock(&wave->m_mutex);
        TWaveModel& version = wave->writableModel();
        version.audioFormat = TSamplePattern(from->audioFormat.sampleFormat, layout, from->audioFormat.sampleRate);
        wave->resetEditState();
        version.rootFiles = {std::make_shared<TAudioFile>(&version.audioFormat)};
        version.channelLists.clear();
        for (const int32_t c : channels) {
            TAudioSegmentList::Ptr copy = c < from->channelLists.size() && from->channelLists[c]
                ? from->channelLists[c]->copyRange(frames.first, frames.second)
                : TAudioSegmentList::Ptr();
            version.channelLists.append(copy ? copy : TAudioSegmentList::create());
        }
        while (version.channelLists.size() < 2)
            version.channelLists.append(TAudioSegmentList::create());
        equalizeChannelLengths(version, false);
        // A marker on the first frame belongs to what comes before the range.
        // Copied pairs stay linked to each other.
        if (frames.second > frames.first) {
            TRetainPtr<TMarkerSequence> markers(new TMarkerSequence(
                *from->markers, {frames.first + 1, frames.second}, 1, TMarker::ECopyMode::FreshIdentity));
            if (!markers->isEmpty())
                version.markers = markers;
        }
        wave->renewChangeStamp();
        wave->m_editState.focusedChannels = version.channelMask();
    }
    wave->m_versions.setupHistory();
    wave->m_stateWord = 1;
    emit wave->signalDataChanged();
    return wave;
}

uint64_t TWave::playableChannels() const
{
    const uint64_t all = channelMask();
    const Wave::TOptions& options = Wave::CurrentOptions();
    if (options.waveEditCursorMode == 0 && options.playFocusedChannels) {
        const uint64_t focused = m_editState.focusedChannels & all;
        return focused ? focused : all;
    }
    const uint64_t playing = all & ~m_muteMask;
    return playing ? playing : all;
}

void TWave::applyMuteSolo()
{
    const uint64_t muted = mutedChannels();
    const Wave::TOptions& options = Wave::CurrentOptions();
    if ((options.waveEditCursorMode == 1 || !options.playFocusedChannels) && muted != m_muteMask) {
        m_muteMask = muted;
        emit signalMuteSoloChange();
    }
    sendMutedChannelsToPlayback(muted, midSideMuteFlag(muted));
}

int32_t TWave::midSideMuteFlag(uint64_t muted) const
{
    if (audioFormat().channelLayout.channelCount != 2 || muted == 0 || !m_midSideFlag)
        return 0;
    return m_midSideFlag(*this, channelMask() & ~muted);
}

void TWave::sendMutedChannelsToPlayback(uint64_t muted, int32_t midSideFlag)
{
    TAudioEngine* engine = AudioEngine();
    TPlaybackQueueThread* queue = engine ? engine->playbackQueue() : nullptr;
    if (!isBeingPlayed() || !queue)
        return;
    queue->postEvent(TAny(TEventUpdateMutedChannelMask{int64_t(muted), midSideFlag}));
    m_playingChannels = channelMask() & ~muted;
}

namespace {

TWave::TTransientDetector& TransientDetector()
{
    static TWave::TTransientDetector detector;
    return detector;
}

} // namespace

void TWave::setTransientDetector(TTransientDetector detector)
{
    TransientDetector() = std::move(detector);
}

void TWave::detectTransients(int64_t start, uint64_t channels, int32_t midSideMode)
{
    clearTransientCache();
    if (TransientDetector())
        TransientDetector()(*this, start, channels, midSideMode, m_transients);
}

TWave::TTransientSelection TWave::selectToTransient(int32_t key, int64_t cursor, TAudioRange::TRange selection,
                                                    int32_t midSideMode)
{
    const bool empty = selection.second < selection.first;
    if (key == Qt::Key_Right) {
        const int64_t start = std::max(cursor, empty ? 0 : selection.second + 1);
        detectTransients(start, editChannelMask(), midSideMode);
        int64_t target = -1;
        for (const std::vector<int64_t>* list : {&m_transients.first, &m_transients.second}) {
            const auto after = std::upper_bound(list->begin(), list->end(), start);
            if (after != list->end() && (target < 0 || *after < target))
                target = *after;
        }
        if (target < 0)
            return {};
        return {target + 1, empty ? cursor : selection.first, target};
    }
    if (key == Qt::Key_Left) {
        const int64_t start = empty ? cursor : std::min(cursor, selection.first);
        detectTransients(start, editChannelMask(), midSideMode);
        int64_t target = -1;
        for (const std::vector<int64_t>* list : {&m_transients.first, &m_transients.second}) {
            // The last one at or before the start.
            const auto before = std::upper_bound(list->begin(), list->end(), start);
            if (before != list->begin() && *(before - 1) > target)
                target = *(before - 1);
        }
        if (target < 0)
            return {};
        return {target, target, empty ? cursor : selection.second};
    }
    return {};
}

namespace {

bool IsDiscreteLayout(int32_t layout)
{
    return layout >= kLayoutMultiMono1 && layout <= kLayoutMultiMono64;
}

bool IsAmbisonicLayout(int32_t layout)
{
    return layout >= kLayoutAmbisonics1 && layout <= kLayoutAmbisonics7;
}

TAudioSegmentList::Ptr WholeCopy(const TChannelLists& lists, int32_t channel)
{
    if (channel < 0 || channel >= lists.size() || !lists[channel])
        return TAudioSegmentList::create();
    return TAudioSegmentList::copySegments(*lists[channel]);
}

// Bytes of the "bext" fields before the time reference: description,
// originator, its reference, date and time.
constexpr qsizetype kBextTimeReferenceOffset = 256 + 32 + 32 + 10 + 8;

int64_t ReadTimeReference(const QByteArray& bext)
{
    if (bext.size() < kBextTimeReferenceOffset + 8)
        return -1;
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | uint8_t(bext[kBextTimeReferenceOffset + i]);
    return int64_t(value);
}

// The index of the first "bext" chunk of the list; -1 when there is none.
qsizetype BextChunkIndex(const TMetadataChunkList& list)
{
    for (qsizetype i = 0; i < list.chunks.size(); ++i) {
        if (list.chunks[i].startsWith("bext"))
            return i;
    }
    return -1;
}

} // namespace

void TWave::setAudioProperties(const TSamplePattern& format)
{
    const TSamplePattern old = audioFormat();
    const bool rateChange = format.sampleRate != old.sampleRate;
    const bool depthChange = format.signedBitDepth() != old.signedBitDepth();
    const bool layoutChange = format.channelLayout.layout != old.channelLayout.layout
        || format.channelLayout.channelCount != old.channelLayout.channelCount;
    if (!rateChange && !depthChange && !layoutChange)
        return;
    {
        TScopedWaveTransaction transaction(*this, WaveKinds::kAudioPropertiesChanged);
        const QMutexLocker lock(&m_mutex);
        if (rateChange) {
            writableAudioFormat().sampleRate = format.sampleRate;
            emit signalUpdatedSampleRate();
        }
        if (depthChange) {
            TSamplePattern& pattern = writableAudioFormat();
            pattern.sampleFormat = format.sampleFormat;
            pattern.setSizeFromFormat();
            emit signalUpdatedBitFormat();
        }
        if (layoutChange) {
            const TChannelLayout oldLayout = old.channelLayout;
            const TChannelLayout& newLayout = format.channelLayout;
            writableAudioFormat().channelLayout = newLayout;
            const TChannelLists oldLists = currentModel()->channelLists;
            TChannelLists& lists = writableChannelLists();
            lists.clear();
            const int32_t count = newLayout.channelCount;
            for (int32_t c = 0; c < std::max(2, count); ++c)
                lists.append(TAudioSegmentList::create());
            const bool bySpeaker = count != oldLayout.channelCount && !IsAmbisonicLayout(newLayout.layout)
                && !IsDiscreteLayout(newLayout.layout) && !IsDiscreteLayout(oldLayout.layout)
                && oldLayout.layout != kLayoutMono && !(oldLayout.layout == kLayoutStereo && newLayout.layout == kLayoutMono);
            const int32_t oldCount = std::max(1, oldLayout.channelCount);
            if (bySpeaker) {
                const TSpeakerMap::Ptr oldSpeakers = oldLayout.layoutSpeakerMap();
                const TSpeakerMap::Ptr newSpeakers = newLayout.layoutSpeakerMap();
                for (int32_t c = 0; c < count && c < newSpeakers->size(); ++c) {
                    const int32_t from = oldSpeakers->indexOf(newSpeakers->at(c));
                    if (from >= 0)
                        lists[c] = WholeCopy(oldLists, from);
                }
            } else {
                for (int32_t c = 0; c < count; ++c)
                    lists[c] = WholeCopy(oldLists, c % oldCount);
            }
            equalizeChannelLengths(writableModel(), false);
            if (m_editState.focusedChannels & ~writableModel().channelMask())
                m_editState.focusedChannels = writableModel().channelMask();
        }
        emit signalPossibleStyleSwitch();
    }
}

void TWave::insertChannelsFrom(TWave& destination, TWave& source, int64_t position, uint64_t mask)
{
    const TRetainPtr<TWaveModel> from = source.currentModel();
    const QMutexLocker lock(&destination.m_mutex);
    const uint64_t used = mask & destination.channelMask() & from->channelMask();
    for (int32_t c = 0; c < 64; ++c) {
        if (!((used >> c) & 1))
            continue;
        if (TAudioSegmentList* list = destination.writableChannelSegments(c))
            list->insertList(position, WholeCopy(from->channelLists, c));
    }
    equalizeChannelLengths(destination.writableModel(), false);
}

void TWave::moveChannelsFrom(TWave& destination, TWave& source, int64_t position, uint64_t mask)
{
    if (mask == 0 || &destination == &source)
        return;
    const QMutexLocker destinationLock(&destination.m_mutex);
    const QMutexLocker sourceLock(&source.m_mutex);
    const TRetainPtr<TWaveModel> from = source.currentModel();
    const int32_t sourceCount = from->audioFormat.channelLayout.channelCount;
    const int32_t lowest = std::countr_zero(mask);
    const int32_t highest = 63 - std::countl_zero(mask);
    for (int32_t c = lowest, k = 0; c <= highest && k < sourceCount; ++c, ++k) {
        if (TAudioSegmentList* list = destination.writableChannelSegments(c))
            list->insertList(position, WholeCopy(from->channelLists, k));
    }
    equalizeChannelLengths(destination.writableModel(), false);
    TScopedWaveMutationTracker use(source, false);
    for (TAudioSegmentList::Ptr& list : source.writableChannelLists())
        list = TAudioSegmentList::create();
}

void TWave::replaceChannelsFrom(TWave& destination, TWave& source, const TAudioRange& range, int64_t maxLength)
{
    const QMutexLocker destinationLock(&destination.m_mutex);
    const QMutexLocker sourceLock(&source.m_mutex);
    TRetainPtr<TWaveModel> copy(new TWaveModel(*source.currentModel()));
    const int32_t copyCount = std::max(1, copy->audioFormat.channelLayout.channelCount);
    if (maxLength > 0 && copy->length() > maxLength) {
        for (TAudioSegmentList::Ptr& list : copy->channelLists) {
            if (!list)
                continue;
            TAudioSegmentList::detach(list);
            list->removeRange(maxLength, list->length() - 1);
        }
        equalizeChannelLengths(*copy, false);
    }
    const TChannelLayout layout = destination.audioFormat().channelLayout;
    const TSpeakerMap::Ptr allSpeakers = layout.layoutSpeakerMap();
    TChannelLayout selected = layout;
    selected.setChannelMask(layout.selectedMask(range.channelMask), false);
    const TSpeakerMap::Ptr selectedSpeakers = selected.speakerMap();
    for (int32_t c = 0; c < 64; ++c) {
        if (!((range.channelMask >> c) & 1))
            continue;
        TAudioSegmentList* list = destination.writableChannelSegments(c);
        if (!list)
            continue;
        int32_t k = c;
        if (c < allSpeakers->size()) {
            const int32_t at = selectedSpeakers->indexOf(allSpeakers->at(c));
            if (at >= 0)
                k = at;
        }
        if (range.last >= range.first)
            list->removeRange(range.first, range.last);
        list->insertList(std::max<int64_t>(0, range.first), WholeCopy(copy->channelLists, k % copyCount));
    }
}

int64_t TWave::bwfTimeReference() const
{
    const TRetainPtr<TWaveModel> version = currentModel();
    if (version->metadata.kind != kFileTypeWave)
        return -1;
    const qsizetype index = BextChunkIndex(version->metadata.chunks);
    if (index < 0)
        return -1;
    return ReadTimeReference(FindMetadataChunk(version->metadata.chunks.chunks[index], "bext"));
}

bool TWave::setBwfTimeReference(int64_t samples)
{
    if (currentModel()->metadata.kind != kFileTypeWave)
        return false;
    TScopedWaveTransaction transaction(*this, WaveKinds::kBwfTimeStampUpdated);
    const QMutexLocker lock(&m_mutex);
    const qsizetype index = BextChunkIndex(currentModel()->metadata.chunks);
    if (index < 0)
        return false;
    QByteArray bext = FindMetadataChunk(currentModel()->metadata.chunks.chunks[index], "bext");
    if (bext.size() < kBextTimeReferenceOffset + 8 || ReadTimeReference(bext) == samples)
        return false;
    for (int i = 0; i < 8; ++i)
        bext[kBextTimeReferenceOffset + i] = char((uint64_t(samples) >> (8 * i)) & 0xFF);
    writableModel().metadata.chunks.chunks[index] = MakeMetadataChunk("bext", bext);
    return true;
}

namespace {

TWave::TCursorControlLookup& CursorControlLookup()
{
    static TWave::TCursorControlLookup lookup;
    return lookup;
}

} // namespace

void TWave::setCursorControlLookup(TCursorControlLookup lookup)
{
    CursorControlLookup() = std::move(lookup);
}

void TWave::moveCursorBySteps(int32_t steps)
{
    IWaveCursorControl* control = CursorControlLookup() ? CursorControlLookup()(*this) : nullptr;
    if (!control || steps == 0)
        return;
    if (steps < 0)
        moveCursorLeft(*control, -int64_t(steps), false);
    else
        moveCursorRight(*control, steps, false);
}

void TWave::moveCursorBy(IWaveCursorControl& control, int64_t target, bool centre, bool towardsRight)
{
    if (setCursor(editChannelMask(), target, false, BUserAction(true))) {
        // Pixels kept between the cursor and the edge it moves towards.
        constexpr int32_t kEdgeMargin = 20;
        if (centre)
            control.centreOn(cursorPosition());
        else
            control.keepVisible(cursorPosition(), kEdgeMargin, towardsRight);
    }
    notify(kNotifyCursorMoved, 0, 0);
}

void TWave::moveCursorLeft(IWaveCursorControl& control, int64_t steps, bool centre)
{
    moveCursorBy(control, cursorPosition() - control.framesForSteps(steps), centre, false);
}

void TWave::moveCursorRight(IWaveCursorControl& control, int64_t steps, bool centre)
{
    moveCursorBy(control, std::min(cursorPosition() + control.framesForSteps(steps), length()), centre, true);
}

// --- new markers (one "New Marker" undo step) ---

namespace {

TWave::TMarkerAdjusterLookup& WaveMarkerAdjusterLookup()
{
    static TWave::TMarkerAdjusterLookup lookup;
    return lookup;
}

} // namespace

void TWave::setMarkerAdjusterLookup(TMarkerAdjusterLookup lookup)
{
    WaveMarkerAdjusterLookup() = std::move(lookup);
}

TRetainPtr<TMarker> TWave::addMarker(int32_t type, const QString& name, const QString& comment, int64_t position)
{
    if (type < 0 || type >= kMarkerTypeCount || !acceptsMarkerType(type))
        return {};
    const IMarkerPositionAdjuster* control =
        WaveMarkerAdjusterLookup() ? WaveMarkerAdjusterLookup()(*this) : nullptr;
    return AddMarkerToWave(*this, position, type, control, name, comment);
}
