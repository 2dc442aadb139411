#pragma once

// The ID3 tags and the processing options inside a metadata chunk list: the
// ID3v2 tags as "id3 " (also read as "ID3 " and "ID32", in that order of
// preference), the ID3v1 record as "id31" and the options as "$mp$". They
// are stored with SetChunk; storing empty bytes removes the chunk.

#include "source/metadata/chunks/process_options.h"

#include <QtCore/QByteArray>

// The ID3v2 tag bytes of "id3 ", else "ID3 ", else "ID32"; empty when none
// has data.
QByteArray FindId3Chunk(const QByteArray& list);
// The "id31" record, or empty.
QByteArray FindId3v1Chunk(const QByteArray& list);
// The default options with those of the "$mp$" chunk read over them.
TMetaDataProcessOptions ReadMetaDataProcessOptions(const QByteArray& list);
// An ID3v2 chunk, or an ID3v1 record that is not empty.
bool HasId3MetaData(const QByteArray& list);
