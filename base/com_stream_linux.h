#pragma once

#include "base/component_abi.h"
#include "base/types.h"
#include "base/uid.h"

#include <cstddef>

// The COM stream interfaces, laid out as COM lays them out, for code that
// reads and writes images through streams. Results are always HRESULT values,
// whatever form the component interfaces use.
namespace Halvorn::Com {

using HRESULT = int32;
using ULONG = uint32;
using DWORD = uint32;

inline constexpr HRESULT kOk = 0;
inline constexpr HRESULT kFalse = 1;
inline constexpr HRESULT kNotImplemented = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT kNoInterface = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT kPointer = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT kStgInsufficientMemory = static_cast<HRESULT>(0x80030008);
inline constexpr HRESULT kStgSeekError = static_cast<HRESULT>(0x80030019);
inline constexpr HRESULT kStgWriteFault = static_cast<HRESULT>(0x8003001D);
inline constexpr HRESULT kStgReadFault = static_cast<HRESULT>(0x8003001E);

inline constexpr DWORD kStgTypeStream = 2;

struct FileTime
{
    DWORD low;
    DWORD high;
};

struct StatStg
{
    char16* name;
    DWORD type;
    uint64 size;
    FileTime modified;
    FileTime created;
    FileTime accessed;
    DWORD mode;
    DWORD locksSupported;
    uint8 classId[16];
    DWORD stateBits;
    DWORD reserved;
};
static_assert(sizeof(StatStg) == 80);
static_assert(offsetof(StatStg, type) == 8 && offsetof(StatStg, size) == 16 && offsetof(StatStg, mode) == 48);
static_assert(offsetof(StatStg, classId) == 56 && offsetof(StatStg, reserved) == 76);

class IUnknown
{
public:
    virtual HRESULT QueryInterface(const TUID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    static constexpr FUID iid {0x00000000, 0x00000000, 0xC0000000, 0x00000046};

protected:
    ~IUnknown() = default;
};

class ISequentialStream : public IUnknown
{
public:
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
    virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) = 0;

    static constexpr FUID iid {0x0C733A30, 0x2A1C11CE, 0xADE500AA, 0x0044773D};

protected:
    ~ISequentialStream() = default;
};

class IStream : public ISequentialStream
{
public:
    // origin: 0 from the start, 1 from the current position, 2 from the end
    virtual HRESULT Seek(int64 move, DWORD origin, uint64* newPosition) = 0;
    virtual HRESULT SetSize(uint64 size) = 0;
    virtual HRESULT CopyTo(IStream* target, uint64 count, uint64* read, uint64* written) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(uint64 offset, uint64 count, DWORD lockType) = 0;
    virtual HRESULT UnlockRegion(uint64 offset, uint64 count, DWORD lockType) = 0;
    virtual HRESULT Stat(StatStg* statistics, DWORD flags) = 0;
    virtual HRESULT Clone(IStream** clone) = 0;

    static constexpr FUID iid {0x0000000C, 0x00000000, 0xC0000000, 0x00000046};

protected:
    ~IStream() = default;
};

} // namespace Halvorn::Com
