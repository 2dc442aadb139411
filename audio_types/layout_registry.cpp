#include "audio_types/layout_registry.h"

#include "audio_types/audio_texts.h"
#include "audio_types/channel_mask.h"
#include "audio_types/layout_names.h"
#include "audio_types/sorted_pairs.h"
#include "audio_types/speaker_names.h"
#include "foundation/settings/auto_setting.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <bit>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct TArrangementRow
{
    int32_t code;
    const char* name; // not translated
    uint64_t arrangement; // VST 3 speaker bits
    const char* speakerOrder; // translated for the ambisonic rows only
};

// In the order in which the arrangement table is filled: a later row with
// the same arrangement replaces an earlier one.
constexpr TArrangementRow kArrangementRows[] = {
    {1001, "LRC", 0x7ull, "L R C"},
    {1002, "LRS", 0x103ull, "L R S"},
    {1003, "LRC+LFE", 0xFull, "L R C LFE"},
    {1004, "LRS+LFE", 0x10Bull, "L R LFE S"},
    {1005, "LRCS", 0x107ull, "L R C S"},
    {1006, "Quadro", 0x33ull, "L R Ls Rs"},
    {1007, "LRCS+LFE", 0x10Full, "L R C LFE S"},
    {1008, "Quadro+LFE", 0x3Bull, "L R LFE Ls Rs"},
    {1009, "5.0", 0x37ull, "L R C Ls Rs"},
    {1010, "5.1", 0x3Full, "L R C LFE Ls Rs"},
    {1011, "6.0 Cine", 0x137ull, "L R C Ls Rs Cs"},
    {1012, "6.0 Music", 0x633ull, "L R Ls Rs Sl Sr"},
    {1013, "6.1 Cine", 0x13Full, "L R C LFE Ls Rs Cs"},
    {1014, "6.1 Music", 0x63Bull, "L R LFE Ls Rs Sl Sr"},
    {1015, "7.0 SDDS", 0xF7ull, "L R C Ls Rs Lc Rc"},
    {1016, "7.0", 0x637ull, "L R C Ls Rs Sl Sr"},
    {1017, "7.1 SDDS", 0xFFull, "L R C LFE Ls Rs Lc Rc"},
    {1018, "7.1 Cine Full Rear", 0xC00003Full, "L R C LFE Ls Rs Lcs Rcs"},
    {1019, "7.1", 0x63Full, "L R C LFE Ls Rs Sl Sr"},
    {1020, "7.1 Proximity", 0x18000003Full, "L R C LFE Ls Rs Pl Pr"},
    {1021, "8.0 Cine", 0x1F7ull, "L R C Ls Rs Lc Rc Cs"},
    {1022, "8.0 Music", 0x737ull, "L R C Ls Rs Cs Sl Sr"},
    {1023, "8.1 Cine", 0x1FFull, "L R C LFE Ls Rs Lc Rc Cs"},
    {1024, "8.1 Music", 0x73Full, "L R C LFE Ls Rs Cs Sl Sr"},
    {1025, "8.0 Cube", 0x2D033ull, "L R Ls Rs Tfl Tfr Trl Trr"},
    {1026, "7.1 Cine Top Center", 0x93Full, "L R C LFE Ls Rs Cs Tc"},
    {1027, "7.1 Cine Center High", 0x213Full, "L R C LFE Ls Rs Cs Tfc"},
    {1028, "5.1.2", 0x503Full, "L R C LFE Ls Rs Tfl Tfr"},
    {1029, "5.1.2 Top Side", 0x300003Full, "L R C LFE Ls Rs Tsl Tsr"},
    {1030, "5.0.4", 0x2D037ull, "L R C Ls Rs Tfl Tfr Trl Trr"},
    {1031, "5.1.4", 0x2D03Full, "L R C LFE Ls Rs Tfl Tfr Trl Trr"},
    {1032, "7.0.2", 0x3000637ull, "L R C Ls Rs Sl Sr Tsl Tsr"},
    {1033, "7.1.2", 0x300063Full, "L R C LFE Ls Rs Sl Sr Tsl Tsr"},
    {1034, "7.0.4", 0x2D637ull, "L R C Ls Rs Sl Sr Tfl Tfr Trl Trr"},
    {1035, "7.1.4", 0x2D63Full, "L R C LFE Ls Rs Sl Sr Tfl Tfr Trl Trr"},
    {1036, "7.0.6", 0x302D637ull, "L R C Ls Rs Sl Sr Tfl Tfr Trl Trr Tsl Tsr"},
    {1037, "7.1.6", 0x302D63Full, "L R C LFE Ls Rs Sl Sr Tfl Tfr Trl Trr Tsl Tsr"},
    {1038, "10.0 Auro-3D", 0x2D837ull, "L R C Ls Rs Tc Tfl Tfr Trl Trr"},
    {1039, "10.1 Auro-3D", 0x2D83Full, "L R C LFE Ls Rs Tc Tfl Tfr Trl Trr"},
    {1040, "5.2.5", 0x6F03Full, "L R C LFE Ls Rs Tfl Tfc Tfr Trl Trr LFE2"},
    {1041, "11.0 Auro-3D", 0x2F837ull, "L R C Ls Rs Tc Tfl Tfc Tfr Trl Trr"},
    {1042, "11.1 Auro-3D", 0x2F83Full, "L R C LFE Ls Rs Tc Tfl Tfc Tfr Trl Trr"},
    {1043, "12.2", 0x6F0FFull, "L R C LFE Ls Rs Lc Rc Tfl Tfc Tfr Trl Trr LFE2"},
    {1044, "13.0 Auro-3D", 0x2FE37ull, "L R C Ls Rs Sl Sr Tc Tfl Tfc Tfr Trl Trr"},
    {1045, "13.1 Auro-3D", 0x2FE3Full, "L R C LFE Ls Rs Sl Sr Tc Tfl Tfc Tfr Trl Trr"},
    {1046, "14.0", 0x285002D633ull, "L R Ls Rs Sl Sr Tfl Tfr Trl Trr Bfl Bfr Brl Brr"},
    {1047, "22.2", 0x7307FFFFull, "L R C LFE Ls Rs Lc Rc Cs Sl Sr Tc Tfl Tfc Tfr Trl Trc Trr LFE2 Tsl Tsr Bfl Bfc Bfr"},
    {2000, "1OA", 0xF00000ull, QT_TRANSLATE_NOOP("Audio", "4 channels")},
    {2001, "2OA", 0x7C000F00000ull, QT_TRANSLATE_NOOP("Audio", "9 channels")},
    {2002, "3OA", 0x3FFC000F00000ull, QT_TRANSLATE_NOOP("Audio", "16 channels")},
    {2003, "4OA", 0x7FFFFC000F00000ull, QT_TRANSLATE_NOOP("Audio", "25 channels")},
    {2004, "5OA", 0xFFFFFFFFFull, QT_TRANSLATE_NOOP("Audio", "36 channels")},
    {2005, "6OA", 0x1FFFFFFFFFFFFull, QT_TRANSLATE_NOOP("Audio", "49 channels")},
    {2006, "7OA", 0xFFFFFFFFFFFFFFFFull, QT_TRANSLATE_NOOP("Audio", "64 channels")},
    {1048, "Cine Front", 0xC7ull, "L R C Lc Rc"},
    {1049, "9.0 Cine", 0x6F7ull, "L R C Ls Rs Lc Rc Sl Sr"},
    {1050, "9.1 Cine", 0x6FFull, "L R C LFE Ls Rs Lc Rc Sl Sr"},
    {1051, "10.0 Cine", 0x7F7ull, "L R C Ls Rs Lc Rc Cs Sl Sr"},
    {1052, "10.1 Cine", 0x7FFull, "L R C LFE Ls Rs Lc Rc Cs Sl Sr"},
    {1053, "9.0.4 ITU", 0x2D6F7ull, "L R C Ls Rs Lc Rc Sl Sr Tfl Tfr Trl Trr"},
    {1054, "9.1.4 ITU", 0x2D6FFull, "L R C LFE Ls Rs Lc Rc Sl Sr Tfl Tfr Trl Trr"},
    {1055, "9.0.6 ITU", 0x302D6F7ull, "L R C Ls Rs Lc Rc Sl Sr Tfl Tfr Trl Trr Tsl Tsr"},
    {1056, "9.1.6 ITU", 0x302D6FFull, "L R C LFE Ls Rs Lc Rc Sl Sr Tfl Tfr Trl Trr Tsl Tsr"},
    {1057, "22.0", 0x7303FFF7ull, "L R C Ls Rs Lc Rc Cs Sl Sr Tc Tfl Tfc Tfr Trl Trc Trr Tsl Tsr Bfl Bfc Bfr"},
};

