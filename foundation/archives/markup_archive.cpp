#include "foundation/archives/markup_archive.h"

#include "foundation/archives/archive_markers.h"
#include "foundation/streams/memory_stream.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

namespace {

quint32 KeyHead(const char* key, qint32 bytes)
{
    quint32 head = 0;
    std::memcpy(&head, key, size_t(std::min(bytes, 4)));
    return head;
}

} // namespace

TMarkupArchive::TMarkupArchive(qint32 mode, ENames names)
    : m_mode(mode)
    , m_names(names)
{
    m_scopes.reserve(4);
    // Every stack holds one empty entry, so scope() always has an answer.
    m_scopes.emplace_back();
}

TMarkupArchive::~TMarkupArchive() = default;

bool TMarkupArchive::hasKey(TArchiveKey key, int lookupMode)
{
    const QByteArray name = keyName(QByteArray(key.name, std::max(key.length, 0)).constData());
    return findRecord(TArchiveKeyText(name, key.extra), lookupMode, EKind::kAny) != 0;
}

QByteArray TMarkupArchive::keyName(const char* name) const
{
    return QByteArray(name);
}

void TMarkupArchive::leaveSection()
{
    TRecord section;
    if (m_current != m_root && readRecord(quint32(m_current), section) && section.isSection && section.parent != 0)
        m_current = qint32(section.parent);
}

void TMarkupArchive::setData(const TMemoryStream* stream, bool extentAtCursor, quint32 extent)
{
    m_data = stream;
    m_extentAtCursor = extentAtCursor;
    m_extent = extent;
}

const char* TMarkupArchive::dataBegin() const
{
    return m_data ? m_data->begin : nullptr;
}

quint32 TMarkupArchive::extent() const
{
    if (!m_data || !m_data->begin)
        return 0;
    return m_extentAtCursor ? quint32(m_data->cursor - m_data->begin) : m_extent;
}

quint32 TMarkupArchive::read32(quint32 offset) const
{
    quint32 value;
    std::memcpy(&value, dataBegin() + offset, 4);
    return m_foreign ? qbswap(value) : value;
}

TArchiveKeyText TMarkupArchive::keyText(QByteArrayView name, qint32 extra) const
{
    switch (m_names) {
    case ENames::kXmlPart:
        return TArchiveKeyText(ArchiveKeyXmlName(name.data(), qint32(name.size())), extra);
    case ENames::kBinaryPart:
        return TArchiveKeyText(ArchiveKeyBinaryName(name.data(), qint32(name.size())), extra);
    case ENames::kWhole:
        break;
    }
    return TArchiveKeyText(name, extra);
}

TArchiveKeyText TMarkupArchive::keyText(TArchiveKey key) const
{
    return keyText(QByteArrayView(key.name, std::max(key.length, 0)), key.extra);
}

bool TMarkupArchive::readRecord(quint32 offset, TRecord& record) const
{
    const char* data = dataBegin();
    const quint32 end = extent();
    if (!data || offset % 4 != 0 || offset < quint32(m_root) || offset > end || end - offset < kArchiveShortHead)
        return false;
    const auto* header = reinterpret_cast<const unsigned char*>(data + offset);
    const quint32 shortLength = header[4];
    const quint32 valueOffset = header[5];
    const quint32 keyOffset = header[6];

    record.offset = offset;
    record.isSection = valueOffset == 0;
    const quint32 headerSize = record.isSection ? kArchiveSectionHead : shortLength ? kArchiveShortHead : kArchiveLongHead;
    // Every stored key takes at least 4 bytes, which the lookup compares as one number.
    if (keyOffset < headerSize || quint64(offset) + keyOffset + 4 > end)
        return false;
    const quint32 keyStart = offset + keyOffset;
    quint32 keyLimit;
    if (record.isSection) {
        keyLimit = std::min<quint64>(end, quint64(keyStart) + kMaxArchiveKeyText + 1);
    } else {
        if (valueOffset <= keyOffset)
            return false;
        keyLimit = offset + valueOffset;
        if (keyLimit > end)
            return false;
    }
    const void* nul = std::memchr(data + keyStart, 0, keyLimit - keyStart);
    if (!nul)
        return false;
    record.key = data + keyStart;
    record.keyLength = quint32(static_cast<const char*>(nul) - record.key);

    if (record.isSection) {
        record.value = nullptr;
        record.valueLength = 0;
        const quint32 parent = read32(offset + 8);
        const quint32 first = read32(offset + 12);
        record.parent = parent < offset ? parent : 0;
        record.firstChild = first > offset ? first : 0;
        record.lastChild = read32(offset + 16);
    } else {
        const quint32 length = shortLength ? shortLength : read32(offset + 8);
        if (quint64(offset) + valueOffset + length > end)
            return false;
        record.value = data + offset + valueOffset;
        record.valueLength = length;
        record.parent = record.firstChild = record.lastChild = 0;
    }
    // A writer only links forward; a link backwards or to itself ends the chain.
    const quint32 next = read32(offset);
    record.next = next > offset ? next : 0;
    return true;
}

