#pragma once

// MP3 reading: the entry's openRead, read and closeRead, which feed the MP3
// decoder with the file's bytes from the first frame to the end of the
// scanned area and deliver interleaved 32-bit floats on demand, and
// DecodeMp3ToFile, the whole-file conversion of MPEG Layer III audio stored
// in a RIFF/WAVE file into a decoded copy.

#include "source/codecs/progress_monitor.h"
#include "source/audio_files/formats/file_properties.h"

#include <QtCore/QString>

#include <cstdint>
#include <memory>

class QWidget;
class TAudioFile;
class TSamplePattern;
struct TWaveFormatHeader;

void* Mp3OpenRead(const void* hostFile, TFIO_FileProperties* properties, intptr_t);
int32_t Mp3Read(void* context, char* buffer, uint32_t frames, double* progress, int32_t limit);
int32_t Mp3CloseRead(void* context);

// Decodes the whole source from its first byte (the decoder finds the
// frames) into a raw 32-bit float file with the pattern's channel count and
// rate, opened as a decoded copy that is deleted when it closes. Empty when
// the decoder is missing, the data is damaged or the monitor cancels.
std::shared_ptr<TAudioFile> DecodeMp3ToFile(QWidget* parent, const QString& sourcePath,
                                            const TSamplePattern& pattern, const TProgressMonitor& monitor);
