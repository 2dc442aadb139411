#include "source/audio_io/connections/bus_types.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <QtCore/QCoreApplication>

#include <vector>

namespace {

// A damaged count never makes a reader walk further than this.
constexpr int32_t kMaxStoredEntries = 65536;

} // namespace

TChannelPortMap::TChannelPortMap(std::initializer_list<TChannelPort> entries)
{
    for (const TChannelPort& entry : entries)
        insert(entry.channel, entry.port);
}

void TChannelPortMap::insert(uint8_t channel, int16_t port)
{
    int at = 0;
    while (at < m_entries.size() && m_entries[at].channel < channel)
        ++at;
    if (at < m_entries.size() && m_entries[at].channel == channel)
        m_entries[at].port = port;
    else
        m_entries.insert(at, TChannelPort{channel, port});
}

int16_t TChannelPortMap::portOf(uint8_t channel) const noexcept
{
    for (const TChannelPort& entry : m_entries) {
        if (entry.channel == channel)
            return entry.port;
    }
    return -1;
}

bool TChannelPortMap::hasChannel(uint8_t channel) const noexcept
{
    for (const TChannelPort& entry : m_entries) {
        if (entry.channel == channel)
            return true;
    }
    return false;
}

bool TChannelPortMap::containsPort(int16_t port) const noexcept
{
    for (const TChannelPort& entry : m_entries) {
        if (entry.port == port)
            return true;
    }
    return false;
}

TSpeakerMap::Ptr TChannelPortMap::speakerMap() const
{
    std::vector<ESpeaker> speakers;
    for (const TChannelPort& entry : m_entries)
        speakers.push_back(ESpeaker(entry.channel));
    return TSpeakerMap::fromRange(std::span<const ESpeaker>(speakers));
}

TSpeakerMap::Ptr TChannelPortMap::speakerMapInPortOrder() const
{
    std::vector<TChannelPort> byPort(m_entries.begin(), m_entries.end());
    std::stable_sort(byPort.begin(), byPort.end(),
                     [](const TChannelPort& a, const TChannelPort& b) { return a.port < b.port; });
    std::vector<ESpeaker> speakers;
    for (const TChannelPort& entry : byPort)
        speakers.push_back(ESpeaker(entry.channel));
    return TSpeakerMap::fromRange(std::span<const ESpeaker>(speakers));
}

void TChannelPortMap::writeTo(TArchiveSerializer& writer, const TArchiveKey& key) const
{
    if (m_entries.isEmpty())
        return;
    TArchiveWriteSection section(writer, key);
    writer.writeInt(m_entries.size(), "cnt");
    for (int i = 0; i < m_entries.size(); ++i) {
        writer.writeInt(m_entries[i].channel, TArchiveKey("key", i));
        writer.writeInt16(m_entries[i].port, TArchiveKey("val", i));
    }
}

void TChannelPortMap::readFrom(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    m_entries.clear();
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return;
    const int32_t count = std::clamp(reader.readInt(0, "cnt"), 0, kMaxStoredEntries);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t channel = reader.readInt(0, TArchiveKey("key", i));
        const int16_t port = reader.readInt16(0, TArchiveKey("val", i));
        // Speaker channels are bytes: anything else is not a channel of ours.
        if (channel < 0 || channel > 255)
            continue;
        insert(uint8_t(channel), port);
    }
}

bool operator==(const TChannelPortMap& a, const TChannelPortMap& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i]))
            return false;
    }
    return true;
}

QString PlaybackBusCategoryText(int32_t category)
{
    switch (category) {
    case PlaybackBusCategory::kMain:
        return QStringLiteral("Main");
    case PlaybackBusCategory::kReferenceTrack:
        return QStringLiteral("ReferenceTrack");
    case PlaybackBusCategory::kBeforeArc:
        return QStringLiteral("BeforeArc");
    case PlaybackBusCategory::kUnused:
        return QStringLiteral("Unused");
    default:
        if (category >= 1 && category <= PlaybackBusCategory::kLastMain)
            return QStringLiteral("Main %1").arg(category + 1);
        return QStringLiteral("???");
    }
}
