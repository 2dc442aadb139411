#include "source/wave_view/wave_style_choice.h"

#include "source/audio_objects/audio_object.h"

#include <algorithm>
#include <cstdlib>

TWaveStyleSubject WaveStyleSubject(TAudioObject& document, bool midSideDisplay)
{
    TWaveStyleSubject subject;
    subject.nameWithoutExtension = document.doc_displayName(0);
    subject.nameWithExtension = document.doc_displayName(TDocument::kNameWithExtension);
    const TSamplePattern format = document.audioFormat();
    subject.sampleRate = format.sampleRate;
    subject.bitsPerSample = std::abs(format.bitsPerSample);
    subject.channelCount = format.channelLayout.channelCount;
    subject.midSideDisplay = midSideDisplay;
    return subject;
}

QString WaveStyleNameSuffix(const QString& name)
{
    const qsizetype separator = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || dot < separator)
        return {};
    return name.mid(dot + 1);
}

int32_t WaveStyleScore(const TWaveStyleConditions& conditions, const TWaveStyleSubject& subject)
{
    // A mid/side switch that does not match rejects nothing; it only counts.
    const bool midSideCounts = conditions.midSide && subject.midSideDisplay;
    int32_t score = midSideCounts ? 1 : 0;
    if (conditions.useKeywords && !conditions.keywords().isEmpty()) {
        if (!conditions.matchesKeyword(subject.nameWithoutExtension))
            return 0;
        score = midSideCounts ? 2 : 1;
    }
    if (conditions.useExtension && !conditions.extensions().isEmpty()) {
        if (!conditions.matchesExtension(WaveStyleNameSuffix(subject.nameWithExtension)))
            return 0;
        ++score;
    }
    if (conditions.useSampleRate) {
        if (subject.sampleRate < conditions.sampleRateLow || subject.sampleRate > conditions.sampleRateHigh)
            return 0;
        ++score;
    }
    if (conditions.useBitDepth) {
        // Negative depths are floating point; the file's depth is compared by size.
        if (subject.bitsPerSample < std::abs(conditions.bitDepthLow)
            || subject.bitsPerSample > std::abs(conditions.bitDepthHigh))
            return 0;
        ++score;
    }
    if (conditions.useChannelCount) {
        if (subject.channelCount != conditions.channelCount)
            return 0;
        ++score;
    }
    return score;
}

int32_t ChooseWaveStyle(const TWaveStyleList& styles, const TWaveStyleSubject& subject)
{
    int32_t best = 0;
    int32_t bestScore = 0;
    const int32_t last = std::min<int32_t>(int32_t(styles.size()), kWaveStyleCount) - 1;
    for (int32_t index = 1; index <= last; ++index) {
        const int32_t score = WaveStyleScore(styles[index].conditions, subject);
        if (score > bestScore) {
            bestScore = score;
            best = index;
        }
    }
    return best;
}
