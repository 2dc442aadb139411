#include "source/audio_files/audio_file.h"

#include "source/audio_files/audio_file_hooks.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/open_file_registry.h"
#include "source/audio_files/opening/raw_audio_file_config.h"
#include "source/audio_files/sampler_meta_data.h"
#include "source/audio_files/waveform_image_set.h"
#include "foundation/files/file.h"
#include "foundation/files/memory_file.h"
#include "foundation/logging/log_categories.h"
#include "foundation/system/exception.h"
#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

const TSamplePattern kStereo16(kFormatInt16, 2, 44100);

class AudioFileTest : public ::testing::Test
{
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // A file opened like a plain reader, with its header already read.
    std::shared_ptr<TAudioFile> openRaw(const QString& path, int64_t frames, int64_t dataOffset)
    {
        auto file = std::make_shared<TAudioFile>(&kStereo16);
        file->dataOffset = dataOffset;
        file->setFrameCount(frames);
        file->openDiskFile(-1, path, TFileOpenMode(EOpenFlag::Read | EOpenFlag::ShareRead), false);
        return file;
    }

    QTemporaryDir m_folder;
};

TEST_F(AudioFileTest, ScratchDataStaysInMemoryUpToItsLimit)
{
    const struct
    {
        int64_t bytes;
        int32_t storage;
    } cases[] = {{TAudioFile::kMaxMemoryScratchBytes, kStorageMemory},
                 {TAudioFile::kMaxMemoryScratchBytes + 1, kStorageDisk},
                 {0, kStorageMemory}};
    for (const auto& c : cases) {
        std::shared_ptr<TAudioFile> file = MakeScratchAudioFile(QString(), kStereo16, c.bytes);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->storageMode(), c.storage) << c.bytes;
        EXPECT_EQ(file->frameCount(), c.bytes / 4) << c.bytes;
        EXPECT_EQ(file->formatSpec.fileType, kFileTypeRawLittleEndian);
        EXPECT_EQ(file->formatSpec.key, QByteArray("raw"));
        EXPECT_TRUE(file->registered);
        if (c.storage == kStorageDisk) {
            ASSERT_NE(file->diskFile(), nullptr);
            EXPECT_EQ(file->fileSize(), c.bytes);
            // Scratch files go when they close.
            const QString path = file->diskFile()->name();
            EXPECT_TRUE(QFileInfo::exists(path));
            file.reset();
            EXPECT_FALSE(QFileInfo::exists(path));
        }
    }
}

TEST_F(AudioFileTest, ScratchDataOfNoFrameSizeIsRefused)
{
    // A format word whose frame has no bytes cannot hold data.
    TSamplePattern empty(kFormatInt16, 0, 44100);
    EXPECT_THROW(TAudioFile(QString(), empty, 100), TException);
}

TEST_F(AudioFileTest, ShortFilesAreCutToTheirDataAndWarnOncePerProcess)
{
    // 10 frames of 16-bit stereo after a 44-byte header that declares 20.
    const QString path = write("short.raw", QByteArray(44 + 40, '\0'));
    ExpectInFreshProcess([&]() -> std::string {
        TLogCapture capture;
        auto file = openRaw(path, 20, 44);
        file->initFileSizeAndDate();
        auto second = openRaw(path, 20, 44);
        second->initFileSizeAndDate();
        if (file->frameCount() != 10 || second->frameCount() != 10 || file->declaredFrameCount() != 20)
            return "frame counts not cut to the data";
        int warnings = 0;
        for (const TCapturedMessage& message : capture.take()) {
            if (message.category == "Log.NoGoZone" && message.text == QStringLiteral("initFileSizeAndDate (1244)"))
                ++warnings;
        }
        if (warnings != 1)
            return "warnings: " + std::to_string(warnings);
        // A data offset beyond the end leaves no frames, not a negative count.
        auto beyond = openRaw(path, 5, 1000);
        beyond->initFileSizeAndDate();
        return beyond->frameCount() == 0 ? std::string() : "negative frames";
    });
}

TEST_F(AudioFileTest, SizeAndDatesAreReadLazilyAndAgainAfterForgetting)
{
    const QString path = write("lazy.raw", QByteArray(400, '\0'));
    auto file = openRaw(path, 100, 0);
    EXPECT_EQ(file->fileSize(), 400);
    const QDateTime first = file->modificationTime();
    EXPECT_TRUE(first.isValid());
    {
        QFile grow(path);
        ASSERT_TRUE(grow.open(QIODevice::Append));
        grow.write(QByteArray(100, '\0'));
    }
    EXPECT_EQ(file->fileSize(), 400); // cached
    file->forgetSizeAndDate();
    EXPECT_TRUE(file->modificationTime().isValid());
    EXPECT_EQ(file->fileSize(), 500);
}

