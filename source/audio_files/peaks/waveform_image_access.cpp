#include "source/audio_files/peaks/waveform_image_access.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/open_file_registry.h"
#include "source/audio_files/peaks/image_build_jobs.h"
#include "source/audio_files/peaks/image_file_location.h"
#include "source/audio_files/peaks/rainbow/rainbow_config.h"
#include "source/audio_files/peaks/waveform_preferences.h"
#include "source/audio_files/waveform_image_set.h"
#include "foundation/files/file.h"
#include "foundation/files/memory_mapped_file.h"
#include "foundation/folders/file_operations.h"
#include "foundation/folders/file_times.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"
#include "foundation/system/exception.h"

#include <QtCore/QFileInfo>

#include <set>

namespace {

std::function<QList<TOpenWaveformDocument>()>& DocumentsProvider()
{
    static std::function<QList<TOpenWaveformDocument>()> provider;
    return provider;
}

void LogOpenFailure(const TException& failure)
{
    if (!failure.message.isEmpty())
        qCWarning(LogException).noquote() << failure.message;
}

uint32_t ImageOpenFlags(bool deleteOnClose)
{
    uint32_t flags = EOpenFlag::Create | EOpenFlag::ReadWrite;
    if (deleteOnClose)
        flags |= uint32_t(EOpenFlag::DeleteAfterClose);
    return flags;
}

std::unique_ptr<TFile> CreateTemporaryImageFile(const QString& audioPath)
{
    return std::make_unique<TFile>(GetTemporaryImageFilePath(audioPath),
                                   TFileOpenMode(EOpenFlag::Create | EOpenFlag::ReadWrite | EOpenFlag::DeleteOnClose));
}

void SetLevelsOfKind(TWaveformImageSet& images, int32_t kind, const TWaveformImageHeader& header, const uint8_t* data)
{
    if (IsRainbowImageKind(kind))
        images.rainbows[kind - 2].setLevels(header, data);
    else
        images.peaks[kind].setLevels(header, data);
}

// Maps an existing image file that passes the validity test; false (file
// released, not deleted) when it does not.
bool OpenValidImageFile(TAudioFile& file, TWaveformImageResourceReference& reference, int32_t kind, uint32_t filter)
{
    const QString audioPath = file.diskFile()->path();
    TWaveformImageExpectation expected;
    expected.kind = kind;
    expected.rmsMilliseconds = RmsMilliseconds();
    expected.rainbowFilter = filter;
    expected.channels = file.channelCount();
    expected.frames = uint64_t(file.frameCount());
    expected.audioDate = AudioDateOf(LastModified(TPath(audioPath)));
    expected.fileSize = reference.file->size();
    TWaveformImageHeader header;
    if (!reference.file->readTail(&header, false) || !IsValidWaveformImage(header, expected)) {
        reference.release(false);
        return false;
    }
    reference.mapping = std::make_unique<TMemoryMappedFile>(reference.file.get(), 0);
    reference.data = reference.mapping->base();
    SetLevelsOfKind(file.images(), kind, header, reference.data);
    return true;
}

// Where a new image goes: the creation place, else a temporary file.
std::unique_ptr<TFile> CreateImageFile(const QString& audioPath, int32_t kind, bool deleteOnClose)
{
    try {
        const QString path = GetImageFilePath(audioPath, kind, kImagePathCreate);
        if (path.isEmpty())
            return CreateTemporaryImageFile(audioPath);
        CreateDirectoryWithMessage(TPath::parentPath(TPath(path).text()), true);
        if (PathExists(TPath(path), kPathFile))
            SetReadOnly(TPath(path), false);
        return std::make_unique<TFile>(path, TFileOpenMode(ImageOpenFlags(deleteOnClose)));
    } catch (const TException&) {
        // A place that cannot be written: the image lives as long as the audio file.
        return CreateTemporaryImageFile(audioPath);
    }
}

} // namespace

int32_t OpenWaveformImage(TAudioFile& file, int32_t kind, IWaveformAudioObject* document, bool deleteOnClose,
                          bool force)
{
    TWaveformImageSet& images = file.images();
    TWaveformImageResourceReference* reference = images.reference(kind);
    if (!reference)
        return -1;
    const bool rainbow = IsRainbowImageKind(kind);
    const uint32_t filter = RainbowFilterFor(document);
    if (reference->isOpen()) {
        if (!force)
            return 1;
        reference->release(true);
        // The rainbow image of a representation goes with its peaks, unless
        // a build is still writing it.
        if (kind == 0 || kind == 1) {
            TWaveformImageResourceReference* partner = images.reference(kind + 2);
            if (partner->building.load(std::memory_order_acquire) == 0)
                partner->release(true);
        }
    }
    if (file.frameCount() < kFramesPerPeak)
        return 1;
    if (!file.diskFile() && !file.memoryFile())
        return -1;
    bool& buildable = rainbow ? images.rainbowsBuildable : images.peaksBuildable;
    if (!buildable) {
        if (!force)
            return -1;
        buildable = true;
    }
    if (reference->building.load(std::memory_order_acquire) != 0)
        return 0;
    const TImageSettingsWord settings{filter, RmsMilliseconds()};
    if (file.frameCount() < kInMemoryImageFrames || file.memoryFile() || !file.diskFile())
        return BuildImageInMemory(file, kind, settings);

    const QString audioPath = file.diskFile()->path();
    try {
        if (file.diskFile()->isTemporary()) {
            try {
                reference->file = CreateTemporaryImageFile(audioPath);
            } catch (const TException& failure) {
                LogOpenFailure(failure);
                return -1;
            }
        } else {
            const QString existing = GetImageFilePath(audioPath, kind, kImagePathExisting);
            if (!existing.isEmpty()) {
                uint32_t flags = EOpenFlag::Read | EOpenFlag::ShareRead;
                if (deleteOnClose)
                    flags |= uint32_t(EOpenFlag::DeleteAfterClose);
                try {
                    reference->file = std::make_unique<TFile>(existing, TFileOpenMode(flags));
                } catch (const TException& failure) {
                    reference->file.reset();
                    LogOpenFailure(failure);
                    return -1;
                }
                if (OpenValidImageFile(file, *reference, kind, filter))
                    return 1;
            }
            reference->file = CreateImageFile(audioPath, kind, deleteOnClose);
        }
        const TImageFileTaskArgs job(file.shared_from_this(), document, kind, settings);
        AsyncBuildImageFile(job);
        return 0;
    } catch (const TException& failure) {
        LogOpenFailure(failure);
    } catch (...) {
    }
    reference->release(true);
    return -1;
}

