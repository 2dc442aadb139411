#include "source/markers/marker_snapshot.h"

#include <algorithm>
#include <new>

// The entries follow the header in the same allocation.
static_assert(sizeof(TMarkerSnapshotBucket) % alignof(TMarkerSnapshotEntry) == 0);

namespace {

uint64_t SnapshotMix(uint64_t k)
{
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ull;
    k ^= k >> 33;
    return k;
}

void SnapshotRetainData(const TMarkerData* data)
{
    const_cast<TMarkerData*>(data)->counter.fetch_add(1);
}

void SnapshotReleaseData(const TMarkerData* data)
{
    if (const_cast<TMarkerData*>(data)->counter.fetch_sub(1) == 1)
        delete data;
}

// The bucket's entries reference their blocks once each.
TMarkerSnapshotBucket* SnapshotNewBucket(int32_t count)
{
    void* memory = ::operator new(sizeof(TMarkerSnapshotBucket) + sizeof(TMarkerSnapshotEntry) * size_t(count));
    auto* bucket = static_cast<TMarkerSnapshotBucket*>(memory);
    new (&bucket->counter) std::atomic<int32_t>(1);
    bucket->count = count;
    return bucket;
}

void SnapshotReleaseBucket(TMarkerSnapshotBucket* bucket)
{
    if (!bucket || bucket->counter.fetch_sub(1) != 1)
        return;
    for (int32_t i = 0; i < bucket->count; ++i)
        SnapshotReleaseData(bucket->entries()[i].data);
    ::operator delete(bucket);
}

void SnapshotReleaseNode(TMarkerSnapshotNode* node)
{
    if (!node || node->counter.fetch_sub(1) != 1)
        return;
    for (int digit = 0; digit < 32; ++digit) {
        if (!(node->childMask & (uint64_t(1) << digit)))
            continue;
        if (node->height == 0)
            SnapshotReleaseBucket(static_cast<TMarkerSnapshotBucket*>(node->children[digit]));
        else
            SnapshotReleaseNode(static_cast<TMarkerSnapshotNode*>(node->children[digit]));
    }
    delete node;
}

// A private copy of a shared node: its children are referenced once more.
TMarkerSnapshotNode* SnapshotCopyNode(const TMarkerSnapshotNode& node)
{
    auto* copy = new TMarkerSnapshotNode();
    copy->childMask = node.childMask;
    copy->entryCount = node.entryCount;
    copy->height = node.height;
    for (int digit = 0; digit < 32; ++digit) {
        copy->children[digit] = node.children[digit];
        if (!(node.childMask & (uint64_t(1) << digit)))
            continue;
        if (node.height == 0)
            static_cast<TMarkerSnapshotBucket*>(node.children[digit])->counter.fetch_add(1);
        else
            static_cast<TMarkerSnapshotNode*>(node.children[digit])->counter.fetch_add(1);
    }
    return copy;
}

// Gives the slot a private node.
void SnapshotMakePrivate(TMarkerSnapshotNode*& slot)
{
    if (slot->counter.load() <= 1)
        return;
    TMarkerSnapshotNode* copy = SnapshotCopyNode(*slot);
    SnapshotReleaseNode(slot);
    slot = copy;
}

bool SnapshotFits(uint32_t bucket, uint8_t height)
{
    const int bits = 5 * (height + 1);
    return bits >= 32 || (bucket >> bits) == 0;
}

int SnapshotDigit(uint32_t bucket, uint8_t height)
{
    return int((bucket >> (5 * height)) & 31);
}

bool SnapshotSameEntries(const TMarkerSnapshotBucket& a, const TMarkerSnapshotBucket& b)
{
    if (a.count != b.count)
        return false;
    for (int32_t i = 0; i < a.count; ++i) {
        const TMarkerSnapshotEntry& x = a.entries()[i];
        const TMarkerSnapshotEntry& y = b.entries()[i];
        if (x.uid != y.uid || (x.data != y.data && !(*x.data == *y.data)))
            return false;
    }
    return true;
}

// A new bucket of the old entries where keep says so, then the added entry.
template <typename Keep>
TMarkerSnapshotBucket* SnapshotRebuild(const TMarkerSnapshotBucket* old, Keep keep, int32_t count,
                                       const TMarkerSnapshotEntry* added)
{
    TMarkerSnapshotBucket* made = SnapshotNewBucket(count);
    int32_t at = 0;
    for (int32_t i = 0; old && i < old->count; ++i) {
        TMarkerSnapshotEntry entry = old->entries()[i];
        if (!keep(entry))
            continue;
        SnapshotRetainData(entry.data);
        new (&made->entries()[at++]) TMarkerSnapshotEntry(entry);
    }
    if (added) {
        SnapshotRetainData(added->data);
        new (&made->entries()[at++]) TMarkerSnapshotEntry(*added);
    }
    made->count = at;
    return made;
}

void SnapshotCollectKeys(const TMarkerSnapshotNode* node, std::vector<TMarkerId>& keys)
{
    for (int digit = 0; digit < 32; ++digit) {
        if (!(node->childMask & (uint64_t(1) << digit)))
            continue;
        if (node->height == 0) {
            const auto* bucket = static_cast<const TMarkerSnapshotBucket*>(node->children[digit]);
            for (int32_t i = 0; i < bucket->count; ++i)
                keys.push_back(bucket->entries()[i].uid);
        } else {
            SnapshotCollectKeys(static_cast<const TMarkerSnapshotNode*>(node->children[digit]), keys);
        }
    }
}

void SnapshotCollectBlocks(const TMarkerSnapshotNode* node, TMarkerSequence& into)
{
    for (int digit = 0; digit < 32; ++digit) {
        if (!(node->childMask & (uint64_t(1) << digit)))
            continue;
        if (node->height == 0) {
            const auto* bucket = static_cast<const TMarkerSnapshotBucket*>(node->children[digit]);
            for (int32_t i = 0; i < bucket->count; ++i)
                into.append(TRetainPtr<TMarker>(new TMarker(const_cast<TMarkerData*>(bucket->entries()[i].data))));
        } else {
            SnapshotCollectBlocks(static_cast<const TMarkerSnapshotNode*>(node->children[digit]), into);
        }
    }
}

} // namespace

