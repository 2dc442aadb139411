#pragma once

// Small services of the audio-file document for the editing tools, the
// processes and the information page: the mid/side refusal messages, the
// companion sequencer project a file was rendered from, the frames of a
// spectral mask handed on with streamed blocks, and reading a range that
// starts before the audio. The TWave members of this family (paste check,
// save-kind check, format and root-key texts) are in wave_document_info.cpp.

#include "audio_types/sample_buffer.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <vector>

struct TAudioRange;

// What the companion sequencer left in the file's iXML chunk.
struct TSequencerProjectInfo
{
    QString projectPath;
    double assetLength = 0.0;
    double assetStartTime = 0.0;
};

// Temporary information messages of 2000 ms (main thread or any).
void ShowMidSideModeMessage();
void ShowMidSideSingleChannelMessage();

// The pitch of A above middle C for root-key texts; 440 Hz until the general
// preferences install their setting.
void SetTuningReferencePitchSource(std::function<double()> source);
double TuningReferencePitch();

// The application's render-completion handler: reloads the open document of
// the path from disk after the sequencer rendered into it.
void SetSequencerRenderCompletionHandler(std::function<void(const QString& path)> handler);

// Rows of frameSize floats covering positions [start, end], one row per hop.
struct TSpectralMaskTable
{
    int64_t start = 0;
    int64_t end = -1;
    int32_t frameSize = 0;
    std::vector<float> rows; // rowCount() x frameSize
    int64_t rowCount() const { return frameSize > 0 ? int64_t(rows.size()) / frameSize : 0; }
};

// Frames for one streamed block; outside the table they are 1.0 (pass), or
// 0.0 with zeroFill.
struct TSpectralFrameCollector
{
    int64_t hop = 1;
    int32_t frameSize = 0;
    bool zeroFill = false;
    std::vector<float> frames; // frameCount() x frameSize
    int64_t frameCount() const { return frameSize > 0 ? int64_t(frames.size()) / frameSize : 0; }
};
void AppendSpectralMaskFrames(const TSpectralMaskTable& mask, int64_t blockStart, int64_t blockLength,
                              TSpectralFrameCollector& collector);

// A block reader of the document's audio, as the processes have it: reads
// the range's channels into the buffer; the result is the reader's own.
using TRangeBlockReader = std::function<int32_t(const TAudioRange& range, TSampleBuffer<double>& buffer)>;
// A range that starts before frame 0 is read from 0, with silence in front.
int32_t ReadRangeWithLeadingSilence(const TRangeBlockReader& reader, const TAudioRange& range,
                                    TSampleBuffer<double>& buffer);
