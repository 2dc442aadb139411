#pragma once

// Merging the two channels of a stereo range into one: their sum (a mono
// mixdown) or their difference (left minus right), scaled down only when it
// would pass full scale, delivered as a new mono audio file. The copy
// commands of a mono copy and drops of stereo audio with the merge request
// reach it through the window's range copy. Main thread.

#include "source/audio_process/block_processor.h"
#include "source/shared/retain_ptr.h"

#include "audio_types/sample_buffer.h"
#include "audio_types/sample_pattern.h"

#include "lib.qtx/source/docking/dock_location.h"

#include <cstdint>
#include <optional>

class QWidget;
class TWave;

// Converts blocks between channel arrangements. Merging takes two passes:
// the first only measures the peak of the sum (or difference), the second
// writes it with the gain that keeps it within full scale.
class TConvertProcessor final : public IReadWriteProcessor<double>
{
public:
    TConvertProcessor(const TSamplePattern& inputPattern, bool merge, bool duplicate, bool subtract);

    EProcessResult process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                           EProcessInput flag) override;

    double peak() const { return m_peak; }
    double gain() const { return m_gain; }
    const TSamplePattern& outputPattern() const { return m_outputPattern; }

private:
    TSampleBuffer<double> m_work; // the merged block, reused from block to block
    TSamplePattern m_inputPattern;
    TSamplePattern m_outputPattern;
    bool m_secondPass = false;
    double m_peak = 0.0;
    double m_gain = 1.0;
    bool m_merge = true;
    bool m_duplicate = false;
    bool m_subtract = false;
};

// The frames first..last of both channels of a two-channel document merged
// into a new mono document ("Merging Channels"); flag and dock location go
// on to the runner. The new document, or null when the run made none (not
// two channels, an empty range, a failure).
TRetainPtr<TWave> MergeChannelsToDocument(QWidget* parent, TWave* document, int64_t first, int64_t last,
                                          bool subtract, int32_t flag,
                                          const std::optional<TDockLocation>& dockLocation);
void MergeChannels(QWidget* parent, TWave* document, int64_t first, int64_t last, bool subtract, int32_t flag,
                   const std::optional<TDockLocation>& dockLocation);

// Makes the window's mono range copy run through MergeChannels (an empty
// range: the whole file). The program calls it once at start.
void InstallChannelMerging();
