#include "foundation/files/memory_mapped_file.h"

#include "foundation/system/exception.h"
#include "foundation/files/file.h"
#include "tests/foundation/files/disk_file_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using disk_file_test::DiskFileTest;
using disk_file_test::RaisedBy;
using disk_file_test::PatternBytes;
using disk_file_test::ReadBytes;

class MemoryMappedFileTest : public DiskFileTest
{
};

TEST_F(MemoryMappedFileTest, TheWholeFileIsWorkedOnInPlace)
{
    const QByteArray bytes = PatternBytes(10000);
    const QString path = makeFile("peaks.gpk", bytes);
    TFile file(path, 0u);
    {
        TMemoryMappedFile mapping(&file, 0);
        EXPECT_EQ(mapping.size(), 10000);
        EXPECT_EQ(mapping.name(), file.name());
        EXPECT_EQ(mapping.identity(), (TFileIdentity{&mapping, file.id()}));
        ASSERT_TRUE(mapping.isWritable());
        EXPECT_EQ(std::memcmp(mapping.base(), bytes.constData(), 10000), 0);
        std::memcpy(mapping.base() + 100, "WAVE_IMG", 8);
    }
    EXPECT_TRUE(file.isOpen()); // the mapping leaves the file open
    EXPECT_EQ(ReadBytes(path).mid(100, 8), "WAVE_IMG");
}

TEST_F(MemoryMappedFileTest, ALargerSizeGrowsAWritableFile)
{
    const QString path = makeFile("peaks.gpk", QByteArrayLiteral("head"));
    TFile file(path, TFile::ReadWrite);
    {
        TMemoryMappedFile mapping(&file, 70000);
        EXPECT_EQ(mapping.size(), 70000);
        mapping.base()[69999] = 'z';
    }
    EXPECT_EQ(file.size(), 70000);
    const QByteArray after = ReadBytes(path);
    EXPECT_EQ(after.left(4), "head");
    EXPECT_EQ(after[69999], 'z');
}

TEST_F(MemoryMappedFileTest, AReadOnlyFileMapsForReadingAndCannotGrow)
{
    const QByteArray bytes = PatternBytes(5000);
    TFile file(makeFile("peaks.gpk", bytes), TFile::Read);
    {
        TMemoryMappedFile mapping(&file, 100);
        EXPECT_FALSE(mapping.isWritable());
        EXPECT_EQ(std::memcmp(mapping.base(), bytes.constData(), 100), 0);
    }
    const TException raised = RaisedBy([&] { TMemoryMappedFile mapping(&file, 6000); });
    EXPECT_EQ(raised.message, QStringLiteral("Unknown file error: Unable to create mapped file."));
    EXPECT_EQ(file.size(), 5000);
}

TEST_F(MemoryMappedFileTest, NothingToMapIsRefused)
{
    TFile empty(makeFile("empty.gpk", {}), 0u);
    EXPECT_EQ(RaisedBy([&] { TMemoryMappedFile mapping(&empty, 0); }).message,
              QStringLiteral("Unknown file error: Unable to create mapped file."));
    const QString path = makeFile("closed.gpk", QByteArrayLiteral("data"));
    TFile closed(path, 0u);
    closed.close();
    EXPECT_EQ(RaisedBy([&] { TMemoryMappedFile mapping(&closed, 0); }).message,
              QStringLiteral("%1\nAn error occurred. This file could not be opened.").arg(path));
    EXPECT_THROW(TMemoryMappedFile(nullptr, 0), TException);
}

} // namespace
