#pragma once

// What the entries that decode and encode with FFmpeg's libraries share:
// owners of the libraries' objects and the conversion of decoded frames
// into the interleaved layouts the host reads.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <vector>

struct TAvCodecContextFree
{
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct TAvFrameFree
{
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct TAvPacketFree
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
// An input opened with avformat_open_input.
struct TAvInputClose
{
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

using TAvCodecContextPtr = std::unique_ptr<AVCodecContext, TAvCodecContextFree>;
using TAvFramePtr = std::unique_ptr<AVFrame, TAvFrameFree>;
using TAvPacketPtr = std::unique_ptr<AVPacket, TAvPacketFree>;
using TAvInputPtr = std::unique_ptr<AVFormatContext, TAvInputClose>;

// Appends the frame's samples interleaved in the layout of bitsPerSample:
// 8 (unsigned), 16, 24 (three bytes), 32 (little-endian integers), -32
// (float). Integer formats of the frame are taken as left-aligned in their
// width, so that 24-bit values in 32-bit samples keep their scale. False for
// a frame format it does not know or a channel count other than channels.
bool AppendInterleaved(const AVFrame& frame, int32_t channels, int32_t bitsPerSample, std::vector<uint8_t>& out);

// Keeps FFmpeg's libraries from writing their diagnostics to the standard
// error stream (failures reach the host as results); once per process.
void QuietFFmpegLibraries();

// The FFmpeg library's own error text.
QString AvErrorText(int error);
