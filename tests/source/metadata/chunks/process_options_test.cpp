#include "source/metadata/chunks/process_options.h"

#include "source/metadata/metadata_hooks.h"
#include "foundation/archives/archive_serializer.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TMetaDataProcessOptions Options(std::initializer_list<int> flags)
{
    TMetaDataProcessOptions options;
    int i = 0;
    for (int flag : flags)
        options.flags[size_t(i++)] = flag != 0;
    return options;
}

TEST(ProcessOptionsTest, ArchiveRoundTrip)
{
    const TMetaDataProcessOptions cases[] = {
        Options({0, 0, 0, 0, 1, 0, 0, 0, 0}), Options({0, 0, 0, 0, 0, 0, 0, 0, 0}),
        Options({1, 1, 1, 1, 1, 1, 1, 1, 1}), Options({0, 0, 0, 0, 0, 0, 0, 1, 0}),
        Options({0, 0, 0, 0, 0, 0, 0, 0, 1}),
    };
    for (const TMetaDataProcessOptions& written : cases) {
        const QByteArray archive = WriteProcessOptionsArchive(written);
        ASSERT_FALSE(archive.isEmpty());
        TMetaDataProcessOptions read = Options({1, 1, 1, 1, 0, 1, 1, 1, 1});
        EXPECT_TRUE(ReadProcessOptionsArchive(archive, read));
        EXPECT_EQ(read, written);
    }
}

TEST(ProcessOptionsTest, MissingKeysAndForeignArchivesKeepTheFlags)
{
    TArchiveSerializer partial(0, "MetaDataProcess");
    {
        TArchiveWriteSection section(partial, TArchiveKey("sta", 3, 0));
        partial.writeBool(1, "128");
    }
    TArchiveSerializer foreign(0, "Other");
    {
        TArchiveWriteSection section(foreign, TArchiveKey("sta", 3, 0));
        foreign.writeBool(1, "128");
    }
    TArchiveSerializer noSection(0, "MetaDataProcess");
    noSection.writeBool(1, "128");

    const struct
    {
        const char* name;
        QByteArray bytes;
        bool result;
        TMetaDataProcessOptions expected;
    } cases[] = {
        {"a key missing keeps its flag", partial.data(), true, Options({1, 0, 0, 0, 1, 0, 1, 0, 0})},
        {"another root", foreign.data(), false, Options({0, 0, 0, 0, 1, 0, 1, 0, 0})},
        {"no section", noSection.data(), false, Options({0, 0, 0, 0, 1, 0, 1, 0, 0})},
        {"empty", {}, false, Options({0, 0, 0, 0, 1, 0, 1, 0, 0})},
        {"garbage", "not an archive at all", false, Options({0, 0, 0, 0, 1, 0, 1, 0, 0})},
    };
    for (const auto& c : cases) {
        TLogCapture quiet;
        TMetaDataProcessOptions options = Options({0, 0, 0, 0, 1, 0, 1, 0, 0});
        EXPECT_EQ(ReadProcessOptionsArchive(c.bytes, options), c.result) << c.name;
        EXPECT_EQ(options, c.expected) << c.name;
    }
}

TEST(ProcessOptionsTest, DefaultAndCombine)
{
    EXPECT_TRUE(IsDefaultProcessOptions(TMetaDataProcessOptions()));
    EXPECT_FALSE(IsDefaultProcessOptions(Options({0, 0, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_FALSE(IsDefaultProcessOptions(Options({0, 0, 0, 0, 1, 0, 0, 0, 1})));

    TMetaDataProcessOptions target = Options({0, 1, 0, 0, 1, 0, 0, 0, 0});
    CombineProcessOptions(target, Options({1, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(target, Options({1, 1, 0, 0, 1, 0, 0, 0, 1}));
}

std::atomic<int> loads{0};

std::optional<QByteArray> LoadDefault(int32_t fileType)
{
    ++loads;
    if (fileType == 3)
        return QByteArray("stored default");
    return std::nullopt;
}

TEST(ProcessOptionsTest, DefaultMetaDataIsLoadedOncePerTypeUntilCleared)
{
    TMetaDataHooks& hooks = MetaDataHooks();
    const auto saved = hooks.loadDefaultMetaData;
    hooks.loadDefaultMetaData = &LoadDefault;
    ClearDefaultMetaDataCache();
    loads = 0;

    EXPECT_EQ(DefaultMetaDataChunkList(3), "stored default");
    EXPECT_EQ(DefaultMetaDataChunkList(4), "");
    EXPECT_EQ(DefaultMetaDataChunkList(3), "stored default");
    EXPECT_EQ(DefaultMetaDataChunkList(4), "");
    EXPECT_EQ(loads, 2); // an empty list is cached too

    const QByteArray handedOut = DefaultMetaDataChunkList(3);
    ClearDefaultMetaDataCache();
    ClearDefaultMetaDataCache(); // emptying an empty cache does nothing
    EXPECT_EQ(handedOut, "stored default");
    EXPECT_EQ(DefaultMetaDataChunkList(3), "stored default");
    EXPECT_EQ(loads, 3);

    hooks.loadDefaultMetaData = nullptr;
    ClearDefaultMetaDataCache();
    EXPECT_EQ(DefaultMetaDataChunkList(3), "");
    hooks.loadDefaultMetaData = saved;
    ClearDefaultMetaDataCache();
}

} // namespace
