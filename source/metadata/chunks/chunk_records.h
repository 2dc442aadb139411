#pragma once

// The chunk records of a RIFF file: every chunk the WAV reader does not
// consume itself (metadata, markers, unknown chunks) and every chunk the
// header writer puts before the audio. An open audio file keeps its records
// in its metadata slot (TAudioFile::metadata.chunks, one whole chunk each);
// its metadata chunk list is the properties' attribute bytes.

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstdint>

class TAudioFile;

struct TChunkRecord
{
    uint32_t size = 0; // the chunk's size field; 0 for a record that carries nothing
    uint32_t id = 0; // ChunkId
    uint32_t listType = 0; // "INFO", "adtl" of a "LIST" chunk; else 0
    uint16_t level = 0; // 1 inside the RIFF form; 0 for the "RIFF" record itself
    QByteArray data; // size rounded up to even bytes; a "LIST" payload starts with its list type
};

class TChunkRecords
{
public:
    static constexpr uint8_t kAmbisonicUndecided = 255;

    int32_t fileType() const { return m_fileType; }
    // A new type empties the RIFF records unless it is 3 (WAV) and the other
    // records unless it is 4 (AIFF); the same type again changes nothing.
    void setFileType(int32_t type);

    QList<TChunkRecord> riffChunks; // file order
    QList<TChunkRecord> otherChunks; // AIFF records
    uint8_t ambisonicRequest = kAmbisonicUndecided; // for writing: 1 B-format sub-types, 0 not, 255 by the file name
    uint8_t ambisonicRead = 0; // set by the reader: the "fmt " chunk names a B-format sub-type

private:
    int32_t m_fileType = 0;
};

// A whole chunk of the record: id, size, the first size bytes of its data
// and a pad byte after an odd size. Bytes the data lacks are zeros.
QByteArray MakeChunkFromRecord(const TChunkRecord& record);
// A record of a whole chunk (level 1, the list type of a "LIST" chunk);
// the data holds what the chunk holds, padded to even.
TChunkRecord ChunkRecordFromChunk(const QByteArray& chunk);

// Removes every record with the id (and, with a list type, whose size is
// above 4 and whose data begins with it); collected, when given, receives
// the first size bytes of each removed record's data in list order.
void RemoveChunkRecords(QList<TChunkRecord>& records, const char* id, const char* listType = nullptr,
                        QByteArray* collected = nullptr);
// "smpl", then "inst".
void RemoveSamplerChunkRecords(QList<TChunkRecord>& records);

// Moves the metadata records into a new metadata chunk list: "LIST"/"INFO",
// "bext", "MD5 ", "iXML", "axml" and "aXML" leave the records, "cart" and
// the ID3 chunks are copied and stay; returns the list.
QByteArray CollectMetaDataChunks(QList<TChunkRecord>& records);
// The same on an open file: its records and its metadata chunk list.
void CollectMetaDataChunks(TAudioFile& file);

// The records an open file keeps, and storing them back.
TChunkRecords ChunkRecordsOf(const TAudioFile& file);
void StoreChunkRecords(TAudioFile& file, const TChunkRecords& records);
