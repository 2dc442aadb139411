#pragma once

// Channel groups of a layout: a stereo pair (left and right speaker of a
// pair) is edited, shown and written together, every other channel alone.
// The registry stores the groups of every layout and the group of every
// channel; the queries below read them. Channel positions are 0-based
// indices into the layout's speaker map; a code without entry or an index
// out of range gives the stated answer.

#include "audio_types/speaker_map.h"
#include "source/shared/flex_vector.h"
#include "source/shared/inline_array.h"

#include <cstdint>

class TChannelLayout;

struct TChannelGroup
{
    uint8_t firstChannel = 0;
    uint8_t channelCount = 0; // 1 single channel, 2 pair
};

// Laid out so that, read as one 32-bit value, the group index is the lowest byte.
struct TChannelGroupInfo
{
    uint8_t groupIndex = 0;
    uint8_t positionInGroup = 0;
    uint8_t groupFirstChannel = 0;
    uint8_t groupSize = 0;
};

struct TStereoPair
{
    uint8_t first = 0;
    uint8_t second = 0;
    friend bool operator==(const TStereoPair&, const TStereoPair&) = default;
};

using TChannelGroups = TInlineArray<TChannelGroup, 6>;
using TChannelGroupInfos = TInlineArray<TChannelGroupInfo, 6>;
using TStereoPairs = TInlineArray<TStereoPair, 4>;
using TGroupChannels = TInlineArray<int32_t, 2>;

// The groups of a speaker map and the group of each channel: a left or single
// speaker starts a group, any other speaker joins the group before it.
void BuildChannelGroups(const TSpeakerMap& speakers, TChannelGroups& groups, TChannelGroupInfos& info);

TChannelGroups LayoutGroups(int32_t code);
int32_t LayoutGroupCount(int32_t code) noexcept;
// 0 out of range.
int32_t LayoutGroupSize(int32_t code, int32_t group) noexcept;
// -1 out of range.
int32_t LayoutGroupFirstChannel(int32_t code, int32_t group) noexcept;

// The channel's group info as one value, or -1.
int32_t ChannelGroupInfo(int32_t code, int32_t channel) noexcept;
int32_t ChannelGroupIndex(int32_t code, int32_t channel) noexcept;
int32_t ChannelGroupFirst(int32_t code, int32_t channel) noexcept;
bool IsSingleChannelGroup(int32_t code, int32_t channel) noexcept;

// Channel masks of groups (positions of 64 or more left out); 0 out of range.
uint64_t GroupMask(int32_t code, int32_t group) noexcept;
uint64_t GroupMaskOfChannel(int32_t code, int32_t channel) noexcept;
TFlexVector<uint64_t> LayoutGroupMasks(int32_t code);
// [first] for a group of one, [first, first + 1] otherwise; empty out of range.
TGroupChannels GroupChannels(int32_t code, int32_t group);

// The group's speakers in channel order.
TSpeakerMap::Ptr GroupSpeakerMap(int32_t code, int32_t group);
// The speakers at the mask when it is exactly one group of the layout; else the empty map.
TSpeakerMap::Ptr GroupSpeakerMapForMask(int32_t code, uint64_t mask);

// One channel of a single group, or both channels of one group.
bool IsWholeGroupSelection(int32_t code, uint64_t mask) noexcept;
// Exactly two channels of one group.
bool IsStereoPairSelection(int32_t code, uint64_t mask) noexcept;
// Every channel of the layout, from the first on.
bool IsFullSelection(int32_t code, uint64_t mask) noexcept;

// {first, second} of every two-channel group, in group order.
TStereoPairs LayoutStereoPairs(int32_t code);
// The layout's pairs when the mask selects as many channels as it has; the
// one pair of two selected channels (lower first); otherwise none.
TStereoPairs StereoPairsOfSelection(uint64_t mask, const TChannelLayout& layout);
