#pragma once

// DC offset: the mean sample value of each channel of a range, measured by
// an analysis run, reported to the user with the question whether to remove
// it, and removed by subtracting each channel's mean from its samples in one
// "DC Offset Removed" step. editMode is the view's channel edit mode (0
// left/right, 1 mid/side), handed to the runners unchanged. Main thread.

#include "source/audio_objects/audio_range.h"
#include "source/audio_process/block_processor.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <vector>

class QWidget;
class TWave;

// An offset is substantial above this magnitude (-90 dB of full scale);
// one exactly at it is not.
double DcOffsetThreshold();

// Sums every channel of the blocks it is given and counts the frames.
class TDcOffsetProcessor final : public IReadOnlyProcessor<double>
{
public:
    // The sums start at zero for that many channels.
    explicit TDcOffsetProcessor(int32_t channels);

    EProcessResult process(const TProcessBlockView& input, EProcessInput flag) override;

    // sums[k] / frames for each of the channels; zeros when nothing was read.
    QList<double> means() const;

private:
    std::vector<double> m_sums;
    int32_t m_channels = 0;
    int64_t m_frames = 0;
};

// Subtracts channel k's mean from every sample of channel k (the last mean
// for channels beyond the list).
class TDcOffsetRemoverHelper final : public IReadWriteProcessor<double>
{
public:
    explicit TDcOffsetRemoverHelper(QList<double> means);

    EProcessResult process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                           EProcessInput flag) override;

private:
    QList<double> m_means;
};

// The means of the range's channels (mask 0: every channel), in channel
// order. Raises the runner's TException (a cancel too).
QList<double> MeasureDcOffsets(QWidget* parent, TWave& wave, const TAudioRange& range, int32_t editMode);

// Subtracts the means from the range as one "DC Offset Removed" step.
// Nothing for a busy document. Raises the runner's TException.
void RemoveDcOffsets(QWidget* parent, TWave& wave, const TAudioRange& range, const QList<double>& means,
                     int32_t editMode);

// m x 100 when the mean is substantial, else 0.
double DcOffsetPercentage(double mean);

// The question of the report: one channel as plain text, several as rich
// text with a row per channel (names in channel order, one per mean).
// inSelection chooses "the selection" over "the file".
QString DcOffsetQuestion(const QList<double>& means, const QStringList& channelNames, bool inSelection);

// The command: measures the process range; without a substantial offset
// says so, else asks whether to remove it and removes every channel's mean
// on OK. With noQuestions nothing is shown and a substantial offset is
// removed at once. Nothing without a wave, when it cannot be processed or
// is busy. A TException goes to the application's error log.
void ReportDcOffset(QWidget* parent, TWave* wave, bool noQuestions, int32_t editMode);
