#include "source/wave/wave_media.h"

#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/project/project.h"
#include "source/audio_files/audio_file.h"
#include "source/audio_files/peaks/waveform_image_access.h"
#include "source/audio_files/segments/channel_segment_reader.h"
#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave_input_streamer.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

// The cached readers of one document, guarded by the document's mutex.
// Each channel has its own reader over a one-list holder, so that channels
// past the sixth read like the others.
class TWaveReaderTable
{
public:
    struct TReader
    {
        std::array<std::unique_ptr<TChannelSegmentReader>, 64> channels;
        std::array<TChannelLists, 64> holders;
    };

    std::map<int64_t, TReader> readers;
};

namespace {

constexpr int kStatusReady = 16;
constexpr int kStatusBuilding = 4;
constexpr int kStatusUnavailable = 0x10010;
constexpr int32_t kPeakImageKind = 0;

// One table per open document, shared by its media; it goes with the last
// medium of the document.
std::shared_ptr<TWaveReaderTable> ReaderTableOf(const TWave& wave)
{
    static QMutex mutex;
    static QHash<const TWave*, std::weak_ptr<TWaveReaderTable>> tables;
    const QMutexLocker lock(&mutex);
    std::weak_ptr<TWaveReaderTable>& slot = tables[&wave];
    std::shared_ptr<TWaveReaderTable> table = slot.lock();
    if (!table) {
        for (auto it = tables.begin(); it != tables.end();)
            it = it.value().expired() && it.key() != &wave ? tables.erase(it) : std::next(it);
        table = std::make_shared<TWaveReaderTable>();
        slot = table;
    }
    return table;
}

TWaveMediaViewHooks& ViewHooks()
{
    static TWaveMediaViewHooks hooks;
    return hooks;
}

template <typename TSample>
void ZeroFill(TSample* samples, int offset, int count)
{
    if (samples)
        std::fill_n(samples + offset, count, TSample(0));
}

} // namespace

TWaveMedia::TWaveMedia(TWave& wave)
    : AMedia(&wave)
    , m_wave(&wave)
    , m_readers(ReaderTableOf(wave))
{
}

TWaveMedia::~TWaveMedia() = default;

void TWaveMedia::filePaths(QStringList& paths, const QString* baseFolder, QString* key) const
{
    paths.clear();
    // The second path is the other file of a split stereo pair.
    for (int index = 0; index < 2; ++index) {
        const QString path = m_document->filePath(index);
        if (!path.isEmpty())
            paths.append(path);
    }
    if (key)
        *key = MediaKeyText(paths, baseFolder);
}

QString TWaveMedia::displayName(uint8_t flags, int) const
{
    return m_wave->doc_displayName(flags);
}

int64_t TWaveMedia::lengthInFrames(int) const
{
    return m_wave->currentModel()->length();
}

void TWaveMedia::closeReader(int64_t readerKey)
{
    const QMutexLocker lock(&m_wave->mutex());
    m_readers->readers.erase(readerKey);
}

int TWaveMedia::preparePeakData(int, int)
{
    if (isUntitled())
        return kStatusReady;
    int status = kStatusReady;
    for (const std::shared_ptr<TAudioFile>& file : m_wave->currentModel()->rootFiles) {
        if (!file)
            continue;
        const int32_t answer = OpenWaveformImage(*file, kPeakImageKind, nullptr, false, false);
        if (answer == 0)
            status = kStatusBuilding;
        else if (answer < 0)
            status = kStatusUnavailable;
    }
    return status;
}

void TWaveMedia::showInEditor(int64_t first, int64_t last, int64_t cursor, uint8_t flags, double zoom,
                              const TDocViewPlacement& placement)
{
    const int64_t length = m_wave->length();
    TAudioRange range(TAudioRange::TRange{first, last}, m_wave->channelMask());
    if (range.isEmpty()) {
        range = GetProcessRange(*m_wave);
    } else {
        range.first = std::max<int64_t>(range.first, 0);
        range.last = std::min(range.last, length - 1);
    }
    if (TProject* project = GetProject(); project && !project->isDocumentInProject(m_wave))
        project->insertDoc(TRetainPtr<TDocument>(m_wave), EVisibility::Persistent, placement,
                           EExecution::Asynchronous);
    if (!m_wave->hasViews())
        return;
    m_wave->setCursorPosition(range.first);
    const bool wholeFile = range.first == 0 && range.last == length - 1;
    if (!wholeFile || flags != 0) {
        m_wave->setSelectedRange(range.range(), range.channelMask, BUserAction(true));
        if ((zoom < 0 || cursor < 0) && ViewHooks().showRange)
            ViewHooks().showRange(*m_wave, range.first, range.last);
    }
    if (cursor < 0)
        return;
    m_wave->setCursorPosition(cursor);
    if (zoom > 0 && ViewHooks().zoomAt)
        ViewHooks().zoomAt(*m_wave, zoom, cursor);
}

