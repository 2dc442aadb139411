#include "audio_types/speaker_names.h"

#include "audio_types/audio_texts.h"
#include "audio_types/sorted_pairs.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct TNamedSpeaker
{
    ESpeaker id;
    const char* name;
    const char* label;
    int32_t pairType;
    ESpeaker partner;
};

// In the order in which the table is built.
constexpr TNamedSpeaker kNamedSpeakers[] = {
    {kSpeakerLeft, QT_TRANSLATE_NOOP("Audio", "Left"), "L", kSpeakerLeftOfPair, kSpeakerRight},
    {kSpeakerRight, QT_TRANSLATE_NOOP("Audio", "Right"), "R", kSpeakerRightOfPair, kSpeakerLeft},
    {kSpeakerCenter, QT_TRANSLATE_NOOP("Audio", "Center"), "C", kSpeakerSingle, kSpeakerNone},
    {kSpeakerLfe, QT_TRANSLATE_NOOP("Audio", "Low Frequency Effects"), "Lfe", kSpeakerSingle, kSpeakerNone},
    {kSpeakerLeftSurround, QT_TRANSLATE_NOOP("Audio", "Left Surround"), "Ls", kSpeakerLeftOfPair, kSpeakerRightSurround},
    {kSpeakerRightSurround, QT_TRANSLATE_NOOP("Audio", "Right Surround"), "Rs", kSpeakerRightOfPair, kSpeakerLeftSurround},
    {kSpeakerBackSurround, QT_TRANSLATE_NOOP("Audio", "Back Surround"), "S", kSpeakerSingle, kSpeakerNone},
    {kSpeakerSideLeft, QT_TRANSLATE_NOOP("Audio", "Side Left"), "Sl", kSpeakerLeftOfPair, kSpeakerSideRight},
    {kSpeakerSideRight, QT_TRANSLATE_NOOP("Audio", "Side Right"), "Sr", kSpeakerRightOfPair, kSpeakerSideLeft},
    {kSpeakerLeftOfCenter, QT_TRANSLATE_NOOP("Audio", "Left of Front Center"), "Lc", kSpeakerLeftOfPair, kSpeakerRightOfCenter},
    {kSpeakerRightOfCenter, QT_TRANSLATE_NOOP("Audio", "Right of Front Center"), "Rc", kSpeakerRightOfPair, kSpeakerLeftOfCenter},
    {kSpeakerTopFrontLeft, QT_TRANSLATE_NOOP("Audio", "Top Front Left"), "Tfl", kSpeakerLeftOfPair, kSpeakerTopFrontRight},
    {kSpeakerTopFrontRight, QT_TRANSLATE_NOOP("Audio", "Top Front Right"), "Tfr", kSpeakerRightOfPair, kSpeakerTopFrontLeft},
    {kSpeakerTopFrontCenter, QT_TRANSLATE_NOOP("Audio", "Top Front Center"), "Tfc", kSpeakerSingle, kSpeakerNone},
    {kSpeakerTopCenter, QT_TRANSLATE_NOOP("Audio", "Top Center Overhead"), "Tc", kSpeakerSingle, kSpeakerNone},
    {kSpeakerTopRearLeft, QT_TRANSLATE_NOOP("Audio", "Top Rear Left"), "Trl", kSpeakerLeftOfPair, kSpeakerTopRearRight},
    {kSpeakerTopRearRight, QT_TRANSLATE_NOOP("Audio", "Top Rear Right"), "Trr", kSpeakerRightOfPair, kSpeakerTopRearLeft},
    {kSpeakerTopRearCenter, QT_TRANSLATE_NOOP("Audio", "Top Rear Center"), "Trc", kSpeakerSingle, kSpeakerNone},
    {kSpeakerTopSideLeft, QT_TRANSLATE_NOOP("Audio", "Top Side Left"), "Tsl", kSpeakerLeftOfPair, kSpeakerTopSideRight},
    {kSpeakerTopSideRight, QT_TRANSLATE_NOOP("Audio", "Top Side Right"), "Tsr", kSpeakerRightOfPair, kSpeakerTopSideLeft},
    {kSpeakerLeftRearCenter, QT_TRANSLATE_NOOP("Audio", "Left Rear Center"), "Lcs", kSpeakerLeftOfPair, kSpeakerRightRearCenter},
    {kSpeakerRightRearCenter, QT_TRANSLATE_NOOP("Audio", "Right Rear Center"), "Rcs", kSpeakerRightOfPair, kSpeakerLeftRearCenter},
    {kSpeakerBottomFrontLeft, QT_TRANSLATE_NOOP("Audio", "Bottom Front Left"), "Bfl", kSpeakerLeftOfPair, kSpeakerBottomFrontRight},
    {kSpeakerBottomFrontRight, QT_TRANSLATE_NOOP("Audio", "Bottom Front Right"), "Bfr", kSpeakerRightOfPair, kSpeakerBottomFrontLeft},
    {kSpeakerBottomFrontCenter, QT_TRANSLATE_NOOP("Audio", "Bottom Front Center"), "Bfc", kSpeakerSingle, kSpeakerNone},
    {kSpeakerProximityLeft, QT_TRANSLATE_NOOP("Audio", "Proximity Left"), "Pl", kSpeakerLeftOfPair, kSpeakerProximityRight},
    {kSpeakerProximityRight, QT_TRANSLATE_NOOP("Audio", "Proximity Right"), "Pr", kSpeakerRightOfPair, kSpeakerProximityLeft},
    {kSpeakerBottomSideLeft, QT_TRANSLATE_NOOP("Audio", "Bottom Side Left"), "Bsl", kSpeakerLeftOfPair, kSpeakerBottomSideRight},
    {kSpeakerBottomSideRight, QT_TRANSLATE_NOOP("Audio", "Bottom Side Right"), "Bsr", kSpeakerRightOfPair, kSpeakerBottomSideLeft},
    {kSpeakerBottomRearLeft, QT_TRANSLATE_NOOP("Audio", "Bottom Rear Left"), "Brl", kSpeakerLeftOfPair, kSpeakerBottomRearRight},
    {kSpeakerBottomRearRight, QT_TRANSLATE_NOOP("Audio", "Bottom Rear Right"), "Brr", kSpeakerRightOfPair, kSpeakerBottomRearLeft},
    {kSpeakerBottomRearCenter, QT_TRANSLATE_NOOP("Audio", "Bottom Rear Center"), "Brc", kSpeakerSingle, kSpeakerNone},
    {kSpeakerLfe2, QT_TRANSLATE_NOOP("Audio", "Low Frequency Effects 2"), "Lfe2", kSpeakerSingle, kSpeakerNone},
    {kSpeakerMono, QT_TRANSLATE_NOOP("Audio", "Mono File"), "M", kSpeakerSingle, kSpeakerNone},
};

