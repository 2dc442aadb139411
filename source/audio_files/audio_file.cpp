#include "source/audio_files/audio_file.h"

#include "source/audio_files/audio_file_hooks.h"
#include "source/audio_files/buffers/multi_file_buffer.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/open_file_registry.h"
#include "source/audio_files/opening/raw_audio_file_config.h"
#include "source/audio_files/peaks/waveform_image_access.h"
#include "source/audio_files/segments/segment_list_iterator.h"
#include "source/audio_files/waveform_image_set.h"
#include "foundation/files/file.h"
#include "foundation/files/memory_file.h"
#include "foundation/folders/file_operations.h"
#include "foundation/folders/file_times.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/logging/log_categories.h"
#include "foundation/memory/checked_allocation.h"
#include "foundation/paths/file_name_generation.h"
#include "foundation/paths/path.h"
#include "foundation/system/exception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QXmlStreamReader>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> shortFileWarned{false};

// The open mode of scratch files: created, shared for reading, deleted
// after closing, thread-safe, read sequentially.
constexpr uint32_t kScratchOpenMode = EOpenFlag::Create | EOpenFlag::ShareRead | EOpenFlag::DeleteAfterClose
    | EOpenFlag::ThreadSafe | EOpenFlag::SequentialScan;

[[noreturn]] void RaiseDamaged()
{
    RaiseException(TErrorPolicy{},
                   QCoreApplication::translate("QFile", "The file is damaged (or it is of the wrong format)."), 0);
    throw TException(); // not reached: the throwing policy throws
}

} // namespace

TAudioFile::TAudioFile(const TSamplePattern* pattern)
    : samplePattern(pattern ? *pattern : kDefaultSamplePattern)
    , formatSpec(kFileTypeWave, kFileTypeWave)
{
    completeConstruction();
}

TAudioFile::TAudioFile(int32_t fileType, int32_t encodingType, const TSamplePattern& pattern)
    : samplePattern(pattern)
    , formatSpec(kFileTypeWave, kFileTypeWave)
{
    completeConstruction();
    formatSpec.fileType = fileType;
    formatSpec.encodingType = encodingType;
}

TAudioFile::TAudioFile(const QString& nearPath, const TSamplePattern& pattern, int64_t byteSize)
    : samplePattern(pattern)
    , formatSpec(kFileTypeWave, kFileTypeWave)
{
    completeConstruction();
    formatSpec.fileType = kFileTypeRawLittleEndian;
    formatSpec.encodingType = kFileTypeRawLittleEndian;
    formatSpec.entry = nullptr;
    formatSpec.properties.entry = nullptr;
    formatSpec.updateKey();
    dataOffset = 0;
    if (frameSize() <= 0 || byteSize < 0)
        RaiseDamaged();
    m_frameCount = byteSize / frameSize();
    if (byteSize > kMaxMemoryScratchBytes) {
        // The temporary folder stands in for the configured folders; only one
        // is configured on this platform, so the drive of nearPath does not
        // change the choice.
        (void)nearPath;
        const TPath path = GetTempFilePath(UsableTempFolder());
        m_diskFile = std::make_unique<TFile>(path.text(), TFileOpenMode(kScratchOpenMode));
        m_diskFile->resize(byteSize);
        m_storageMode = kStorageDisk;
    } else {
        m_memoryFile = std::make_unique<TMemoryFile>(int(byteSize));
        m_storageMode = kStorageMemory;
    }
    initFileSizeAndDate();
}

TAudioFile::TAudioFile(std::unique_ptr<TMemoryFile>& memoryFile, const TSamplePattern& pattern)
    : samplePattern(pattern)
    , formatSpec(kFileTypeWave, kFileTypeWave)
{
    completeConstruction();
    m_storageMode = kStorageMemory;
    dataOffset = 0;
    m_memoryFile = std::move(memoryFile);
    const int32_t size = frameSize();
    m_frameCount = m_memoryFile && size > 0 ? m_memoryFile->size() / size : 0;
}

void TAudioFile::completeConstruction()
{
    formatSpec.setPropertiesFromPattern(samplePattern, false);
    m_images = std::make_unique<TWaveformImageSet>();
}

TAudioFile::~TAudioFile()
{
    m_memoryFile.reset();
    TAudioFileHooks& hooks = AudioFileHooks();
    if (!hooks.shuttingDown.load()) {
        try {
            const QList<TImageFilePath> images = CollectImagePaths(*m_images);
            CloseImages(*m_images, written != 0);
            QString rewrittenPath;
            if (m_diskFile && metadataRewritten)
                rewrittenPath = pathText();
            m_diskFile.reset();
            if (hooks.deletePeakFiles.load()) {
                for (const TImageFilePath& image : images)
                    DeleteFileWithMessage(TPath(image.path), false, 0);
            } else if (!rewrittenPath.isEmpty()) {
                const QDateTime modified = LastModified(TPath(rewrittenPath));
                const auto stamp = hooks.stampImageFile ? hooks.stampImageFile : &StampImageFileDate;
                if (modified.isValid()) {
                    for (const TImageFilePath& image : images)
                        stamp(image.kind, image.path, rewrittenPath, modified);
                }
            }
        } catch (...) {
            // Image files are a cache: failing to delete or stamp one is not
            // worth more than a rebuild later.
        }
        waveHeader.reset();
        if (registered)
            OpenFileRegistry::markRegistryForPurge();
    }
}

