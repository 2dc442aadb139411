#pragma once

// TChannelLayout: how many channels a stream has, which of them take part in
// an operation (the mask) and which known speaker layout they follow (the
// code). The value holds no speakers of its own: every operation that needs
// the channel count or the speakers of a code asks the layout registry, so
// the registry must be built (the start hook of the settings group
// "ChannelLayout") before the value means more than a count and a mask.

#include "audio_types/speaker_map.h"

#include <cstdint>

class TArchiveDeserializer;
class TArchiveSerializer;
struct TArchiveKey;

enum EChannelLayout : int32_t {
    kLayoutNone = -1, // no channels, or no layout fits the count
    kLayoutMono = 0,
    kLayoutStereo = 1,

    // Surround layouts 1000 to 1057; the registry holds those of at most six channels.
    kLayoutLrLfe = 1000,
    kLayoutLrc = 1001,
    kLayoutLrs = 1002,
    kLayoutLrcLfe = 1003,
    kLayoutLrsLfe = 1004,
    kLayoutLrcs = 1005,
    kLayoutQuadro = 1006,
    kLayoutLrcsLfe = 1007,
    kLayoutQuadroLfe = 1008,
    kLayout5_0 = 1009,
    kLayout5_1 = 1010,
    kLayout6_0Cine = 1011,
    kLayout6_0Music = 1012,
    kLayout6_1Cine = 1013,
    kLayout6_1Music = 1014,
    kLayout7_0Sdds = 1015,
    kLayout7_0 = 1016,
    kLayout7_1Sdds = 1017,
    kLayout7_1CineFullRear = 1018,
    kLayout7_1 = 1019,
    kLayout7_1Proximity = 1020,
    kLayout8_0Cine = 1021,
    kLayout8_0Music = 1022,
    kLayout8_1Cine = 1023,
    kLayout8_1Music = 1024,
    kLayout8_0Cube = 1025,
    kLayout7_1CineTopCenter = 1026,
    kLayout7_1CineCenterHigh = 1027,
    kLayout5_1_2 = 1028,
    kLayout5_1_2TopSide = 1029,
    kLayout5_0_4 = 1030,
    kLayout5_1_4 = 1031,
    kLayout7_0_2 = 1032,
    kLayout7_1_2 = 1033,
    kLayout7_0_4 = 1034,
    kLayout7_1_4 = 1035,
    kLayout7_0_6 = 1036,
    kLayout7_1_6 = 1037,
    kLayout10_0Auro3D = 1038,
    kLayout10_1Auro3D = 1039,
    kLayout5_2_5 = 1040,
    kLayout11_0Auro3D = 1041,
    kLayout11_1Auro3D = 1042,
    kLayout12_2 = 1043,
    kLayout13_0Auro3D = 1044,
    kLayout13_1Auro3D = 1045,
    kLayout14_0 = 1046,
    kLayout22_2 = 1047,
    kLayoutCineFront = 1048,
    kLayout9_0Cine = 1049,
    kLayout9_1Cine = 1050,
    kLayout10_0Cine = 1051,
    kLayout10_1Cine = 1052,
    kLayout9_0_4Itu = 1053,
    kLayout9_1_4Itu = 1054,
    kLayout9_0_6Itu = 1055,
    kLayout9_1_6Itu = 1056,
    kLayout22_0 = 1057,
    kLayoutSurroundFirst = kLayoutLrLfe,
    kLayoutSurroundLast = kLayout22_0,

    // Ambisonics of order 1 to 7 (4, 9 ... 64 channels).
    kLayoutAmbisonics1 = 2000,
    kLayoutAmbisonics2 = 2001,
    kLayoutAmbisonics3 = 2002,
    kLayoutAmbisonics4 = 2003,
    kLayoutAmbisonics5 = 2004,
    kLayoutAmbisonics6 = 2005,
    kLayoutAmbisonics7 = 2006,