// The defaults per channel count 0 to 6: three channels default to "LRS", not "LRC".
constexpr int32_t kDefaultLayouts[kRegistryChannelLimit + 1] = {
    kLayoutNone, kLayoutMono, kLayoutStereo, kLayoutLrs, kLayoutQuadro, kLayout5_0, kLayout5_1,
};

// Older layout types 2 to 22.
constexpr int32_t kLegacyLayouts[] = {
    kLayoutMono, kLayoutStereo, kLayoutLrs, kLayoutQuadro, kLayoutLrLfe, kLayoutLrsLfe, kLayoutQuadroLfe,
    kLayoutLrc, kLayoutLrcs, kLayout5_0, kLayoutLrcLfe, kLayoutLrcsLfe, kLayout5_1, kLayoutLrcs,
    kLayout5_0, kLayoutLrcLfe, kLayoutLrcsLfe, kLayout5_1, kLayoutQuadroLfe, kLayout5_0, kLayout5_1,
};
static_assert(std::size(kLegacyLayouts) == 21);

// WAVE channel-mask bits of the speakers 0 to 17; kSpeakerLfe2 has 0x40000,
// every other speaker none.
constexpr uint32_t kWaveBits[] = {
    0x1, 0x2, 0x4, 0x8, 0x100, 0x10, 0x20, 0x200, 0x400, 0x40, 0x80, 0x800, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000,
    0x20000,
};
constexpr uint32_t kLfe2WaveBit = 0x40000;

