#include "source/audio_process/reverse.h"

#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/audio_process/file_output_task.h"
#include "source/audio_process/range_read_write.h"
#include "source/wave/wave.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"

#include "audio_types/sample_buffer.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/progress/scoped_progress_bar.h"
#include "lib.qtx/source/documents/document.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <bit>

namespace {

// Frames copied per step; a block per channel is all the copy holds.
constexpr int32_t kReverseBlockFrames = 65536;

} // namespace

void ReverseWaveRange(QWidget* parent, TWave& wave, const TAudioRange& range)
{
    if (wave.audioFormat().channelLayout.channelCount >= 3) {
        ShowCriticalMessage(QCoreApplication::translate(
            "Audio", "This option is only available for selection ranges in mono and stereo channels."));
        return;
    }
    if (wave.doc_isBusy(true, 1))
        return;
    const uint64_t all = wave.channelMask();
    const uint64_t mask = (range.channelMask == 0 ? all : range.channelMask & all) & 0b11;
    const int64_t first = std::max<int64_t>(range.first, 0);
    // Frames past the end are not the file's: reversing them would drag silence in.
    const int64_t last = std::min(range.last, wave.length() - 1);
    if (last <= first || mask == 0)
        return;
    const int64_t count = last - first + 1;
    const int32_t channels = std::popcount(mask);
    const TAudioRange reversed({first, last}, mask);

    const TDocumentLocker locker(&wave);
    TScopedWaveTransaction transaction(wave, WaveKinds::kAudioReversed);
    try {
        const TRetainPtr<TWaveModel> version = wave.currentModel();
        const QString title = QCoreApplication::translate("Audio", "Reverse");
        TFileOutputTask output(TSamplePattern(kFormatFloat64, channels, wave.audioFormat().sampleRate),
                               TAudioFileFormatConfig(wave.audioFormat(), 1), title, &wave, reversed, mask, nullptr);
        TScopedProgressBar progress(parent, count, title, 1, 500, false);
        TSampleBuffer<double> block(channels, kReverseBlockFrames);
        for (int64_t done = 0; done < count;) {
            const int32_t frames = int32_t(std::min<int64_t>(kReverseBlockFrames, count - done));
            block.setSize(channels, frames);
            for (int32_t c = 0; c < channels; ++c)
                std::fill_n(block.channel(c), frames, 0.0);
            // The block that ends where the previous one began, read forwards and turned round.
            ReadVersionFramesInto(version, mask, last - done - frames + 1, frames, block.channelPointers(), channels,
                                  0);
            for (int32_t c = 0; c < channels; ++c)
                std::reverse(block.channel(c), block.channel(c) + frames);
            if (!output.write(block.channelPointers(), frames))
                throw TException(QCoreApplication::translate("Audio", "The reversed audio could not be written."), 0);
            done += frames;
            (void)progress.setProgress(done, true);
        }
        TProcessFinishRecord record;
        record.markerMode = EProcessMarkerMode::Keep;
        if (!output.terminate(true, record, false, nullptr))
            throw TException(QCoreApplication::translate("Audio", "The reversed audio could not be written."), 0);
    } catch (...) {
        TWave::equalizeChannelLengths(wave.writableModel(), true);
        transaction.disable();
        throw;
    }
}
