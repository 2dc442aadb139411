#pragma once

// TMarker: a named, typed position in the timeline of an audio file or a
// montage. Markers are shared between document versions, undo snapshots and
// streaming threads, so they change only by copy-on-write: a marker node
// that others hold is copied before a change (the sequence does that), and
// its data block, which copies of the node share, is copied by every setter
// (detachData). Both counts are atomic; a shared node or block is never
// written.

#include "source/shared/ref_counted.h"

#include <QtCore/QString>

#include <atomic>
#include <cstdint>

// Marker ids: process-wide unique, kept in files; 0 = no marker.
using TMarkerId = int64_t;

enum EMarkerType : int32_t {
    kMarkerGeneric = 0,
    kMarkerTemporary = 1,
    kMarkerTitleStart = 2,
    kMarkerTitleEnd = 3,
    kMarkerTitleSplice = 4,
    kMarkerTitleIndex = 5,
    kMarkerLoopStart = 6,
    kMarkerLoopEnd = 7,
    kMarkerExclusionStart = 8,
    kMarkerExclusionEnd = 9,
    kMarkerPlaybackStart = 10,
    kMarkerRegionStart = 11,
    kMarkerRegionEnd = 12,
    kMarkerErrorStart = 13,
    kMarkerErrorEnd = 14,
    kMarkerCorrectionStart = 15,
    kMarkerCorrectionEnd = 16,
};
inline constexpr int32_t kMarkerTypeCount = 17;

// Type masks have bit n for type n.
constexpr uint32_t MarkerTypeBit(int32_t type) noexcept
{
    return type >= 0 && type < 32 ? uint32_t(1) << type : 0;
}
// 2, 4, 6, 8, 11, 13 and 15: a Title Splice counts as a start.
inline constexpr uint32_t kStartMarkerTypes = 0xA954;

// Flag bits.
inline constexpr int32_t kMarkerLocked = 0x2;

// The translated name ("Generic" … "Correction End"); empty outside 0 to 16.
QString MarkerTypeName(int32_t type);
// The type that closes or opens the range of the type; -1 for none.
int32_t PartnerMarkerType(int32_t type);

// Whether error and correction markers are written into files (the
// audio-file preference "SaveErrorMarkers", off by default), set by its
// settings group on the main thread.
void SetSaveErrorMarkers(bool save);
bool SaveErrorMarkers();

// The shared data block of markers.
class TMarkerData
{
public:
    // Every field zero or empty, uid 0: for a marker about to be read.
    TMarkerData() = default;
    // The values and a fresh uid.
    TMarkerData(const QString& name, const QString& comment, int64_t position, int32_t type, int32_t flags,
                int32_t extra);
    // Every field but the count, which starts at 0.
    TMarkerData(const TMarkerData& other);
    TMarkerData& operator=(const TMarkerData&) = delete;

    // All fields but the count.
    bool operator==(const TMarkerData& other) const;

    std::atomic<int32_t> counter{0}; // markers sharing the block
    int64_t position = 0; // the stored position
    QString name;
    QString comment;
    int32_t type = 0;
    int32_t flags = 0;
    int32_t extra = 0; // kept, copied, compared and stored
    TMarkerId uid = 0;
    TMarkerId lid = 0; // an end marker's start partner
    TMarkerId rid = 0; // a start marker's end partner
    int64_t tid = 0;
    int64_t clipId = 0; // the montage clip the marker is bound to; 0: none
    uint64_t channelMask = 0; // 0: all channels
    int64_t relativeOffset = 0; // from the clip anchor; not stored in files
};

class TMarker : public TRefCounted<TAtomicReferenceCounter>
{
public:
    enum class ECopyMode {
        FreshIdentity = 1, // a new uid and no links
        Plain = 2,
    };

    // An empty block (uid 0), position 0.
    TMarker();
    // A new block of the values with a fresh uid.
    TMarker(const QString& name, const QString& comment, int64_t position, int32_t type, int32_t flags,
            int32_t extra);
    // Shares the block and copies the timeline position.
    TMarker(const TMarker& other);
    TMarker(const TMarker& other, ECopyMode mode);
    TMarker& operator=(const TMarker&) = delete;
    ~TMarker();

    // The timeline position: the one every search, order and display uses.
    int64_t position() const { return m_position; }
    void setTimelinePosition(int64_t position) { m_position = position; }
    // The stored position too, unless the marker is bound to a clip.
    void setPosition(int64_t position);
    void moveBy(int64_t delta) { setPosition(m_position + delta); }

    const TMarkerData& data() const { return *m_data; }
    const QString& name() const { return m_data->name; }
    const QString& comment() const { return m_data->comment; }
    int32_t type() const { return m_data->type; }
    int32_t flags() const { return m_data->flags; }
    int32_t extra() const { return m_data->extra; }
    TMarkerId id() const { return m_data->uid; }
    TMarkerId leftLinkId() const { return m_data->lid; }
    TMarkerId rightLinkId() const { return m_data->rid; }
    uint64_t channelMask() const { return m_data->channelMask; }

    // Each setter detaches the data block first.
    void setName(const QString& name);
    void setComment(const QString& comment);
    void setType(int32_t type);
    void setFlags(int32_t flags);
    void setExtra(int32_t extra);
    void setId(TMarkerId id);
    void setLeftLinkId(TMarkerId id);
    void setRightLinkId(TMarkerId id);
    void setChannelMask(uint64_t mask);
    // The name of this marker alone, for changing.
    QString& writableName();

    // Replaces a shared data block by a private copy.
    void detachData();
    // False for Temporary markers, and for error and correction markers
    // while SaveErrorMarkers is off.
    bool isPersistent() const;

    // The same timeline position and the same or an equal data block.
    bool operator==(const TMarker& other) const;

private:
    static void releaseData(TMarkerData* data) noexcept;

    TMarkerData* m_data;
    int64_t m_position = 0;
};

// The marker order: ascending position; at one position the greater type
// first, so that a range's end comes before the next range's start.
bool MarkerLess(const TMarker& a, const TMarker& b);

// Whether the marker is written into audio files (isPersistent).
bool IsMarkerSavedToFile(const TMarker& marker);