quint32 TMarkupArchive::KeyHash(const char* key, quint32 length)
{
    quint32 hash = 2166136261u; // FNV-1a
    for (quint32 i = 0; i < length; ++i)
        hash = (hash ^ static_cast<unsigned char>(key[i])) * 16777619u;
    return hash;
}

bool TMarkupArchive::matches(quint32 offset, const TArchiveKeyText& probe, EKind kind) const
{
    TRecord record;
    if (!readRecord(offset, record) || record.keyLength != quint32(probe.length))
        return false;
    if ((kind == EKind::kSection && !record.isSection) || (kind == EKind::kValue && record.isSection))
        return false;
    return std::memcmp(record.key, probe.text, size_t(probe.length)) == 0;
}

quint32 TMarkupArchive::walk(quint32 from, quint32 stopAt, const TArchiveKeyText& probe, quint32 probeHead,
                             EKind kind, quint32* steps) const
{
    TRecord record;
    for (quint32 at = from; at != 0; at = record.next) {
        if (stopAt != 0 && at >= stopAt)
            break;
        if (!readRecord(at, record))
            break;
        ++*steps;
        if (KeyHead(record.key, 4) != probeHead || record.keyLength != quint32(probe.length))
            continue;
        if (kind == EKind::kSection && !record.isSection)
            continue;
        if (kind == EKind::kValue && record.isSection)
            continue;
        if (std::memcmp(record.key, probe.text, size_t(probe.length)) == 0)
            return at;
    }
    return 0;
}

quint32 TMarkupArchive::findIndexed(const TSectionIndex& index, quint32 start, bool afterCursor,
                                    const TArchiveKeyText& probe, EKind kind) const
{
    const quint32 hash = KeyHash(probe.text, quint32(probe.length));
    const auto lo = std::lower_bound(index.begin(), index.end(), std::make_pair(hash, quint32(0)));
    const auto hi = std::upper_bound(lo, index.end(), std::make_pair(hash, quint32(0xFFFFFFFFu)));
    // Records after the cursor lie at or beyond start, since chains run forward.
    auto from = afterCursor ? std::lower_bound(lo, hi, std::make_pair(hash, start)) : lo;
    if (afterCursor && start == 0)
        from = hi;
    for (auto it = from; it != hi; ++it)
        if (matches(it->second, probe, kind))
            return it->second;
    if (afterCursor)
        for (auto it = lo; it != from; ++it)
            if (matches(it->second, probe, kind))
                return it->second;
    return 0;
}

void TMarkupArchive::buildIndex(const TRecord& section)
{
    TSectionIndex& index = m_indexes[section.offset];
    TRecord record;
    for (quint32 at = section.firstChild; at != 0 && readRecord(at, record); at = record.next)
        index.emplace_back(KeyHash(record.key, record.keyLength), at);
    std::sort(index.begin(), index.end());
}

quint32 TMarkupArchive::findRecord(const TArchiveKeyText& probe, int lookupMode, EKind kind)
{
    // Walks longer than this index the section for later look-ups.
    constexpr quint32 kIndexAfterSteps = 48;

    TRecord section;
    if (!readRecord(quint32(m_current), section) || !section.isSection)
        return 0;

    quint32 start = section.firstChild;
    bool afterCursor = false;
    if (lookupMode != kLookupFirst && m_cursorSection == m_current && m_cursorRecord != 0) {
        TRecord cursorRecord;
        if (readRecord(quint32(m_cursorRecord), cursorRecord)) {
            start = cursorRecord.next;
            afterCursor = true;
        }
    }

    quint32 found = 0;
    const auto indexed = m_indexable ? m_indexes.find(section.offset) : m_indexes.end();
    if (indexed != m_indexes.end()) {
        found = findIndexed(indexed->second, start, afterCursor, probe, kind);
    } else {
        // The probe's first 4 bytes as stored: the text, its NUL, then zeros.
        const quint32 probeHead = KeyHead(probe.text, probe.length + 1);
        quint32 steps = 0;
        found = walk(start, 0, probe, probeHead, kind, &steps);
        // Not after the cursor: once more from the first record up to where the walk began.
        if (found == 0 && afterCursor)
            found = walk(section.firstChild, start, probe, probeHead, kind, &steps);
        if (m_indexable && steps > kIndexAfterSteps)
            buildIndex(section);
    }
    if (lookupMode == kLookupNext) {
        m_cursorRecord = qint32(found);
        m_cursorSection = m_current;
    }
    return found;
}