bool TWaveMedia::setTimeReference(int64_t frames)
{
    return m_wave->setBwfTimeReference(frames);
}

int64_t TWaveMedia::timeReference() const
{
    return m_wave->bwfTimeReference();
}

void TWaveMedia::openReader(int64_t readerKey, const TMediaStreamOptions*)
{
    const QMutexLocker lock(&m_wave->mutex());
    m_readers->readers.try_emplace(readerKey);
}

template <typename TSample>
int TWaveMedia::readThroughStreamer(TSample* const* channels, int64_t start, int count, uint64_t channelMask)
{
    if (!channels || count <= 0)
        return 0;
    // The streamer holds the version for as long as it reads, so no lock is needed.
    const TRetainPtr<TWaveModel> version = m_wave->currentModel();
    const uint64_t present = channelMask & version->channelMask();
    // The caller's arrays follow its mask; the streamer fills only the
    // channels the file has.
    std::vector<TSample*> delivered;
    int array = 0;
    for (uint64_t mask = channelMask; mask != 0; mask &= mask - 1, ++array) {
        const uint64_t bit = mask & ~(mask - 1);
        if (present & bit)
            delivered.push_back(channels[array]);
        else
            ZeroFill(channels[array], 0, count);
    }
    if (delivered.empty())
        return count;
    TWaveInputStreamer<TSample> streamer(version, present, TWaveInputStreamer<TSample>::DefaultReadSpec(),
                                         TReadMapSystem(start, start + count));
    TReadBlockRequest request;
    request.readAhead = true;
    const int32_t read = streamer.readBlock(delivered.data(), 0, count, request);
    return std::max(read, 0);
}

int TWaveMedia::readFloat(float* const* channels, int64_t start, int count, uint64_t channelMask,
                          const TMediaStreamOptions*, int)
{
    return readThroughStreamer(channels, start, count, channelMask);
}

int TWaveMedia::readDouble(double* const* channels, int64_t start, int count, uint64_t channelMask,
                           const TMediaStreamOptions*, int)
{
    return readThroughStreamer(channels, start, count, channelMask);
}

int TWaveMedia::readDoubleForReader(void*, int64_t readerKey, int64_t start, int count, uint64_t channelMask,
                                    double* const* channels, int offset, const TMediaStreamOptions*)
{
    if (!channels || count <= 0 || offset < 0)
        return 0;
    const QMutexLocker lock(&m_wave->mutex());
    TWaveReaderTable::TReader& reader = m_readers->readers[readerKey];
    const TRetainPtr<TWaveModel> version = m_wave->currentModel();
    const TChannelLists& lists = version->channelLists;
    const uint64_t present = version->channelMask();
    int array = 0;
    for (int channel = 0; channel < 64; ++channel) {
        if (!((channelMask >> channel) & 1))
            continue;
        double* target = channels[array++];
        if (!target)
            continue;
        if (!((present >> channel) & 1) || channel >= lists.size()) {
            ZeroFill(target, offset, count);
            continue;
        }
        std::unique_ptr<TChannelSegmentReader>& channelReader = reader.channels[size_t(channel)];
        if (!channelReader)
            channelReader = std::make_unique<TChannelSegmentReader>(
                uint64_t(1), TWaveInputStreamer<double>::DefaultReadSpec());
        TChannelLists& holder = reader.holders[size_t(channel)];
        holder = TChannelLists{lists[channel]};
        double* targets[] = {target};
        channelReader->read(holder, targets, offset, start, count, false, TChannelReadOptions(), 0, 0, false);
    }
    return count;
}

int64_t TWaveMedia::fileSize() const
{
    const std::shared_ptr<TAudioFile> file = m_wave->rootAudioFile(0);
    return file ? file->fileSize() : 0;
}

QDateTime TWaveMedia::lastModified() const
{
    const std::shared_ptr<TAudioFile> file = m_wave->rootAudioFile(0);
    return file ? file->modificationTime() : QDateTime();
}

void TWaveMedia::keepMarkerFile()
{
    m_wave->setDeleteMarkerFileOnRelease(false);
}

bool TWaveMedia::getSamplePattern(TSamplePattern& pattern) const
{
    pattern = m_wave->currentModel()->audioFormat;
    return true;
}

bool TWaveMedia::getSamplePatternAlt(TSamplePattern& pattern) const
{
    return getSamplePattern(pattern);
}

bool TWaveMedia::isAudioOfVideo() const
{
    return m_wave->currentModel()->metadata.kind == kFileTypeAudioInVideo;
}

TRetainPtr<TMarkerSequence> TWaveMedia::markers() const
{
    return m_wave->currentModel()->markers;
}

TRetainPtr<AMedia> CreateWaveMedia(TWave& wave)
{
    return TRetainPtr<AMedia>(new TWaveMedia(wave));
}

void SetWaveMediaViewHooks(TWaveMediaViewHooks hooks)
{
    ViewHooks() = std::move(hooks);
}
