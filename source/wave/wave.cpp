#include "source/wave/wave.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_objects/playback_commands.h"
#include "source/wave/wave_input_streamer.h"
#include "source/wave/wave_options.h"

#include "foundation/containers/object_id.h"
#include "foundation/tasks/task_scope.h"

#include <QtCore/QMutexLocker>

TWave::TWave(TMetaDocument* type, const QString& path)
    : TAudioObject(type, path)
    , m_current(TWaveVersion::sharedEmpty())
    , m_source(new TWaveVersionSource())
{
}

TWave::~TWave() = default;

TRetainPtr<TWave> TWave::createFromAudioFile(TMetaDocument* type, std::shared_ptr<TAudioFile> file,
                                             TRetainPtr<TMarkerSequence> markers)
{
    TRetainPtr<TWave> wave(new TWave(type, file ? file->pathText() : QString()));
    if (!file)
        return wave;
    {
        const QMutexLocker lock(&wave->m_mutex);
        TWaveVersion& version = wave->writableVersion();
        version.audioFormat = file->samplePattern;
        version.rootFiles = {file};
        version.channelLists = TWaveVersion::SegmentListsFromRootFiles(version.rootFiles,
                                                                       file->samplePattern.channelLayout.channelCount);
        if (markers)
            version.markers = std::move(markers);
        wave->m_changeStamp = NewUniqueId();
        wave->m_editState = TWaveEditState();
        wave->m_editState.focusedChannels = version.channelMask();
    }
    wave->publishCurrentVersion();
    return wave;
}

TRetainPtr<TWaveVersion> TWave::currentVersion() const
{
    const QMutexLocker lock(&m_mutex);
    return m_current;
}

TWaveVersion& TWave::writableVersion()
{
    const QMutexLocker lock(&m_mutex);
    TWaveVersion::Detach(m_current);
    return *m_current;
}

TChannelLists& TWave::writableChannelLists()
{
    TWaveVersion& version = writableVersion();
    m_changeStamp = NewUniqueId();
    return version.channelLists;
}

TSamplePattern& TWave::writableAudioFormat()
{
    TWaveVersion& version = writableVersion();
    m_changeStamp = NewUniqueId();
    return version.audioFormat;
}

void TWave::publishCurrentVersion()
{
    m_source->publish(currentVersion());
}

std::shared_ptr<TAudioFile> TWave::rootAudioFile(int32_t index) const
{
    const QMutexLocker lock(&m_mutex);
    if (index < 0 || index >= m_current->rootFiles.size())
        return {};
    return m_current->rootFiles[index];
}

TAudioFile* TWave::rootAudioFileAt(int32_t index) const
{
    const QMutexLocker lock(&m_mutex);
    const QList<std::shared_ptr<TAudioFile>>& files = m_current->rootFiles;
    if (files.isEmpty())
        return nullptr;
    return (index >= 0 && index < files.size() ? files[index] : files.front()).get();
}

bool TWave::usesAudioFile(const TAudioFile* file) const
{
    const QMutexLocker lock(&m_mutex);
    for (const TAudioSegmentList::Ptr& list : m_current->channelLists) {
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
    return m_current->audioFormat;
}

uint64_t TWave::channelMask() const
{
    const QMutexLocker lock(&m_mutex);
    return m_current->channelMask();
}

int64_t TWave::length() const
{
    const QMutexLocker lock(&m_mutex);
    return m_current->length();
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
    publishCurrentVersion();
    const TReadMapSystem readMap = arguments.readMap ? *arguments.readMap : TReadMapSystem(0, length());
    return std::make_shared<TWaveInputStreamer<double>>(m_source, ~uint64_t(0),
                                                        TWaveInputStreamer<double>::DefaultReadSpec(), readMap);
}

void TWave::onPlaybackStopped(int64_t /*anchor*/, int64_t stopPosition, bool /*restarting*/, bool /*fromStopMessage*/,
                              bool returnToAnchor, bool keepCursor)
{
    if (!returnToAnchor && !keepCursor && stopPosition >= 0)
        setCursorPosition(stopPosition);
}

bool TWave::startPlayback(const TPlaybackRequest& /*request*/)
{
    // The playback commands of audio objects are not built yet.
    return false;
}

TMarkerSequence& TWave::writableMarkers()
{
    TWaveVersion& version = writableVersion();
    TMarkerSequence::Detach(version.markers);
    return *version.markers;
}

TRetainPtr<TMarkerSequence> TWave::rawMarkers() const
{
    const QMutexLocker lock(&m_mutex);
    return m_current->markers ? m_current->markers : TRetainPtr<TMarkerSequence>(TMarkerSequence::sharedEmpty());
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
    if (m_notifier)
        m_notifier(code, value, value2);
    notifyClients();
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
