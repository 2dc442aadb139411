#pragma once

// Markers in the broadcast formats: the RF64 marker chunk "r64m" (320-byte
// entries with 64-bit positions, a label, a vendor GUID and four user-data
// words, which in the program's own entries carry type, flags, channels and
// links), and the post timers of the "cart" chunk, which are read as markers
// but never written from them here.

#include "source/metadata/chunks/chunk_records.h"
#include "source/markers/editable_markers.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstdint>

inline constexpr int kBwfMarkerEntrySize = 320;

// 0 for no channel selection; otherwise the number of selected channels
// (at most 2) times 64 plus the index of the lowest one.
uint8_t ChannelCodeFromMask(uint64_t mask);
// 0 for 0, every channel for 255; count 1: that channel alone; count 2 (or
// 3): the channel and the next one, as a pair of two or more was written.
uint64_t ChannelMaskFromCode(uint8_t code);

// One "r64m" chunk of the markers saved to files; empty when there is none.
QList<QByteArray> WriteBwfMarkerChunk(const TMarkerSequence& sequence);
// Inserts the markers of the chunk (duplicates dropped as the cue reader
// does); the number inserted.
int ReadBwfMarkerChunk(const TChunkRecord& record, TEditableMarkers& target, bool skipExisting);
// A marker per used post timer: "MRK…" and "EOD…" generic, a usage ending
// in "s" a Region Start, in "e" a Region End. The number inserted.
int ReadCartPostTimers(const TChunkRecord& record, TEditableMarkers& target, bool skipExisting);
