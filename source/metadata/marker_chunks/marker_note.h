#pragma once

// The note text of a WAV cue point: everything of a marker that the cue
// point and its label cannot hold, and the same of the marker that ends its
// range (its partner), as one line of key=value pairs separated by "|"
// ("type=11|Id=77|name2=End|type2=12"). Numbers are decimal ASCII, texts
// UTF-8 with "%", "|", "=" and line breaks (and blanks at their ends)
// written as %25, %7C, %3D, %0A, %0D and %20, so that a text can neither
// add keys of its own nor end the note.

#include "source/markers/marker.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QByteArray>

// The note of the marker and its partner (none: no partner keys).
QByteArray MakeMarkerNoteText(const TMarker& marker, const TMarker* partner);
// Applies the keys of a note to the marker, and the partner keys to the
// partner, which is made (at the marker's position, type 0) by the first
// key that is not a marker key. True when the note held the key "type";
// a note without it is another application's.
bool ApplyMarkerNoteText(const QByteArray& text, TMarker& marker, TRetainPtr<TMarker>& partner);

// A marker name as label text: line breaks as %0A and %0D, so that other
// applications, which end a label at a line break, see it whole; "%" as %25
// only where it would read as one of these codes, so that every other name
// stays plain UTF-8.
QByteArray EscapeLabelText(const QByteArray& utf8);
// Undoes EscapeLabelText (codes in either letter case); for the labels of
// the program's own cue points only.
QByteArray UnescapeLabelText(const QByteArray& text);

// A text of a note or label as bytes up to a zero byte or a line break.
QByteArray ReadMarkerText(const char* bytes, qsizetype maxLength);
// UTF-8 when the bytes are valid UTF-8, else Latin-1.
QString DecodeMarkerText(const QByteArray& bytes);
