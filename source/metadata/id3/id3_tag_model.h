#pragma once

// TId3TagModel: one ID3v2 tag sorted by how the program treats its frames:
// frames it knows (rows of the editor's table), frames with editor fields
// of their own (lyrics, the main comment), frames it keeps without knowing
// them, and the pictures. Editing, merging and the MP4 conversion work on
// it. Copies share their maps until one is changed.

#include "source/metadata/id3/id3_tag.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

struct TId3TagModel
{
    Id3FrameMap known; // ids of Id3FrameNames
    Id3FrameMap special; // "USLT", and the main comment after ReadId3TagModel
    Id3FrameMap other; // written back unchanged
    QList<QByteArray> pictures; // "APIC" bodies in tag order
};

TId3TagModel InitId3TagModel();

// Inserts the body ahead of the bodies the id already has.
void PrependId3Frame(Id3FrameMap& map, const QByteArray& id, const QByteArray& body);
// Every frame to known (an id of Id3FrameNames), special ("USLT", "APIC")
// or other; each id keeps the order of its frames.
void SplitId3Frames(const Id3FrameMap& frames, Id3FrameMap& known, Id3FrameMap& special, Id3FrameMap& other);
// The three maps as one, by id; for an id in several maps the special
// frames first, then the known, then the others.
Id3FrameMap JoinId3Frames(const Id3FrameMap& known, const Id3FrameMap& special, const Id3FrameMap& other);

// The model of the tags in the bytes, with an empty placeholder for every
// known id the tag lacks (one more for "TXXX" and "WXXX", ahead of theirs),
// the first comment without description as the main comment in special,
// and the pictures taken out of special.
TId3TagModel ReadId3TagModel(const QByteArray& bytes);
// One version-3 tag; empty when the model has nothing to write.
QByteArray WriteId3TagModel(const TId3TagModel& model);

// Replaces every frame of the id in the tag by one frame of the text (none
// for an empty text) and stores the tag as the list's "id3 " chunk, which
// goes when nothing is left.
void SetId3Frame(const QByteArray& currentTag, QByteArray& list, const QByteArray& id, const QString& text);
// The text of the tag's first "TSRC" frame as UTF-8; empty when none.
QByteArray GetId3Isrc(const QByteArray& tag);
