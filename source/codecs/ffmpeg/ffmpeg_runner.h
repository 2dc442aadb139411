#pragma once

// The program's whole contact with the external FFmpeg program: finding it,
// reading a file's audio properties from the text FFmpeg prints about it,
// decoding a file into headerless 32-bit float samples with progress,
// telling whether a file holds a video stream, and running any other
// argument list. FFmpeg is started with an argument list, never through a
// shell; inputs go as "file:" plus an absolute path, with standard input
// closed and only the file protocol allowed.
//
// The properties come only from the top-level lines of "Input #0" (its
// "Duration:" line and its "Stream #" lines), never from the metadata FFmpeg
// prints between them, so a file's own tags cannot forge them.

#include "source/audio_files/formats/file_properties.h"
#include "source/codecs/progress_monitor.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace FFmpeg {

// "Externals/FFmpeg/6.1.0/ffmpeg" below the program folder when it is
// there, else the system's "ffmpeg" on the search path; empty when neither.
QString ExecutablePath();
// Replaces the search above (an empty text: no executable); nullopt
// restores it.
void SetExecutablePathOverride(std::optional<QString> path);

// True when the process ran and ended with exit code 0. Progress comes from
// the "time=" of FFmpeg's status lines over the expected duration.
bool RunCommand(const QStringList& arguments, const TProgressMonitor& monitor, double durationSeconds);

// FFmpeg's text about the file (standard output, then standard error);
// empty when there is no executable.
QString GetMediaInfoText(const QString& path);
// Only the lines that describe Input #0 itself: its Duration line and its
// stream lines, in order.
QString InputDescriptionLines(const QString& infoText);

// Fills channels, sampleRate, the frame count (sample rate × duration,
// rounded half away from zero) and the bit rate (-1 when absent). codecWords choose the audio stream line: the first
// word with a matching line wins; an empty list takes every stream line.
bool ProbeAudioFile(const QString& path, TFIO_FileProperties& properties, const QStringList& codecWords);

// Decodes into interleaved little-endian 32-bit floats; "-f f32le" when the
// destination's extension is "raw".
bool DecodeToFloatFile(const QString& source, const QString& destination, const TProgressMonitor& monitor,
                       double durationSeconds);
// The argument list of DecodeToFloatFile.
QStringList DecodeArguments(const QString& source, const QString& destination);
bool HasVideoStream(const QString& path);

// The first line holding every word (plain, case-sensitive), else empty.
QString FindLineWithAll(const QString& text, const QStringList& words);
// "Duration: hh:mm:ss.cc" in seconds.
double ParseDuration(const QString& text, bool* found);
// "time=hh:mm:ss" in whole seconds.
double ParseProgressTime(const QString& text, bool* found);
// "<n> Hz", or -1.
int32_t ParseSampleRate(const QString& streamLine);
// stereo 2, mono 1, "<n> channel" or a layout "Hz, a.b" as a + b; 1 to 6,
// else -1.
int32_t ParseChannelCount(const QString& streamLine);
// "<n> kb/s" × 1000, or -1.
int32_t ParseBitRate(const QString& streamLine);

} // namespace FFmpeg
