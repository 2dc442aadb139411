#include "source/audio_files/waveform_image_set.h"

#include "foundation/files/file.h"
#include "foundation/files/memory_mapped_file.h"

TWaveformImageResourceReference::TWaveformImageResourceReference() = default;

// The members go in reverse order: the mapping before the file it maps.
TWaveformImageResourceReference::~TWaveformImageResourceReference() = default;

void TWaveformImageResourceReference::release(bool deleteFile)
{
    memory.clear();
    memory.shrink_to_fit();
    mapping.reset();
    data = nullptr;
    if (file) {
        if (deleteFile && !file->isTemporary())
            file->setDeleteAfterClose();
        file.reset();
    }
}

TWaveformImageResourceReference* TWaveformImageSet::reference(int kind)
{
    switch (kind) {
    case 0:
    case 1:
        return &peaks[kind];
    case 2:
    case 3:
        return &rainbows[kind - 2];
    default:
        return nullptr;
    }
}

const TFile* ImageFileOfKind(const TWaveformImageSet& images, int kind)
{
    switch (kind) {
    case 0:
    case 1:
        return images.peaks[kind].file.get();
    case 2:
    case 3:
        return images.rainbows[kind - 2].file.get();
    default:
        return nullptr;
    }
}

QList<TImageFilePath> CollectImagePaths(const TWaveformImageSet& images)
{
    QList<TImageFilePath> paths;
    for (int kind = 0; kind < 4; ++kind) {
        const TFile* file = ImageFileOfKind(images, kind);
        if (file && file->isOpen())
            paths.append({kind, file->name()});
    }
    return paths;
}

void CloseImages(TWaveformImageSet& images, bool)
{
    // A running build still writes through its reference's file; its end
    // message settles the reference.
    for (auto& peak : images.peaks) {
        if (peak.building.load(std::memory_order_acquire) == 0)
            peak.release(false);
    }
    for (auto& rainbow : images.rainbows) {
        if (rainbow.building.load(std::memory_order_acquire) == 0)
            rainbow.release(false);
    }
}
