#pragma once

// The file layer's own reader of RIFF/WAVE and RF64 headers: the format
// record, where the data starts and how long it is, the declared frame count
// ("fact" or "ds64"), and every other chunk kept as raw attribute bytes for
// the metadata layer (where the iXML chunk is found). The metadata layer's
// full reader takes its place through the file layer's hooks.

#include "source/audio_files/formats/wave_format_header.h"

#include <QtCore/QString>

#include <cstdint>

class TAudioFile;

// Fills the file's pattern, data offset, data-size field position, frame
// count (for compressed data the data length in bytes), declared frame count
// and attribute bytes; header gets the format record. Throws TException
// ("The file is damaged ...") for anything that is not a readable WAVE file.
void ReadPlainWaveInfo(TAudioFile& file, const QString& path, TWaveFormatHeaderPtr& header, uint8_t option);
