#include "source/audio_process/invert_mute.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/audio_process/gain.h"
#include "source/audio_process/offline_runner.h"
#include "source/audio_process/paste_operations.h"
#include "source/audio_process/process_errors.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"

#include "foundation/system/exception.h"
#include "lib.qtx/source/documents/document.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>

#include <algorithm>
#include <bit>

namespace {

// The channel setting of a process result that holds one channel.
constexpr int32_t kInvertMuteOneChannel = 3;

uint64_t InvertMuteMask(const TWave& document, uint64_t mask)
{
    const uint64_t all = document.channelMask();
    return mask == 0 ? all : mask & all;
}

bool InvertMuteSingleComponent(const TWave& document, const TAudioRange& range, int32_t stereoMode)
{
    return stereoMode == 1 && std::popcount(InvertMuteMask(document, range.channelMask)) == 1;
}

} // namespace

EProcessResult TInvertPhaseProcessor::process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                                              EProcessInput flag)
{
    if (flag == kEndOfInput)
        return kFinished;
    const int32_t frames = input.frameCount;
    output.setSize(output.channelCount(), frames);
    const int32_t channels = std::min(output.channelCount(), input.channelCount);
    constexpr uint64_t kSignBit = uint64_t(1) << 63;
    for (int32_t c = 0; c < channels; ++c) {
        const double* in = input.channels[c];
        double* out = output.channel(c);
        for (int32_t f = 0; f < frames; ++f)
            out[f] = std::bit_cast<double>(std::bit_cast<uint64_t>(in[f]) ^ kSignBit);
    }
    return kOutputReady;
}

void InvertPhase(QWidget* parent, TWave& document, const TAudioRange& range, int32_t stereoMode)
{
    if (document.doc_isBusy(true, 1))
        return;
    TScopedWaveTransaction transaction(document, WaveKinds::kPhaseInverted);
    try {
        TProcessWaveRangeOptions options;
        options.format = TAudioFileFormatConfig(document.audioFormat(), 1);
        if (std::popcount(InvertMuteMask(document, range.channelMask)) == 1)
            options.format.channelMode = kInvertMuteOneChannel;
        options.title = QCoreApplication::translate("Audio", "Invert phase");
        options.stereoMode = stereoMode;
        TInvertPhaseProcessor processor;
        (void)ProcessWaveRange(parent, document, range, processor, std::move(options));
    } catch (...) {
        transaction.disable();
        throw;
    }
}

void SilenceWaveRange(TWave& document, const TAudioRange& range)
{
    if (range.isEmpty())
        return;
    const uint64_t mask = InvertMuteMask(document, range.channelMask);
    const int32_t channels = std::min(document.audioFormat().channelLayout.channelCount, 64);
    const QMutexLocker lock(&document.mutex());
    for (int32_t c = 0; c < channels; ++c) {
        if (!((mask >> c) & 1))
            continue;
        TAudioSegmentList* list = document.writableChannelSegments(c);
        if (list && list->count() > 0)
            list->silenceRange(range.first, range.last);
    }
    TWave::equalizeChannelLengths(document.writableModel(), true);
}

void InsertSilence(TWave& document, const TAudioRange& range, bool equaliseChannels, TMarkerId spared)
{
    if (document.doc_isBusy(true, 1) || range.isEmpty())
        return;
    const TDocumentLocker locker(&document);
    const QMutexLocker lock(&document.mutex());
    const int64_t length = range.length();
    const uint64_t fileMask = document.channelMask();
    const int32_t channels = std::min(document.audioFormat().channelLayout.channelCount, 64);
    try {
        for (int32_t c = 0; c < channels; ++c) {
            if (!((range.channelMask >> c) & 1))
                continue;
            if (TAudioSegmentList* list = document.writableChannelSegments(c))
                list->insertSilence(range.first, length);
        }
        if (equaliseChannels)
            TWave::equalizeChannelLengths(document.writableModel(), true);
        if (document.rawMarkers()->count() > 0 && range.channelMask == fileMask)
            document.writableMarkers().shiftAfter(range.first, length, spared);
    } catch (...) {
        TWave::equalizeChannelLengths(document.writableModel(), true);
        throw;
    }
}

void MuteRange(QWidget* parent, TWave& document, int32_t stereoMode)
{
    if (document.doc_isBusy(true, 1))
        return;
    const TAudioRange range = GetProcessRange(document);
    if (range.isEmpty())
        return;
    TScopedWaveTransaction transaction(document, WaveKinds::kAudioMuted);
    try {
        if (InvertMuteSingleComponent(document, range, stereoMode))
            (void)ApplyGain(parent, document, range, 0.0f, kNoCrossfade, stereoMode);
        else
            SilenceWaveRange(document, range);
    } catch (const TException& error) {
        transaction.disable();
        LogProcessError(error);
    }
}

void MuteRangeCrossfaded(QWidget* parent, TWave& document, int32_t stereoMode)
{
    if (document.doc_isBusy(true, 1))
        return;
    const TAudioRange range = GetProcessRange(document);
    if (range.isEmpty())
        return;
    TScopedWaveTransaction transaction(document, WaveKinds::kAudioMuted);
    try {
        if (InvertMuteSingleComponent(document, range, stereoMode)) {
            (void)ApplyGain(parent, document, range, 0.0f, kInnerCrossfade, stereoMode);
            return;
        }
        const int64_t length = range.length();
        const TRetainPtr<TWave> silent = TWave::createEmpty(nullptr, document.audioFormat());
        if (!silent)
            return;
        const uint64_t silentMask = silent->channelMask();
        InsertSilence(*silent, TAudioRange({0, length - 1}, silentMask), false);
        const TCrossfadeSpec crossfade = CrossfadeSpecFromPreferences(true, document.audioFormat().sampleRate);
        // Overwriting the range itself replaces exactly the given frames:
        // replacing "the selection" would insert the silence when there is
        // none (a whole-file mute without a selection).
        (void)PasteAudioRange(document, TPasteFlags(kPasteOverwrite) | kPasteKeepMarkers, *silent,
                              TAudioRange({0, length - 1}, silentMask),
                              {range.first, InvertMuteMask(document, range.channelMask)}, crossfade, true);
    } catch (const TException& error) {
        transaction.disable();
        LogProcessError(error);
    }
}

void MuteAudioRange(QWidget* parent, TWave& document, int32_t stereoMode)
{
    if (Wave::Preferences().canXFadePasteOperations)
        MuteRangeCrossfaded(parent, document, stereoMode);
    else
        MuteRange(parent, document, stereoMode);
}
