#include "source/metadata/marker_chunks/bwf_marker_chunks.h"

#include "source/metadata/chunks/cart_chunk.h"
#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/little_endian_fields.h"
#include "source/metadata/marker_chunks/dropped_markers.h"
#include "source/shared/rich_hash_map.h"
#include "foundation/text/string_helpers.h"

#include <QtCore/QtEndian>

#include <bit>
#include <cstring>

namespace {

constexpr qsizetype kBwfInitialRoom = 10000;
constexpr int kLabelSize = 256;
constexpr uint32_t kValidEntry = 0x01;
constexpr uint32_t kUtf8Label = 0x10;

// The program's own entries, recognised by this fixed vendor id.
constexpr uint8_t kVendorGuid[16] = {0x4B, 0x5A, 0x6D, 0x72, 0x1C, 0x3E, 0x4F, 0x5A,
                                     0x9E, 0x21, 0x6B, 0x7A, 0x4D, 0x41, 0x52, 0x4B};

void StoreU32(char* at, uint32_t value)
{
    qToLittleEndian<quint32>(value, at);
}

// Name, zero, and when room is left the comment and a zero.
void FillLabel(char* label, const TMarker& marker)
{
    const QByteArray name = Utf8Truncated(marker.name(), kLabelSize - 1);
    std::memcpy(label, name.constData(), size_t(strnlen(name.constData(), size_t(name.size()))));
    const qsizetype nameLength = qsizetype(strnlen(label, size_t(kLabelSize)));
    if (marker.comment().isEmpty() || kLabelSize - 1 - nameLength < 2)
        return;
    const QByteArray comment = Utf8Truncated(marker.comment(), int32_t(kLabelSize - 2 - nameLength));
    std::memcpy(label + nameLength + 1, comment.constData(), size_t(strnlen(comment.constData(), size_t(comment.size()))));
}

} // namespace

uint8_t ChannelCodeFromMask(uint64_t mask)
{
    if (mask == 0)
        return 0;
    const int count = std::min(std::popcount(mask), 2);
    return uint8_t(count * 64 + std::countr_zero(mask));
}

uint64_t ChannelMaskFromCode(uint8_t code)
{
    if (code == 0)
        return 0;
    if (code == 255)
        return ~uint64_t(0);
    const int index = code & 0x3F;
    const int count = code >> 6;
    if (count <= 1)
        return uint64_t(1) << index;
    // A selection of two or more keeps its first pair.
    return uint64_t(3) << index;
}

QList<QByteArray> WriteBwfMarkerChunk(const TMarkerSequence& sequence)
{
    QList<const TMarker*> saved;
    TRichHashMap<int64_t, uint32_t> numbers;
    for (const TRetainPtr<TMarker>& marker : sequence.markers()) {
        if (!IsMarkerSavedToFile(*marker))
            continue;
        saved.append(marker.get());
        numbers.try_emplace(marker->id(), uint32_t(saved.size())); // the first number of an id stays
    }
    if (saved.isEmpty())
        return {};
    const auto numberOf = [&](TMarkerId id) { return id == 0 ? 0u : numbers.value(id, 0u); };

    QByteArray chunk;
    chunk.reserve(std::max<qsizetype>(kBwfInitialRoom, 8 + saved.size() * kBwfMarkerEntrySize));
    chunk.append("r64m", 4);
    chunk.append(QByteArray(4, '\0'));
    StoreU32(chunk.data() + 4, uint32_t(saved.size() * kBwfMarkerEntrySize));
    for (const TMarker* marker : std::as_const(saved)) {
        char entry[kBwfMarkerEntrySize] = {};
        StoreU32(entry, kValidEntry | kUtf8Label);
        qToLittleEndian<quint64>(quint64(marker->position()), entry + 4);
        FillLabel(entry + 28, *marker);
        std::memcpy(entry + 288, kVendorGuid, sizeof(kVendorGuid));
        StoreU32(entry + 304, uint32_t(marker->type()));
        StoreU32(entry + 308, uint32_t(marker->flags() & kMarkerLocked) | uint32_t(ChannelCodeFromMask(marker->channelMask())) << 8);
        StoreU32(entry + 312, numberOf(marker->rightLinkId()));
        StoreU32(entry + 316, numberOf(marker->leftLinkId()));
        chunk.append(entry, kBwfMarkerEntrySize);
    }
    return {chunk};
}