int32_t EnsureWaveformImage(IWaveformAudioObject* document, TAudioFile& file, int32_t kind)
{
    TWaveformImageResourceReference* reference = file.images().reference(kind);
    if (!reference)
        return 3;
    if (reference->isOpen() || file.frameCount() < kFramesPerPeak)
        return 0;
    switch (OpenWaveformImage(file, kind, document, false, false)) {
    case 1:
        return 0;
    case 0:
        return 1;
    default:
        if (IsRainbowImageKind(kind))
            file.images().rainbowsBuildable = false;
        else
            file.images().peaksBuildable = false;
        return 3;
    }
}

void ReleaseWaveformImages(TWaveformImageSet& images, bool deleteFiles)
{
    for (int kind = 0; kind < kWaveformImageKinds; ++kind)
        images.reference(kind)->release(deleteFiles);
}

QList<TImageFileOfFamily> CollectWaveformImagePaths(const TWaveformImageSet& images)
{
    QList<TImageFileOfFamily> paths;
    for (int kind = 0; kind < kWaveformImageKinds; ++kind) {
        const TFile* file = ImageFileOfKind(images, kind);
        if (file && PathExists(TPath(file->path()), kPathFile))
            paths.append({int32_t(ImageFamilyOfKind(kind)), TPath(file->path()).toNativeText()});
    }
    return paths;
}

void UpdateImageFileDate(int32_t family, const QString& imagePath, const QString& audioPath,
                         const QDateTime& audioDate)
{
    try {
        const QDateTime date = audioDate.isValid() ? audioDate : LastModified(TPath(audioPath));
        UpdateImageFileHeaderDate(TPath(imagePath).toSystemPath(), family, date);
    } catch (...) {
        // An image that keeps its old date is rebuilt at its next open.
    }
}

void StampImageFileDate(int32_t kind, const QString& imagePath, const QString& audioPath,
                        const QDateTime& audioModified)
{
    UpdateImageFileDate(ImageFamilyOfKind(kind), imagePath, audioPath, audioModified);
}

void RefreshAudioFileDisplays()
{
    for (const std::shared_ptr<TAudioFile>& file : OpenFileRegistry::allOpenFiles())
        NotifyDocumentsOfImageChange(file.get(), -1.0f, true);
}

void SetOpenWaveformDocumentsProvider(std::function<QList<TOpenWaveformDocument>()> provider)
{
    DocumentsProvider() = std::move(provider);
}

void RebuildOpenPeakImages()
{
    if (!DocumentsProvider())
        return;
    for (const TOpenWaveformDocument& entry : DocumentsProvider()()) {
        std::set<int32_t> kinds;
        if (entry.hasMainControl)
            kinds.insert(entry.mainMidSide ? 1 : 0);
        if (entry.hasOverviewControl)
            kinds.insert(entry.overviewMidSide ? 1 : 0);
        for (const int32_t kind : kinds) {
            for (const std::shared_ptr<TAudioFile>& file : entry.files)
                OpenWaveformImage(*file, kind, entry.document, false, true);
        }
    }
}

void RebuildOpenRainbowImages()
{
    if (!DocumentsProvider())
        return;
    std::set<const TAudioFile*> seen;
    for (const TOpenWaveformDocument& entry : DocumentsProvider()()) {
        bool unseen = false;
        for (const std::shared_ptr<TAudioFile>& file : entry.files) {
            const TWaveformImageSet& images = file->images();
            const bool hasRainbow = images.rainbows[0].isOpen() || images.rainbows[1].isOpen();
            if (hasRainbow && seen.insert(file.get()).second)
                unseen = true;
        }
        if (!unseen)
            continue;
        std::set<int32_t> kinds;
        if (entry.hasMainControl)
            kinds.insert(entry.mainMidSide ? 3 : 2);
        if (entry.hasOverviewControl)
            kinds.insert(entry.overviewMidSide ? 3 : 2);
        for (const int32_t kind : kinds) {
            for (const std::shared_ptr<TAudioFile>& file : entry.files)
                OpenWaveformImage(*file, kind, entry.document, false, true);
        }
    }
}
