#pragma once

// The built-in file-format entry of AAC files ("aac"): AAC in MP4 and ADTS
// files read and written through the AAC codec library, and what the
// library cannot read (ALAC in MP4 among it) decoded by the external FFmpeg
// program into a raw float file. Settings that ask for the external encoder
// collect the samples in a raw file beside the destination and let FFmpeg
// encode it when the writing ends. Handles of that work carry the
// own-handle tag.

#include "source/codecs/codec_entry.h"
#include "source/codecs/mp4/aac_settings.h"

#include <QtCore/QString>

#include <cstdint>

class QWidget;
struct TProgressMonitor;

// The entry function: index 0 only.
int32_t AacEntry(int32_t index, const FIO_THostInfo* host, TFIO_PluginInfo* info);
void RegisterAac();

int32_t AacAdjustFormat(int32_t* sampleRate, int32_t* channels);
// Invalid settings: the flags; the external encoder: 0xA80F; a library
// encoder with fileKind 1: the flags and FIO_WritesByPath.
uint32_t AacGetFlags(const TFIO_FileProperties* properties);
int32_t AacProbe(FIO_HostFile* file, const uint8_t* head, int32_t headLength, const char* extension);
int32_t AacGetProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const TRiffStreamInfo* stream);
int32_t AacEncoderSettings(QWidget* parent, TFIO_FileProperties* properties, int32_t mode, QString* text);
double AacEstimate(int32_t what, const TFIO_FileProperties* properties);
int32_t AacEditMetadata(intptr_t windowId, TFIO_FileProperties* properties, int32_t mode, const char* field,
                        QString* text);
void* AacOpenRead(const void* hostFile, TFIO_FileProperties* properties, intptr_t);
int32_t AacRead(void* handle, char* buffer, uint32_t frames, double* progress, int32_t limit);
int32_t AacCloseRead(void* handle);
void* AacOpenWrite(const void* destination, TFIO_FileProperties* properties, QString* error, void* outputTask);
int32_t AacWrite(void* handle, const void* samples, int32_t frames, int32_t* framesDone, int64_t* bytesSoFar,
                 QString* error);
int32_t AacFinishWrite(void* handle, int64_t totalFrames, int64_t* bytesWritten, QString* error);
// Runs FFmpeg on the collected samples and puts the tags into its file
// (0 for library handles). progress: a TProgressMonitor or null.
int32_t AacFinishExternal(void* handle, void* progress);

// The argument list of the external encoder: raw 32-bit float input at the
// rate and channels, AAC at the settings' bit rate, the destination
// replaced.
QStringList AacExternalEncoderArguments(const QString& rawPath, int32_t sampleRate, int32_t channels,
                                        const TAacSettings& settings, const QString& destination);
