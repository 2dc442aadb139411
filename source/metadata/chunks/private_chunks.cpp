#include "source/metadata/chunks/private_chunks.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/id3/id3v1_tag.h"

QByteArray FindId3Chunk(const QByteArray& list)
{
    for (const char* id : {"id3 ", "ID3 ", "ID32"}) {
        QByteArray tag = FindChunk(list, id);
        if (!tag.isEmpty())
            return tag;
    }
    return {};
}

QByteArray FindId3v1Chunk(const QByteArray& list)
{
    return FindChunk(list, "id31");
}

TMetaDataProcessOptions ReadMetaDataProcessOptions(const QByteArray& list)
{
    TMetaDataProcessOptions options;
    // A damaged archive leaves the defaults, not half of its flags.
    if (TMetaDataProcessOptions read; ReadProcessOptionsArchive(FindChunk(list, "$mp$"), read))
        options = read;
    return options;
}

bool HasId3MetaData(const QByteArray& list)
{
    if (!FindId3Chunk(list).isEmpty())
        return true;
    TId3v1Tag record;
    // A short record counts as absent.
    return Id3v1TagFromBytes(FindId3v1Chunk(list), record) && !IsId3v1TagEmpty(record);
}
