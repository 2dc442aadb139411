#include "dsp/shared_scratch.h"

#include <QtCore/QThreadStorage>

namespace {

constexpr TEightBitDecodeTables MakeDecodeTables()
{
    TEightBitDecodeTables tables{};
    for (int s = -128; s <= 127; ++s)
        tables.fromSigned[std::size_t(s & 255)] = int16_t(s * 256);
    for (int u = 0; u < 256; ++u)
        tables.fromUnsigned[std::size_t(u)] = int16_t(u * 256 - 32768);
    return tables;
}

constexpr TEightBitDecodeTables kDecodeTables = MakeDecodeTables();

} // namespace

TThreadScratchBuffers& ThreadScratchBuffers()
{
    static QThreadStorage<TThreadScratchBuffers*> storage;
    if (!storage.hasLocalData())
        storage.setLocalData(new TThreadScratchBuffers);
    return *storage.localData();
}

TTransformCache::TTransformCache()
{
    const int32_t room[kListCount] = {10, 10, 4, 4};
    for (int32_t i = 0; i < kListCount; ++i)
        m_lists[std::size_t(i)].reserve(std::size_t(room[i]));
}

std::shared_ptr<void> TTransformCache::find(int32_t list, int32_t length) const
{
    if (list < 0 || list >= kListCount)
        return nullptr;
    for (const TCachedTransform& entry : m_lists[std::size_t(list)]) {
        if (entry.length == length)
            return entry.transform;
    }
    return nullptr;
}

void TTransformCache::insert(int32_t list, int32_t length, std::shared_ptr<void> transform)
{
    if (list < 0 || list >= kListCount)
        return;
    for (TCachedTransform& entry : m_lists[std::size_t(list)]) {
        if (entry.length == length) {
            entry.transform = std::move(transform);
            return;
        }
    }
    m_lists[std::size_t(list)].push_back({length, std::move(transform)});
}

TTransformCache& TransformCache()
{
    static TTransformCache cache;
    return cache;
}

const TEightBitDecodeTables& EightBitDecodeTables()
{
    return kDecodeTables;
}
