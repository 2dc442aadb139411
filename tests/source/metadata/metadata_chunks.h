#pragma once

// INFO lists and broadcast extension chunks made and read back through the
// metadata library, for the tests that take them as given.

#include "source/metadata/chunks/bext_chunk.h"
#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/info_list.h"

#include <QtCore/QByteArray>

namespace MetadataChunks {

// A whole "LIST" chunk of type "INFO".
inline QByteArray Info(const TInfoMap& map)
{
    return MakeChunk(MakeInfoList(map), "LIST", "INFO");
}

// The entries of the INFO list among the chunks.
inline TInfoMap InfoOf(const QByteArray& list)
{
    TInfoMap map;
    ParseInfoList(map, FindChunk(list, "LIST", "INFO"));
    return map;
}

// A whole "bext" chunk: the default header with these texts.
inline QByteArray Bext(const char* description, const char* originator = "", const QByteArray& history = {})
{
    TBextHeader header = DefaultBextHeader();
    WriteFixedBytes(description, header.description, 256);
    WriteFixedBytes(originator, header.originator, 32);
    return MakeChunk(MakeBext(header, history), "bext");
}

} // namespace MetadataChunks
