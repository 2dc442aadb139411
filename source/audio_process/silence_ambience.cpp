#include "source/audio_process/silence_ambience.h"

#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_files/segments/audio_segment_list.h"
#include "source/audio_process/crossfade_zones.h"
#include "source/audio_process/range_read_write.h"
#include "source/audio_process/range_readers.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_document_info.h"
#include "source/wave/wave_version_manager.h"

#include "audio_types/sample_buffer.h"
#include "foundation/files/memory_file.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/progress/scoped_progress_bar.h"
#include "lib.qtx/source/documents/document.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The purpose under which a busy document refuses a change.
constexpr int kSilenceBusyPurposeModify = 1;
// The longest stretch of an ambience file that is looped: 20 s at 48 kHz.
constexpr int64_t kSilenceMaxLoopFrames = 960000;
// Frames rendered between two looks at the progress display's cancel.
constexpr int64_t kSilenceProgressStep = 4096;

QString SilenceText(const char* text)
{
    return QCoreApplication::translate("TWave", text);
}

// Halves away from zero.
int64_t SilenceRoundFrames(double frames)
{
    return int64_t(frames < 0 ? frames - 0.5 : frames + 0.5);
}

// The crossfade lengths of a region, from the fade time down to what the
// file and the region leave room for.
struct TSilenceFades
{
    int64_t fadeLen = 0;
    int64_t fadeIn = 0;
    int64_t fadeOut = 0;
};

TSilenceFades SilenceFadeLengths(const TSilenceBlockSettings& config, int32_t sampleRate, int64_t first, int64_t last,
                                 int64_t fileLength, int32_t destination)
{
    TSilenceFades fades;
    if (config.crossfade)
        fades.fadeLen = SilenceRoundFrames(double(config.fadeTimeMs) * sampleRate / 1000.0);
    if (fades.fadeLen < 2)
        fades.fadeLen = 0;
    fades.fadeIn = first == 0 ? 0 : fades.fadeLen;
    const bool noTail = destination == kSilenceExtend || (destination == kSilenceReplace && last == fileLength - 1)
                        || (destination == kSilenceInsert && first == fileLength);
    fades.fadeOut = noTail ? 0 : fades.fadeLen;
    FitFadesToRange(last - first + 1, fades.fadeLen, fades.fadeIn, fades.fadeOut);
    return fades;
}

// The one-channel lists of an n-channel document over the frames, in the
// sample format (64-bit or 32-bit float).
std::vector<TAudioSegmentList::Ptr> SilenceListsOf(const std::vector<std::vector<double>>& channels, int64_t frames,
                                                   int32_t sampleFormat, int32_t sampleRate)
{
    const int32_t count = int32_t(channels.size());
    const bool wide = sampleFormat == kFormatFloat64;
    const int64_t bytes = frames * count * int64_t(wide ? sizeof(double) : sizeof(float));
    if (frames <= 0 || count == 0)
        return std::vector<TAudioSegmentList::Ptr>(size_t(count), TAudioSegmentList::create());
    if (bytes > std::numeric_limits<int>::max())
        throw TException(SilenceText("The silence block is too long."), 0);
    auto memory = std::make_unique<TMemoryFile>(int(bytes));
    char* out = memory->bytes.data();
    for (int64_t f = 0; f < frames; ++f) {
        for (int32_t c = 0; c < count; ++c) {
            const double value = channels[size_t(c)][size_t(f)];
            if (wide) {
                std::memcpy(out, &value, sizeof(double));
                out += sizeof(double);
            } else {
                const float narrow = float(value);
                std::memcpy(out, &narrow, sizeof(float));
                out += sizeof(float);
            }
        }
    }
    const TRetainPtr<TWave> block = TWave::createFromMemory(nullptr, std::move(memory),
                                                            TSamplePattern(sampleFormat, count, sampleRate),
                                                            BUntitledCopy(true));
    if (!block)
        throw TException(SilenceText("The silence block could not be made."), 0);
    const TRetainPtr<TWaveModel> version = block->currentModel();
    std::vector<TAudioSegmentList::Ptr> lists;
    for (int32_t c = 0; c < count; ++c) {
        const TAudioSegmentList::Ptr list = ChannelList(version->channelLists, c);
        if (!list || list->length() < frames)
            throw TException(SilenceText("The silence block could not be made."), 0);
        lists.push_back(list->copyRange(0, frames - 1));
    }
    return lists;
}

std::vector<std::vector<double>> SilenceChannelsOf(const TSampleBuffer<double>& buffer, int32_t channels,
                                                   int64_t frames)
{
    std::vector<std::vector<double>> result(size_t(channels), std::vector<double>(size_t(std::max<int64_t>(frames, 0))));
    for (int32_t c = 0; c < std::min(channels, buffer.channelCount()); ++c)
        std::copy_n(buffer.channel(c), std::min<int64_t>(frames, buffer.length()), result[size_t(c)].begin());
    return result;
}