TEST_F(AudioFileTest, MemoryFilesGiveTheirFramesAndNoPath)
{
    auto memory = std::make_unique<TMemoryFile>(4 * 25);
    TAudioFile file(memory, kStereo16);
    EXPECT_EQ(memory, nullptr);
    EXPECT_EQ(file.frameCount(), 25);
    EXPECT_EQ(file.storageMode(), kStorageMemory);
    EXPECT_TRUE(file.filePath().isEmpty());
    EXPECT_FALSE(file.optionalPath().has_value());
    EXPECT_TRUE(file.fitsSixChannels());
}

TEST_F(AudioFileTest, DecodedFrameCounts)
{
    TAudioFile file(&kStereo16);
    file.setFrameCount(1000);
    EXPECT_EQ(file.decodedFrameCount(), 1000);
    file.formatSpec.properties.decodedFrameCount = 2500;
    EXPECT_EQ(file.decodedFrameCount(), 2500);
    // MPEG Layer 3 in a WAV: the frame count holds bytes.
    TWaveFormatHeader header;
    header.formatTag = kWaveFormatMpegLayer3;
    header.averageBytesPerSecond = 16000;
    file.waveHeader = CloneWaveFormatHeader(&header);
    file.setFrameCount(32000);
    EXPECT_EQ(file.decodedFrameCount(), 44100 * 2);
}

TEST_F(AudioFileTest, ProjectReferenceIsReadFromTheIXmlChunk)
{
    const struct
    {
        int32_t fileType;
        QByteArray iXml;
        bool referenced;
    } cases[] = {
        {kFileTypeWave, "<BWFXML><PendrakProjectPath>C:\\P\\a.spr</PendrakProjectPath></BWFXML>", true},
        {kFileTypeWave64, "<BWFXML><X><PendrakProjectPath>p</PendrakProjectPath></X></BWFXML>", true},
        {kFileTypeWave, "<BWFXML><PendrakProjectPath>  </PendrakProjectPath></BWFXML>", false},
        {kFileTypeWave, "<BWFXML><Other>p</Other></BWFXML>", false},
        {kFileTypeWave, "not xml <<", false},
        {kFileTypeAiff, "<BWFXML><PendrakProjectPath>p</PendrakProjectPath></BWFXML>", false},
    };
    for (const auto& c : cases) {
        TAudioFile file(c.fileType, c.fileType, kStereo16);
        file.formatSpec.properties.attributeBytes = MakeMetadataChunk("iXML", c.iXml);
        EXPECT_EQ(file.hasProjectReference(), c.referenced) << c.iXml.toStdString();
        // Computed once: a later change of the chunks does not count.
        file.formatSpec.properties.attributeBytes.clear();
        EXPECT_EQ(file.hasProjectReference(), c.referenced);
    }
}

TEST_F(AudioFileTest, RawSettingsNeedOneFrameAndSaneValues)
{
    const QString path = write("take.pcm", QByteArray(100 + 4 * 10 + 6, '\0'));
    TAudioFile file;
    TSpecialAudioFileConfig settings;
    settings.channelCount = 2;
    settings.headerSize = 100;
    settings.tailSize = 6;
    EXPECT_TRUE(file.setRawFormat(path, settings));
    EXPECT_EQ(file.frameCount(), 10);
    EXPECT_EQ(file.dataOffset, 100);
    EXPECT_EQ(file.formatSpec.fileType, kFileTypeRawLittleEndian);
    settings.littleEndian = false;
    settings.sampleFormatIndex = TRawFileSettings::kInt24;
    EXPECT_TRUE(file.setRawFormat(path, settings));
    EXPECT_EQ(file.formatSpec.fileType, kFileTypeRawBigEndian);
    EXPECT_TRUE(file.formatSpec.properties.flags & kFioBigEndian);
    settings.headerSize = 200; // nothing left
    EXPECT_FALSE(file.setRawFormat(path, settings));
    EXPECT_EQ(file.frameCount(), 0);
    settings.headerSize = 0;
    settings.channelCount = 0;
    EXPECT_FALSE(file.setRawFormat(path, settings));
    settings.channelCount = 1;
    EXPECT_FALSE(file.setRawFormat(m_folder.filePath("missing.pcm"), settings));
}