int ReadBwfMarkerChunk(const TChunkRecord& record, TEditableMarkers& target, bool skipExisting)
{
    const qsizetype declared = qsizetype(record.size) + (record.size & 1);
    const qsizetype count = std::min(declared, record.data.size()) / kBwfMarkerEntrySize;
    struct TRead
    {
        TRetainPtr<TMarker> marker;
        uint32_t right = 0;
        uint32_t left = 0;
    };
    QList<TRead> read(count); // entry k is read[k - 1]; dropped entries stay empty
    for (qsizetype k = 0; k < count; ++k) {
        const char* entry = record.data.constData() + k * kBwfMarkerEntrySize;
        const uint32_t flags = LittleU32(entry);
        if (!(flags & kValidEntry))
            continue;
        const char* label = entry + 28;
        const qsizetype nameLength = qsizetype(strnlen(label, kLabelSize));
        const QString name = (flags & kUtf8Label) ? QString::fromUtf8(label, nameLength)
                                                  : QString::fromLatin1(label, nameLength);
        const auto position = int64_t(qFromLittleEndian<quint64>(entry + 4));
        int32_t type = 0;
        int32_t markerFlags = 0;
        uint64_t channelMask = 0;
        QString comment;
        TRead links;
        if (std::memcmp(entry + 288, kVendorGuid, sizeof(kVendorGuid)) == 0) {
            const uint32_t storedType = LittleU32(entry + 304);
            type = storedType > 16 ? 0 : int32_t(storedType);
            const uint32_t data2 = LittleU32(entry + 308);
            markerFlags = int32_t(data2 & kMarkerLocked);
            channelMask = ChannelMaskFromCode(uint8_t(data2 >> 8));
            if (nameLength < kLabelSize - 2) {
                const char* text = label + nameLength + 1;
                comment = QString::fromUtf8(text, qsizetype(strnlen(text, size_t(kLabelSize - nameLength - 1))));
            }
            links.right = LittleU32(entry + 312);
            links.left = LittleU32(entry + 316);
        }
        TRetainPtr<TMarker> marker(new TMarker(name, comment, position, type, markerFlags, 0));
        marker->setChannelMask(channelMask);
        if (IsDropped(target, *marker, skipExisting))
            continue;
        links.marker = marker;
        read[k] = links;
    }

    const auto idOfEntry = [&](uint32_t number) -> TMarkerId {
        if (number == 0 || number > uint32_t(count) || !read[number - 1].marker)
            return 0;
        return read[number - 1].marker->id();
    };
    int inserted = 0;
    for (const TRead& entry : std::as_const(read)) {
        if (!entry.marker)
            continue;
        if (const TMarkerId right = idOfEntry(entry.right))
            entry.marker->setRightLinkId(right);
        if (const TMarkerId left = idOfEntry(entry.left))
            entry.marker->setLeftLinkId(left);
        target.insertMarker(entry.marker.get());
        ++inserted;
    }
    return inserted;
}

int ReadCartPostTimers(const TChunkRecord& record, TEditableMarkers& target, bool skipExisting)
{
    TCartHeader cart;
    MakeDefaultCart(cart);
    ParseCart(FindChunk(MakeChunkFromRecord(record), "cart"), cart);
    int inserted = 0;
    for (const TCartPostTimer& timer : cart.postTimers) {
        if (LittleU32(timer.usage) == 0)
            continue;
        const QString name = QString::fromLatin1(timer.usage, qsizetype(strnlen(timer.usage, 4))).trimmed();
        int32_t type = kMarkerGeneric;
        if (name.startsWith(u"MRK") || name.startsWith(u"EOD"))
            type = kMarkerGeneric;
        else if (name.endsWith(u's'))
            type = kMarkerRegionStart;
        else if (name.endsWith(u'e'))
            type = kMarkerRegionEnd;
        TRetainPtr<TMarker> marker(new TMarker(name, {}, timer.value, type, 0, 0));
        if (IsDropped(target, *marker, skipExisting))
            continue;
        target.insertMarker(marker.get());
        ++inserted;
    }
    return inserted;
}
