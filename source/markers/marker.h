#pragma once

// TMarker: a named, typed position in the timeline of an audio file or a
// montage. Markers are shared between document versions, undo snapshots and
// streaming threads, so they change only by copy-on-write: a marker node
// that others hold is copied before a change (the sequence does that), and
// its data block, which copies of the node share, is copied by every setter
// (detachData). Both counts are atomic; a shared node or block is never
// written.

#include "audio_types/model_tree/tree_node.h"
#include "foundation/archives/archive_key.h"
#include "source/shared/ref_counted.h"
#include "source/shared/retain_ptr.h"
#include "source/shared/rich_hash_map.h"

#include <QtCore/QString>

#include <atomic>
#include <cstdint>

class TArchiveDeserializer;
class TArchiveSerializer;

// Marker ids: process-wide unique, kept in files; 0 = no marker.
using TMarkerId = int64_t;

// Older montage files bind markers to clips by the clip's index in the file
// ("cid"); a montage reader collects them by marker uid and turns them into
// clip ids once every clip is known (TMarkerSequence::remapClipIds).
using TMarkerClipIndexes = TRichHashMap<TMarkerId, int32_t>;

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

inline constexpr uint32_t kEndMarkerTypes = 0x15288; // 3, 7, 9, 12, 14 and 16
inline constexpr uint32_t kTitleMarkerTypes = 0x3C; // 2 to 5
// Generic, Loop Start and End, Region Start and End.
inline constexpr uint32_t kDefaultMarkerTypeMask = 6337;
constexpr uint32_t DefaultMarkerTypeMask() noexcept
{
    return kDefaultMarkerTypeMask;
}

// Flag bits.
inline constexpr int32_t kMarkerLocked = 0x2;
inline constexpr int32_t kMarkerBoundToClipEnd = 0x200;
inline constexpr int32_t kMarkerBoundToSource = 0x800;
inline constexpr int32_t kMarkerUnpaired = 0x1000;

// How a clip-bound marker follows its clip.
enum class EMarkerBinding : int32_t {
    ClipStart = 1,
    ClipEnd = 2,
    Source = 3,
    Automatic = 100, // bindToClip only: chosen from the positions
};

// What a clip-bound marker needs to know of its clip: first and last frame
// in the montage (inclusive) and the source frame the clip begins at.
struct TClipPosition
{
    int64_t id = 0;
    int64_t start = 0;
    int64_t end = 0;
    int64_t sourceOffset = 0;
};

// Looks a clip up by id in the montage's current model; null when absent.
class IClipLookup
{
public:
    virtual const TClipPosition* findClip(int64_t clipId) const = 0;

protected:
    ~IClipLookup() = default;
};

// The translated name ("Generic" … "Correction End"); empty outside 0 to 16.
QString MarkerTypeName(int32_t type);
// The type that closes or opens the range of the type; -1 for none.
int32_t PartnerMarkerType(int32_t type);
// 0 region, 1 loop, 2 title, 3 exclusion, 4 error, 5 correction; -1 none.
int32_t MarkerRangeKind(int32_t type);
// ORs the types that belong with the type (its pair, or the title family).
void AddMarkerTypeFamily(uint32_t& mask, int32_t type);
// Whether a marker of addedType may stand at the position of one of
// existingType.
bool MarkerTypesCanCoexist(int32_t existingType, int32_t addedType);
// The meta type of marker ids (name "TMarkerId"), registered once.
int RegisterMarkerIdMetaType();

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

    // The process-wide block of default markers, never freed; its uid is
    // made once.
    static TMarkerData* defaultBlock();

    // All fields but the count.
    bool operator==(const TMarkerData& other) const;

    // The stored record of the block, as a section under the key.
    void writeRecord(TArchiveSerializer& writer, TArchiveKey key) const;
    // False, and nothing changed, when the section is absent. A record
    // without uid gets a fresh one; a type outside 0 to 16 reads as Generic.
    // An older clip index goes to clipIndexes when given.
    bool readRecord(TArchiveDeserializer& reader, TArchiveKey key, TMarkerClipIndexes* clipIndexes = nullptr);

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

