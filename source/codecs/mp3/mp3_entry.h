#pragma once

// The built-in file-format entry of MPEG-1 Layer III files ("mp3"): its
// record, the operations that need no codec (probe, format adjustment, size
// estimate, settings, the RIFF format block) and getProperties. Reading and
// writing live in mp3_reading and mp3_writing.

#include "source/codecs/codec_entry.h"

#include <QtCore/QString>

class QWidget;

// The entry function: index 0 only.
int32_t Mp3FileFormatEntry(int32_t index, const FIO_THostInfo* host, TFIO_PluginInfo* info);
// The host information the entry kept when it was registered.
const FIO_THostInfo& Mp3HostInfo();

int32_t Mp3AdjustFormat(int32_t* sampleRate, int32_t* channels);
int32_t Mp3Probe(FIO_HostFile* file, const uint8_t* head, int32_t headLength, const char* extension);
int32_t Mp3GetProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const TRiffStreamInfo* stream);
double Mp3Estimate(int32_t what, const TFIO_FileProperties* properties);
int32_t Mp3EncoderSettings(QWidget* parent, TFIO_FileProperties* properties, int32_t mode, QString* text);
void* Mp3MakeWaveFormat(const TFIO_FileProperties* properties);

// Runs the MP3 encoding dialog over settings for a file's channel count and
// rate; true when the user accepted. Installed by the dialog layer; empty:
// the settings cannot be edited (the entry answers "cancelled").
using TMp3SettingsDialog = bool (*)(QWidget* parent, QByteArray& settings, int32_t channels, int32_t sampleRate);
TMp3SettingsDialog& Mp3SettingsDialog();

// The six-channel flag of the decoder.
inline bool IsSixChannelMp3(int32_t channels)
{
    return channels == 6;
}
