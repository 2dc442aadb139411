#pragma once

// Forward walks through the atom tree of MP4 files over a QIODevice: the
// atom header reader in its two variants (navigation and metadata), the
// step to the next sibling, and the search for an atom of a type among its
// siblings. Every walk ends at a header it cannot trust: a short read, an
// atom that would end beyond the device, a size below its header, or type
// bytes that are no text.

#include <QtCore/QByteArray>

#include <cstdint>

class QIODevice;

enum class EMp4HeaderRule {
    // Sizes of 64 bits (the marker 1 and the size behind the type) are read.
    Navigation,
    // Sizes of 0, 1 (so no 64-bit size) and with the top bit set are refused.
    Metadata,
};

struct TMp4AtomHeader
{
    QByteArray type; // 4 bytes; empty: no atom here
    uint64_t size = 0; // counts the header
    int32_t headerSize = 8; // 16 with a 64-bit size
    int64_t start = 0; // the device position of the atom's first byte

    bool valid() const { return !type.isEmpty(); }
    int64_t end() const { return start + int64_t(size); }
    int64_t contentStart() const { return start + headerSize; }
};

// Reads the header at the current position and leaves the device behind
// it. The type may begin with 0xA9 (the iTunes text items); any other byte
// of 0x80 or above refuses the header.
TMp4AtomHeader ReadMp4AtomHeader(QIODevice& device, EMp4HeaderRule rule);
// Seeks behind the atom (to its next sibling).
bool SkipMp4Atom(QIODevice& device, const TMp4AtomHeader& header);
// Reads headers from the current position until one has the type, skipping
// the others; stops at end (the device's size for -1). On a match the
// device stands behind the header (behind the whole atom with skip).
bool FindMp4Atom(QIODevice& device, const char* type, EMp4HeaderRule rule, int64_t end = -1,
                 TMp4AtomHeader* found = nullptr, bool skip = false);

// Big-endian numbers of a byte array; 0 when the bytes are not there.
uint32_t Mp4U32(const QByteArray& bytes, qsizetype offset);
uint64_t Mp4U64(const QByteArray& bytes, qsizetype offset);
uint16_t Mp4U16(const QByteArray& bytes, qsizetype offset);
// The three bytes of the major brand behind "ftyp", lower-cased: empty when
// the file does not start with a readable "ftyp".
QByteArray Mp4MajorBrandPrefix(QIODevice& device);
