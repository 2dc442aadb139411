#include "foundation/containers/object_id.h"

#include <QtCore/QDateTime>

#include <atomic>

namespace {

// 2000-01-01T00:00:00 UTC in milliseconds since 1970, times 100000.
constexpr int64_t kObjectIdEpochOffset = 946684800000LL * 100000;
constexpr int64_t kFirstUniqueId = int64_t(1) << 32;

// Constant-initialised, so static initialisers of other files may draw ids.
constinit std::atomic<int64_t> uniqueIdCounter{kFirstUniqueId};

int64_t ObjectIdOfTime(int64_t msecsSince1970)
{
    return msecsSince1970 * 100000 - kObjectIdEpochOffset;
}

std::atomic<int64_t>& ObjectIdCounter()
{
    // Thread-safe one-time initialisation on first use.
    static std::atomic<int64_t> counter{ObjectIdOfTime(QDateTime::currentMSecsSinceEpoch())};
    return counter;
}

} // namespace

int64_t GenerateObjectId()
{
    return ObjectIdCounter().fetch_add(1, std::memory_order_relaxed);
}

int64_t NewUniqueId()
{
    return uniqueIdCounter.fetch_add(1, std::memory_order_relaxed);
}

int64_t ReferenceObjectId()
{
    static const int64_t id = ObjectIdOfTime(
        QDateTime::fromString(QStringLiteral("2018-01-01T12:00:00"), Qt::ISODate).toMSecsSinceEpoch());
    return id;
}

QByteArray ObjectIdHex(int64_t id)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto value = static_cast<uint64_t>(id);
    QByteArray text(16, '0');
    for (int i = 0; i < 8; ++i) {
        const auto byte = static_cast<uint8_t>(value >> (8 * i));
        text[2 * i] = kDigits[byte >> 4];
        text[2 * i + 1] = kDigits[byte & 0xF];
    }
    return text;
}

QByteArray ObjectIdHex()
{
    return ObjectIdHex(GenerateObjectId());
}

QString ObjectIdHexString()
{
    return QString::fromLatin1(ObjectIdHex());
}

int PopCount64(uint64_t value)
{
    value = value - ((value >> 1) & 0x5555555555555555ULL);
    value = (value & 0x3333333333333333ULL) + ((value >> 2) & 0x3333333333333333ULL);
    value = (value + (value >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((value * 0x0101010101010101ULL) >> 56);
}

int BitLength(uint32_t value)
{
    if (value == 0)
        return 0;
    int bit = value < 0x100 ? 7 : value < 0x10000 ? 15 : value < 0x1000000 ? 23 : 31;
    while ((value & (uint32_t(1) << bit)) == 0)
        --bit;
    return bit + 1;
}

int32_t NthSetBitIndex(uint64_t mask, int32_t n)
{
    if (n < 0)
        return -1;
    for (int bit = 0; bit < 64 && mask; ++bit) {
        if (mask & (uint64_t(1) << bit)) {
            if (n == 0)
                return bit;
            --n;
        }
    }
    return -1;
}

int SetBitIndexes(uint64_t mask, uint8_t out[64])
{
    int count = 0;
    for (int bit = 0; bit < 64; ++bit) {
        if (mask & (uint64_t(1) << bit))
            out[count++] = static_cast<uint8_t>(bit);
    }
    for (int i = count; i < 64; ++i)
        out[i] = 0xFF;
    return count;
}