// VST 3 speaker-arrangement bit numbers of the named speakers, and of the
// plain channels 1 to 16 (1..4 on bits 20..23, 5..16 on bits 38..49).
constexpr std::pair<int, ESpeaker> kVst3Bits[] = {
    {0, kSpeakerLeft},
    {1, kSpeakerRight},
    {2, kSpeakerCenter},
    {3, kSpeakerLfe},
    {8, kSpeakerBackSurround},
    {4, kSpeakerLeftSurround},
    {5, kSpeakerRightSurround},
    {9, kSpeakerSideLeft},
    {10, kSpeakerSideRight},
    {6, kSpeakerLeftOfCenter},
    {7, kSpeakerRightOfCenter},
    {11, kSpeakerTopCenter},
    {12, kSpeakerTopFrontLeft},
    {13, kSpeakerTopFrontCenter},
    {14, kSpeakerTopFrontRight},
    {15, kSpeakerTopRearLeft},
    {16, kSpeakerTopRearCenter},
    {17, kSpeakerTopRearRight},
    {24, kSpeakerTopSideLeft},
    {25, kSpeakerTopSideRight},
    {26, kSpeakerLeftRearCenter},
    {27, kSpeakerRightRearCenter},
    {28, kSpeakerBottomFrontLeft},
    {29, kSpeakerBottomFrontCenter},
    {30, kSpeakerBottomFrontRight},
    {31, kSpeakerProximityLeft},
    {32, kSpeakerProximityRight},
    {33, kSpeakerBottomSideLeft},
    {34, kSpeakerBottomSideRight},
    {35, kSpeakerBottomRearLeft},
    {36, kSpeakerBottomRearCenter},
    {37, kSpeakerBottomRearRight},
    {18, kSpeakerLfe2},
    {19, kSpeakerMono},
};
constexpr int kFirstLowVst3ChannelBit = 20; // plain channels 1..4
constexpr int kFirstHighVst3ChannelBit = 38; // plain channels 5..16

