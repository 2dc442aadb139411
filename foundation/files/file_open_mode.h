#pragma once

// The disk file's open flags: the integer form that callers pass and the
// three-byte set the file keeps (the packing of PackFileOpenFlags: byte 0
// holds 0x2 to 0x100, byte 1 the delete, thread, cache, logging and
// no-throw bits, byte 2 the quiet bit, attributes and hints), and the
// create-file parameters derived from them.

#include "foundation/files/file_open_flags.h"

#include <cstdint>

enum class EOpenFlag : uint32_t {
    Read = 0x2,
    Write = 0x4,
    ReadWrite = 0x8, // the default when none of the three access bits is set
    Create = 0x10, // create, replacing an existing file; without it the file must exist
    ShareRead = 0x20, // the default when no sharing bit and not Exclusive is set
    ShareWrite = 0x40,
    ShareReadWrite = 0x80,
    Exclusive = 0x100, // suppresses the default ShareRead
    DeleteOnClose = 0x200, // truncated at close, deleted when the handle closes
    DeleteAfterClose = 0x400, // truncated at close, deleted after the handle closed
    ThreadSafe = 0x2000, // the file gets its recursive mutex
    ReadAhead = 0x8000, // the file gets a read cache; implies ThreadSafe
    ParallelWrite = 0x10000, // starts the parallel writer; positioned writes stay at the position
    LogAccess = 0x20000, // access lines in "Log.FileSystem"
    NoThrow = 0x40000, // a failed open returns false
    BufferedRead = 0x100000, // small reads through one cached block
    Quiet = 0x200000, // with NoThrow: the failure is not logged
    Temporary = 0x2000000,
    Hidden = 0x4000000,
    RandomAccess = 0x10000000,
    SequentialScan = 0x20000000,
};

constexpr uint32_t operator|(EOpenFlag a, EOpenFlag b) noexcept
{
    return uint32_t(a) | uint32_t(b);
}
constexpr uint32_t operator|(uint32_t a, EOpenFlag b) noexcept
{
    return a | uint32_t(b);
}

class TFileOpenMode
{
public:
    TFileOpenMode() = default;
    // Bits outside the table are ignored.
    TFileOpenMode(uint32_t flags);
    TFileOpenMode(EOpenFlag flag);
    explicit TFileOpenMode(const TPackedFileOpenFlags& bytes);

    bool has(EOpenFlag flag) const noexcept;
    TFileOpenMode& set(EOpenFlag flag, bool on = true) noexcept;
    TFileOpenMode& clear(EOpenFlag flag) noexcept { return set(flag, false); }

    const TPackedFileOpenFlags& bytes() const noexcept { return m_bytes; }
    // Back to the integer form.
    uint32_t toFlags() const noexcept;

    // The open defaults filled in: ReadWrite without an access bit, ShareRead
    // without a sharing bit unless Exclusive; ReadAhead brings ThreadSafe.
    TFileOpenMode withDefaults() const noexcept;

    // Over the 21 used bits; the unused top bits of byte 2 stay as they are.
    TFileOpenMode operator~() const noexcept;
    TFileOpenMode operator&(const TFileOpenMode& other) const noexcept;
    TFileOpenMode operator|(const TFileOpenMode& other) const noexcept;
    bool operator==(const TFileOpenMode& other) const noexcept = default;

private:
    TPackedFileOpenFlags m_bytes{};
};

// The create-file call's parameters, in the numbering of kGenericRead and
// the other ECreateFileParameter values.
struct TCreateFileParameters
{
    uint32_t access = 0;
    uint32_t shareMode = 0;
    uint32_t disposition = 0;
    uint32_t flagsAndAttributes = 0;
    bool operator==(const TCreateFileParameters&) const = default;
};

TFileOpenMode ToOpenMode(uint32_t flags);
// From a mode whose defaults are already filled in (withDefaults).
TCreateFileParameters CreateFileParameters(const TFileOpenMode& mode);
