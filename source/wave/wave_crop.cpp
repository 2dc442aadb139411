#include "source/wave/wave_crop.h"

#include "source/audio_files/segments/audio_segment_list.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_options.h"

#include <algorithm>
#include <cmath>

namespace {

TCropFade& CropFadeSlot()
{
    static TCropFade fade;
    return fade;
}

// The channels keep their length: the range's frames become silence.
void SilenceRangeInChannels(TWave& wave, int64_t first, int64_t last, uint64_t mask)
{
    const int32_t channels = std::min(64, wave.audioFormat().channelLayout.channelCount);
    for (int32_t c = 0; c < channels; ++c) {
        if (!((mask >> c) & 1))
            continue;
        if (TAudioSegmentList* list = wave.writableChannelSegments(c)) {
            list->removeRange(first, last);
            list->insertSilence(first, last - first + 1);
        }
    }
    TWave::equalizeChannelLengths(wave.writableModel(), true);
}

} // namespace

void SetCropFade(TCropFade fade)
{
    CropFadeSlot() = std::move(fade);
}

int64_t CropFadeFrames(int32_t milliseconds, int32_t sampleRate)
{
    return int64_t(std::llround(double(milliseconds) * double(sampleRate) / 1000.0));
}

void TWave::deleteRangeInChannels(const TAudioRange& range, bool keepEndMarkersAtStart)
{
    const QMutexLocker lock(&m_mutex);
    if (range.isEmpty())
        return;
    const uint64_t fileMask = channelMask();
    const int32_t channels = std::min(64, audioFormat().channelLayout.channelCount);
    for (int32_t c = 0; c < channels; ++c) {
        if (!((range.channelMask >> c) & 1))
            continue;
        if (TAudioSegmentList* list = writableChannelSegments(c))
            list->removeRange(range.first, range.last);
    }
    equalizeChannelLengths(writableModel(), true);
    const TRetainPtr<TWaveModel> version = currentModel();
    if (range.channelMask == fileMask && version->markers && version->markers->count() > 0)
        writableMarkers().removeRange(range.range(), keepEndMarkersAtStart);
}

TAudioRange TWave::cropToRange(const TAudioRange& range, bool withFades)
{
    if (range.isEmpty())
        return {};
    const QMutexLocker lock(&m_mutex);
    const bool allChannels = range.channelMask == channelMask();
    const int64_t oldLength = length();

    const bool removedAfter = range.last < oldLength - 1;
    if (removedAfter) {
        // Up to one frame after the audio, so that end markers there go too.
        if (allChannels)
            deleteRangeInChannels(TAudioRange({range.last + 1, oldLength}, range.channelMask), true);
        else
            SilenceRangeInChannels(*this, range.last + 1, oldLength - 1, range.channelMask);
    }
    const bool removedBefore = range.first > 0;
    if (removedBefore) {
        if (allChannels)
            deleteRangeInChannels(TAudioRange({0, range.first - 1}, range.channelMask), false);
        else
            SilenceRangeInChannels(*this, 0, range.first - 1, range.channelMask);
    }
    equalizeChannelLengths(writableModel(), true);

    const int64_t newLength = length();
    if (withFades && (removedBefore || removedAfter) && CropFadeSlot()) {
        const Wave::TPreferences& options = Wave::Preferences();
        int64_t fade = CropFadeFrames(options.defFadeTimeMs, audioFormat().sampleRate);
        fade = std::min(fade, (allChannels ? newLength : range.length()) / 2);
        if (fade > 3) {
            const int64_t start = allChannels ? 0 : range.first;
            const int64_t end = allChannels ? newLength - 1 : range.last;
            if (removedBefore)
                CropFadeSlot()(*this, TAudioRange({start, start + fade - 1}, range.channelMask),
                               options.defFadeShape, true);
            if (removedAfter)
                CropFadeSlot()(*this, TAudioRange({end - fade + 1, end}, range.channelMask),
                               options.defFadeShape, false);
        }
    }
    return allChannels ? TAudioRange({0, newLength - 1}, range.channelMask) : range;
}