TMarkerSnapshot::TMarkerSnapshot(uint32_t bucketCount)
    : m_bucketCount(std::max<uint32_t>(bucketCount, 1))
{
}

TMarkerSnapshot::TMarkerSnapshot(const TMarkerSnapshot& other)
    : m_root(other.m_root)
    , m_bucketCount(other.m_bucketCount)
{
    if (m_root)
        m_root->counter.fetch_add(1);
}

TMarkerSnapshot& TMarkerSnapshot::operator=(const TMarkerSnapshot& other)
{
    if (other.m_root)
        other.m_root->counter.fetch_add(1);
    SnapshotReleaseNode(m_root);
    m_root = other.m_root;
    m_bucketCount = other.m_bucketCount;
    return *this;
}

TMarkerSnapshot::~TMarkerSnapshot()
{
    SnapshotReleaseNode(m_root);
}

qsizetype TMarkerSnapshot::count() const
{
    return m_root ? m_root->entryCount : 0;
}

uint32_t TMarkerSnapshot::bucketOf(TMarkerId uid) const
{
    return uint32_t(SnapshotMix(uint64_t(uid)) % m_bucketCount);
}

const TMarkerSnapshotBucket* TMarkerSnapshot::bucketAt(uint32_t bucket) const
{
    if (!m_root || !SnapshotFits(bucket, m_root->height))
        return nullptr;
    const TMarkerSnapshotNode* node = m_root;
    for (;;) {
        const int digit = SnapshotDigit(bucket, node->height);
        if (!(node->childMask & (uint64_t(1) << digit)))
            return nullptr;
        if (node->height == 0)
            return static_cast<const TMarkerSnapshotBucket*>(node->children[digit]);
        node = static_cast<const TMarkerSnapshotNode*>(node->children[digit]);
    }
}

void TMarkerSnapshot::setBucket(uint32_t bucket, TMarkerSnapshotBucket* made)
{
    if (const TMarkerSnapshotBucket* old = bucketAt(bucket); old && SnapshotSameEntries(*old, *made)) {
        SnapshotReleaseBucket(made);
        return;
    }
    if (!m_root)
        m_root = new TMarkerSnapshotNode();
    while (!SnapshotFits(bucket, m_root->height)) {
        auto* top = new TMarkerSnapshotNode();
        top->height = uint8_t(m_root->height + 1);
        top->entryCount = m_root->entryCount;
        top->children[0] = m_root;
        top->childMask = 1;
        m_root = top; // takes over the reference to the old root
    }
    SnapshotMakePrivate(m_root);
    TMarkerSnapshotNode* node = m_root;
    while (node->height > 0) {
        const int digit = SnapshotDigit(bucket, node->height);
        const uint64_t bit = uint64_t(1) << digit;
        if (!(node->childMask & bit)) {
            auto* child = new TMarkerSnapshotNode();
            child->height = uint8_t(node->height - 1);
            node->children[digit] = child;
            node->childMask |= bit;
        }
        auto*& slot = reinterpret_cast<TMarkerSnapshotNode*&>(node->children[digit]);
        SnapshotMakePrivate(slot);
        node = slot;
    }
    const int digit = SnapshotDigit(bucket, 0);
    const uint64_t bit = uint64_t(1) << digit;
    int32_t oldCount = 0;
    if (node->childMask & bit) {
        auto* old = static_cast<TMarkerSnapshotBucket*>(node->children[digit]);
        oldCount = old->count;
        SnapshotReleaseBucket(old);
    }
    node->children[digit] = made;
    node->childMask |= bit;
    m_root->entryCount += made->count - oldCount;
}

