#pragma once

// Vorbis comments, the tags of Ogg Vorbis and Opus files: free key=value
// pairs. Inside the program they travel as the byte form of a
// TTagStringList in the metadata of the file properties. Here: the field
// table the tag dialog offers, reading a decoded header's comments,
// preparing a list for writing, and the editMetadata operation of both
// entries.

#include "source/codecs/codec_hooks.h"
#include "foundation/archives/tag_string_list.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <span>
#include <utility>

class IFioOutputStream;
struct TFIO_FileProperties;

// The comment fields with separators, up to and including the end row.
std::span<const TTagFieldRow> VorbisCommentFields();

// The comment key of a generic field name ("title", "artist", ...); empty
// for a name not listed (the comparison is exact).
QByteArray VorbisCommentKey(const char* genericName);

// comments: null-ended array of C strings. Returns the list; with
// properties, a non-empty list also becomes their metadata.
TTagStringList ReadVorbisComments(TFIO_FileProperties* properties, const char* const* comments);

// The tags as the writer adds them, in list order: key and value in UTF-8.
// A TITLE of exactly "%FilePath1%" becomes the output file's name without
// its suffix; with a sink, values holding "%" or "@" get their text
// variables expanded for the output task behind it.
QList<std::pair<QByteArray, QByteArray>> PrepareVorbisCommentsForWriting(const TFIO_FileProperties& properties,
                                                                         IFioOutputStream* sink);

// The editMetadata slot of both entries. Modes: 1 empty test, 2 get a
// generic field, 3 set one, 4 summary, any other the tag dialog.
int32_t EditVorbisComments(intptr_t windowId, TFIO_FileProperties* properties, int32_t mode, const char* field,
                           QString* text);

// The table, then for every key of the list the table lacks (without regard
// to case) a row (key, "s", key) behind one separator, then the end row.
QList<TTagFieldRow> BuildVorbisCommentFieldList(const TTagStringList& list);

// The tag list of a metadata byte form (empty for an empty or broken one).
TTagStringList TagListFromBytes(const QByteArray& bytes);
// One rich-text line per table row the list holds with a value (label
// translated under "File Tag"), then one per remaining key; false when no
// line was written.
bool TagSummaryText(std::span<const TTagFieldRow> fields, const TTagStringList& list, QString& text);
