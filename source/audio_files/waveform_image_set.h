#pragma once

// The references from an open audio file to its peak and rainbow image
// files: two peak kinds (0, 1) and two rainbow kinds (2, 3). The audio file
// creates, closes and destroys them; the image files fill them.

#include "source/shared/inline_array.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

class TFile;
struct TPeak;
struct TRainbow;

class TWaveformImageResourceReference
{
public:
    TWaveformImageResourceReference();
    virtual ~TWaveformImageResourceReference();
    TWaveformImageResourceReference(const TWaveformImageResourceReference&) = delete;
    TWaveformImageResourceReference& operator=(const TWaveformImageResourceReference&) = delete;

    // Closes the image file; update tells that the audio changed.
    virtual void release(bool update);

    std::unique_ptr<TFile> file; // the open image file, or null
};

// One level of an image: values, points and the samples each point covers.
template <class T>
struct TWaveformLevel
{
    int64_t values = 0;
    const T* points = nullptr;
    int32_t samplesPerPoint = 0;
    int32_t channels = 0;
};

template <class T>
class TWaveformImageData : public TWaveformImageResourceReference
{
public:
    void release(bool update) override
    {
        TWaveformImageResourceReference::release(update);
        levels.clear();
    }

    TInlineArray<TWaveformLevel<T>, 9> levels;
};

struct TWaveformImageSet
{
    TWaveformImageData<TPeak> peaks[2];
    TWaveformImageData<TRainbow> rainbows[2];
    bool peaksBuildable = true;
    bool rainbowsBuildable = true;
};

struct TImageFilePath
{
    int32_t kind = 0; // 0 to 3
    QString path; // native separators
};

// The open image files of the four references, in kind order.
QList<TImageFilePath> CollectImagePaths(const TWaveformImageSet& images);
// Closes the four references.
void CloseImages(TWaveformImageSet& images, bool update);
// The image file of one of the four references, or null.
const TFile* ImageFileOfKind(const TWaveformImageSet& images, int kind);