bool TMarkerSnapshot::removeBucket(uint32_t bucket)
{
    const TMarkerSnapshotBucket* existing = bucketAt(bucket);
    if (!existing)
        return false;
    const int32_t removed = existing->count;
    TMarkerSnapshotNode* const before = m_root;
    SnapshotMakePrivate(m_root);
    TMarkerSnapshotNode* node = m_root;
    while (node->height > 0) {
        auto*& slot = reinterpret_cast<TMarkerSnapshotNode*&>(node->children[SnapshotDigit(bucket, node->height)]);
        SnapshotMakePrivate(slot);
        node = slot;
    }
    const int digit = SnapshotDigit(bucket, 0);
    SnapshotReleaseBucket(static_cast<TMarkerSnapshotBucket*>(node->children[digit]));
    node->children[digit] = nullptr;
    node->childMask &= ~(uint64_t(1) << digit);
    m_root->entryCount -= removed;
    return m_root != before;
}

void TMarkerSnapshot::put(TMarkerId uid, const TMarkerData* data)
{
    const uint32_t number = bucketOf(uid);
    const TMarkerSnapshotBucket* old = bucketAt(number);
    const TMarkerSnapshotEntry added{uid, data};
    if (!old) {
        setBucket(number, SnapshotRebuild(nullptr, [](const TMarkerSnapshotEntry&) { return true; }, 1, &added));
        return;
    }
    for (int32_t i = 0; i < old->count; ++i) {
        const TMarkerSnapshotEntry& entry = old->entries()[i];
        if (entry.uid != uid)
            continue;
        if (entry.data == data || *entry.data == *data)
            return;
        TMarkerSnapshotBucket* made = SnapshotRebuild(old, [](const TMarkerSnapshotEntry&) { return true; },
                                                      old->count, nullptr);
        SnapshotReleaseData(made->entries()[i].data);
        SnapshotRetainData(data);
        made->entries()[i].data = data;
        setBucket(number, made);
        return;
    }
    setBucket(number,
              SnapshotRebuild(old, [](const TMarkerSnapshotEntry&) { return true; }, old->count + 1, &added));
}

void TMarkerSnapshot::remove(TMarkerId uid)
{
    const uint32_t number = bucketOf(uid);
    const TMarkerSnapshotBucket* old = bucketAt(number);
    if (!old)
        return;
    const TMarkerSnapshotEntry* end = old->entries() + old->count;
    if (std::find_if(old->entries(), end, [uid](const TMarkerSnapshotEntry& e) { return e.uid == uid; }) == end)
        return;
    if (old->count == 1) {
        removeBucket(number);
        return;
    }
    setBucket(number, SnapshotRebuild(old, [uid](const TMarkerSnapshotEntry& e) { return e.uid != uid; },
                                      old->count - 1, nullptr));
}

std::vector<TMarkerId> TMarkerSnapshot::keys() const
{
    std::vector<TMarkerId> keys;
    keys.reserve(size_t(count()));
    if (m_root)
        SnapshotCollectKeys(m_root, keys);
    return keys;
}

TRetainPtr<TMarkerSequence> TMarkerSnapshot::toSequence() const
{
    TRetainPtr<TMarkerSequence> sequence(new TMarkerSequence(count()));
    if (m_root)
        SnapshotCollectBlocks(m_root, *sequence);
    return sequence;
}

TMarkerSnapshot TMarkerSnapshot::updatedFrom(const TMarkerSnapshot& previous, const TMarkerSequence& markers)
{
    TMarkerSnapshot result(previous);
    std::vector<TMarkerId> before = previous.keys();
    std::sort(before.begin(), before.end());
    std::vector<std::pair<TMarkerId, const TMarkerData*>> now;
    now.reserve(size_t(markers.count()));
    for (const TRetainPtr<TMarker>& marker : markers.markers())
        now.emplace_back(marker->id(), &marker->data());
    // The first marker of a uid wins, as in every look-up by id.
    std::stable_sort(now.begin(), now.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    now.erase(std::unique(now.begin(), now.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
              now.end());

    std::vector<size_t> added;
    std::vector<TMarkerId> removed;
    size_t i = 0;
    size_t j = 0;
    while (i < before.size() || j < now.size()) {
        if (j == now.size() || (i < before.size() && before[i] < now[j].first)) {
            removed.push_back(before[i++]);
        } else if (i == before.size() || now[j].first < before[i]) {
            added.push_back(j++);
        } else {
            result.put(now[j].first, now[j].second); // common
            ++i;
            ++j;
        }
    }
    for (const size_t k : added)
        result.put(now[k].first, now[k].second);
    for (const TMarkerId uid : removed)
        result.remove(uid);
    return result;
}
