#pragma once

// The host file an entry receives (a file of the program behind the opaque
// FIO_HostFile) as the entries' own code needs it: its path, its size and
// reads at a position through the host's readFile.

#include "source/audio_files/formats/fio_interface.h"

#include <QtCore/QString>

#include <cstdint>

// The file's path in native form; empty for null.
QString HostFilePath(FIO_HostFile* file);
// The length in bytes; -1 for null or when it cannot be told.
int64_t HostFileSize(FIO_HostFile* file);
// True when count bytes were read at position through host.readFile.
bool ReadHostFile(const FIO_THostInfo& host, FIO_HostFile* file, int64_t position, void* buffer, int32_t count);
// True when count bytes were written at position through host.writeStream.
bool WriteHostSink(const FIO_THostInfo& host, void* sink, int64_t position, const void* data, int64_t count);
