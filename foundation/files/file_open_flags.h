#pragma once

// The file object's open flags: a 32-bit word packed into three bytes, and
// the create-file parameters derived from them. The parameters keep the
// numbering of the Windows create-file call (access, share mode, creation
// disposition, flags and attributes); the file object maps them onto open(2).

#include <array>
#include <cstdint>

// Input bits of the open-flags word.
enum EFileOpenFlag : uint32_t {
    kOpenFlagRead = 0x2,
    kOpenFlagWrite = 0x4,
    kOpenFlagReadWrite = 0x8, // read and write whatever kOpenFlagRead and kOpenFlagWrite say
    kOpenFlagShareWriteOnly = 0x10,
    kOpenFlagCreateNew = 0x20, // with kOpenFlagCreateAlways: open existing
    kOpenFlagCreateAlways = 0x40,
    kOpenFlagExisting = 0x80, // wins over kOpenFlagCreateNew and kOpenFlagCreateAlways
    kOpenFlagDeleteOnClose = 0x200,
    kOpenFlagTemporary = 0x2000000,
    kOpenFlagHidden = 0x4000000,
    kOpenFlagRandomAccess = 0x10000000,
    kOpenFlagSequentialScan = 0x20000000,
};

// Byte 0: bits 0x2 to 0x100; byte 1: 0x200, 0x400, 0x2000, 0x8000, 0x10000,
// 0x20000, 0x40000, 0x100000; byte 2: 0x200000, 0x2000000, 0x4000000,
// 0x10000000, 0x20000000. Bits the file object alone reads are kept too.
using TPackedFileOpenFlags = std::array<uint8_t, 3>;

// Create-file parameters.
enum ECreateFileParameter : uint32_t {
    kGenericRead = 0x80000000u,
    kGenericWrite = 0x40000000u,
    kShareRead = 0x1,
    kShareWrite = 0x2,
    kCreateNew = 1,
    kCreateAlways = 2,
    kOpenExisting = 3,
    kAttributeHidden = 0x2,
    kAttributeTemporary = 0x100,
    kFlagDeleteOnClose = 0x04000000u,
    kFlagSequentialScan = 0x08000000u,
    kFlagRandomAccess = 0x10000000u,
};

TPackedFileOpenFlags PackFileOpenFlags(uint32_t flags);
// 0 when no access bit is set (the file object fills in its default first).
uint32_t DesiredAccess(const TPackedFileOpenFlags& packed);
// Read and write sharing, or write sharing only.
uint32_t ShareMode(const TPackedFileOpenFlags& packed);
// 0 when no disposition bit is set.
uint32_t CreationDisposition(const TPackedFileOpenFlags& packed);
uint32_t FlagsAndAttributes(const TPackedFileOpenFlags& packed);
// 0 begin, 1 current, anything else end: SEEK_SET, SEEK_CUR, SEEK_END.
int SeekOrigin(int origin);
