#pragma once

// TAudioSegmentList: one channel of an edited audio file as an ordered,
// gap-free chain of segments. Lists are shared copy-on-write between
// document versions, the undo history and the readers: a list is changed
// only while its holder has the only reference (detach first). After every
// change positions are consecutive from 0 and no two neighbours could be
// merged. The list owns its segments.

#include "source/audio_files/segments/audio_file_segment.h"
#include "foundation/containers/range.h"
#include "source/shared/ref_counted.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

class IAudioFile;

// A mark of a channel against the file it was opened from.
struct TEditPoint
{
    enum EKind : int32_t {
        ForeignBegins = 0, // material that is not from the base file begins
        BaseResumes = 1, // the base file resumes (or foreign material ends)
        BaseCut = 2, // material of the base file was cut out here
        ForeignBoundary = 3, // between two pieces of foreign material
    };
    int64_t position = 0;
    int32_t kind = 0;
    bool operator==(const TEditPoint&) const = default;
};

class TAudioSegmentList : public TRefCounted<>
{
public:
    using Ptr = TRetainPtr<TAudioSegmentList>;

    TAudioSegmentList() = default;
    ~TAudioSegmentList();
    TAudioSegmentList(const TAudioSegmentList&) = delete;
    TAudioSegmentList& operator=(const TAudioSegmentList&) = delete;

    static Ptr create();
    // The process-wide empty list; never freed, so every writer copies it.
    static Ptr emptySegmentList();
    // Clones of every segment with their ids and positions.
    static Ptr copySegments(const TAudioSegmentList& list);
    // Makes list private: a copy when it is shared (true), else nothing.
    static bool detach(Ptr& list);

    AAudioFileSegment* first() const { return m_first; }
    AAudioFileSegment* last() const { return m_last; }
    int32_t count() const { return m_count; }
    int64_t length() const { return m_last ? m_last->end() : 0; }
    // From from on, the first segment that ends after position; null when none.
    static AAudioFileSegment* findSegment(AAudioFileSegment* from, int64_t position);

    void appendSilence(int64_t n);
    void insertSilence(int64_t position, int64_t n);
    // Takes the segment over; pads with silence up to position first.
    void insertSegment(AAudioFileSegment* segment, int64_t position);
    // Ripple delete of an inclusive range; a range beyond the list is ignored
    // and one that ends beyond it is cut.
    void removeRange(int64_t first, int64_t last);
    // Null for last < first; otherwise a new list (empty when first is at or
    // beyond the length).
    Ptr copyRange(int64_t first, int64_t last) const;
    Ptr cutRange(int64_t first, int64_t last);
    // Ripple insert of the list's segments; the list is taken (copied first
    // when shared).
    void insertList(int64_t position, Ptr list);
    // Replaces as many frames as the list has; the channel keeps its length
    // when the list ends inside it.
    void overwriteList(int64_t position, Ptr list);
    void moveRange(int64_t first, int64_t last, int64_t position);
    // The range becomes silence of the same length, even when it covers the
    // whole list.
    void silenceRange(int64_t first, int64_t last);
    bool removeTrailingSilence();
    void mergeAdjacent();
    void renumber(int64_t start);

    bool usesSource(const IAudioFile* source) const;
    // The greatest frame count among the sources and that source's path.
    int64_t longestSourcePath(QString& path) const;
    // The marks of this channel against the base file.
    QList<TEditPoint> editPoints(const IAudioFile* source) const;

    // Same count, length and pairwise equal segments.
    friend bool operator==(const TAudioSegmentList& a, const TAudioSegmentList& b);

private:
    void linkAfter(AAudioFileSegment* anchor, AAudioFileSegment* segment);
    void linkBefore(AAudioFileSegment* anchor, AAudioFileSegment* segment);
    void unlink(AAudioFileSegment* segment);

    AAudioFileSegment* m_first = nullptr;
    AAudioFileSegment* m_last = nullptr;
    int32_t m_count = 0;
};

// The channels of a document version, one list each (at most six).
using TChannelLists = QList<TAudioSegmentList::Ptr>;

// A new reference to channel i's list, or null.
TAudioSegmentList::Ptr ChannelList(const TChannelLists& lists, int i);
bool AllSameLength(const TChannelLists& lists);
// The first list with the greatest length (the first one when fewer than two).
TAudioSegmentList::Ptr LongestList(const TChannelLists& lists);
// False when there is nothing to do; otherwise (after removing trailing
// silence when asked) pads the shorter lists with silence to the longest.
bool EqualiseLengths(TChannelLists& lists, bool trimTrailingSilence);
bool ChannelListsEqual(const TChannelLists& a, const TChannelLists& b);
