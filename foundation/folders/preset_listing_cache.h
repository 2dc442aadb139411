#pragma once

// A process-wide cache of preset-folder listings: the preset system keeps
// the two lists it computed from a scan of a folder under the folder's path,
// and saving a preset or a window layout marks the folder's listing stale.
// Keys compare exactly (UTF-16 code units). Main thread only.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>

using TPresetListing = std::pair<QStringList, QStringList>;

// False for an empty key, a stale key or a key without listing.
bool LookupPresetListing(const QString& key, TPresetListing& listing);
// Inserts or replaces the listing; the key is no longer stale.
void StorePresetListing(const QString& key, const TPresetListing& listing);
// A key with a listing becomes stale (once); a key without one is no
// longer kept as stale.
void InvalidatePresetListing(const QString& key);
void ClearPresetListings();
