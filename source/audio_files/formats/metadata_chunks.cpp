#include "source/audio_files/formats/metadata_chunks.h"

#include <QtCore/QtEndian>

#include <cstring>

QByteArray FindMetadataChunk(const QByteArray& chunks, const char* id)
{
    qsizetype position = 0;
    while (chunks.size() - position >= 8) {
        const char* header = chunks.constData() + position;
        const quint32 length = qFromLittleEndian<quint32>(header + 4);
        const qsizetype start = position + 8;
        if (qsizetype(length) > chunks.size() - start)
            return {};
        if (std::memcmp(header, id, 4) == 0)
            return chunks.mid(start, qsizetype(length));
        position = start + qsizetype(length) + (length & 1);
    }
    return {};
}

QByteArray MakeMetadataChunk(const char* id, const QByteArray& content)
{
    QByteArray chunk(id, 4);
    char length[4];
    qToLittleEndian<quint32>(quint32(content.size()), length);
    chunk.append(length, 4);
    chunk.append(content);
    if (content.size() & 1)
        chunk.append('\0');
    return chunk;
}