uint32_t WaveBitOfSpeaker(ESpeaker speaker) noexcept
{
    if (speaker < std::size(kWaveBits))
        return kWaveBits[speaker];
    return speaker == kSpeakerLfe2 ? kLfe2WaveBit : 0;
}

// Entries below this code get channel groups; "Any" gets none.
constexpr int32_t kGroupedCodesEnd = 4032;

using TReverseIndex = std::vector<std::pair<TSpeakerMap::Ptr, int32_t>>;

struct TRegistry
{
    std::vector<std::pair<int32_t, TLayoutEntry>> entries; // sorted by code
    std::vector<std::pair<uint64_t, int32_t>> codeOfArrangement; // sorted by arrangement
    std::vector<std::pair<int32_t, uint64_t>> arrangementOfCode; // sorted by code
    std::vector<std::pair<uint32_t, int32_t>> codeOfWaveMask; // sorted by mask
    int32_t defaults[kRegistryChannelLimit + 1] = {-1, -1, -1, -1, -1, -1, -1};
    std::vector<std::pair<int32_t, int32_t>> surroundDefaults; // count -> code
    // Published whole; a change builds a new index, so a holder never sees
    // one change under it.
    std::shared_ptr<const TReverseIndex> reverseIndex = std::make_shared<const TReverseIndex>();
    TSpeakerMap::Ptr allSpeakers = EmptySpeakerMap();
    bool built = false;
};

