#pragma once

// TMarkerSnapshot: the markers of one undo-history entry, as a persistent
// map from marker uid to the marker's shared data block. A snapshot is
// derived from the previous entry's snapshot and the current list and
// shares with it every bucket, trie node and data block that did not
// change, so an edit of k markers costs about k buckets and their paths.
// Nodes and buckets are never written once shared (path copying); their
// counters are atomic. Built and read on the document's thread.

#include "source/markers/marker_sequence.h"

#include <cstdint>
#include <vector>

struct TMarkerSnapshotBucket;
struct TMarkerSnapshotNode;

class TMarkerSnapshot
{
public:
    static constexpr uint32_t kHistoryBuckets = 1024;

    explicit TMarkerSnapshot(uint32_t bucketCount = kHistoryBuckets);
    // Shares the root.
    TMarkerSnapshot(const TMarkerSnapshot& other);
    TMarkerSnapshot& operator=(const TMarkerSnapshot& other);
    ~TMarkerSnapshot();

    qsizetype count() const;
    uint32_t bucketCount() const { return m_bucketCount; }
    // Nothing when the uid already maps to this block or an equal one.
    void put(TMarkerId uid, const TMarkerData* data);
    void remove(TMarkerId uid);
    // Bucket number ascending, then insertion order within a bucket.
    std::vector<TMarkerId> keys() const;
    // A list of new markers on the snapshot's data blocks, in key order
    // with timeline positions 0: the caller restores positions and order
    // (resetTimelinePositions).
    TRetainPtr<TMarkerSequence> toSequence() const;
    // The previous snapshot brought up to the list; previous is unchanged.
    static TMarkerSnapshot updatedFrom(const TMarkerSnapshot& previous, const TMarkerSequence& markers);

    // The trie itself.
    uint32_t bucketOf(TMarkerId uid) const;
    const TMarkerSnapshotBucket* bucketAt(uint32_t bucket) const;
    // Takes over the reference to the new bucket.
    void setBucket(uint32_t bucket, TMarkerSnapshotBucket* made);
    // Whether the root changed.
    bool removeBucket(uint32_t bucket);
    const TMarkerSnapshotNode* root() const { return m_root; }

private:
    TMarkerSnapshotNode* m_root = nullptr;
    uint32_t m_bucketCount;
};

struct TMarkerSnapshotEntry
{
    TMarkerId uid;
    const TMarkerData* data; // one reference held
};

// One allocation: the header and its entries.
struct TMarkerSnapshotBucket
{
    std::atomic<int32_t> counter;
    int32_t count;
    TMarkerSnapshotEntry* entries() { return reinterpret_cast<TMarkerSnapshotEntry*>(this + 1); }
    const TMarkerSnapshotEntry* entries() const { return reinterpret_cast<const TMarkerSnapshotEntry*>(this + 1); }
};

struct TMarkerSnapshotNode
{
    std::atomic<int32_t> counter{1};
    uint64_t childMask = 0;
    int32_t entryCount = 0; // of the whole snapshot, in the root
    uint8_t height = 0; // 0: the children are buckets
    void* children[32] = {};
};