// The ambience block of blockLength frames: the faded neighbours at its ends
// and the ambience looped through the middle.
std::vector<std::vector<double>> SilenceRenderAmbience(QWidget* parent, const TSampleBuffer<double>& head,
                                                       const TSampleBuffer<double>& tail,
                                                       const TSampleBuffer<double>& ambience, int32_t channels,
                                                       int64_t blockLength, int64_t loopLength,
                                                       const TSilenceFades& fades, float gain)
{
    const int64_t fadeIn = fades.fadeIn;
    const int64_t fadeOut = fades.fadeOut;
    const int64_t loopStart = loopLength - fadeOut;
    const int64_t wrap = std::min<int64_t>(ambience.length(), blockLength);
    const double g = gain;
    const double r = fades.fadeLen > 0 ? double(1.0f / float(fades.fadeLen)) : 0.0;
    const double inScale = fadeIn > 0 ? double(1.0f / float(fadeIn)) : 0.0;
    const double outScale = fadeOut > 0 ? double(1.0f / float(fadeOut)) : 0.0;
    const int64_t tailStart = blockLength - fadeOut;

    std::vector<std::vector<double>> block(size_t(channels), std::vector<double>(size_t(blockLength), 0.0));
    TScopedProgressBar progress(parent, blockLength, SilenceText("Inserting silence"), 1, 500, false);
    int64_t j = 0;
    for (int64_t i = 0; i < blockLength; ++i, ++j) {
        if (i % kSilenceProgressStep == 0)
            (void)progress.setProgress(i, true);
        if (j >= wrap)
            j = fadeIn < wrap ? fadeIn : 0;
        const bool loopFade = j >= loopStart && loopStart >= 0 && j - loopStart < wrap;
        for (int32_t k = 0; k < channels; ++k) {
            const double* amb = ambience.channel(k);
            double u = g * amb[j];
            if (loopFade)
                u = u * double(wrap - j) * r + g * amb[j - loopStart] * double(j - loopStart) * r;
            double value;
            if (i < fadeIn)
                value = head.channel(k)[i] + u * double(i) * inScale;
            else if (i < tailStart)
                value = u;
            else
                value = tail.channel(k)[i - tailStart] + u * double(blockLength - i) * outScale;
            block[size_t(k)][size_t(i)] = value;
        }
    }
    return block;
}

} // namespace

TRetainPtr<TWave> OpenAmbienceFile(const TWave& wave, const QString& path, int64_t crossfadeFrames)
{
    if (path.isEmpty() || !PathExists(TPath(path), kPathFile)) {
        ShowCriticalMessage(SilenceText("The ambience sound file does not exist."));
        return {};
    }
    TAudioFileOpenOptions options;
    options.path = path;
    const std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
    TRetainPtr<TWave> ambience = file ? TWave::createFromAudioFile(nullptr, file) : TRetainPtr<TWave>();
    if (!ambience)
        return {};
    if (ambience->audioFormat().sampleRate != wave.audioFormat().sampleRate) {
        ShowWarningMessage(SilenceText("The ambience sound file must have the same sample rate as the edited file."));
        return {};
    }
    const int64_t length = ambience->length();
    if (length == 0)
        return {};
    if (length < crossfadeFrames) {
        ShowWarningMessage(SilenceText("The ambience sound file must be longer than twice the specified fade time."));
        return {};
    }
    if (ambience->audioFormat().channelLayout.channelCount != wave.audioFormat().channelLayout.channelCount) {
        ShowCriticalMessage(
            SilenceText("The ambience sound file must have the same number of channels as the edited audio file."));
        return {};
    }
    return ambience;
}