// A function-local static, so that static initialisers of other files may
// ask the (still empty) registry.
TRegistry& Registry()
{
    static TRegistry registry;
    return registry;
}

TLayoutEntry* MutableEntry(int32_t code)
{
    auto& entries = Registry().entries;
    auto at = std::lower_bound(entries.begin(), entries.end(), code,
                               [](const auto& item, int32_t k) { return item.first < k; });
    return at != entries.end() && at->first == code ? &at->second : nullptr;
}

TSpeakerMap::Ptr SpeakerRun(int first, int count)
{
    TSpeakerMapBuilder builder(count);
    for (int i = 0; i < count; ++i)
        builder.append(static_cast<ESpeaker>(first + i));
    return builder.take();
}

bool ReverseLess(const std::pair<TSpeakerMap::Ptr, int32_t>& a, const std::pair<TSpeakerMap::Ptr, int32_t>& b)
{
    if (*a.first < *b.first)
        return true;
    if (*b.first < *a.first)
        return false;
    return a.second < b.second;
}

void BuildArrangementTables(TRegistry& registry)
{
    for (const TArrangementRow& row : kArrangementRows) {
        if (std::popcount(row.arrangement) <= kRegistryChannelLimit)
            InsertSorted(registry.codeOfArrangement, row.arrangement, row.code);
    }
    for (const auto& [arrangement, code] : registry.codeOfArrangement)
        InsertSorted(registry.arrangementOfCode, code, arrangement);
}

void CreateEntries(TRegistry& registry)
{
    auto create = [&registry](int32_t code) { InsertSorted(registry.entries, code, TLayoutEntry()); };
    create(kLayoutAny);
    create(kLayoutMono);
    create(kLayoutStereo);
    create(kLayoutLrLfe);
    for (const auto& [code, arrangement] : registry.arrangementOfCode)
        create(code);
    create(kLayoutMultiStereo2);
    create(kLayoutMultiStereo3);
    for (int32_t n = 1; n <= kRegistryChannelLimit; ++n)
        create(kLayoutMultiMono1 + n - 1);
}

void SetSpeakerMaps(TRegistry& registry)
{
    MutableEntry(kLayoutMono)->speakers = MonoSpeakerMap();
    MutableEntry(kLayoutStereo)->speakers = StereoSpeakerMap();
    MutableEntry(kLayoutLrLfe)->speakers = TSpeakerMap::fromRange({kSpeakerLeft, kSpeakerRight, kSpeakerLfe});
    for (const auto& [code, arrangement] : registry.arrangementOfCode)
        MutableEntry(code)->speakers = SpeakerMapOfVst3Arrangement(arrangement);
    for (int32_t pairs = 2; 2 * pairs <= kRegistryChannelLimit; ++pairs)
        MutableEntry(kLayoutMultiStereo2 + pairs - 2)->speakers = SpeakerRun(kSpeakerPairLeft1, 2 * pairs);
    for (int32_t n = 1; n <= kRegistryChannelLimit; ++n) {
        TSpeakerMap::Ptr channels = SpeakerRun(kSpeakerChannel1, n);
        const int32_t ambisonic = AmbisonicLayoutForChannelCount(n);
        if (ambisonic >= 0) {
            if (TLayoutEntry* entry = MutableEntry(ambisonic))
                entry->speakers = channels;
        }
        MutableEntry(kLayoutMultiMono1 + n - 1)->speakers = std::move(channels);
    }

    // "Any": every speaker of every entry, the mono speaker first.
    TSpeakerSet all;
    for (const auto& [code, entry] : registry.entries) {
        for (ESpeaker speaker : *entry.speakers)
            all.insert(speaker);
    }
    registry.allSpeakers = TSpeakerMap::fromRange(std::span<const ESpeaker>(all.begin(), all.end()));
    TSpeakerMap::Ptr any = RemoveSpeaker(registry.allSpeakers, kSpeakerMono);
    const ESpeaker mono[] = {kSpeakerMono};
    MutableEntry(kLayoutAny)->speakers = TSpeakerMap::concat(mono, any->speakers());
}

