#pragma once

// The references from an open audio file to its peak and rainbow image
// files: two peak kinds (0, 1) and two rainbow kinds (2, 3). The audio file
// creates, closes and destroys them; the image code (peaks/) opens, builds
// and maps them.
//
// A reference is empty, building (a build is scheduled or running:
// building is 1 until its end message has run on the main thread), or open
// (data set, building 0). Only the main thread changes a reference, except
// that a running build writes through file and, at its end, sets data and
// the level table before it posts its end message.

#include "source/audio_files/peaks/waveform_image_format.h"
#include "source/shared/inline_array.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class TFile;
class TMemoryMappedFile;

class TWaveformImageResourceReference
{
public:
    TWaveformImageResourceReference();
    virtual ~TWaveformImageResourceReference();
    TWaveformImageResourceReference(const TWaveformImageResourceReference&) = delete;
    TWaveformImageResourceReference& operator=(const TWaveformImageResourceReference&) = delete;

    // Frees an in-memory image, unmaps, clears data; a file is closed, and
    // with deleteFile deleted when closed (unless it is so already). Safe on
    // an empty reference.
    virtual void release(bool deleteFile);
    bool isOpen() const { return data != nullptr && building.load(std::memory_order_acquire) == 0; }

    std::unique_ptr<TFile> file; // the image file, or null (in-memory images)
    std::unique_ptr<TMemoryMappedFile> mapping; // of file
    std::vector<uint8_t> memory; // the level data of an in-memory image
    const uint8_t* data = nullptr; // the mapping's base or memory's data
    std::atomic<int32_t> building{0};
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
    void release(bool deleteFile) override
    {
        TWaveformImageResourceReference::release(deleteFile);
        levels.clear();
    }

    // The nine levels of the header over the image data (levels that do
    // not exist with 0 values); the offsets are taken as 32-bit numbers.
    void setLevels(const TWaveformImageHeader& header, const uint8_t* imageData)
    {
        levels.clear();
        for (int level = 0; level < kWaveformLevels; ++level) {
            TWaveformLevel<T> entry;
            entry.values = int64_t(header.counts[level] * header.channels);
            entry.points = reinterpret_cast<const T*>(imageData + int32_t(uint32_t(header.offsets[level])));
            entry.samplesPerPoint = WaveformSamplesPerPoint(level);
            entry.channels = int32_t(header.channels);
            levels.append(entry);
        }
    }

    TInlineArray<TWaveformLevel<T>, 9> levels;
};

struct TWaveformImageSet
{
    TWaveformImageData<TPeak> peaks[2];
    TWaveformImageData<TRainbow> rainbows[2];
    bool peaksBuildable = true;
    bool rainbowsBuildable = true;

    // The reference of a kind 0 to 3, or null.
    TWaveformImageResourceReference* reference(int kind);
};

struct TImageFilePath
{
    int32_t kind = 0; // 0 to 3
    QString path; // native separators
};

// The open image files of the four references, in kind order.
QList<TImageFilePath> CollectImagePaths(const TWaveformImageSet& images);
// Closes the four references, keeping their files; a reference whose build
// is running stays as it is.
void CloseImages(TWaveformImageSet& images, bool update);
// The image file of one of the four references, or null.
const TFile* ImageFileOfKind(const TWaveformImageSet& images, int kind);
