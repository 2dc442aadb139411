#pragma once

// AWaveformImageBuilder: what the peak and rainbow builders share: the nine
// levels of points, each in a list of fixed-size buffers; the output (an
// image file the caller opened, or memory); the header; and the end of a
// build, which drops the levels that take no part, writes the level data in
// level order and ends a file with padding and the header.
//
// Level 0 goes out as soon as its buffer is full, so a long build holds only
// the coarser levels (1/8 of the level-0 size and less) in memory. Feeding,
// finishing and preview reads are serialised by the builder's mutex.

#include "source/audio_files/peaks/waveform_image_format.h"

#include <QtCore/QDateTime>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TFile;
class TWaveformImageResourceReference;
template <class T>
class TWaveformImageData;

// What a build records of the settings in force: the rainbow filter value
// and the RMS time.
struct TImageSettingsWord
{
    uint32_t rainbowFilter = 0;
    int32_t rmsMilliseconds = 0;
};

class AWaveformImageBuilder
{
public:
    AWaveformImageBuilder(int32_t kind, int32_t channels, int32_t pointSize, TFile* output,
                          const TImageSettingsWord& settings);
    virtual ~AWaveformImageBuilder();
    AWaveformImageBuilder(const AWaveformImageBuilder&) = delete;
    AWaveformImageBuilder& operator=(const AWaveformImageBuilder&) = delete;

    // Reserves memory for an in-memory build.
    void reserveMemory(int64_t bytes);
    // The level data of an in-memory build; empty with an output file.
    const uint8_t* memoryData() const { return m_memory.data(); }
    // Hands the memory of an in-memory build over (the builder keeps none).
    std::vector<uint8_t> takeMemory();
    const TWaveformImageHeader& header() const { return m_header; }
    // The date the header gets from finish(); invalid gives 0xFFFFFFFF.
    void setAudioDate(const QDateTime& date) { m_audioDate = date; }
    const QDateTime& audioDate() const { return m_audioDate; }
    uint64_t frameTotal() const { return m_total; }
    int32_t channels() const { return m_channels; }
    int32_t kind() const { return m_kind; }

    // The nine levels of the header over the reference's data.
    void attachTo(TWaveformImageData<TPeak>& reference) const;
    void attachTo(TWaveformImageData<TRainbow>& reference) const;

protected:
    struct TBuffer
    {
        std::vector<uint8_t> bytes; // capacity × channels points
        int32_t count = 0;
    };
    struct TLevel
    {
        std::vector<TBuffer> buffers;
        int32_t capacity = 1; // points per buffer
        int64_t written = 0; // points written to the level
    };

    // The slot of the level's next point (all channels): a new zero-filled
    // buffer when the level has none or its last is full.
    uint8_t* nextPointSlot(int level);
    // Counts the point just written into the slot; a full level-0 buffer
    // goes out at once.
    void countPoint(int level);
    void flushLevel(int level);
    // Drops the levels 1..8 without points or with no whole point, writes
    // every level, fills the header and ends a file with padding and header.
    void finishLevels(const QDateTime& date);

    TLevel& level(int index) { return m_levels[size_t(index)]; }
    bool levelHasBuffer(int index) const { return !m_levels[size_t(index)].buffers.empty(); }

    std::mutex m_mutex;
    uint64_t m_total = 0; // frames fed
    bool m_closed = false;
    const int32_t m_kind;
    const int32_t m_channels;
    const int32_t m_pointSize;
    const int32_t m_pointBytes; // channels × point size

private:
    void append(const uint8_t* bytes, int64_t count);

    std::array<TLevel, kWaveformLevels> m_levels;
    TFile* m_output;
    std::vector<uint8_t> m_memory;
    int64_t m_dataSize = 0; // level bytes written
    TImageSettingsWord m_settings;
    TWaveformImageHeader m_header;
    QDateTime m_audioDate;
};

// Bytes per buffer of a level: 128 KiB at level 0, halving per level down to
// 16 KiB from level 3 on.
int32_t ImageLevelBufferBytes(int level);