void SetNames(TRegistry& registry)
{
    MutableEntry(kLayoutAny)->name = QStringLiteral("Any");
    MutableEntry(kLayoutMono)->name = AudioText("Mono");
    MutableEntry(kLayoutStereo)->name = QStringLiteral("Stereo");
    for (int32_t pairs = 2; 2 * pairs <= kRegistryChannelLimit; ++pairs)
        MutableEntry(kLayoutMultiStereo2 + pairs - 2)->name = MultiStereoLayoutName(pairs);
    for (int32_t n = 1; n <= kRegistryChannelLimit; ++n)
        MutableEntry(kLayoutMultiMono1 + n - 1)->name = MultiMonoLayoutName(n);
    MutableEntry(kLayoutLrLfe)->name = QStringLiteral("LR+LFE");
    for (const TArrangementRow& row : kArrangementRows) {
        if (!FindSorted(registry.arrangementOfCode, row.code))
            continue;
        MutableEntry(row.code)->name = QString::fromLatin1(row.name);
    }
}

void SetSpeakerOrders(TRegistry& registry)
{
    MutableEntry(kLayoutLrLfe)->speakerOrder = QStringLiteral("L R LFE");
    for (const TArrangementRow& row : kArrangementRows) {
        if (!FindSorted(registry.arrangementOfCode, row.code))
            continue;
        MutableEntry(row.code)->speakerOrder = IsAmbisonicLayout(row.code) ? AudioText(row.speakerOrder)
                                                                           : QString::fromLatin1(row.speakerOrder);
    }
}

void SetWaveMasks(TRegistry& registry)
{
    for (auto& [code, entry] : registry.entries) {
        uint32_t mask = 0;
        bool complete = true;
        for (ESpeaker speaker : *entry.speakers) {
            const uint32_t bit = WaveBitOfSpeaker(speaker);
            complete = complete && bit != 0;
            mask |= bit;
        }
        if (!complete) {
            if (code == kLayout22_2) {
                // WAVE has no bits for all its speakers: its channels in order.
                mask = uint32_t(LowChannelMask(entry.speakers->size()));
                complete = true;
            } else if (!IsSurroundLayout(code)) {
                continue;
            }
        }
        entry.waveChannelMask = mask;
        if (complete)
            InsertSorted(registry.codeOfWaveMask, mask, code);
    }
}

void FillReverseIndex(TRegistry& registry)
{
    auto index = std::make_shared<TReverseIndex>(*registry.reverseIndex);
    for (const auto& [code, entry] : registry.entries) {
        std::pair<TSpeakerMap::Ptr, int32_t> item(entry.speakers, code);
        index->insert(std::upper_bound(index->begin(), index->end(), item, ReverseLess), std::move(item));
    }
    registry.reverseIndex = std::move(index);
}

void FillDefaults(TRegistry& registry)
{
    for (int32_t count = 0; count <= kRegistryChannelLimit; ++count) {
        const int32_t code = kDefaultLayouts[count];
        registry.defaults[count] = code;
        if (IsSurroundLayout(code))
            InsertSorted(registry.surroundDefaults, count, code);
    }
}

} // namespace

void BuildLayoutRegistry()
{
    TRegistry& registry = Registry();
    if (registry.built)
        return;
    registry.built = true;
    BuildSpeakerTables();
    BuildArrangementTables(registry);
    CreateEntries(registry);
    SetSpeakerMaps(registry);
    for (auto& [code, entry] : registry.entries) {
        if (code < kGroupedCodesEnd)
            BuildChannelGroups(*entry.speakers, entry.groups, entry.channelGroupInfo);
    }
    SetNames(registry);
    SetSpeakerOrders(registry);
    SetWaveMasks(registry);
    FillReverseIndex(registry);
    FillDefaults(registry);
}

const TLayoutEntry* FindLayoutEntry(int32_t code) noexcept
{
    return FindSorted(Registry().entries, code);
}

