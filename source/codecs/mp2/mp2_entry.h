#pragma once

// The built-in file-format entry of MPEG-1 Layer II files ("mp2" and its
// relatives, MUSICAM files among them) and of Layer II streams inside
// RIFF/WAVE files. It drives the program's own codec through
// Mp2CodecEntries and keeps the encoder settings in a 144-byte block.

#include "source/codecs/codec_entry.h"
#include "source/codecs/mp2/mp2_codec_entries.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class QWidget;

inline constexpr int32_t kMp2SettingsSize = 144;

// The 144-byte block of settings (defaults: 192 kbit/s, model 1, stereo,
// no flags, peaks on); an other size counts as absent.
QByteArray Mp2SettingsBlock(const TMp2EncoderSettings& settings);
bool Mp2SettingsFromBlock(const QByteArray& block, TMp2EncoderSettings& settings);

int32_t Mp2FileFormatEntry(int32_t index, const FIO_THostInfo* host, TFIO_PluginInfo* info);

int32_t Mp2AdjustFormat(int32_t* sampleRate, int32_t* channels);
int32_t Mp2Probe(FIO_HostFile* file, const uint8_t* head, int32_t headLength, const char* extension);
int32_t Mp2GetProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const TRiffStreamInfo* stream);
double Mp2Estimate(int32_t what, const TFIO_FileProperties* properties);
int32_t Mp2EncoderSettings(QWidget* parent, TFIO_FileProperties* properties, int32_t mode, QString* text);
void* Mp2MakeWaveFormat(const TFIO_FileProperties* properties);
// hint 1: the file is known not to be a MUSICAM file.
void* Mp2OpenRead(const void* hostFile, TFIO_FileProperties* properties, intptr_t hint);
int32_t Mp2Read(void* reader, char* buffer, uint32_t frames, double* progress, int32_t limit);
int32_t Mp2CloseRead(void* reader);
void* Mp2OpenWrite(const void* sink, TFIO_FileProperties* properties, QString* error, void* outputTask);
// Without a frames-done pointer: flushes the encoder.
int32_t Mp2Write(void* writer, const void* samples, int32_t frames, int32_t* framesDone, int64_t* bytesSoFar,
                 QString* error);
int32_t Mp2FinishWrite(void* writer, int64_t totalFrames, int64_t* bytesWritten, QString* error);

// The MPEG-1 Layer 2 encoding dialog over a 144-byte block for a file's
// channel count and rate; true when the user accepted. Installed by the
// dialog layer; empty: the settings cannot be edited (the entry answers
// "cancelled").
using TMp2SettingsDialog = bool (*)(QWidget* parent, QByteArray& settings, int32_t channels, int32_t sampleRate);
TMp2SettingsDialog& Mp2SettingsDialog();
// The settings last accepted in the dialog.
QByteArray& LastMp2Settings();
