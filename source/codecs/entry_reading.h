#pragma once

// The host's reading order through a file-format entry: openRead (the UTF-8
// path when the entry reads by path, else a host file), then either the
// entry's whole-file decoder into a raw 32-bit float file, or repeated read
// calls into a raw file in the record's sample format, then closeRead. The
// result is a decoded copy: the raw file opened as an audio file that is
// deleted when it closes. The codec layer installs this as the file layer's
// decoder of entry formats.

#include <QtCore/QString>

#include <cstdint>
#include <memory>

class AExecutor;
class QWidget;
class TAudioFile;
class TFileFormatSpec;
class TPath;
class TSamplePattern;

// Empty when the entry cannot open or decode the file; a partial raw file is
// removed. Reads that report more frames than asked for, or a record without
// a usable channel count, rate or sample size, count as failures.
std::shared_ptr<TAudioFile> DecodeThroughEntry(QWidget* parent, const QString& path, const TFileFormatSpec& spec,
                                               bool options, AExecutor* executor);

// A raw file of samples in the pattern's format, opened as a decoded copy
// that is deleted when it closes; empty when it cannot be opened.
std::shared_ptr<TAudioFile> OpenDecodedRawCopy(const TPath& path, const TSamplePattern& pattern, int64_t frames);
