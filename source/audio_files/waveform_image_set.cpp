#include "source/audio_files/waveform_image_set.h"

#include "foundation/files/file.h"

TWaveformImageResourceReference::TWaveformImageResourceReference() = default;

TWaveformImageResourceReference::~TWaveformImageResourceReference() = default;

void TWaveformImageResourceReference::release(bool)
{
    file.reset();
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

void CloseImages(TWaveformImageSet& images, bool update)
{
    for (auto& peak : images.peaks)
        peak.release(update);
    for (auto& rainbow : images.rainbows)
        rainbow.release(update);
}
