#pragma once

// Families of channel layouts, as the audio properties dialog offers them:
// the user picks a family first, then a layout of it. Reads the layout
// registry, so it needs the registry built; callable from any thread after.

#include <QtCore/QList>

#include <cstdint>

class TSamplePattern;

enum EChannelLayoutFamily : int32_t {
    kFamilyNone = -1,
    kFamilyUniversal = 0, // kLayoutAny
    kFamilyMono = 1,
    kFamilyStereo = 2,
    // 3: no code maps to it; as a default-layout request it means surround.
    kFamilySurround = 4,
    kFamilyAmbisonics = 5,
    kFamilyMultiMono = 6,
    kFamilyMultiStereo = 7,
};

EChannelLayoutFamily LayoutFamily(int32_t code) noexcept;
// The registered codes of the family with at least minimumChannels
// channels, ascending; ordered sorts them by channel count, and then a
// surround list gets the choice code of each count as a heading before its
// layouts. Empty for the universal family.
QList<int32_t> LayoutCodesOfFamily(int32_t family, int32_t minimumChannels, bool ordered);
// The family's layout for a channel count (counts above 6 count as 6); -1
// for a number that is no family.
int32_t DefaultLayoutOfFamily(int32_t family, int32_t channelCount) noexcept;
// The family of the channel configuration of an older montage file; mode 1
// and -1 also set the layout of the format.
EChannelLayoutFamily FamilyFromLegacyMediaType(int32_t mode, TSamplePattern& format);
