#include "foundation/folders/preset_listing_cache.h"

#include <QtCore/QList>

#include <algorithm>

namespace {

struct TEntry
{
    QString key;
    TPresetListing listing;
};

// Both lists stay sorted by key.
struct TPresetListingCache
{
    QList<TEntry> entries;
    QStringList stale;
};

TPresetListingCache& Cache()
{
    static TPresetListingCache cache;
    return cache;
}

QList<TEntry>::iterator FindEntry(QList<TEntry>& entries, const QString& key, bool& found)
{
    const auto it = std::lower_bound(entries.begin(), entries.end(), key,
                                     [](const TEntry& entry, const QString& k) { return entry.key < k; });
    found = it != entries.end() && it->key == key;
    return it;
}

QStringList::iterator FindStale(QStringList& stale, const QString& key, bool& found)
{
    const auto it = std::lower_bound(stale.begin(), stale.end(), key);
    found = it != stale.end() && *it == key;
    return it;
}

} // namespace

bool LookupPresetListing(const QString& key, TPresetListing& listing)
{
    if (key.isEmpty())
        return false;
    TPresetListingCache& cache = Cache();
    bool found = false;
    FindStale(cache.stale, key, found);
    if (found)
        return false;
    const auto it = FindEntry(cache.entries, key, found);
    if (!found)
        return false;
    listing = it->listing;
    return true;
}

void StorePresetListing(const QString& key, const TPresetListing& listing)
{
    if (key.isEmpty())
        return;
    TPresetListingCache& cache = Cache();
    bool found = false;
    const auto it = FindEntry(cache.entries, key, found);
    if (found)
        it->listing = listing;
    else
        cache.entries.insert(it, TEntry{key, listing});
    const auto staleIt = FindStale(cache.stale, key, found);
    if (found)
        cache.stale.erase(staleIt);
}

void InvalidatePresetListing(const QString& key)
{
    if (key.isEmpty())
        return;
    TPresetListingCache& cache = Cache();
    bool hasEntry = false;
    FindEntry(cache.entries, key, hasEntry);
    bool isStale = false;
    const auto staleIt = FindStale(cache.stale, key, isStale);
    if (hasEntry && !isStale)
        cache.stale.insert(staleIt, key);
    else if (!hasEntry && isStale)
        cache.stale.erase(staleIt);
}

void ClearPresetListings()
{
    Cache().entries.clear();
}