QList<int32_t> AllLayoutCodes()
{
    QList<int32_t> codes;
    codes.reserve(qsizetype(Registry().entries.size()));
    for (const auto& item : Registry().entries)
        codes.append(item.first);
    return codes;
}

TSpeakerMap::Ptr GetSpeakerMap(int32_t code)
{
    const TLayoutEntry* entry = FindLayoutEntry(code);
    return entry ? entry->speakers : EmptySpeakerMap();
}

int32_t LayoutChannelCount(int32_t code) noexcept
{
    const TLayoutEntry* entry = FindLayoutEntry(code);
    return entry ? entry->speakers->size() : 0;
}

ESpeaker LayoutSpeakerAt(int32_t code, int32_t position) noexcept
{
    const TLayoutEntry* entry = FindLayoutEntry(code);
    if (!entry || position < 0 || position >= entry->speakers->size())
        return kSpeakerNone;
    return entry->speakers->at(position);
}

int32_t LayoutIndexOfSpeaker(int32_t code, ESpeaker speaker) noexcept
{
    const TLayoutEntry* entry = FindLayoutEntry(code);
    return entry ? entry->speakers->indexOf(speaker) : -1;
}

bool LayoutContainsSpeaker(int32_t code, ESpeaker speaker) noexcept
{
    return LayoutIndexOfSpeaker(code, speaker) >= 0;
}

TSpeakerMap::Ptr LayoutSubSpeakerMap(int32_t code, uint64_t mask)
{
    const TLayoutEntry* entry = FindLayoutEntry(code);
    if (!entry)
        return EmptySpeakerMap();
    const TSpeakerMap& speakers = *entry->speakers;
    const uint64_t inMap = mask & LowChannelMask(speakers.size());
    TSpeakerMapBuilder builder(std::popcount(inMap));
    for (int32_t position : ChannelListOfMask(inMap))
        builder.append(speakers.at(position));
    return builder.size() == 0 ? EmptySpeakerMap() : builder.take();
}

uint64_t LayoutMaskOfSpeaker(int32_t code, ESpeaker speaker) noexcept
{
    const int32_t position = LayoutIndexOfSpeaker(code, speaker);
    return position < 0 || position >= 64 ? 0 : uint64_t(1) << position;
}

uint64_t LayoutMaskOfSpeakers(int32_t code, const TSpeakerMap& speakers) noexcept
{
    uint64_t mask = 0;
    for (ESpeaker speaker : speakers)
        mask |= LayoutMaskOfSpeaker(code, speaker);
    return mask;
}

uint64_t LayoutFullMask(int32_t code) noexcept
{
    return LowChannelMask(LayoutChannelCount(code));
}

uint32_t LayoutWaveChannelMask(int32_t code) noexcept
{
    const TLayoutEntry* entry = FindLayoutEntry(code);
    return entry ? entry->waveChannelMask : 0;
}

int32_t LayoutFromWaveChannelMask(uint32_t mask) noexcept
{
    const int32_t* code = FindSorted(Registry().codeOfWaveMask, mask);
    return code ? *code : -1;
}

int32_t BestSurroundLayoutForWave(int32_t count, uint32_t waveMask)
{
    const uint32_t mask = uint32_t(LimitChannelMask(waveMask, std::max(count, 0)));
    TSpeakerSet wave;
    for (ESpeaker speaker : SpeakerIdsOfWaveMask(mask))
        wave.insert(speaker);

    int32_t result = -1;
    int32_t best = 0;
    QList<int32_t> bestCodes;
    for (const auto& [code, entry] : Registry().entries) {
        if (!IsSurroundLayout(code) || entry.speakers->size() != count)
            continue;
        TSpeakerSet speakers;
        for (ESpeaker speaker : *entry.speakers)
            speakers.insert(speaker);
        const int32_t common = CommonSpeakerCount(wave, speakers);
        if (common > best) {
            result = code;
            best = common;
            bestCodes.clear();
        }
        if (common >= best)
            bestCodes.append(code);
    }
    const int32_t* preferred = FindSorted(Registry().surroundDefaults, count);
    if (preferred && bestCodes.contains(*preferred))
        return *preferred;
    return result;
}

