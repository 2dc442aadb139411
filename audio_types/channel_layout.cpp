#include "audio_types/channel_layout.h"

#include "audio_types/layout_registry.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_key.h"
#include "foundation/archives/archive_serializer.h"

#include <bit>

namespace {

// Older records store "typ" 10000 for eight channels in stereo pairs.
constexpr int32_t kLegacyPairsType = 10000;

int32_t BitCount(uint64_t mask) noexcept
{
    return std::popcount(mask);
}

} // namespace

TChannelLayout::TChannelLayout(int32_t count, uint64_t mask)
    : channelMask(mask)
    , channelCount(count)
{
    if (channelCount < 0)
        channelCount = BitCount(channelMask);
    else if (channelMask == 0)
        channelMask = LowChannelMask(channelCount);
    updateLayout(true);
}

TChannelLayout::TChannelLayout(EChannelLayout code)
{
    setLayout(code);
}

TChannelLayout::TChannelLayout(const TSpeakerMap::Ptr& speakers)
{
    const int32_t length = speakers ? speakers->size() : 0;
    channelMask = LowChannelMask(length);
    channelCount = length;
    const int32_t code = speakers ? LayoutFromSpeakerMap(*speakers) : -1;
    layout = code == -1 ? kLayoutUnspecified : code;
}

TChannelLayout TChannelLayout::unspecified(uint64_t mask)
{
    TChannelLayout result;
    result.channelMask = mask;
    result.channelCount = BitCount(mask);
    return result;
}

void TChannelLayout::setChannelCount(int32_t count, bool preferSurround)
{
    channelCount = count;
    channelMask = LowChannelMask(count);
    updateLayout(preferSurround);
}

void TChannelLayout::setChannelMask(uint64_t mask, bool updateCode)
{
    channelMask = mask;
    channelCount = BitCount(mask);
    if (updateCode)
        updateLayout(true);
}

void TChannelLayout::setLayoutCode(int32_t code)
{
    layout = code;
    if (code == kLayoutUnspecified)
        return;
    if (code == kLayoutAny) {
        channelCount = 64;
        channelMask = 0;
        return;
    }
    channelCount = LayoutChannelCount(code);
    channelMask = LowChannelMask(channelCount);
    updateLayout(true);
}

void TChannelLayout::setLayout(int32_t code)
{
    layout = code;
    const TSpeakerMap::Ptr speakers = GetSpeakerMap(code);
    if (code == kLayoutAny) {
        channelCount = 64;
        channelMask = 0;
        return;
    }
    setChannelCount(speakers->size(), true);
}

// A known code survives a change that keeps its channel count or selects a
// subset of its channels; an unspecified layout stays unspecified unless only
// the first one or two channels take part.
void TChannelLayout::updateLayout(bool preferSurround)
{
    if (channelCount == 0) {
        layout = kLayoutNone;
        return;
    }
    if (channelMask == 1) {
        if (LayoutChannelCount(layout) != channelCount)
            layout = kLayoutMono;
        return;
    }
    if (channelMask == 3) {
        if (LayoutChannelCount(layout) != channelCount)
            layout = kLayoutStereo;
        return;
    }
    if (layoutMatch() == 0)
        layout = DefaultLayoutForChannelCount(channelCount, preferSurround);
}

uint64_t TChannelLayout::selectedMask(uint64_t selection) const noexcept
{
    if (selection == 0 || selection == ~uint64_t(0))
        return channelMask;
    return channelMask & selection;
}

int32_t TChannelLayout::selectedChannelCount(uint64_t selection) const noexcept
{
    return BitCount(selectedMask(selection));
}

int32_t TChannelLayout::layoutMatch() const
{
    if (layout == kLayoutUnspecified)
        return 3;
    const TLayoutEntry* entry = FindLayoutEntry(layout);
    if (!entry)
        return 0;
    const int32_t speakers = entry->speakers->size();
    if (BitCount(channelMask) < speakers)
        return 2;
    return channelCount == speakers ? 1 : 0;
}

TSpeakerMap::Ptr TChannelLayout::layoutSpeakerMap() const
{
    return GetSpeakerMap(layout);
}

TSpeakerMap::Ptr TChannelLayout::speakerMap() const
{
    const TLayoutEntry* entry = FindLayoutEntry(layout);
    if (!entry)
        return EmptySpeakerMap();
    if (layout == kLayoutAny)
        return entry->speakers;
    const int32_t bits = BitCount(channelMask);
    if (bits == entry->speakers->size() && channelMask == LowChannelMask(bits))
        return entry->speakers;
    return LayoutSubSpeakerMap(layout, channelMask);
}

void TChannelLayout::writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    writer.writeInt(channelCount, "ch");
    writer.writeUInt64(channelMask, "msk");
    writer.writeInt(layout, "lay");
}

bool TChannelLayout::readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    channelCount = reader.readInt(2, "ch");
    channelMask = reader.readUInt64(LowChannelMask(channelCount), "msk");
    // A damaged record may hold a negative count: count the mask instead, as
    // the constructor does.
    if (channelCount < 0)
        channelCount = BitCount(channelMask);
    layout = reader.readInt(kLayoutNone, "lay");
    if (layout == kLayoutNone) {
        const int32_t type = reader.readInt(-1, "typ");
        if (type == kLegacyPairsType)
            layout = kLayoutMultiStereo4;
        else if (type > 1 && IsLegacyLayoutType(type + 2))
            layout = LayoutFromLegacyType(type + 2);
    }
    if (reader.readInt(-1, "cla") == 0)
        layout = kLayoutUnspecified;
    updateLayout(true);
    return true;
}

int32_t LayoutFromSpeakerMap(const TSpeakerMap& speakers)
{
    const QList<int32_t> candidates = LayoutCodesOfSpeakerMap(speakers);
    if (candidates.size() == 1)
        return candidates.front();
    for (int32_t code : candidates) {
        if (!IsAmbisonicLayout(code) && !IsMultiMonoLayout(code) && !IsMultiStereoLayout(code))
            return code;
    }
    for (int32_t code : candidates) {
        if (IsAmbisonicLayout(code))
            return code;
    }
    for (int32_t code : candidates) {
        if (IsMultiMonoLayout(code) || IsMultiStereoLayout(code))
            return code;
    }
    return kLayoutNone;
}
