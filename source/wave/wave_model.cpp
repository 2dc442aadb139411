#include "source/wave/wave_model.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/segments/audio_file_segment.h"

#include "foundation/containers/object_id.h"

#include <QtCore/QDebug>

#include <algorithm>

TWaveModel::TWaveModel()
    : markers(TMarkerSequence::sharedEmpty())
{
}

TWaveModel::TWaveModel(const TWaveModel& other)
    : TRefCounted(other)
    , channelLists(other.channelLists)
    , metadata(other.metadata)
    , audioFormat(other.audioFormat)
    , markers(other.markers)
    , rootFiles(other.rootFiles)
    , samplerData(other.samplerData)
{
}

TWaveModel::~TWaveModel() = default;

TWaveModel* TWaveModel::sharedEmpty()
{
    static TWaveModel* const empty = [] {
        auto* made = new TWaveModel();
        made->retain();
        made->retain(); // pinned: never freed
        return made;
    }();
    return empty;
}

void TWaveModel::Detach(TRetainPtr<TWaveModel>& holder)
{
    if (!holder)
        holder = TRetainPtr<TWaveModel>(new TWaveModel());
    else if (holder->referenceCount() > 1)
        holder = TRetainPtr<TWaveModel>(new TWaveModel(*holder));
}

uint64_t TWaveModel::channelMask() const
{
    const int32_t count = std::clamp(audioFormat.channelLayout.channelCount, 0, 64);
    return count >= 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
}

int64_t TWaveModel::length() const
{
    return channelLists.isEmpty() || !channelLists.front() ? 0 : channelLists.front()->length();
}

std::shared_ptr<TAudioFile> RootAudioFilePtrForChannel(const TWaveModel& version, int32_t channel,
                                                       int32_t& channelInFile)
{
    int32_t before = 0;
    for (const std::shared_ptr<TAudioFile>& file : version.rootFiles) {
        const int32_t count = file ? int32_t(file->channelCount()) : 0;
        if (channel >= before && channel < before + count) {
            channelInFile = channel - before;
            return file;
        }
        before += count;
    }
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        qWarning().noquote() << QStringLiteral("RootAudioFilePtrForChannel (1002)");
    channelInFile = 0;
    return version.rootFiles.isEmpty() ? std::shared_ptr<TAudioFile>() : version.rootFiles.front();
}

TChannelLists TWaveModel::SegmentListsFromRootFiles(const QList<std::shared_ptr<TAudioFile>>& rootFiles,
                                                      int32_t channelCount)
{
    TWaveModel version;
    version.rootFiles = rootFiles;
    TChannelLists lists;
    for (int32_t c = 0; c < std::max(6, channelCount); ++c)
        lists.append(TAudioSegmentList::create());
    for (int32_t c = 0; c < channelCount; ++c) {
        int32_t inFile = 0;
        const std::shared_ptr<TAudioFile> file = RootAudioFilePtrForChannel(version, c, inFile);
        if (file && file->frameCount() > 0)
            lists[c]->insertSegment(new TAudioFileSegment(file, file->frameCount(), inFile), 0);
    }
    return lists;
}

TWaveModelSource::TWaveModelSource()
{
    m_slot.version = TWaveModel::sharedEmpty();
    m_slot.version->retain();
}

TWaveModelSource::~TWaveModelSource()
{
    TWaveModel::release(m_slot.version);
}

void TWaveModelSource::publish(TRetainPtr<TWaveModel> version)
{
    TWaveModel* next = version ? version.detach() : (TWaveModel::sharedEmpty()->retain(), TWaveModel::sharedEmpty());
    while (m_slot.busy.exchange(true, std::memory_order_acquire)) {
    }
    TWaveModel* old = std::exchange(m_slot.version, next);
    m_slot.busy.store(false, std::memory_order_release);
    TWaveModel::release(old); // the main thread: the old one may go here
}

TRetainPtr<TWaveModel> TWaveModelSource::published() const
{
    while (m_slot.busy.exchange(true, std::memory_order_acquire)) {
    }
    TRetainPtr<TWaveModel> version(m_slot.version);
    m_slot.busy.store(false, std::memory_order_release);
    return version;
}

// real-time: no locks, no allocation
bool TWaveModelSource::tryTake(TRetainPtr<TWaveModel>& version) const noexcept
{
    if (m_slot.busy.exchange(true, std::memory_order_acquire))
        return false;
    version = TRetainPtr<TWaveModel>(m_slot.version); // empty before: nothing is released here
    m_slot.busy.store(false, std::memory_order_release);
    return true;
}