TEST_F(AudioFileTest, HeaderWritersFinishAndTheFileClosesInEveryCase)
{
    TAudioFileHooks& hooks = AudioFileHooks();
    const auto saved = hooks.finishWaveHeader;
    const QString path = write("written.wav", QByteArray(100, '\0'));
    const struct
    {
        int32_t type;
        int behaviour; // 0 succeeds, 1 fails, 2 throws; for WAV only
        bool result;
    } cases[] = {{kFileTypeWave, 0, true},      {kFileTypeWave, 1, false}, {kFileTypeWave, 2, false},
                 {kFileTypeAiff, 0, false}, // no AIFF writer installed
                 {kFileTypeRawLittleEndian, 0, true}};
    static int behaviour = 0;
    hooks.finishWaveHeader = [](TFile&, int64_t, int64_t, const QByteArray&, int64_t) -> bool {
        if (behaviour == 2)
            throw TException(QStringLiteral("disk full"), 28);
        return behaviour == 0;
    };
    for (const auto& c : cases) {
        behaviour = c.behaviour;
        TAudioFile file(c.type, c.type, kStereo16);
        TFile target(path, TFileOpenMode(EOpenFlag::ReadWrite));
        EXPECT_EQ(file.finishHeader(&target, 96, 24, nullptr, {}, 0), c.result) << c.type << " " << c.behaviour;
        EXPECT_FALSE(target.isOpen());
    }
    TAudioFile file;
    EXPECT_FALSE(file.finishHeader(nullptr, 0, 0, nullptr, {}, 0));
    hooks.finishWaveHeader = saved;
}

class AudioFileClosingTest : public AudioFileTest
{
protected:
    void TearDown() override
    {
        AudioFileHooks().deletePeakFiles = false;
        AudioFileHooks().shuttingDown = false;
        AudioFileHooks().stampImageFile = nullptr;
    }

    // An audio file whose peak image of kind 0 and rainbow image of kind 2 are open.
    std::shared_ptr<TAudioFile> withImages(QStringList& images)
    {
        const QString audio = write("audio.raw", QByteArray(400, '\0'));
        images = {write("audio.gpk", "peaks"), write("audio.grb", "rainbow")};
        auto file = openRaw(audio, 100, 0);
        file->images().peaks[0].file = std::make_unique<TFile>(images[0], TFileOpenMode(EOpenFlag::Read));
        file->images().rainbows[0].file = std::make_unique<TFile>(images[1], TFileOpenMode(EOpenFlag::Read));
        return file;
    }
};

TEST_F(AudioFileClosingTest, OwnsItsDiskFileAndImageFiles)
{
    QStringList images;
    auto file = withImages(images);
    EXPECT_TRUE(file->ownsFile(file->diskFile()));
    EXPECT_TRUE(file->ownsFile(file->images().rainbows[0].file.get()));
    TFile other(images[0], TFileOpenMode(EOpenFlag::Read));
    EXPECT_FALSE(file->ownsFile(&other));
    EXPECT_FALSE(file->ownsFile(nullptr));
    const QList<TImageFilePath> paths = CollectImagePaths(file->images());
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(paths[0].kind, 0);
    EXPECT_EQ(paths[1].kind, 2);
}

TEST_F(AudioFileClosingTest, ImageFilesOnDestruction)
{
    const struct
    {
        bool deletePeakFiles;
        bool shuttingDown;
        bool metadataRewritten;
        bool imagesKept;
        int stamps;
    } cases[] = {
        {true, false, false, false, 0}, // the preference deletes them
        {true, true, false, true, 0}, // nothing at all during shutdown
        {false, false, true, true, 2}, // rewritten metadata: both stamped
        {false, false, false, true, 0},
    };
    static int stamps = 0;
    AudioFileHooks().stampImageFile = [](int32_t, const QString&, const QString&, const QDateTime& time) {
        if (time.isValid())
            ++stamps;
    };
    for (const auto& c : cases) {
        stamps = 0;
        QStringList images;
        auto file = withImages(images);
        file->written = 1;
        file->metadataRewritten = c.metadataRewritten ? 1 : 0;
        AudioFileHooks().deletePeakFiles = c.deletePeakFiles;
        AudioFileHooks().shuttingDown = c.shuttingDown;
        file.reset();
        AudioFileHooks().shuttingDown = false;
        for (const QString& image : images)
            EXPECT_EQ(QFileInfo::exists(image), c.imagesKept) << c.deletePeakFiles << c.shuttingDown;
        EXPECT_EQ(stamps, c.stamps);
    }
}