class TMarker : public TItemNode<5>, public TRefCounted<TAtomicReferenceCounter>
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
    // Shares the block (position 0): the process-wide default block for
    // TMarker::empty, a snapshot's block for restored markers.
    explicit TMarker(TMarkerData* sharedData);
    // Shares the block and copies the timeline position.
    TMarker(const TMarker& other);
    TMarker(const TMarker& other, ECopyMode mode);
    TMarker& operator=(const TMarker&) = delete;
    ~TMarker() override;

    // The process-wide empty marker on the default block, never freed.
    static TMarker* empty();

    std::string typeName() const override { return "class TMarker"; }
    int64_t objectId() const override { return id(); }
    // The one node a marker refers to: its clip (0 when not bound).
    TFlexVector<int64_t> referencedNodeIds() const;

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
    int64_t tid() const { return m_data->tid; }
    int64_t clipId() const { return m_data->clipId; }
    int64_t relativeOffset() const { return m_data->relativeOffset; }
    bool isLocked() const { return (m_data->flags & kMarkerLocked) != 0; }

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
    void setTid(int64_t tid);
    // The clip only; binding mode and offset stay.
    void setClipId(int64_t clipId);
    void setRelativeOffset(int64_t offset);
    // The name of this marker alone, for changing.
    QString& writableName();

    // Replaces a shared data block by a private copy.
    void detachData();
    // False for Temporary markers, and for error and correction markers
    // while SaveErrorMarkers is off.
    bool isPersistent() const;

    // Clip binding (montages).
    bool isClipBound() const { return m_data->clipId != 0; }
    EMarkerBinding bindingMode() const;
    void bindToClipStart();
    void bindToClipEnd();
    void bindToSource();
    // Automatic: start when the clip starts at or after the marker, source
    // when the marker lies before the clip's end + 1, end otherwise.
    void bindToClip(const TClipPosition& clip, EMarkerBinding mode, bool recompute);
    // With no clip the timeline position; never negative.
    int64_t positionIn(const TClipPosition* clip) const;
    // positionIn with a clip, else the stored position.
    int64_t resolvedPosition(const TClipPosition* clip) const;
    void refreshPosition(const TClipPosition* clip) { m_position = resolvedPosition(clip); }
    // The offset that puts the marker at the position; nothing when the
    // clip is not found.
    void setRelativeFromPosition(const IClipLookup& clips, int64_t position);
    void attachToClip(const TClipPosition* clip);
    void unbind();
    void unbindKeepingPosition();

    // "[", "]" with a six-per-em space, or "~" by binding; empty unbound.
    const QString& displayPrefix() const;
    QString displayName() const { return displayPrefix() + name(); }

    // -1, 1, or the other's type minus this type: the MarkerLess order.
    int32_t compare(const TMarker& other) const;
    // The same timeline position and the same or an equal data block.
    bool operator==(const TMarker& other) const;

    // The stored record with the timeline position; the marker is not changed.
    void writeTo(TArchiveSerializer& writer, TArchiveKey key) const;
    // Whether the record existed; on success the timeline position is the
    // stored one.
    bool readFrom(TArchiveDeserializer& reader, TArchiveKey key, TMarkerClipIndexes* clipIndexes = nullptr);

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

// New markers: a plain copy (same uid) or one with a fresh identity.
TRetainPtr<TMarker> CloneMarker(const TMarker& marker);
TRetainPtr<TMarker> CloneMarkerWithNewId(const TMarker& marker);
// Gives the holder a private node (a plain copy) when others hold it too;
// the data block stays shared until a setter detaches it.
void DetachMarker(TRetainPtr<TMarker>& holder);
