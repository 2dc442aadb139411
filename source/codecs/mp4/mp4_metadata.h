#pragma once

// The tags of MP4 files in the iTunes "udta" / "meta" / "ilst" atoms (3GPP
// files: the asset atoms of "udta"): reading them into an ordered item list,
// building a new "udta" block from such a list, and rewriting a finished
// file so that its movie atom carries the new block. The item list is the
// exchange form with the metadata layer.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <utility>

class QIODevice;

// Pairs of the 4-byte item key as it stands in the file ("\xA9nam", "trkn",
// "covr", "ISRC" for the free-form ISRC item) and the item's payload.
using TMp4ItemList = QList<std::pair<QByteArray, QByteArray>>;

// The items of a file; whatever cannot be read ends the list early.
TMp4ItemList ReadMp4Items(QIODevice& device);
// The same from a path; empty when the file cannot be opened.
TMp4ItemList ReadMp4ItemsFromPath(const QString& path);

// The "udta" block of the items ("udta", "meta", "hdlr" of "mdir", "ilst");
// empty for an empty list. Covers that are neither PNG nor JFIF are left
// out.
QByteArray BuildMp4TagBlock(const TMp4ItemList& items);

// Rewrites the finished file at path with the block of the items in place
// of its movie atom's "udta" (appended when it has none), through a new file
// at tempPath that replaces the original in one step. When the movie atom
// precedes the media data, the chunk offsets of every track move with it.
// False, with the original file unchanged and the new one removed, when the
// file cannot be opened or read, its atoms cannot be walked, an offset
// would not fit its table, or the new file cannot be written or put in
// place.
bool WriteMp4Items(const QString& path, const QString& tempPath, const TMp4ItemList& items);
