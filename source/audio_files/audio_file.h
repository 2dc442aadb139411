#pragma once

// TAudioFile: one audio file as the program holds it while it is open: the
// sample pattern, where the samples start and how many frames there are,
// the WAVE format header when the file has one, the format context, the disk
// or memory file holding the bytes, the cached size and dates, the image
// references, the metadata chunks and the sampler data.
//
// Documents, editors, renderers, analyses, segment lists and codecs share
// one object through std::shared_ptr. Its fields are set up by one thread
// before it is shared; afterwards bindIterator runs under the lock taken
// shared, and the document layer takes the lock exclusively while it
// replaces the file on disk.

#include "source/audio_files/file_read_setup.h"
#include "source/audio_files/formats/file_runtime_format.h"
#include "source/audio_files/formats/metadata_chunks.h"
#include "source/audio_files/formats/wave_format_header.h"
#include "source/audio_files/sampler_meta_data.h"
#include "audio_types/sample_pattern.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>

class TAudioSegmentListIterator;
class TFile;
class TFileOpenMode;
class TMemoryFile;
class TSpecialAudioFileConfig;
struct TWaveformImageSet;

class IAudioFile
{
public:
    virtual ~IAudioFile() = default;
    // Binds the iterator's slot of its buffer set to this file and narrows
    // its part to the frames of the buffer that holds the wanted frame.
    virtual void bindIterator(TAudioSegmentListIterator& it, bool backward, int64_t requestFrames) = 0;
    virtual uint32_t channelCount() const = 0;
    virtual int64_t frameCount() const = 0;
    // The disk file's path in native separators; empty without one.
    virtual QString filePath() const = 0;
    virtual void reservedHook() = 0;
};

enum EStorageMode : int32_t {
    kStorageNone = -1,
    kStorageDisk = 0,
    kStorageMemory = 1,
};

class TAudioFile : public IAudioFile, public std::enable_shared_from_this<TAudioFile>
{
public:
    // Data above this size goes to a temporary disk file instead of memory.
    static constexpr int64_t kMaxMemoryScratchBytes = 0xFFC0;

    // Empty; copies the pattern when one is given (else the default pattern).
    explicit TAudioFile(const TSamplePattern* pattern = nullptr);
    // A new file of the given types; the entry is not looked up again.
    TAudioFile(int32_t fileType, int32_t encodingType, const TSamplePattern& pattern);
    // Raw scratch data of byteSize bytes: in memory up to
    // kMaxMemoryScratchBytes, else in a new temporary file near nearPath.
    TAudioFile(const QString& nearPath, const TSamplePattern& pattern, int64_t byteSize);
    // Takes the memory file over (memoryFile becomes null).
    TAudioFile(std::unique_ptr<TMemoryFile>& memoryFile, const TSamplePattern& pattern);
    ~TAudioFile() override;
    TAudioFile(const TAudioFile&) = delete;
    TAudioFile& operator=(const TAudioFile&) = delete;

    // IAudioFile
    void bindIterator(TAudioSegmentListIterator& it, bool backward, int64_t requestFrames) override;
    uint32_t channelCount() const override { return uint32_t(samplePattern.channelLayout.channelCount); }
    int64_t frameCount() const override { return m_frameCount; }
    QString filePath() const override { return pathText(); }
    void reservedHook() override {}

    // Frame count and declared frame count.
    void setFrameCount(int64_t frames);
    // The frame count alone (header readers).
    void setReadFrameCount(int64_t frames) { m_frameCount = frames; }
    int64_t declaredFrameCount() const { return m_declaredFrameCount; }
    void setDeclaredFrameCount(int64_t frames) { m_declaredFrameCount = frames; }
    // For MPEG Layer 3 data in a WAV, frames from the byte count; else what
    // the format reported, or the frame count.
    int64_t decodedFrameCount() const;
    int32_t frameSize() const { return samplePattern.bytesPerFrame(); }

