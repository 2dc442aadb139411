#pragma once

#include <cstdint>

namespace Halvorn::FS {

enum class VolumeKind : int32_t {
    Other = 0,
    Fixed = 1,
    Removable = 2,
    Optical = 3,
    Remote = 4,
};

struct VolumeInfo
{
    VolumeKind kind = VolumeKind::Other;
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0; // what the calling user may still use
    bool isOptical = false;
    bool isRemovable = false;
    bool reserved = false; // never set by the local file system
    bool isReadOnly = false;
};

} // namespace Halvorn::FS
