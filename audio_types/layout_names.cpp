#include "audio_types/layout_names.h"

#include "audio_types/audio_texts.h"
#include "audio_types/channel_groups.h"
#include "audio_types/channel_layout.h"
#include "audio_types/layout_registry.h"
#include "audio_types/speaker_names.h"
#include "foundation/logging/log_categories.h"

#include <QtCore/QCoreApplication>

#include <atomic>

namespace {

constexpr const char* kAmbisonicOrderNames[] = {
    QT_TRANSLATE_NOOP("Audio", "Ambisonics 1st Order"), QT_TRANSLATE_NOOP("Audio", "Ambisonics 2nd Order"),
    QT_TRANSLATE_NOOP("Audio", "Ambisonics 3rd Order"), QT_TRANSLATE_NOOP("Audio", "Ambisonics 4th Order"),
    QT_TRANSLATE_NOOP("Audio", "Ambisonics 5th Order"), QT_TRANSLATE_NOOP("Audio", "Ambisonics 6th Order"),
    QT_TRANSLATE_NOOP("Audio", "Ambisonics 7th Order"),
};

std::atomic<TUserFileSuffixSource> userSuffixSource{nullptr};
std::atomic<bool> userSuffixWarned{false};

// The dual-mono layouts whose two files take the user's suffixes.
bool IsDualMonoPair(int32_t code) noexcept
{
    return code == kLayoutStereo || code == kLayoutMultiMono2;
}

} // namespace

QString MultiMonoLayoutName(int32_t channels)
{
    QString name = QStringLiteral("Mono %1x").arg(channels);
    const QString order = AmbisonicOrderName(channels);
    if (!order.isEmpty())
        name += QStringLiteral(" (%1)").arg(order);
    return name;
}

QString MultiStereoLayoutName(int32_t pairs)
{
    return QStringLiteral("Stereo %1x").arg(pairs);
}

QString AmbisonicOrderName(int32_t channels)
{
    const int32_t code = AmbisonicLayoutForChannelCount(channels);
    return code < 0 ? QString() : AudioText(kAmbisonicOrderNames[code - kLayoutAmbisonics1]);
}

QString LayoutName(int32_t code)
{
    const TLayoutEntry* entry = FindLayoutEntry(code);
    return entry ? entry->name : QString();
}

QString LayoutSpeakerOrder(int32_t code)
{
    const TLayoutEntry* entry = FindLayoutEntry(code);
    return entry ? entry->speakerOrder : QString();
}

QString LayoutTitle(int32_t code)
{
    const QString order = LayoutSpeakerOrder(code);
    if (order.isEmpty())
        return LayoutName(code);
    return QStringLiteral("%1 (%2)").arg(LayoutName(code), order);
}

QString ChannelCountText(int32_t count)
{
    switch (count) {
    case 0:
        return AudioText("No Channel");
    case 1:
        return AudioText("Mono");
    case 2:
        return AudioText("Stereo");
    default:
        return AudioText("%1 Channels").arg(count);
    }
}

QByteArray SpeakerMapText(const TSpeakerMap& speakers)
{
    QByteArray text;
    text.reserve(20);
    if (speakers.isEmpty()) {
        text = "No Channels";
        return text;
    }
    for (ESpeaker speaker : speakers) {
        if (!text.isEmpty())
            text += '|';
        text += SpeakerLabel(speaker, false).toUtf8();
    }
    return text;
}

QString SubMapLabel(uint64_t mask, int32_t code)
{
    return SpeakerLabels(*LayoutSubSpeakerMap(code, mask), true);
}

QString GroupLabel(int32_t code, int32_t group, bool labels)
{
    const TSpeakerMap::Ptr speakers = GroupSpeakerMap(code, group);
    return labels ? SpeakerLabels(*speakers, true) : SpeakerNames(*speakers);
}

QString ChannelFileSuffix(int32_t code, ESpeaker speaker, bool wholePair, bool bare)
{
    const TSpeakerRecord* record = SpeakerRecordOf(speaker);
    if (!record)
        return {};
    const QString prefix = bare ? QString() : QStringLiteral("-");
    const bool userSuffixes = IsDualMonoPair(code) && !bare;
    const int32_t pairType = SpeakerPairType(speaker, LayoutChannelCount(code));

    if (pairType == kSpeakerSingle || !wholePair) {
        // The file of one channel takes the suffix of that channel: the
        // second channel of a dual-mono pair the right one, so that the two
        // files never get the same name.
        if (userSuffixes)
            return prefix + userFilePathSuffix(LayoutIndexOfSpeaker(code, speaker) == 1 ? 1 : 0, record->label);
        return prefix + record->label;
    }

    const QString partner = SpeakerLabel(record->partner, false);
    if (userSuffixes)
        return prefix + userFilePathSuffix(0, record->label) + userFilePathSuffix(1, partner);
    return prefix + record->label + QStringLiteral("-") + partner;
}

QString SpeakerNameOrMono(ESpeaker speaker, bool useSpeaker)
{
    return SpeakerName(useSpeaker ? speaker : kSpeakerMono);
}

void SetUserFilePathSuffixSource(TUserFileSuffixSource source)
{
    userSuffixSource.store(source);
}

QString userFilePathSuffix(int32_t channel, const QString& fallback)
{
    if (const TUserFileSuffixSource source = userSuffixSource.load()) {
        const QString suffix = source(channel);
        if (!suffix.isNull())
            return suffix;
    }
    if (!fallback.isEmpty())
        return fallback;
    if (!userSuffixWarned.exchange(true, std::memory_order_relaxed))
        qCWarning(LogRendering, "userFilePathSuffix");
    return channel == 0 ? QStringLiteral("-L") : QStringLiteral("-R");
}