bool InsertSilenceBlock(QWidget* parent, TWave& wave, const TAudioRange& region, const TSilenceBlockSettings& config,
                        int32_t destination, int32_t editMode, TScopedWaveTransaction* transaction)
{
    const auto fail = [transaction] {
        if (transaction)
            transaction->disable();
        return false;
    };
    if (wave.doc_isBusy(true, kSilenceBusyPurposeModify))
        return fail();
    if (editMode == 1) {
        ShowMidSideModeMessage();
        return fail();
    }
    if (destination < kSilenceReplace || destination > kSilenceExtend || region.isEmpty() || region.first < 0)
        return fail();

    const TDocumentLocker locker(&wave);
    const QMutexLocker lock(&wave.mutex());
    const TRetainPtr<TWaveModel> before = wave.currentModel();
    const uint64_t all = wave.channelMask();
    const uint64_t mask = region.channelMask == 0 ? all : region.channelMask & all;
    const int32_t channels = std::popcount(mask);
    const int64_t fileLength = wave.length();
    const int64_t first = region.first;
    const int64_t last = region.last;
    const int64_t count = region.length();
    if (channels == 0 || first > fileLength || (destination == kSilenceReplace && last >= fileLength)
        || (destination == kSilenceExtend && first != fileLength))
        return fail();
    const int32_t sampleRate = wave.audioFormat().sampleRate;

    bool changed = false;
    try {
        TSilenceFades fades = SilenceFadeLengths(config, sampleRate, first, last, fileLength, destination);

        TSampleBuffer<double> head;
        if (fades.fadeIn > 0) {
            int64_t from = first;
            if (destination != kSilenceReplace) {
                fades.fadeIn = std::min(fades.fadeIn, first);
                from = first - fades.fadeIn;
            }
            if (!ReadWaveRangeDouble(wave, TAudioRange({from, from + fades.fadeIn - 1}, mask), head, editMode))
                return fail();
            const double scale = double(1.0f / float(fades.fadeIn));
            for (int32_t c = 0; c < head.channelCount(); ++c) {
                for (int64_t s = 0; s < fades.fadeIn; ++s)
                    head.channel(c)[s] *= double(fades.fadeIn - 1 - s) * scale;
            }
        }
        TSampleBuffer<double> tail;
        if (fades.fadeOut > 0) {
            int64_t from = destination == kSilenceInsert ? first : last - fades.fadeOut + 1;
            int64_t to = from + fades.fadeOut - 1;
            if (to > fileLength - 1) {
                fades.fadeOut -= to - (fileLength - 1);
                to = fileLength - 1;
            }
            if (fades.fadeOut > 0) {
                if (!ReadWaveRangeDouble(wave, TAudioRange({from, to}, mask), tail, editMode))
                    return fail();
                const double scale = double(1.0f / float(fades.fadeOut));
                for (int32_t c = 0; c < tail.channelCount(); ++c) {
                    for (int64_t m = 0; m < fades.fadeOut; ++m)
                        tail.channel(c)[m] *= double(m + 1) * scale;
                }
            }
        }

        // The block covers the region and, outside a replaced region, the
        // neighbouring frames its crossfades were made from.
        const int64_t blockLength = destination == kSilenceReplace ? count : count + fades.fadeIn + fades.fadeOut;
        std::vector<TAudioSegmentList::Ptr> lists;
        if (config.silenceType == 1) {
            const TRetainPtr<TWave> ambience = OpenAmbienceFile(wave, config.ambienceFile,
                                                                fades.fadeIn + fades.fadeOut);
            if (!ambience)
                return fail();
            const int64_t loopLength = std::min(ambience->length(), kSilenceMaxLoopFrames);
            const int64_t wrap = std::min(loopLength, blockLength);
            TSampleBuffer<double> loop;
            if (!ReadWaveRangeDouble(*ambience, TAudioRange({0, wrap - 1}, mask), loop, editMode))
                return fail();
            const std::vector<std::vector<double>> block = SilenceRenderAmbience(
                parent, head, tail, loop, channels, blockLength, loopLength, fades, config.ambienceGain);
            lists = SilenceListsOf(block, blockLength, DefaultFloatFormat(), sampleRate);
        } else {
            const int64_t silence = blockLength - fades.fadeIn - fades.fadeOut;
            const std::vector<TAudioSegmentList::Ptr> heads =
                SilenceListsOf(SilenceChannelsOf(head, channels, fades.fadeIn), fades.fadeIn, kFormatFloat64,
                               sampleRate);
            const std::vector<TAudioSegmentList::Ptr> tails =
                SilenceListsOf(SilenceChannelsOf(tail, channels, fades.fadeOut), fades.fadeOut, kFormatFloat64,
                               sampleRate);
            for (int32_t k = 0; k < channels; ++k) {
                TAudioSegmentList::Ptr list = TAudioSegmentList::create();
                if (fades.fadeIn > 0)
                    list->insertList(0, heads[size_t(k)]);
                if (silence > 0)
                    list->appendSilence(silence);
                if (fades.fadeOut > 0)
                    list->insertList(list->length(), tails[size_t(k)]);
                lists.push_back(list);
            }
        }

        changed = true;
        int32_t index = 0;
        for (int32_t c = 0; c < 64 && index < channels; ++c) {
            if (!((mask >> c) & 1))
                continue;
            TAudioSegmentList* list = wave.writableChannelSegments(c);
            const TAudioSegmentList::Ptr& block = lists[size_t(index++)];
            if (!list)
                continue;
            switch (destination) {
            case kSilenceInsert:
                if (fades.fadeIn + fades.fadeOut > 0)
                    list->removeRange(first - fades.fadeIn, first + fades.fadeOut - 1);
                list->insertList(first - fades.fadeIn, block);
                break;
            case kSilenceExtend:
                if (fades.fadeIn > 0)
                    list->removeRange(first - fades.fadeIn, first - 1);
                list->insertList(first - fades.fadeIn, block);
                break;
            default:
                list->removeRange(first, last);
                list->insertList(first, block);
                break;
            }
        }
        const TRetainPtr<TMarkerSequence> markers = wave.rawMarkers();
        if (markers && markers->count() > 0 && mask == all && destination != kSilenceReplace)
            wave.writableMarkers().shiftAfter(first, count, TMarkerId());
        TWave::equalizeChannelLengths(wave.writableModel(), false);
        return true;
    } catch (const TException& exception) {
        if (!exception.message.isEmpty() && ErrorHook())
            ErrorHook()(exception, false);
    } catch (const std::exception& exception) {
        qWarning("silence block failed: %s", exception.what());
    }
    // Nothing half-done stays behind: the version goes back to what it was.
    if (changed)
        CopyWaveVersionData(wave.writableModel(), *before);
    TWave::equalizeChannelLengths(wave.writableModel(), false);
    return fail();
}