void TAudioFile::setFrameCount(int64_t frames)
{
    m_frameCount = frames;
    m_declaredFrameCount = frames;
}

int64_t TAudioFile::decodedFrameCount() const
{
    if (waveHeader && waveHeader->formatTag == kWaveFormatMpegLayer3) {
        if (waveHeader->averageBytesPerSecond == 0)
            return m_frameCount;
        return int64_t(samplePattern.sampleRate) * m_frameCount / int64_t(waveHeader->averageBytesPerSecond);
    }
    if (formatSpec.properties.decodedFrameCount != 0)
        return formatSpec.properties.decodedFrameCount;
    return m_frameCount;
}

void TAudioFile::initFileSizeAndDate()
{
    if (!m_diskFile || !m_diskFile->isOpen())
        return;
    const int64_t size = m_diskFile->size();
    if (size < 0)
        return;
    const int64_t expected = samplePattern.bytesForFrames(m_frameCount) + dataOffset;
    if (size < expected) {
        if (!shortFileWarned.exchange(true))
            qCWarning(LogNoGoZone, "%s", MakeFunctionLineText("initFileSizeAndDate", 1244).constData());
        const int32_t bytes = frameSize();
        m_frameCount = bytes > 0 ? std::max<int64_t>(0, (size - dataOffset) / bytes) : 0;
    }
    m_size = size;
    m_diskFile->fileTimes(&m_creationTime, &m_modificationTime);
}

int64_t TAudioFile::fileSize()
{
    if (m_size == 0)
        initFileSizeAndDate();
    return m_size;
}

QDateTime TAudioFile::modificationTime()
{
    if (m_size == 0)
        initFileSizeAndDate();
    return m_modificationTime;
}

void TAudioFile::forgetSizeAndDate()
{
    m_size = 0;
    m_modificationTime = QDateTime();
}

void TAudioFile::openDiskFile(int32_t storageMode, const QString& path, const TFileOpenMode& openMode,
                              bool readSizeAndDate)
{
    m_storageMode = storageMode == kStorageNone ? kStorageDisk : storageMode;
    TFileOpenMode mode = openMode;
    if (LogFileSystem().isInfoEnabled())
        mode.set(EOpenFlag::LogAccess);
    m_diskFile.reset();
    m_diskFile = std::make_unique<TFile>(path, mode);
    if (readSizeAndDate)
        initFileSizeAndDate();
}

void TAudioFile::closeDiskFile(bool markChanged)
{
    if (written)
        markChanged = true;
    m_diskFile.reset();
    CloseImages(*m_images, markChanged);
}

bool TAudioFile::setRawFormat(const QString& path, const TSpecialAudioFileConfig& settings)
{
    if (!settings.isValid())
        return false;
    samplePattern = settings.samplePattern();
    const bool littleEndian = samplePattern.sampleFormat & kLittleEndian;
    const int32_t type = littleEndian ? kFileTypeRawLittleEndian : kFileTypeRawBigEndian;
    formatSpec.fileType = type;
    formatSpec.encodingType = type;
    formatSpec.entry = nullptr;
    formatSpec.properties.entry = nullptr;
    formatSpec.setPropertiesFromPattern(samplePattern, !littleEndian);
    dataOffset = settings.headerSize;
    const int64_t size = GetFileSizeWithMessage(TPath(path), false);
    m_size = std::max<int64_t>(size, 0);
    if (size < 0)
        return false;
    const int64_t frames = (size - settings.tailSize - settings.headerSize) / frameSize();
    m_frameCount = std::max<int64_t>(frames, 0);
    return frames > 0;
}

QString TAudioFile::pathText() const
{
    return m_diskFile ? TPath(m_diskFile->path()).toNativeText() : QString();
}

std::optional<QString> TAudioFile::optionalPath() const
{
    if (!m_diskFile)
        return std::nullopt;
    return pathText();
}

