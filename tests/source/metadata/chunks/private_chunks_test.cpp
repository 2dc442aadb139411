#include "source/metadata/chunks/private_chunks.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/id3/id3v1_tag.h"
#include "tests/source/metadata/riff_bytes.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace {

using RiffBytes::Chunk;

QByteArray Id3v1Record(const char* title, uint8_t genre = kId3v1NoGenre)
{
    TId3v1Tag tag;
    InitId3v1Tag(tag);
    WriteId3v1Text(QString::fromLatin1(title), tag.title, 30);
    tag.genre = genre;
    return Id3v1TagBytes(tag);
}

TEST(PrivateChunksTest, Id3v2ChunkByPreference)
{
    const struct
    {
        const char* name;
        QByteArray list;
        QByteArray tag;
    } cases[] = {
        {"ID32 before id3 ", Chunk("ID32", "second") + Chunk("id3 ", "first"), "first"},
        {"empty ID3 , then ID32", Chunk("bext", "b") + Chunk("ID3 ", {}) + Chunk("ID32", "third"), "third"},
        {"ID3  only", Chunk("INFO", "x") + Chunk("ID3 ", "tag"), "tag"},
        {"none", Chunk("id31", Id3v1Record("t")), {}},
        {"no list", {}, {}},
        {"invalid list", QByteArray("id3 \x05\x00\x00\x00", 8), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindId3Chunk(c.list), c.tag) << c.name;
}

TEST(PrivateChunksTest, StoringUnderAnyId3IdReplacesInPlace)
{
    QByteArray list = Chunk("bext", "b") + Chunk("ID3 ", "old") + Chunk("cart", "c");
    SetChunk("new tag", list, "id3 ");
    EXPECT_EQ(list, Chunk("bext", "b") + Chunk("id3 ", "new tag") + Chunk("cart", "c"));
    SetChunk({}, list, "id3 ");
    EXPECT_EQ(list, Chunk("bext", "b") + Chunk("cart", "c"));
}

TEST(PrivateChunksTest, ProcessOptions)
{
    EXPECT_EQ(ReadMetaDataProcessOptions({}), TMetaDataProcessOptions());
    const TMetaDataProcessOptions defaults = ReadMetaDataProcessOptions(Chunk("id3 ", "x"));
    const bool expected[9] = {false, false, false, false, true, false, false, false, false};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(defaults.flags[size_t(i)], expected[i]) << i;

    TMetaDataProcessOptions options;
    options.flags[1] = true;
    options.flags[4] = false;
    EXPECT_EQ(ReadMetaDataProcessOptions(Chunk("$mp$", WriteProcessOptionsArchive(options))), options);

    TLogCapture quiet;
    EXPECT_EQ(ReadMetaDataProcessOptions(Chunk("$mp$", "not an archive")), TMetaDataProcessOptions());
}

TEST(PrivateChunksTest, ListsWithoutId3MetaData)
{
    const struct
    {
        const char* name;
        QByteArray list;
        bool has;
    } cases[] = {
        {"empty", {}, false},
        {"empty ID3v1 record", Chunk("id31", Id3v1Record("")), false},
        {"ID3v1 of genre 0 alone", Chunk("id31", Id3v1Record("", 0)), false},
        {"ID3v1 with a title", Chunk("id31", Id3v1Record("t")), true},
        {"short ID3v1 record", Chunk("id31", Id3v1Record("t").left(100)), false},
        {"ID3v2", Chunk("ID32", "tag"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasId3MetaData(c.list), c.has) << c.name;
}

} // namespace
