#include "source/metadata/wave/riff_writer.h"

#include "source/metadata/chunks/chunk_list.h"
#include "foundation/system/exception.h"

#include <QtCore/QtEndian>

#include <new>

TRiffWriter::TRiffWriter(const QString& path)
    : m_file(path, TFileOpenMode(EOpenFlag::Create | EOpenFlag::Write))
{
}

TRiffWriter::~TRiffWriter()
{
    if (!m_committed)
        m_file.setDeleteAfterClose();
    m_file.close();
}

int64_t TRiffWriter::write(const void* bytes, int64_t count)
{
    if (count < 0 || m_position < 0 || m_position + count > int64_t(UINT32_MAX))
        return -1;
    try {
        if (m_position > m_highest) {
            m_stream.seek(quint32(m_highest));
            m_stream.writeFill(0, quint32(m_position - m_highest));
        }
        m_stream.seek(quint32(m_position));
        m_stream.write(bytes, quint32(count));
    } catch (const TException&) {
        return -1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    m_position += count;
    m_highest = std::max(m_highest, m_position);
    return count;
}

int64_t TRiffWriter::seek(int64_t offset, bool relative)
{
    m_position = relative ? m_position + offset : offset;
    return m_position;
}

int TRiffWriter::createChunk(TChunkInfo& chunk, bool form)
{
    if (form)
        chunk.id = ChunkId("RIFF");
    const int64_t start = m_position;
    chunk.flags |= kOpenChunk;
    chunk.dataOffset = uint64_t(start + 8);
    char header[12];
    qToLittleEndian<quint32>(chunk.id, header);
    qToLittleEndian<quint32>(quint32(chunk.size), header + 4);
    qToLittleEndian<quint32>(chunk.listType, header + 8);
    const int64_t length = chunk.id == ChunkId("RIFF") ? 12 : 8;
    if (write(header, length) != length) {
        seek(start, false);
        return 262;
    }
    return 0;
}

int TRiffWriter::ascend(TChunkInfo& chunk)
{
    if (chunk.flags & kOpenChunk) {
        const int64_t actual = m_position - int64_t(chunk.dataOffset);
        if (actual & 1) {
            const char pad = 0;
            if (write(&pad, 1) != 1)
                return 1;
        }
        if (uint64_t(actual) != chunk.size) {
            chunk.size = uint64_t(actual);
            char size[4];
            qToLittleEndian<quint32>(quint32(actual), size);
            seek(int64_t(chunk.dataOffset) - 4, false);
            if (write(size, 4) != 4)
                return 1;
        }
        chunk.flags &= ~kOpenChunk;
    }
    const int64_t end = seek(int64_t(chunk.dataOffset + chunk.size + (chunk.size & 1)), false);
    return end < 0 ? 1 : 0;
}

void TRiffWriter::commit()
{
    try {
        m_file.seek(0, 0, true);
        m_file.write(m_stream.begin, quint32(m_highest));
    } catch (...) {
        m_file.setDeleteAfterClose();
        m_file.close();
        throw;
    }
    m_committed = true;
}
