#include "audio_types/channel_layout_family.h"

#include "audio_types/layout_registry.h"
#include "audio_types/sample_pattern.h"

#include <algorithm>

namespace {

constexpr int32_t kFamilySurroundAlias = 3;
constexpr int32_t kEightMonoChannels = kLayoutMultiMono1 + 7;

} // namespace

EChannelLayoutFamily LayoutFamily(int32_t code) noexcept
{
    if (code == kLayoutMono)
        return kFamilyMono;
    if (code == kLayoutStereo)
        return kFamilyStereo;
    if (IsSurroundLayout(code))
        return kFamilySurround;
    if (IsAmbisonicLayout(code))
        return kFamilyAmbisonics;
    if (IsMultiMonoLayout(code))
        return kFamilyMultiMono;
    if (IsMultiStereoLayout(code))
        return kFamilyMultiStereo;
    if (code == kLayoutAny)
        return kFamilyUniversal;
    return kFamilyNone;
}

QList<int32_t> LayoutCodesOfFamily(int32_t family, int32_t minimumChannels, bool ordered)
{
    QList<int32_t> codes;
    if (family == kFamilyUniversal)
        return codes;
    for (int32_t code : AllLayoutCodes()) {
        if (LayoutFamily(code) == family && LayoutChannelCount(code) >= minimumChannels)
            codes.append(code);
    }
    if (!ordered)
        return codes;
    std::stable_sort(codes.begin(), codes.end(),
                     [](int32_t a, int32_t b) { return LayoutChannelCount(a) < LayoutChannelCount(b); });
    if (family != kFamilySurround)
        return codes;
    QList<int32_t> headed;
    int32_t count = -1;
    for (int32_t code : codes) {
        if (LayoutChannelCount(code) != count) {
            count = LayoutChannelCount(code);
            headed.append(ChoiceOfChannelCount(count));
        }
        headed.append(code);
    }
    return headed;
}

int32_t DefaultLayoutOfFamily(int32_t family, int32_t channelCount) noexcept
{
    const int32_t c = std::min(channelCount, kRegistryChannelLimit);
    switch (family) {
    case kFamilyUniversal:
        return kLayoutAny;
    case kFamilyMono:
        return kLayoutMono;
    case kFamilyStereo:
        return kLayoutStereo;
    case kFamilySurroundAlias:
    case kFamilySurround:
        switch (c) {
        case 3:
            return kLayoutLrs;
        case 4:
            return kLayoutQuadro;
        case 5:
            return kLayout5_0;
        default:
            return kLayout5_1;
        }
    case kFamilyAmbisonics: {
        const int32_t code = AmbisonicLayoutForChannelCount(std::max(c, 4));
        return code == -1 ? kLayoutAmbisonics1 : code;
    }
    case kFamilyMultiMono:
        return c < 3 ? kLayoutMultiMono1 + 2 : kLayoutMultiMono1 + c - 1;
    case kFamilyMultiStereo: {
        const int32_t m = std::max(c, 4);
        return m % 2 == 0 ? kLayoutMultiStereo2 + m / 2 - 2 : kLayoutMultiStereo3;
    }
    default:
        return -1;
    }
}

EChannelLayoutFamily FamilyFromLegacyMediaType(int32_t mode, TSamplePattern& format)
{
    if (mode == 1) {
        const int32_t code = format.channelLayout.layout;
        if (code == kLayoutMono) {
            format.channelLayout.setLayoutCode(kLayoutMono);
            return kFamilyMono;
        }
        if (code == kLayoutStereo) {
            format.channelLayout.setLayoutCode(kLayoutStereo);
            return kFamilyStereo;
        }
        format.channelLayout.setLayoutCode(LayoutFromLegacyType(code));
        return kFamilySurround;
    }
    if (mode == -1) {
        // Eight mono channels. The registry does not hold layouts of eight
        // channels, and setting the code alone would leave none: keep the
        // eight channels with the code.
        format.channelLayout.setChannelCount(8, true);
        format.channelLayout.layout = kEightMonoChannels;
        return kFamilyMultiMono;
    }
    return kFamilyStereo;
}