int32_t LayoutFromArrangement(uint64_t arrangement, bool fallback) noexcept
{
    if (arrangement == kVst3Stereo)
        return kLayoutStereo;
    if (arrangement == kVst3Mono)
        return kLayoutMono;
    if (const int32_t* code = FindSorted(Registry().codeOfArrangement, arrangement))
        return *code;
    if (fallback) {
        const int bits = std::popcount(arrangement);
        if (bits == 1)
            return kLayoutMono;
        if (bits == 2)
            return kLayoutStereo;
    }
    return -1;
}

uint64_t ArrangementOfLayout(int32_t code) noexcept
{
    if (code == kLayoutStereo)
        return kVst3Stereo;
    if (code == kLayoutMono)
        return kVst3Mono;
    const uint64_t* arrangement = FindSorted(Registry().arrangementOfCode, code);
    return arrangement ? *arrangement : 0;
}

uint64_t ArrangementForChannelCount(int32_t count) noexcept
{
    return ArrangementOfLayout(DefaultLayoutForChannelCount(count, true));
}

int32_t DefaultLayoutForChannelCount(int32_t count, bool preferSurround) noexcept
{
    if (count < 0 || count > kRegistryChannelLimit)
        return -1;
    const int32_t code = Registry().defaults[count];
    if (code == -1 || preferSurround)
        return code;
    if (!IsSurroundLayout(code) && !IsAmbisonicLayout(code))
        return code;
    const int32_t channels = LayoutChannelCount(code);
    switch (channels) {
    case 0:
        return -1;
    case 1:
        return kLayoutMono;
    case 2:
        return kLayoutStereo;
    default:
        return kLayoutMultiMono1 + channels - 1;
    }
}

int32_t AmbisonicLayoutForChannelCount(int32_t count) noexcept
{
    for (int32_t order = 1; order <= 7; ++order) {
        if (count == (order + 1) * (order + 1))
            return kLayoutAmbisonics1 + order - 1;
    }
    return -1;
}

int32_t LayoutForSpeakerMapExact(const TSpeakerMap& speakers)
{
    const int32_t code = DefaultLayoutForChannelCount(speakers.size(), true);
    const TLayoutEntry* entry = FindLayoutEntry(code);
    if (!entry || !(SortedSpeakers(*entry->speakers) == SortedSpeakers(speakers)))
        return -1;
    return code;
}

QList<int32_t> LayoutCodesOfSpeakerMap(const TSpeakerMap& speakers)
{
    // A reference keeps the index alive while it is read.
    const std::shared_ptr<const TReverseIndex> index = Registry().reverseIndex;
    auto first = std::lower_bound(index->begin(), index->end(), speakers,
                                  [](const auto& item, const TSpeakerMap& map) { return *item.first < map; });
    QList<int32_t> codes;
    for (; first != index->end() && *first->first == speakers; ++first)
        codes.append(first->second);
    return codes;
}

TSpeakerMap::Ptr AllLayoutSpeakers()
{
    return Registry().allSpeakers;
}

int32_t LayoutFromLegacyType(int32_t value) noexcept
{
    return IsLegacyLayoutType(value) ? kLegacyLayouts[value - 2] : value;
}

namespace {

// Builds the registry when the settings scope opens, on the main thread and
// before any audio runs. Stores no values.
class TAutoSetting_ChannelLayout final : public TAutoSetting
{
public:
    TAutoSetting_ChannelLayout()
        : TAutoSetting(200, "ChannelLayout", 1)
    {
    }

    void loadHook(TArchiveDeserializer*) override { BuildLayoutRegistry(); }
};

TAutoSetting_ChannelLayout channelLayoutGroup;

} // namespace
