#include "source/audio_files/segments/audio_file_segment.h"

#include "foundation/containers/object_id.h"

namespace {

intptr_t IdFor(ESegmentIdMode mode, intptr_t current)
{
    switch (mode) {
    case ESegmentIdMode::New:
        return intptr_t(NewUniqueId());
    case ESegmentIdMode::Keep:
        return current;
    default:
        return 0;
    }
}

} // namespace

AAudioFileSegment::AAudioFileSegment(std::shared_ptr<IAudioFile> source, int64_t length)
    : source(std::move(source))
    , length(length)
    , id(intptr_t(NewUniqueId()))
{
}

AAudioFileSegment::AAudioFileSegment(const AAudioFileSegment& other, ESegmentIdMode idMode)
    : auxiliary(other.auxiliary)
    , source(other.source)
    , offset(other.offset)
    , length(other.length)
    , position(other.position)
    , id(IdFor(idMode, other.id))
{
}

AAudioFileSegment::~AAudioFileSegment() = default;

bool AAudioFileSegment::canMerge(const AAudioFileSegment& next) const
{
    if (source != next.source)
        return false;
    return !source || offset + length == next.offset;
}

void AAudioFileSegment::setLength(int64_t n)
{
    length = n;
    auxiliary = {};
}

void AAudioFileSegment::setLengthKeepEnd(int64_t n)
{
    const int64_t cut = length - n;
    offset += cut;
    position += cut;
    length = n;
    auxiliary = {};
}

bool operator==(const AAudioFileSegment& a, const AAudioFileSegment& b)
{
    return a.length == b.length && a.source == b.source && a.offset == b.offset
        && a.sourceChannel() == b.sourceChannel();
}

TAudioFileSegment::TAudioFileSegment(std::shared_ptr<IAudioFile> source, int64_t length, int32_t channel)
    : AAudioFileSegment(std::move(source), length)
    , m_channel(channel)
{
}

TAudioFileSegment::TAudioFileSegment(const TAudioFileSegment& other, ESegmentIdMode idMode)
    : AAudioFileSegment(other, idMode)
    , m_channel(other.m_channel)
{
}

bool TAudioFileSegment::canMerge(const AAudioFileSegment& next) const
{
    return AAudioFileSegment::canMerge(next) && next.sourceChannel() == m_channel;
}

AAudioFileSegment* TAudioFileSegment::clone(ESegmentIdMode idMode) const
{
    return new TAudioFileSegment(*this, idMode);
}

TSilenceSegment::TSilenceSegment(int64_t length)
    : AAudioFileSegment(nullptr, length)
{
}

TSilenceSegment::TSilenceSegment(const TSilenceSegment& other, ESegmentIdMode idMode)
    : AAudioFileSegment(other, idMode)
{
}

AAudioFileSegment* TSilenceSegment::clone(ESegmentIdMode idMode) const
{
    return new TSilenceSegment(*this, idMode);
}
