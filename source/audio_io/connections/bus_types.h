#pragma once

// The buses of the audio connections: which device port each speaker channel
// of a bus feeds (playback, external-effect sends) or comes from (recording,
// external-effect returns), and the lists of buses by id.

#include "audio_types/speaker_map.h"
#include "source/shared/inline_array.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <algorithm>
#include <cstdint>

class TArchiveDeserializer;
class TArchiveSerializer;
struct TArchiveKey;

// One channel's port; a port below 0 leaves the channel unassigned.
struct TChannelPort
{
    uint8_t channel = 0; // the bus's speaker channel
    int16_t port = -1; // device port index

    friend bool operator==(const TChannelPort&, const TChannelPort&) = default;
};

// The routing of one bus, sorted by channel, one entry per channel. Small
// maps live inline.
class TChannelPortMap
{
public:
    TChannelPortMap() = default;
    TChannelPortMap(std::initializer_list<TChannelPort> entries);

    // Replaces the port of an existing channel.
    void insert(uint8_t channel, int16_t port);
    // -1 when the channel has no entry.
    int16_t portOf(uint8_t channel) const noexcept;
    bool hasChannel(uint8_t channel) const noexcept;
    bool containsPort(int16_t port) const noexcept;
    // Removes every entry the predicate holds for.
    template <typename Predicate>
    void removeIf(Predicate predicate)
    {
        auto last = std::remove_if(m_entries.begin(), m_entries.end(), predicate);
        m_entries.erase(int(last - m_entries.begin()), m_entries.size());
    }
    void clear() noexcept { m_entries.clear(); }

    int size() const noexcept { return m_entries.size(); }
    bool isEmpty() const noexcept { return m_entries.isEmpty(); }
    const TChannelPort* begin() const noexcept { return m_entries.begin(); }
    const TChannelPort* end() const noexcept { return m_entries.end(); }
    const TChannelPort& operator[](int index) const noexcept { return m_entries[index]; }

    // The channels in channel order, as a speaker map.
    TSpeakerMap::Ptr speakerMap() const;
    // The channels ordered by device port.
    TSpeakerMap::Ptr speakerMapInPortOrder() const;

    // A section only when the map is not empty: "cnt", then "key" i (channel,
    // 32-bit) and "val" i (port, 16-bit).
    void writeTo(TArchiveSerializer& writer, const TArchiveKey& key) const;
    // Clears the map, then reads the entries; a missing value reads as 0.
    void readFrom(TArchiveDeserializer& reader, const TArchiveKey& key);

    friend bool operator==(const TChannelPortMap& a, const TChannelPortMap& b);

private:
    TInlineArray<TChannelPort, 6> m_entries;
};

// Playback bus categories; each main category (0 to 7) belongs to one bus.
namespace PlaybackBusCategory {
inline constexpr int32_t kMain = 0;
inline constexpr int32_t kLastMain = 7; // "Main 8"
inline constexpr int32_t kReferenceTrack = -1;
inline constexpr int32_t kBeforeArc = -2;
inline constexpr int32_t kUnused = -3;
} // namespace PlaybackBusCategory

// "Main", "Main 2" ... "Main 8", "ReferenceTrack", "BeforeArc", "Unused", else "???".
QString PlaybackBusCategoryText(int32_t category);
constexpr bool IsMainPlaybackBusCategory(int32_t category) noexcept
{
    return category >= 0 && category <= PlaybackBusCategory::kLastMain;
}

struct TPlaybackBus
{
    TChannelPortMap ports;
    QString name;
    int32_t category = PlaybackBusCategory::kMain;
    int32_t layout = 1; // channel-layout code

    friend bool operator==(const TPlaybackBus&, const TPlaybackBus&) = default;
};

struct TRecordingBus
{
    TChannelPortMap ports;
    QString name;
    int32_t layout = 1;

    friend bool operator==(const TRecordingBus&, const TRecordingBus&) = default;
};

struct TExternalFxBus
{
    TChannelPortMap sends; // device output ports that feed the effect
    TChannelPortMap returns; // device input ports that bring it back
    QString name;
    QString secondName; // not compared
    int32_t latency = 0;

    friend bool operator==(const TExternalFxBus& a, const TExternalFxBus& b)
    {
        return a.sends == b.sends && a.returns == b.returns && a.name == b.name && a.latency == b.latency;
    }
};

// Buses by unique id, in list order; copies share the list until one changes.
template <typename Bus>
class TBusList
{
public:
    using TEntry = QPair<int64_t, Bus>;

    int size() const noexcept { return int(m_entries.size()); }
    bool isEmpty() const noexcept { return m_entries.isEmpty(); }
    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }
    const TEntry& at(int index) const { return m_entries.at(index); }

    // Linear search; null when no bus has the id.
    const Bus* find(int64_t id) const
    {
        for (const TEntry& entry : m_entries) {
            if (entry.first == id)
                return &entry.second;
        }
        return nullptr;
    }
    Bus* find(int64_t id)
    {
        for (TEntry& entry : m_entries) {
            if (entry.first == id)
                return &entry.second;
        }
        return nullptr;
    }
    bool contains(int64_t id) const { return find(id) != nullptr; }
    // Replaces the bus of an existing id in place, else appends.
    void insertOrAssign(int64_t id, const Bus& bus)
    {
        if (Bus* existing = find(id))
            *existing = bus;
        else
            m_entries.append({id, bus});
    }
    void append(int64_t id, const Bus& bus) { m_entries.append({id, bus}); }
    void remove(int64_t id)
    {
        m_entries.removeIf([id](const TEntry& entry) { return entry.first == id; });
    }
    // Moves the bus with the id to the front, keeping the others' order.
    void moveToFront(int64_t id)
    {
        for (int i = 1; i < m_entries.size(); ++i) {
            if (m_entries[i].first == id) {
                m_entries.move(i, 0);
                return;
            }
        }
    }
    void clear() { m_entries.clear(); }
    QList<TEntry>& entries() { return m_entries; }

    friend bool operator==(const TBusList& a, const TBusList& b) { return a.m_entries == b.m_entries; }

private:
    QList<TEntry> m_entries;
};

using TPlaybackBusList = TBusList<TPlaybackBus>;
using TRecordingBusList = TBusList<TRecordingBus>;
using TExternalFxBusList = TBusList<TExternalFxBus>;
