#include "foundation/files/file_open_mode.h"

namespace {

constexpr uint32_t kAllFlags = 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x400 | 0x2000 | 0x8000
    | 0x10000 | 0x20000 | 0x40000 | 0x100000 | 0x200000 | 0x2000000 | 0x4000000 | 0x10000000 | 0x20000000;
constexpr uint8_t kUsedByte2Bits = 0x1F;

} // namespace

TFileOpenMode::TFileOpenMode(uint32_t flags)
    : m_bytes(PackFileOpenFlags(flags))
{
}

TFileOpenMode::TFileOpenMode(EOpenFlag flag)
    : TFileOpenMode(uint32_t(flag))
{
}

TFileOpenMode::TFileOpenMode(const TPackedFileOpenFlags& bytes)
    : m_bytes(bytes)
{
}

bool TFileOpenMode::has(EOpenFlag flag) const noexcept
{
    const TPackedFileOpenFlags bit = PackFileOpenFlags(uint32_t(flag));
    return (m_bytes[0] & bit[0]) | (m_bytes[1] & bit[1]) | (m_bytes[2] & bit[2]);
}

TFileOpenMode& TFileOpenMode::set(EOpenFlag flag, bool on) noexcept
{
    const TPackedFileOpenFlags bit = PackFileOpenFlags(uint32_t(flag));
    for (size_t i = 0; i < bit.size(); ++i)
        m_bytes[i] = on ? uint8_t(m_bytes[i] | bit[i]) : uint8_t(m_bytes[i] & ~bit[i]);
    return *this;
}

uint32_t TFileOpenMode::toFlags() const noexcept
{
    uint32_t flags = 0;
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
        if ((kAllFlags & bit) && has(EOpenFlag(bit)))
            flags |= bit;
    }
    return flags;
}

TFileOpenMode TFileOpenMode::withDefaults() const noexcept
{
    TFileOpenMode mode = *this;
    if (!has(EOpenFlag::Read) && !has(EOpenFlag::Write) && !has(EOpenFlag::ReadWrite))
        mode.set(EOpenFlag::ReadWrite);
    if (!has(EOpenFlag::ShareRead) && !has(EOpenFlag::ShareWrite) && !has(EOpenFlag::ShareReadWrite)
        && !has(EOpenFlag::Exclusive))
        mode.set(EOpenFlag::ShareRead);
    if (has(EOpenFlag::ReadAhead))
        mode.set(EOpenFlag::ThreadSafe);
    return mode;
}

TFileOpenMode TFileOpenMode::operator~() const noexcept
{
    return TFileOpenMode(TPackedFileOpenFlags{uint8_t(~m_bytes[0]), uint8_t(~m_bytes[1]),
                                              uint8_t(m_bytes[2] ^ kUsedByte2Bits)});
}

TFileOpenMode TFileOpenMode::operator&(const TFileOpenMode& other) const noexcept
{
    const uint8_t unused = m_bytes[2] & uint8_t(~kUsedByte2Bits);
    return TFileOpenMode(TPackedFileOpenFlags{uint8_t(m_bytes[0] & other.m_bytes[0]),
                                              uint8_t(m_bytes[1] & other.m_bytes[1]),
                                              uint8_t((m_bytes[2] & other.m_bytes[2] & kUsedByte2Bits) | unused)});
}

TFileOpenMode TFileOpenMode::operator|(const TFileOpenMode& other) const noexcept
{
    const uint8_t unused = m_bytes[2] & uint8_t(~kUsedByte2Bits);
    return TFileOpenMode(TPackedFileOpenFlags{uint8_t(m_bytes[0] | other.m_bytes[0]),
                                              uint8_t(m_bytes[1] | other.m_bytes[1]),
                                              uint8_t(((m_bytes[2] | other.m_bytes[2]) & kUsedByte2Bits) | unused)});
}

TFileOpenMode ToOpenMode(uint32_t flags)
{
    return TFileOpenMode(flags);
}

TCreateFileParameters CreateFileParameters(const TFileOpenMode& mode)
{
    TCreateFileParameters parameters;
    if (mode.has(EOpenFlag::ReadWrite)) {
        parameters.access = kGenericRead | kGenericWrite;
    } else {
        if (mode.has(EOpenFlag::Read))
            parameters.access |= kGenericRead;
        if (mode.has(EOpenFlag::Write))
            parameters.access |= kGenericWrite;
    }
    if (mode.has(EOpenFlag::ShareReadWrite)) {
        parameters.shareMode = kShareRead | kShareWrite;
    } else {
        if (mode.has(EOpenFlag::ShareRead))
            parameters.shareMode |= kShareRead;
        if (mode.has(EOpenFlag::ShareWrite))
            parameters.shareMode |= kShareWrite;
    }
    parameters.disposition = mode.has(EOpenFlag::Create) ? kCreateAlways : kOpenExisting;
    if (mode.has(EOpenFlag::DeleteOnClose))
        parameters.flagsAndAttributes |= kFlagDeleteOnClose;
    if (mode.has(EOpenFlag::Temporary))
        parameters.flagsAndAttributes |= kAttributeTemporary;
    if (mode.has(EOpenFlag::Hidden))
        parameters.flagsAndAttributes |= kAttributeHidden;
    if (mode.has(EOpenFlag::RandomAccess))
        parameters.flagsAndAttributes |= kFlagRandomAccess;
    if (mode.has(EOpenFlag::SequentialScan))
        parameters.flagsAndAttributes |= kFlagSequentialScan;
    return parameters;
}
