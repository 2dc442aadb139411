#include "source/metadata/chunks/cart_chunk.h"

#include "source/metadata/chunks/chunk_list.h"
#include "audio_types/sample_pattern.h"

#include <QtCore/QDateTime>

#include <cstring>

namespace {

constexpr qsizetype kCartHeaderSize = qsizetype(sizeof(TCartHeader));
constexpr int kPostTimerCount = 8;

} // namespace

void MakeDefaultCart(TCartHeader& header)
{
    std::memset(&header, 0, sizeof(header));
    const QDateTime now = QDateTime::currentDateTime();
    WriteFixedBytes(now.date().toString(u"yyyy-MM-dd").toLatin1(), header.startDate, sizeof(header.startDate));
    WriteFixedBytes(now.time().toString(u"hh:mm:ss").toLatin1(), header.startTime, sizeof(header.startTime));
    WriteFixedBytes("2099-12-31", header.endDate, sizeof(header.endDate));
    WriteFixedBytes("23:59:59", header.endTime, sizeof(header.endTime));
}

bool ParseCart(const QByteArray& data, TCartHeader& header)
{
    if (data.size() < kCartHeaderSize) {
        MakeDefaultCart(header);
        return false;
    }
    std::memcpy(&header, data.constData(), sizeof(header));
    return true;
}

QByteArray MakeCart(const TCartHeader& header, const QByteArray& tagText)
{
    QByteArray data(reinterpret_cast<const char*>(&header), kCartHeaderSize);
    data += tagText;
    if (tagText.size() & 1)
        data.append('\0');
    return data;
}

QByteArray GetCartTagText(const QByteArray& data)
{
    if (data.size() <= kCartHeaderSize)
        return {};
    const char* text = data.constData() + kCartHeaderSize;
    return QByteArray(text, qsizetype(strnlen(text, size_t(data.size() - kCartHeaderSize))));
}

bool IsCartEmpty(const TCartHeader& header)
{
    TCartHeader rest = header;
    std::memset(rest.version, 0, sizeof(rest.version));
    std::memset(rest.startDate, 0, offsetof(TCartHeader, producerAppId) - offsetof(TCartHeader, startDate));
    rest.levelReference = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&rest);
    return std::all_of(bytes, bytes + sizeof(rest), [](uint8_t byte) { return byte == 0; });
}

QByteArray PostTimerUsage(const QString& name)
{
    static const char* const kPrefixes[] = {"SEG", "AUD", "INT", "OUT", "SEC", "TER", "MRK", "EOD"};
    const QByteArray bytes = name.toUtf8();
    if (bytes.size() != 3 && bytes.size() != 4)
        return {};
    if (std::none_of(std::begin(kPrefixes), std::end(kPrefixes),
                     [&](const char* prefix) { return std::memcmp(bytes.constData(), prefix, 3) == 0; }))
        return {};
    if (bytes.size() == 4) {
        const char fourth = bytes[3];
        if (!((fourth >= '0' && fourth <= '9') || fourth == 'e' || fourth == 's' || fourth == '\0'))
            return {};
    }
    return bytes.leftJustified(4, ' ');
}

void UpdateCartForSave(TChunkMap& map, const TMetaDataSaveInfo& info, const TSamplePattern& pattern,
                       const TMetaDataProcessOptions& options)
{
    const auto found = map.constFind("cart");
    if (found == map.constEnd())
        return;
    const QByteArray data = WholeChunkData(*found);
    TCartHeader header;
    ParseCart(data, header);
    const QByteArray tagText = GetCartTagText(data);

    const int32_t depth = pattern.signedBitDepth();
    if (depth == 16)
        header.levelReference = 0x8000;
    else if (depth == 24 || depth < 0)
        header.levelReference = 0x800000;

    if (info.markers && HasOption(options, kOptionCartMarkers)) {
        int slot = 0;
        for (const TRetainPtr<TMarker>& marker : info.markers->markers()) {
            if (marker->position() < 0 || marker->position() > int64_t(UINT32_MAX))
                continue;
            const QByteArray usage = PostTimerUsage(marker->name());
            if (usage.isEmpty())
                continue;
            TCartPostTimer& timer = header.postTimers[slot];
            std::memcpy(timer.usage, usage.constData(), sizeof(timer.usage));
            timer.value = uint32_t(marker->position());
            if (++slot == kPostTimerCount)
                break;
        }
    }
    map.insert("cart", MakeChunk(MakeCart(header, tagText), "cart"));
}
