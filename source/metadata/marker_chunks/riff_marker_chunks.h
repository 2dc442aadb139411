#pragma once

// Markers in WAV files the standard RIFF way: a "cue " chunk with one cue
// point per marker and a "LIST"/"adtl" chunk whose sub-chunks give each cue
// point its label ("labl"), a note with the marker's other attributes
// ("note") and, for a marker that starts a range, the range length
// ("ltxt"/"rgn "). Reading also takes the broadcast marker chunk and the
// cart post timers, in that order. Runs on the thread that opens or saves
// the file.

#include "source/metadata/chunks/chunk_records.h"
#include "source/markers/editable_markers.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

// Whether a position (or range length) fits the 32 bits of a cue point.
bool FitsCuePoint(int64_t position);

// The "cue " chunk and the "LIST"/"adtl" chunk, headers included; empty
// when no marker of the sequence is saved to files. A marker beyond 32 bits
// is left out (the broadcast marker chunk holds it), and so is the partner
// of a range longer than 32 bits from the start's note and range length.
// Labels escape line breaks (EscapeLabelText).
QList<QByteArray> WriteRiffMarkerChunks(const TMarkerSequence& sequence);

// Reads the markers of every "cue ", then "r64m", then "cart" record into
// the target and removes those records (and "adtl" lists left empty). A
// marker that duplicates one of the target (type, position and name), or
// with skipExisting any marker of the same type at its position, is dropped.
void ReadMarkerChunks(TChunkRecords& records, TEditableMarkers& target, bool skipExisting);
// The markers of one "cue " record; the number inserted.
int ReadCuePoints(const TChunkRecord& cue, TEditableMarkers& target, QList<TChunkRecord>& records,
                  bool& listRemoved, bool skipExisting);
// Applies the label, note and range length of the cue id to the marker,
// taking those sub-chunks out of the lists; the partner the note or the
// range made, or null. A label whose cue point has the program's note
// ("type") has its line breaks unescaped.
TRetainPtr<TMarker> ReadAssociatedData(TMarker& marker, uint32_t cueId, QList<TChunkRecord>& records,
                                       bool& listRemoved);
// "[t-start]" 2, "[t-end]" 3, "[t-splice]" 4, "[t-index]" 5, anywhere in the
// label in any letter case, the first that occurs: the type, and every
// occurrence taken out of the label.
bool TakeMarkerTypePrefix(QString& label, int32_t& type);
// A copy of the record at index, which leaves the list.
TChunkRecord TakeChunkRecord(QList<TChunkRecord>& records, qsizetype index);
