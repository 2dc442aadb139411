#include "source/metadata/chunks/chunk_records.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/audio_files/audio_file.h"

#include <gtest/gtest.h>

namespace {

TChunkRecord Record(const char* id, const QByteArray& payload)
{
    TChunkRecord record;
    record.id = ChunkIdAt(id);
    record.size = uint32_t(payload.size());
    record.level = 1;
    record.data = payload;
    if (payload.size() & 1)
        record.data.append('\0');
    if (record.id == ChunkId("LIST"))
        record.listType = ChunkIdAt(payload.constData());
    return record;
}

QList<QByteArray> IdsAndListTypes(const QList<TChunkRecord>& records)
{
    QList<QByteArray> ids;
    for (const TChunkRecord& record : records)
        ids.append(ChunkIdText(record.id) + (record.listType ? "/" + ChunkIdText(record.listType) : QByteArray()));
    return ids;
}

TEST(ChunkRecordsTest, ChunkFromRecord)
{
    EXPECT_EQ(MakeChunkFromRecord(Record("LIST", "INFOabcde")), MakeChunk("abcde", "LIST", "INFO"));
    // A record without data: header and zeroed room.
    TChunkRecord empty;
    empty.id = ChunkId("fact");
    empty.size = 3;
    EXPECT_EQ(MakeChunkFromRecord(empty), QByteArray("fact\x03\0\0\0\0\0\0\0", 12));
    // And back: a whole chunk gives the record the reader would make.
    const TChunkRecord back = ChunkRecordFromChunk(MakeChunk("abcde", "LIST", "INFO"));
    EXPECT_EQ(back.size, 9u);
    EXPECT_EQ(back.listType, ChunkId("INFO"));
    EXPECT_EQ(back.data, QByteArray("INFOabcde\0", 10));
}

TEST(ChunkRecordsTest, RemoveRecordsCollectsTheirData)
{
    QList<TChunkRecord> records = {Record("LIST", "adtlone"), Record("id3 ", "tag1"), Record("LIST", "INFOx"),
                                   Record("id3 ", "tag"), Record("LIST", "adtl")};
    QByteArray collected;
    RemoveChunkRecords(records, "id3 ", nullptr, &collected);
    EXPECT_EQ(collected, "tag1tag"); // without the pad byte of the odd record
    RemoveChunkRecords(records, "LIST", "adtl");
    // A record that holds nothing but its list type does not match it.
    EXPECT_EQ(IdsAndListTypes(records), (QList<QByteArray>{"LIST/INFO", "LIST/adtl"}));
}

TEST(ChunkRecordsTest, CollectingMovesTheMetaDataChunks)
{
    QList<TChunkRecord> records = {Record("cue ", "cues"),  Record("LIST", "INFOINAM"), Record("cart", "cartdata"),
                                   Record("LIST", "adtlx"), Record("bext", "b"),        Record("ID32", "tag"),
                                   Record("aXML", "<a/>"),  Record("smpl", "s")};
    const QByteArray list = CollectMetaDataChunks(records);
    EXPECT_EQ(list, MakeChunk("INAM", "LIST", "INFO") + MakeChunk("cartdata", "cart") + MakeChunk("b", "bext")
                        + MakeChunk("tag", "ID32") + MakeChunk("<a/>", "aXML"));
    EXPECT_EQ(IdsAndListTypes(records), (QList<QByteArray>{"cue ", "cart", "LIST/adtl", "ID32", "smpl"}));
}

TEST(ChunkRecordsTest, AnOpenFileKeepsItsRecordsAndItsList)
{
    TAudioFile file;
    TChunkRecords records;
    records.setFileType(3);
    records.riffChunks = {Record("cue ", "cues"), Record("LIST", "INFOINAMabc"), Record("junk", "odd")};
    StoreChunkRecords(file, records);
    CollectMetaDataChunks(file);
    EXPECT_EQ(file.formatSpec.properties.attributeBytes, MakeChunk("INAMabc", "LIST", "INFO"));
    const TChunkRecords kept = ChunkRecordsOf(file);
    ASSERT_EQ(kept.riffChunks.size(), 2);
    EXPECT_EQ(kept.riffChunks[1].size, 3u);
    EXPECT_EQ(kept.riffChunks[1].data, QByteArray("odd\0", 4));
    EXPECT_EQ(kept.fileType(), 3);
}

TEST(ChunkRecordsTest, FileTypeEmptiesTheOtherLists)
{
    TChunkRecords records;
    records.setFileType(3);
    records.riffChunks = {Record("bext", "b")};
    records.setFileType(3); // the same type again keeps them
    EXPECT_EQ(records.riffChunks.size(), 1);
    records.otherChunks = {Record("COMT", "c")};
    records.setFileType(4);
    EXPECT_TRUE(records.riffChunks.isEmpty());
    EXPECT_EQ(records.otherChunks.size(), 1);
    records.setFileType(0);
    EXPECT_TRUE(records.otherChunks.isEmpty());
}

} // namespace
