#include "foundation/files/file_open_flags.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(FileOpenFlags, PackingPutsEveryInputBitInItsPlace)
{
    const struct
    {
        uint32_t flags;
        TPackedFileOpenFlags packed;
    } cases[] = {
        {0x0, {0, 0, 0}},
        {0x1, {0, 0, 0}}, // not a flag
        {0x2, {0x01, 0, 0}},
        {0x4, {0x02, 0, 0}},
        {0x8, {0x04, 0, 0}},
        {0x10, {0x08, 0, 0}},
        {0x20, {0x10, 0, 0}},
        {0x40, {0x20, 0, 0}},
        {0x80, {0x40, 0, 0}},
        {0x100, {0x80, 0, 0}},
        {0x200, {0, 0x01, 0}},
        {0x400, {0, 0x02, 0}},
        {0x800, {0, 0, 0}}, // ignored
        {0x2000, {0, 0x04, 0}},
        {0x8000, {0, 0x08, 0}},
        {0x10000, {0, 0x10, 0}},
        {0x20000, {0, 0x20, 0}},
        {0x40000, {0, 0x40, 0}},
        {0x100000, {0, 0x80, 0}},
        {0x200000, {0, 0, 0x01}},
        {0x2000000, {0, 0, 0x02}},
        {0x4000000, {0, 0, 0x04}},
        {0x10000000, {0, 0, 0x08}},
        {0x20000000, {0, 0, 0x10}},
        {0x80000000u, {0, 0, 0}}, // ignored
        {0x210, {0x08, 0x01, 0}},
        {0xFFFFFFFFu, {0xFF, 0xFF, 0x1F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(PackFileOpenFlags(c.flags), c.packed);
    }
}

TEST(FileOpenFlags, CreateFileParameters)
{
    const struct
    {
        uint32_t flags;
        uint32_t access;
        uint32_t share;
        uint32_t disposition;
        uint32_t attributes;
    } cases[] = {
        {0x0, 0, kShareRead | kShareWrite, 0, 0},
        {0x2, kGenericRead, kShareRead | kShareWrite, 0, 0},
        {0x4, kGenericWrite, kShareRead | kShareWrite, 0, 0},
        {0x6, kGenericRead | kGenericWrite, kShareRead | kShareWrite, 0, 0},
        {0x8, kGenericRead | kGenericWrite, kShareRead | kShareWrite, 0, 0},
        {0x10, 0, kShareWrite, 0, 0},
        {0x20, 0, kShareRead | kShareWrite, kCreateNew, 0},
        {0x40, 0, kShareRead | kShareWrite, kCreateAlways, 0},
        {0x60, 0, kShareRead | kShareWrite, kOpenExisting, 0},
        {0x80, 0, kShareRead | kShareWrite, kOpenExisting, 0},
        {0xE0, 0, kShareRead | kShareWrite, kOpenExisting, 0},
        {0x82, kGenericRead, kShareRead | kShareWrite, kOpenExisting, 0}, // the configuration file's read
        {0x10, 0, kShareWrite, 0, 0},                                      // its write: write sharing only
        {0x200, 0, kShareRead | kShareWrite, 0, kFlagDeleteOnClose},
        {0x210, 0, kShareWrite, 0, kFlagDeleteOnClose},
        {0x2000000, 0, kShareRead | kShareWrite, 0, kAttributeTemporary},
        {0x4000000, 0, kShareRead | kShareWrite, 0, kAttributeHidden},
        {0x10000000, 0, kShareRead | kShareWrite, 0, kFlagRandomAccess},
        {0x20000000, 0, kShareRead | kShareWrite, 0, kFlagSequentialScan},
        {0x400 | 0x100000 | 0x200000, 0, kShareRead | kShareWrite, 0, 0}, // the file object's own bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        const TPackedFileOpenFlags packed = PackFileOpenFlags(c.flags);
        EXPECT_EQ(DesiredAccess(packed), c.access);
        EXPECT_EQ(ShareMode(packed), c.share);
        EXPECT_EQ(CreationDisposition(packed), c.disposition);
        EXPECT_EQ(FlagsAndAttributes(packed), c.attributes);
    }
}

TEST(FileOpenFlags, SeekOrigin)
{
    EXPECT_EQ(SeekOrigin(0), SEEK_SET);
    EXPECT_EQ(SeekOrigin(1), SEEK_CUR);
    EXPECT_EQ(SeekOrigin(2), SEEK_END);
    EXPECT_EQ(SeekOrigin(-1), SEEK_END);
    EXPECT_EQ(SeekOrigin(7), SEEK_END);
}

} // namespace