    // n independent channels: kLayoutMultiMono1 + n - 1, n = 1 to 64.
    kLayoutMultiMono1 = 3000,
    kLayoutMultiMono2 = 3001,
    kLayoutMultiMono64 = 3063,
    // k stereo pairs: kLayoutMultiStereo2 + k - 2, k = 2 to 32.
    kLayoutMultiStereo2 = 4000,
    kLayoutMultiStereo3 = 4001,
    kLayoutMultiStereo4 = 4002,
    kLayoutMultiStereo32 = 4030,

    kLayoutAny = 10000, // wildcard: count 64, mask 0
    kLayoutUnspecified = 20000, // channels without a declared layout
    // Only in lists offered to the user: kLayoutChannelCountChoice + n stands for n plain channels.
    kLayoutChannelCountChoice = 30000,
};

// The lowest n bits; all 64 for n of 64 or more, none for n of 0 or less.
constexpr uint64_t LowChannelMask(int64_t n) noexcept
{
    return n <= 0 ? 0 : n >= 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
}

class TChannelLayout
{
public:
    // A negative count is replaced by the bits set in the mask; otherwise an
    // empty mask means all count channels. The code follows with surround
    // preference.
    TChannelLayout(int32_t channelCount, uint64_t mask);
    explicit TChannelLayout(int32_t channelCount)
        : TChannelLayout(channelCount, 0)
    {
    }
    // From a code: its registry channel count, all channels taking part.
    explicit TChannelLayout(EChannelLayout code);
    // The map's length and all its channels; the code of the map, or
    // kLayoutUnspecified when no registered layout has these speakers.
    explicit TChannelLayout(const TSpeakerMap::Ptr& speakers);

    static TChannelLayout fromChannelMask(uint64_t mask) { return TChannelLayout(-1, mask); }
    // The mask and its bit count, kLayoutUnspecified, no code derived.
    static TChannelLayout unspecified(uint64_t mask);

    friend bool operator==(const TChannelLayout&, const TChannelLayout&) = default;

    // Count n, all n channels, then the code follows.
    void setChannelCount(int32_t count, bool preferSurround);
    // The count becomes the bits set in the mask.
    void setChannelMask(uint64_t mask, bool updateCode);
    // kLayoutUnspecified keeps count and mask; kLayoutAny makes count 64 and
    // mask 0; another code takes its registry channel count (0 when unknown).
    void setLayoutCode(int32_t code);
    // As setLayoutCode, except that a code without speakers (kLayoutUnspecified
    // among them) leaves no channels and kLayoutNone.
    void setLayout(int32_t code);
    // Re-derives the code after a change of count or mask (see the .cpp).
    void updateLayout(bool preferSurround);

    // The mask AND the selection; a selection of 0 or all ones is the whole mask.
    uint64_t selectedMask(uint64_t selection) const noexcept;
    int32_t selectedChannelCount(uint64_t selection) const noexcept;

    // 3 unspecified; 0 code unknown to the registry or count not the code's;
    // 2 fewer channels in the mask than the code has speakers; 1 a full fit.
    int32_t layoutMatch() const;
    // The registry's speakers of the code (a new reference; the empty map
    // for an unknown code).
    TSpeakerMap::Ptr layoutSpeakerMap() const;
    // The speakers of the channels in the mask.
    TSpeakerMap::Ptr speakerMap() const;

    // A section under the key with "ch" (count), "msk" (mask), "lay" (code).
    void writeTo(TArchiveSerializer& writer, TArchiveKey key) const;
    // False, and nothing changes, when the section is absent. Older records
    // without "lay" carry "typ"; "cla" 0 marks an unspecified layout.
    bool readFrom(TArchiveDeserializer& reader, TArchiveKey key);

    uint64_t channelMask = 0; // bit i: channel i takes part
    int32_t channelCount = 0;
    int32_t layout = kLayoutUnspecified; // an EChannelLayout code

private:
    TChannelLayout() = default;
};

// The registered code whose speakers equal the map, preferring a surround or
// plain layout over an ambisonic one and both over multi-mono and
// multi-stereo; kLayoutNone when there is none.
int32_t LayoutFromSpeakerMap(const TSpeakerMap& speakers);