// WAVE_FORMAT_EXTENSIBLE channel-mask bits in the order the speakers are listed.
constexpr std::pair<uint32_t, ESpeaker> kWaveMaskOrder[] = {
    {0x1, kSpeakerLeft},
    {0x2, kSpeakerRight},
    {0x4, kSpeakerCenter},
    {0x8, kSpeakerLfe},
    {0x40000, kSpeakerLfe2},
    {0x100, kSpeakerBackSurround},
    {0x10, kSpeakerLeftSurround},
    {0x20, kSpeakerRightSurround},
    {0x200, kSpeakerSideLeft},
    {0x400, kSpeakerSideRight},
    {0x40, kSpeakerLeftOfCenter},
    {0x80, kSpeakerRightOfCenter},
    {0x800, kSpeakerTopCenter},
    {0x1000, kSpeakerTopFrontLeft},
    {0x2000, kSpeakerTopFrontCenter},
    {0x4000, kSpeakerTopFrontRight},
    {0x8000, kSpeakerTopRearLeft},
    {0x10000, kSpeakerTopRearCenter},
    {0x20000, kSpeakerTopRearRight},
};

constexpr int kStereoPairs = 32;
constexpr int kPlainChannels = 64;

// Sorted flat maps, filled by BuildSpeakerTables.
struct TSpeakerTables
{
    std::vector<std::pair<uint64_t, ESpeaker>> speakerOfBit;
    std::vector<std::pair<ESpeaker, uint64_t>> bitOfSpeaker;
    std::vector<std::pair<ESpeaker, TSpeakerRecord>> records;
};

TSpeakerTables& Tables()
{
    static TSpeakerTables tables;
    return tables;
}

ESpeaker SpeakerId(int value)
{
    return static_cast<ESpeaker>(value);
}

} // namespace

void BuildSpeakerTables()
{
    TSpeakerTables& tables = Tables();
    tables = TSpeakerTables();

    for (const auto& [bit, speaker] : kVst3Bits)
        InsertSorted(tables.speakerOfBit, uint64_t(1) << bit, speaker);
    for (int n = 1; n <= 16; ++n) {
        const int bit = n <= 4 ? kFirstLowVst3ChannelBit + n - 1 : kFirstHighVst3ChannelBit + n - 5;
        InsertSorted(tables.speakerOfBit, uint64_t(1) << bit, SpeakerId(kSpeakerChannel1 + n - 1));
    }

    tables.bitOfSpeaker.reserve(tables.speakerOfBit.size());
    for (const auto& [bit, speaker] : tables.speakerOfBit)
        InsertSorted(tables.bitOfSpeaker, speaker, bit);

    for (const TNamedSpeaker& speaker : kNamedSpeakers)
        InsertSorted(tables.records, speaker.id,
            TSpeakerRecord{AudioText(speaker.name), QString::fromLatin1(speaker.label), speaker.pairType, speaker.partner});
    for (int n = 1; n <= kPlainChannels; ++n)
        InsertSorted(tables.records, SpeakerId(kSpeakerChannel1 + n - 1),
            TSpeakerRecord{AudioText(QT_TRANSLATE_NOOP("Audio", "Channel #%1")).arg(n), QStringLiteral("Ch%1").arg(n), kSpeakerSingle,
                kSpeakerNone});
    for (int i = 1; i <= kStereoPairs; ++i) {
        const ESpeaker left = SpeakerId(kSpeakerPairLeft1 + 2 * (i - 1));
        const ESpeaker right = SpeakerId(left + 1);
        InsertSorted(tables.records, left,
            TSpeakerRecord{AudioText(QT_TRANSLATE_NOOP("Audio", "Left #%1")).arg(i), QStringLiteral("L%1").arg(i), kSpeakerLeftOfPair, right});
        InsertSorted(tables.records, right,
            TSpeakerRecord{AudioText(QT_TRANSLATE_NOOP("Audio", "Right #%1")).arg(i), QStringLiteral("R%1").arg(i), kSpeakerRightOfPair, left});
    }
}