TEST(SamplerMetaDataTest, ScalingLoops)
{
    TSamplerMetaData data;
    data.loops[0].start = 100;
    data.loops[0].end = 201;
    const TSamplerMetaData unchanged = data;
    data.scaleLoops(1.0);
    EXPECT_EQ(data, unchanged);
    data.scaleLoops(0.5);
    EXPECT_EQ(data.loops[0].start, 50);
    EXPECT_EQ(data.loops[0].end, 100);
    EXPECT_EQ(data.loops[1].start, -1); // no loop stays no loop
    EXPECT_EQ(data.loops[1].end, -1);
    TSamplerMetaData other;
    other.loops[1].name = QStringLiteral("x");
    EXPECT_FALSE(other == TSamplerMetaData());
    other = TSamplerMetaData();
    other.gain = 3;
    EXPECT_FALSE(other == TSamplerMetaData());
}

class OpenFileRegistryTest : public AudioFileTest
{
protected:
    std::shared_ptr<TAudioFile> registered(const QString& path)
    {
        auto file = openRaw(path, 1, 0);
        OpenFileRegistry::registerFile(*file);
        return file;
    }
};

TEST_F(OpenFileRegistryTest, RegisteringTwiceAddsOneEntry)
{
    const QString path = write("once.raw", QByteArray(8, '\0'));
    auto file = openRaw(path, 2, 0);
    const int before = OpenFileRegistry::entryCount();
    OpenFileRegistry::registerFile(*file);
    OpenFileRegistry::registerFile(*file);
    EXPECT_EQ(OpenFileRegistry::entryCount(), before + 1);
    // A file that no shared_ptr owns cannot be registered.
    TAudioFile loose;
    EXPECT_THROW(OpenFileRegistry::registerFile(loose), std::bad_weak_ptr);
    EXPECT_FALSE(loose.registered);
}

TEST_F(OpenFileRegistryTest, FindsFilesByTheirPathUntilTheLastOwnerLetsGo)
{
    QDir().mkpath(m_folder.filePath("Audio"));
    const QString path = write("Audio/take.wav", QByteArray(8, '\0'));
    OpenFileRegistry::purgeRegistry(); // what earlier tests left behind
    auto file = registered(path);
    EXPECT_EQ(OpenFileRegistry::findOpenFile(path), file);
    // The same file by another spelling of its path.
    EXPECT_EQ(OpenFileRegistry::findOpenFile(m_folder.filePath("Audio/../Audio/./take.wav")), file);
    // Letter case makes another file on this platform.
    EXPECT_EQ(OpenFileRegistry::findOpenFile(m_folder.filePath("audio/TAKE.WAV")), nullptr);
    EXPECT_TRUE(OpenFileRegistry::allOpenFiles().contains(file));
    EXPECT_FALSE(OpenFileRegistry::isFileNotOpen(path));
    const int entries = OpenFileRegistry::entryCount();
    file.reset();
    // Gone before the purge, and the entry stays until it.
    EXPECT_EQ(OpenFileRegistry::findOpenFile(path), nullptr);
    EXPECT_TRUE(OpenFileRegistry::isFileNotOpen(path));
    EXPECT_EQ(OpenFileRegistry::entryCount(), entries);
    OpenFileRegistry::purgeRegistry();
    EXPECT_EQ(OpenFileRegistry::entryCount(), entries - 1);
}

TEST_F(OpenFileRegistryTest, ALookupHoldingTheLastReferenceDoesNotDeadlock)
{
    const QString path = write("race.raw", QByteArray(8, '\0'));
    // Another thread lets go of the file while lookups run: whichever side
    // drops the last reference runs the destructor, which takes the
    // registry's mutex to mark the purge.
    for (int round = 0; round < 200; ++round) {
        auto file = registered(path);
        QThread* releaser = QThread::create([&file] { file.reset(); });
        releaser->start();
        for (int i = 0; i < 5; ++i)
            OpenFileRegistry::findOpenFile(path);
        releaser->wait();
        delete releaser;
    }
    OpenFileRegistry::purgeRegistry();
    EXPECT_EQ(OpenFileRegistry::findOpenFile(path), nullptr);
}

} // namespace
