#pragma once

// The links of a segment list: a segment reads a frame range of one channel
// of a source audio file (TAudioFileSegment) or stands for silence
// (TSilenceSegment). Edits split, trim, re-link and clone segments; samples
// are never touched by them.

#include <array>
#include <cstdint>
#include <memory>

class IAudioFile;

// Per-segment records kept for later users; zeroed whenever the range changes.
struct TSegmentAuxiliary
{
    int64_t first = 0;
    int64_t second = 0;
    int32_t value = 0;
    bool operator==(const TSegmentAuxiliary&) const = default;
};

// How clone numbers the copy.
enum class ESegmentIdMode : int32_t {
    Zero = 0,
    New = 1,
    Keep = 2,
};

class AAudioFileSegment
{
public:
    // The source's channel that the segment reads; 0 here.
    virtual int32_t sourceChannel() const { return 0; }
    // Same source (or both none), and the source frames continue into next.
    virtual bool canMerge(const AAudioFileSegment& next) const;
    // Same class, source, range, channel and records; no links.
    virtual AAudioFileSegment* clone(ESegmentIdMode idMode) const = 0;
    virtual ~AAudioFileSegment();

    AAudioFileSegment(const AAudioFileSegment&) = delete;
    AAudioFileSegment& operator=(const AAudioFileSegment&) = delete;

    void setLength(int64_t n);
    // Cuts the front away so that n frames are left.
    void setLengthKeepEnd(int64_t n);
    int64_t end() const { return position + length; }
    int64_t lastFrame() const { return position + length - 1; }

    // Length, source, offset and channel; position and id do not count.
    friend bool operator==(const AAudioFileSegment& a, const AAudioFileSegment& b);

    std::array<TSegmentAuxiliary, 6> auxiliary{};
    std::shared_ptr<IAudioFile> source; // empty for silence
    int64_t offset = 0; // first source frame read
    int64_t length = 0;
    int64_t position = 0; // first frame in the list
    intptr_t id;
    AAudioFileSegment* next = nullptr;
    AAudioFileSegment* previous = nullptr;

protected:
    AAudioFileSegment(std::shared_ptr<IAudioFile> source, int64_t length);
    // For clone: everything but the links; the id by the mode.
    AAudioFileSegment(const AAudioFileSegment& other, ESegmentIdMode idMode);
};

class TAudioFileSegment final : public AAudioFileSegment
{
public:
    TAudioFileSegment(std::shared_ptr<IAudioFile> source, int64_t length, int32_t channel);

    int32_t sourceChannel() const override { return m_channel; }
    bool canMerge(const AAudioFileSegment& next) const override;
    AAudioFileSegment* clone(ESegmentIdMode idMode) const override;

private:
    TAudioFileSegment(const TAudioFileSegment& other, ESegmentIdMode idMode);

    int32_t m_channel;
};

class TSilenceSegment final : public AAudioFileSegment
{
public:
    explicit TSilenceSegment(int64_t length);

    AAudioFileSegment* clone(ESegmentIdMode idMode) const override;

private:
    TSilenceSegment(const TSilenceSegment& other, ESegmentIdMode idMode);
};
