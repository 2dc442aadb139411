#include "audio_types/channel_groups.h"

#include "audio_types/channel_layout.h"
#include "audio_types/channel_mask.h"
#include "audio_types/layout_registry.h"
#include "audio_types/speaker_names.h"

#include <bit>

namespace {

const TChannelGroup* GroupAt(int32_t code, int32_t group) noexcept
{
    const TLayoutEntry* entry = FindLayoutEntry(code);
    if (!entry || group < 0 || group >= entry->groups.size())
        return nullptr;
    return &entry->groups[group];
}

const TChannelGroupInfo* InfoAt(int32_t code, int32_t channel) noexcept
{
    const TLayoutEntry* entry = FindLayoutEntry(code);
    if (!entry || channel < 0 || channel >= entry->channelGroupInfo.size())
        return nullptr;
    return &entry->channelGroupInfo[channel];
}

uint64_t MaskOfGroup(const TChannelGroup& group) noexcept
{
    return MaskFromChannelRange({group.firstChannel, group.firstChannel + group.channelCount - 1});
}

} // namespace

void BuildChannelGroups(const TSpeakerMap& speakers, TChannelGroups& groups, TChannelGroupInfos& info)
{
    groups.clear();
    info.clear();
    info.reserve(speakers.size());
    int32_t first = 0; // first channel of the current group
    for (int32_t channel = 0; channel < speakers.size(); ++channel) {
        const int32_t pairType = SpeakerPairType(speakers.at(channel), speakers.size());
        const bool startsGroup = pairType == kSpeakerLeftOfPair || pairType == kSpeakerSingle || groups.isEmpty();
        if (startsGroup) {
            const auto index = uint8_t(groups.size());
            groups.append({uint8_t(channel), 1});
            info.append({index, 0, uint8_t(channel), 1});
            first = channel;
            continue;
        }
        // A right speaker, or one without a record, joins the group before
        // it whatever speaker opened that group.
        TChannelGroup& last = groups[groups.size() - 1];
        ++last.channelCount;
        ++info[first].groupSize;
        info.append({uint8_t(groups.size() - 1), uint8_t(channel - first), uint8_t(first), last.channelCount});
    }
}

TChannelGroups LayoutGroups(int32_t code)
{
    const TLayoutEntry* entry = FindLayoutEntry(code);
    return entry ? entry->groups : TChannelGroups();
}

int32_t LayoutGroupCount(int32_t code) noexcept
{
    const TLayoutEntry* entry = FindLayoutEntry(code);
    return entry ? entry->groups.size() : 0;
}

int32_t LayoutGroupSize(int32_t code, int32_t group) noexcept
{
    const TChannelGroup* found = GroupAt(code, group);
    return found ? found->channelCount : 0;
}

int32_t LayoutGroupFirstChannel(int32_t code, int32_t group) noexcept
{
    const TChannelGroup* found = GroupAt(code, group);
    return found ? found->firstChannel : -1;
}

int32_t ChannelGroupInfo(int32_t code, int32_t channel) noexcept
{
    const TChannelGroupInfo* info = InfoAt(code, channel);
    if (!info)
        return -1;
    return int32_t(uint32_t(info->groupIndex) | uint32_t(info->positionInGroup) << 8
                   | uint32_t(info->groupFirstChannel) << 16 | uint32_t(info->groupSize) << 24);
}

int32_t ChannelGroupIndex(int32_t code, int32_t channel) noexcept
{
    const TChannelGroupInfo* info = InfoAt(code, channel);
    return info ? info->groupIndex : -1;
}

int32_t ChannelGroupFirst(int32_t code, int32_t channel) noexcept
{
    const TChannelGroupInfo* info = InfoAt(code, channel);
    return info ? info->groupFirstChannel : -1;
}

bool IsSingleChannelGroup(int32_t code, int32_t channel) noexcept
{
    const TChannelGroupInfo* info = InfoAt(code, channel);
    return info && info->groupSize == 1;
}

uint64_t GroupMask(int32_t code, int32_t group) noexcept
{
    const TChannelGroup* found = GroupAt(code, group);
    return found ? MaskOfGroup(*found) : 0;
}

