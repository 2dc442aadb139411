#include "foundation/files/file_open_mode.h"

#include <gtest/gtest.h>

namespace {

using F = EOpenFlag;

struct TFlagBitCase
{
    EOpenFlag flag;
    int byte;
    uint8_t bit;
};

// Each integer flag lands on one bit of the three bytes, and back.
TEST(FileOpenMode, EveryFlagHasItsOwnBit)
{
    const TFlagBitCase cases[] = {
        {F::Read, 0, 0x01},           {F::Write, 0, 0x02},         {F::ReadWrite, 0, 0x04},
        {F::Create, 0, 0x08},         {F::ShareRead, 0, 0x10},     {F::ShareWrite, 0, 0x20},
        {F::ShareReadWrite, 0, 0x40}, {F::Exclusive, 0, 0x80},     {F::DeleteOnClose, 1, 0x01},
        {F::DeleteAfterClose, 1, 0x02}, {F::ThreadSafe, 1, 0x04}, {F::ReadAhead, 1, 0x08},
        {F::ParallelWrite, 1, 0x10},  {F::LogAccess, 1, 0x20},     {F::NoThrow, 1, 0x40},
        {F::BufferedRead, 1, 0x80},   {F::Quiet, 2, 0x01},         {F::Temporary, 2, 0x02},
        {F::Hidden, 2, 0x04},         {F::RandomAccess, 2, 0x08},  {F::SequentialScan, 2, 0x10},
    };
    for (const TFlagBitCase& c : cases) {
        const TFileOpenMode mode(c.flag);
        TPackedFileOpenFlags expected{};
        expected[size_t(c.byte)] = c.bit;
        EXPECT_EQ(mode.bytes(), expected) << uint32_t(c.flag);
        EXPECT_TRUE(mode.has(c.flag));
        EXPECT_EQ(mode.toFlags(), uint32_t(c.flag));
        EXPECT_FALSE(TFileOpenMode(~uint32_t(c.flag)).has(c.flag)) << uint32_t(c.flag);
    }
}

TEST(FileOpenMode, BitsOutsideTheTableAreIgnored)
{
    const TFileOpenMode mode(0x1u | 0x800u | 0x1000u | 0x4000u | 0x80000u | 0x400000u | 0x1000000u | 0x40000000u
                             | 0x80000000u);
    EXPECT_EQ(mode.bytes(), TPackedFileOpenFlags{});
    EXPECT_EQ(mode.toFlags(), 0u);
}

TEST(FileOpenMode, ComplementIntersectionAndUnionCoverTheUsedBitsOnly)
{
    const TFileOpenMode all = ~TFileOpenMode();
    EXPECT_EQ(all.bytes(), (TPackedFileOpenFlags{0xFF, 0xFF, 0x1F}));
    // Bits 5 to 7 of byte 2 of the target stay as they were.
    const TFileOpenMode withUnused(TPackedFileOpenFlags{0x00, 0x00, 0xE0});
    EXPECT_EQ((~withUnused).bytes(), (TPackedFileOpenFlags{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ((withUnused & all).bytes(), (TPackedFileOpenFlags{0x00, 0x00, 0xE0}));
    EXPECT_EQ((withUnused | TFileOpenMode(F::Quiet)).bytes(), (TPackedFileOpenFlags{0x00, 0x00, 0xE1}));

    const TFileOpenMode a(F::Read | F::Hidden | F::ThreadSafe);
    const TFileOpenMode b(F::Read | F::Write);
    EXPECT_EQ((a & b).toFlags(), uint32_t(F::Read));
    EXPECT_EQ((a | b).toFlags(), F::Read | F::Write | F::Hidden | F::ThreadSafe);
    EXPECT_EQ((a & ~b).toFlags(), F::Hidden | F::ThreadSafe);
}

struct TParameterCase
{
    uint32_t flags;
    TCreateFileParameters expected;
};

TEST(FileOpenMode, CreateFileParametersAfterTheDefaults)
{
    const TParameterCase cases[] = {
        // No access and no sharing: read and write, shared for reading, must exist.
        {0, {kGenericRead | kGenericWrite, kShareRead, kOpenExisting, 0}},
        {F::Read | F::ShareRead, {kGenericRead, kShareRead, kOpenExisting, 0}},
        {uint32_t(F::Write), {kGenericWrite, kShareRead, kOpenExisting, 0}},
        {F::Read | F::Write, {kGenericRead | kGenericWrite, kShareRead, kOpenExisting, 0}},
        {F::Read | F::ReadWrite, {kGenericRead | kGenericWrite, kShareRead, kOpenExisting, 0}},
        {F::Read | F::Exclusive, {kGenericRead, 0, kOpenExisting, 0}},
        {F::Read | F::ShareWrite, {kGenericRead, kShareWrite, kOpenExisting, 0}},
        {F::Read | F::ShareRead | F::ShareWrite, {kGenericRead, kShareRead | kShareWrite, kOpenExisting, 0}},
        {F::Read | F::ShareReadWrite, {kGenericRead, kShareRead | kShareWrite, kOpenExisting, 0}},
        {F::ShareReadWrite | F::Exclusive, {kGenericRead | kGenericWrite, kShareRead | kShareWrite, kOpenExisting, 0}},
        {uint32_t(F::Create), {kGenericRead | kGenericWrite, kShareRead, kCreateAlways, 0}},
        {F::Create | F::DeleteOnClose | F::DeleteAfterClose,
         {kGenericRead | kGenericWrite, kShareRead, kCreateAlways, kFlagDeleteOnClose}},
        {F::Temporary | F::Hidden, {kGenericRead | kGenericWrite, kShareRead, kOpenExisting,
                                    kAttributeTemporary | kAttributeHidden}},
        {F::RandomAccess | F::SequentialScan,
         {kGenericRead | kGenericWrite, kShareRead, kOpenExisting, kFlagRandomAccess | kFlagSequentialScan}},
        // The file object's own flags do not reach the system call.
        {F::ThreadSafe | F::ReadAhead | F::ParallelWrite | F::LogAccess | F::NoThrow | F::BufferedRead | F::Quiet,
         {kGenericRead | kGenericWrite, kShareRead, kOpenExisting, 0}},
    };
    for (const TParameterCase& c : cases) {
        const TCreateFileParameters p = CreateFileParameters(ToOpenMode(c.flags).withDefaults());
        EXPECT_EQ(p.access, c.expected.access) << std::hex << c.flags;
        EXPECT_EQ(p.shareMode, c.expected.shareMode) << std::hex << c.flags;
        EXPECT_EQ(p.disposition, c.expected.disposition) << std::hex << c.flags;
        EXPECT_EQ(p.flagsAndAttributes, c.expected.flagsAndAttributes) << std::hex << c.flags;
    }
}

TEST(FileOpenMode, ReadAheadBringsThreadSafety)
{
    EXPECT_TRUE(TFileOpenMode(F::ReadAhead).withDefaults().has(F::ThreadSafe));
    EXPECT_FALSE(TFileOpenMode(F::BufferedRead).withDefaults().has(F::ThreadSafe));
}

} // namespace