    // Size and dates of the disk file, read on the first query.
    void initFileSizeAndDate();
    int64_t fileSize();
    QDateTime modificationTime();
    QDateTime creationTime() const { return m_creationTime; }
    void forgetSizeAndDate();

    // Opens the disk file (throws TException; the half-made file is dropped).
    void openDiskFile(int32_t storageMode, const QString& path, const TFileOpenMode& openMode,
                      bool readSizeAndDate);
    // Closes the disk file; marks it changed when asked or written, and
    // closes the image references with that update.
    void closeDiskFile(bool markChanged);
    // Applies raw settings: true when they give at least one frame.
    [[nodiscard]] bool setRawFormat(const QString& path, const TSpecialAudioFileConfig& settings);

    QString pathText() const;
    std::optional<QString> optionalPath() const;
    // Lets the format's header writer finish a written file, then closes the
    // given file in every case; false without a file, on failure or throw.
    [[nodiscard]] bool finishHeader(TFile* file, int64_t dataBytes, int64_t frameCount, const void* metadataSource,
                      const QByteArray& trailingChunks, int64_t reserve);
    bool fitsSixChannels() const { return channelCount() < 7; }
    // The disk file or the file of one of the image references.
    bool ownsFile(const TFile* file) const;
    void setSamplerMetaData(std::shared_ptr<TSamplerMetaData> data) { samplerData = std::move(data); }
    // Whether the iXML chunk of a WAV or Wave64 file names a workstation
    // project ("PendrakProjectPath"); computed once.
    bool hasProjectReference();

    TFile* diskFile() const { return m_diskFile.get(); }
    TMemoryFile* memoryFile() const { return m_memoryFile.get(); }
    TWaveformImageSet& images() { return *m_images; }
    std::shared_mutex& lock() const { return m_lock; }
    int32_t storageMode() const { return m_storageMode; }

    TWaveFormatHeaderPtr waveHeader; // the file's WAVE format record, or null
    TSamplePattern samplePattern;
    uint8_t registered = 0; // in the open-file registry
    uint8_t written = 0; // changed while open (set by the document layer)
    uint8_t shadowCopy = 0; // a shadow or decoded copy (open modes 2 and 3)
    uint8_t freshShadowCopy = 0; // the copy was made by this opening
    uint8_t createdForWriting = 0;
    uint8_t metadataRewritten = 0; // closing then stamps the image files
    int64_t dataSizeFieldPosition = -1; // the WAV data chunk's size field
    int64_t factPosition = 0; // 0: none
    int64_t dataOffset = 0; // byte position of the first frame
    TMetadataChunkList metadata;
    std::shared_ptr<TSamplerMetaData> samplerData;
    TFileFormatSpec formatSpec;

private:
    // The pattern into the format context and a new image set.
    void completeConstruction();

    int8_t m_projectReference = -1; // -1: not computed yet
    int32_t m_storageMode = kStorageNone;
    std::unique_ptr<TFile> m_diskFile;
    std::unique_ptr<TMemoryFile> m_memoryFile;
    std::unique_ptr<TWaveformImageSet> m_images;
    mutable std::shared_mutex m_lock;
    int64_t m_size = 0; // 0: not read yet
    QDateTime m_modificationTime;
    QDateTime m_creationTime;
    int64_t m_frameCount = 0;
    int64_t m_declaredFrameCount = 0;
};

// Registered factories.
std::shared_ptr<TAudioFile> MakeScratchAudioFile(const QString& nearPath, const TSamplePattern& pattern,
                                                 int64_t byteSize);
std::shared_ptr<TAudioFile> MakeEmptyWavFile(const TSamplePattern& pattern);

// The image-build progress of documents that use the file (the image
// builders call it on the main thread). True when a document used the file.
bool NotifyDocumentsOfImageChange(const TAudioFile* file, float progress, bool refresh);

// The value of the named element in iXML text; empty when absent or when
// the text is not XML.
QString ReadIXmlValue(const QByteArray& iXml, const QString& key);