uint64_t GroupMaskOfChannel(int32_t code, int32_t channel) noexcept
{
    return GroupMask(code, ChannelGroupIndex(code, channel));
}

TFlexVector<uint64_t> LayoutGroupMasks(int32_t code)
{
    TFlexVector<uint64_t> masks;
    if (const TLayoutEntry* entry = FindLayoutEntry(code)) {
        for (const TChannelGroup& group : entry->groups)
            masks.emplaceBack(MaskOfGroup(group));
    }
    return masks;
}

TGroupChannels GroupChannels(int32_t code, int32_t group)
{
    TGroupChannels channels;
    if (const TChannelGroup* found = GroupAt(code, group)) {
        channels.append(found->firstChannel);
        if (found->channelCount != 1)
            channels.append(found->firstChannel + 1);
    }
    return channels;
}

TSpeakerMap::Ptr GroupSpeakerMap(int32_t code, int32_t group)
{
    // A layout without groups ("Any") answers as an empty one.
    const TLayoutEntry* entry = FindLayoutEntry(code);
    if (!entry || group < 0 || group >= entry->groups.size())
        return EmptySpeakerMap();
    const TSpeakerMap& speakers = *entry->speakers;
    TSpeakerMapBuilder builder(speakers.size());
    int32_t counter = 0;
    for (ESpeaker speaker : speakers) {
        const int32_t pairType = SpeakerPairType(speaker, speakers.size());
        if (counter < group) {
            // A left speaker leaves its group open for the right one.
            if (pairType == kSpeakerSingle || pairType == kSpeakerRightOfPair)
                ++counter;
            continue;
        }
        if (pairType == kSpeakerSingle || pairType == kSpeakerRightOfPair) {
            builder.append(speaker);
            break;
        }
        if (pairType == kSpeakerLeftOfPair)
            builder.append(speaker);
    }
    return builder.size() == 0 ? EmptySpeakerMap() : builder.take();
}

TSpeakerMap::Ptr GroupSpeakerMapForMask(int32_t code, uint64_t mask)
{
    const int bits = std::popcount(mask);
    if (bits != 1 && bits != 2)
        return EmptySpeakerMap();
    const TLayoutEntry* entry = FindLayoutEntry(code);
    if (!entry)
        return EmptySpeakerMap();
    for (const TChannelGroup& group : entry->groups) {
        if (MaskOfGroup(group) == mask)
            return LayoutSubSpeakerMap(code, mask);
    }
    return EmptySpeakerMap();
}

bool IsWholeGroupSelection(int32_t code, uint64_t mask) noexcept
{
    if (mask == 0 || !FindLayoutEntry(code))
        return false;
    switch (std::popcount(mask)) {
    case 1:
        return IsSingleChannelGroup(code, LowestChannel(mask));
    case 2: {
        const int32_t group = ChannelGroupIndex(code, LowestChannel(mask));
        return group >= 0 && group == ChannelGroupIndex(code, HighestChannel(mask));
    }
    default:
        return false;
    }
}

bool IsStereoPairSelection(int32_t code, uint64_t mask) noexcept
{
    return std::popcount(mask) == 2 && IsWholeGroupSelection(code, mask);
}

bool IsFullSelection(int32_t code, uint64_t mask) noexcept
{
    const int bits = std::popcount(mask);
    return mask == LowChannelMask(bits) && bits == LayoutChannelCount(code);
}

TStereoPairs LayoutStereoPairs(int32_t code)
{
    TStereoPairs pairs;
    const TLayoutEntry* entry = FindLayoutEntry(code);
    if (!entry)
        return pairs;
    for (const TChannelGroup& group : entry->groups) {
        if (MaskOfGroup(group) == 0)
            break;
        if (group.channelCount == 2)
            pairs.append({group.firstChannel, uint8_t(group.firstChannel + 1)});
    }
    return pairs;
}

TStereoPairs StereoPairsOfSelection(uint64_t mask, const TChannelLayout& layout)
{
    const int bits = std::popcount(mask);
    if (bits == layout.channelCount)
        return LayoutStereoPairs(layout.layout);
    TStereoPairs pairs;
    if (bits == 2)
        pairs.append({uint8_t(LowestChannel(mask)), uint8_t(HighestChannel(mask))});
    return pairs;
}
