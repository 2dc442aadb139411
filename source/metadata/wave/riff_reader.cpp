#include "source/metadata/wave/riff_reader.h"

#include "source/metadata/chunks/chunk_list.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Some files carry this header in front of their RIFF data.
constexpr int64_t kForeignHeaderSkip = 48;

} // namespace

void TRiffReader::open(const QString& path)
{
    m_file.open(path, TFileOpenMode(EOpenFlag::Read));
    m_length = std::max<int64_t>(m_file.size(), 0);
    m_position = 0;
    m_blockStart = -1;
    m_blockLength = 0;
}

int64_t TRiffReader::seek(int64_t offset, bool relative)
{
    m_position = relative ? m_position + offset : offset;
    return m_position;
}

bool TRiffReader::loadBlock(int64_t position)
{
    const int64_t start = position - position % kReadAheadSize;
    if (m_block.isEmpty())
        m_block.resize(qsizetype(kReadAheadSize));
    m_blockStart = -1;
    if (m_file.seek(start, 0, true) < 0)
        return false;
    const int count = m_file.read(m_block.data(), uint32_t(kReadAheadSize), true);
    if (count < 0)
        return false;
    m_blockStart = start;
    m_blockLength = count;
    return true;
}

int64_t TRiffReader::read(void* buffer, int64_t count)
{
    if (count <= 0 || m_position < 0 || m_position >= m_length)
        return 0;
    count = std::min(count, m_length - m_position);
    auto* target = static_cast<char*>(buffer);
    int64_t done = 0;
    if (count > kReadAheadSize) {
        // Large payloads go straight to the caller's buffer.
        if (m_file.seek(m_position, 0, true) < 0)
            return 0;
        while (done < count) {
            const int64_t piece = std::min<int64_t>(count - done, 1 << 30);
            const int got = m_file.read(target + done, uint32_t(piece), true);
            if (got <= 0)
                break;
            done += got;
        }
    } else {
        while (done < count) {
            const int64_t at = m_position + done;
            if (m_blockStart < 0 || at < m_blockStart || at >= m_blockStart + m_blockLength) {
                if (!loadBlock(at) || at >= m_blockStart + m_blockLength)
                    break;
            }
            const int64_t piece = std::min(count - done, m_blockStart + m_blockLength - at);
            std::memcpy(target + done, m_block.constData() + (at - m_blockStart), size_t(piece));
            done += piece;
        }
    }
    m_position += done;
    return done;
}

int TRiffReader::descend(TChunkInfo& chunk, const TChunkInfo* parent)
{
    if (parent && uint64_t(std::max<int64_t>(m_position, 0)) >= parent->end())
        return -1;
    char header[8];
    int64_t got = read(header, 8);
    if (got == 8 && std::memcmp(header, "OSQ ", 4) == 0) {
        seek(kForeignHeaderSkip, true);
        got = read(header, 8);
    }
    if (got < 8)
        return 1;
    chunk.id = ChunkIdAt(header);
    chunk.dataOffset = uint64_t(m_position);
    chunk.listType = 0;
    if (chunk.id == ChunkId("RIFF") || chunk.id == ChunkId("RF64") || chunk.id == ChunkId("LIST")) {
        char listType[4] = {};
        read(listType, 4);
        chunk.listType = ChunkIdAt(listType);
    }
    chunk.size = qFromLittleEndian<quint32>(header + 4);
    chunk.flags = 0;
    return 0;
}

bool TRiffReader::ascend(const TChunkInfo& chunk)
{
    const uint64_t end = chunk.end() + (chunk.size & 1);
    m_position = end > uint64_t(INT64_MAX) ? -1 : int64_t(end);
    return m_position < 0;
}