const TSpeakerRecord* SpeakerRecordOf(ESpeaker id)
{
    return FindSorted(Tables().records, id);
}

QString SpeakerName(ESpeaker id)
{
    const TSpeakerRecord* record = SpeakerRecordOf(id);
    return record ? record->name : QString();
}

QString SpeakerLabel(ESpeaker id, bool numberPlainChannels)
{
    const TSpeakerRecord* record = SpeakerRecordOf(id);
    if (!record)
        return QString();
    // Plain channels 1 to 6 read as bare numbers in channel menus.
    if (numberPlainChannels && id >= kSpeakerChannel1 && id <= kSpeakerChannel1 + 5)
        return QString::number(id - kSpeakerChannel1 + 1);
    return record->label;
}

ESpeaker SpeakerPartner(ESpeaker id)
{
    const TSpeakerRecord* record = SpeakerRecordOf(id);
    return record ? record->partner : kSpeakerNone;
}

int32_t SpeakerPairType(ESpeaker id, int32_t mapLength)
{
    if (mapLength == 1)
        return kSpeakerSingle;
    const TSpeakerRecord* record = SpeakerRecordOf(id);
    return record ? record->pairType : 0;
}

QString SpeakerLabels(const TSpeakerMap& map, bool numberPlainChannels)
{
    QStringList labels;
    labels.reserve(map.size());
    for (ESpeaker speaker : map)
        labels.append(SpeakerLabel(speaker, numberPlainChannels));
    return labels.join(QLatin1Char('-'));
}

QString SpeakerNames(const TSpeakerMap& map)
{
    QStringList names;
    names.reserve(map.size());
    for (ESpeaker speaker : map)
        names.append(SpeakerName(speaker));
    return names.join(QStringLiteral(" / "));
}

ESpeaker SpeakerOfVst3Bit(uint64_t bit)
{
    const ESpeaker* speaker = FindSorted(Tables().speakerOfBit, bit);
    return speaker ? *speaker : kSpeakerNone;
}

uint64_t Vst3BitOfSpeaker(ESpeaker id)
{
    const uint64_t* bit = FindSorted(Tables().bitOfSpeaker, id);
    return bit ? *bit : 0;
}

TSpeakerMap::Ptr SpeakerMapOfWaveMask(uint32_t mask)
{
    ESpeaker speakers[std::size(kWaveMaskOrder)];
    std::size_t count = 0;
    for (const auto& [bit, speaker] : kWaveMaskOrder) {
        if (mask & bit)
            speakers[count++] = speaker;
    }
    return TSpeakerMap::fromRange(std::span<const ESpeaker>(speakers, count));
}

TFlexVector<ESpeaker> SpeakerIdsOfWaveMask(uint32_t mask)
{
    TFlexVector<ESpeaker> speakers;
    for (const auto& [bit, speaker] : kWaveMaskOrder) {
        if (mask & bit)
            speakers.emplaceBack(speaker);
    }
    return speakers;
}
