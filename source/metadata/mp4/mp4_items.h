#pragma once

// MP4 metadata items and the ID3v2 tag the rest of the program keeps: the
// codec layer hands over the items of a file it read (key, payload of the
// item's data box) and gets an "id3 " chunk; before it writes a file it
// gets the items of the list's ID3v2 tag (key, text or picture bytes). The
// table of item keys and frame ids is built once on first use, safe against
// two threads, and only read afterwards. A key's "©" is the byte 0xA9.

#include "source/metadata/id3/id3_tag_model.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <utility>

using TMp4ItemList = QList<std::pair<QByteArray, QByteArray>>;

// The item key of a frame id; empty when it has none.
QByteArray Id3FrameIdToMp4Item(const QByteArray& frameId);
// The frame id of an item key ("ISRC" for the free-form ISRC item); empty
// when it has none.
QByteArray Mp4ItemToId3FrameId(const QByteArray& itemKey);

// Empty, or a list of one "id3 " chunk. Unknown keys, empty data and
// payloads of the wrong length are passed over.
QByteArray Mp4ItemsToId3Chunk(const TMp4ItemList& items);
// The items of the ID3v2 tags in the chunk list.
TMp4ItemList Id3TagToMp4Items(const QByteArray& list);
// Text items sorted by key, then one "covr" per picture.
TMp4ItemList Id3TagModelToMp4Items(const TId3TagModel& model);