bool TAudioFile::finishHeader(TFile* file, int64_t dataBytes, int64_t frameCount, const void* metadataSource,
                              const QByteArray& trailingChunks, int64_t reserve)
{
    if (!file)
        return false;
    const TAudioFileHooks& hooks = AudioFileHooks();
    bool finished = false;
    try {
        switch (formatSpec.fileType) {
        case kFileTypeWave:
            finished = hooks.finishWaveHeader && hooks.finishWaveHeader(*file, dataBytes, frameCount, trailingChunks,
                                                                        reserve);
            break;
        case kFileTypeAiff:
            finished = hooks.finishAiffHeader && hooks.finishAiffHeader(*file, dataBytes, metadataSource);
            break;
        case kFileTypeAu:
            finished = hooks.finishAuHeader && hooks.finishAuHeader(*file, dataBytes);
            break;
        default:
            finished = true;
            break;
        }
    } catch (...) {
        finished = false;
    }
    file->close();
    return finished;
}

bool TAudioFile::ownsFile(const TFile* file) const
{
    if (!file)
        return false;
    if (file == m_diskFile.get())
        return true;
    for (int kind = 0; kind < 4; ++kind) {
        if (ImageFileOfKind(*m_images, kind) == file)
            return true;
    }
    return false;
}

bool TAudioFile::hasProjectReference()
{
    if (m_projectReference < 0) {
        bool found = false;
        if (formatSpec.fileType == kFileTypeWave || formatSpec.fileType == kFileTypeWave64) {
            const QByteArray chunk = formatSpec.iXmlChunk();
            found = !chunk.isEmpty() && !ReadIXmlValue(chunk, QStringLiteral("PendrakProjectPath")).isEmpty();
        }
        m_projectReference = found ? 1 : 0;
    }
    return m_projectReference == 1;
}

void TAudioFile::bindIterator(TAudioSegmentListIterator& it, bool backward, int64_t requestFrames)
{
    std::shared_lock lock(m_lock);
    TMultiFileBuffer* buffers = it.bufferSet;
    AAudioFileSegment* seg = it.current;
    const int32_t size = frameSize();
    const int32_t channels = samplePattern.channelLayout.channelCount;
    if (!buffers || !seg || size <= 0 || channels <= 0)
        return;
    const int32_t bytesPerSample = samplePattern.bytesPerSample();
    const int64_t target = it.partFirst + it.offset;
    const int64_t first = it.frameOffset;
    const int64_t start = dataOffset + first * size;
    const int64_t length = (m_frameCount - first) * size;

    if (m_memoryFile) {
        buffers->setMemoryFile(it.slot, *m_memoryFile, start, length, channels, bytesPerSample, it.writeFlag != 0);
    } else if (m_diskFile) {
        int64_t bufferSize = it.readSpec.bufferSize;
        if ((it.readSpec.purpose & kPurposeShrinkToRequest) && requestFrames > 0
            && requestFrames * size < bufferSize) {
            const int64_t page = int64_t(MemoryPageSize());
            bufferSize = (requestFrames * size + page - 1) / page * page;
        }
        buffers->setFile(it.slot, *m_diskFile, start, length, channels, bytesPerSample, int32_t(bufferSize),
                         it.writeFlag != 0);
    } else {
        return;
    }

    const int64_t p = it.offset + seg->offset + (it.partFirst - seg->position);
    uint8_t* d = buffers->getBuffer(dataOffset + p * size, it.slot, !backward);
    if (!d)
        return;
    const TFileBufferView& view = buffers->view(it.slot);
    const int64_t last = std::min(seg->length - 1, p - 1 + (view.dataEnd - d) / size - seg->offset) + seg->position;
    it.partLast = std::min(it.partLast, last);
    const int64_t firstAvailable = std::max<int64_t>(0, p - (d - view.data) / size - seg->offset) + seg->position;
    it.partFirst = std::max(it.partFirst, firstAvailable);
    it.partSpan = it.partLast - it.partFirst;
    it.offset = target - it.partFirst;
    it.data = d - (p - (it.partFirst - seg->position + seg->offset)) * size;
    it.channelData = it.data + int64_t(seg->sourceChannel()) * size / channels;
    it.formatWord = samplePattern.sampleFormat;
    it.fileChannels = channels;
}

std::shared_ptr<TAudioFile> MakeScratchAudioFile(const QString& nearPath, const TSamplePattern& pattern,
                                                 int64_t byteSize)
{
    auto file = std::make_shared<TAudioFile>(nearPath, pattern, byteSize);
    OpenFileRegistry::registerFile(*file);
    return file;
}

std::shared_ptr<TAudioFile> MakeEmptyWavFile(const TSamplePattern& pattern)
{
    auto file = std::make_shared<TAudioFile>(kFileTypeWave, kFileTypeWave, pattern);
    OpenFileRegistry::registerFile(*file);
    return file;
}

bool NotifyDocumentsOfImageChange(const TAudioFile* file, float progress, bool refresh)
{
    const auto notify = AudioFileHooks().notifyDocumentsOfImageChange;
    return notify && notify(file, progress, refresh);
}

QString ReadIXmlValue(const QByteArray& iXml, const QString& key)
{
    QXmlStreamReader reader(iXml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == key)
            return reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
    }
    return {};
}
