#pragma once

// Reading, removing and replacing the suffix of a file path. The suffix is
// the text after the last "." when that dot comes after the last "\" or "/";
// the dot itself is not part of it. Which suffixes count is the filter's
// decision (NoSuffixes, AllSuffixes or a list).

#include "foundation/text/any_string_view.h"
#include "foundation/paths/suffix_filter.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

class TPath;

// The suffix of path, or empty when it has none (".wav" gives "wav"). A
// list filter that does not accept the suffix gives empty; NoSuffixes does
// not filter.
QString ExtractFileSuffix(QStringView path, const SuffixFilter& filter);

// Cuts path before its suffix when the filter accepts it (always with
// AllSuffixes, never with NoSuffixes). A dot in the first place stays.
QString& RemoveFileSuffix(QString& path, const SuffixFilter& filter);

// Puts newSuffix on path in place of the suffix that the filter accepts
// (take.mp3 with wav gives take.wav); with NoSuffixes only trailing dots go
// and the suffix is appended (take.mp3.wav). An empty newSuffix only
// removes; an empty path stays empty.
QString& ChangeFileSuffix(QString& path, TAnyStringView newSuffix, const SuffixFilter& filter);

// path as a TPath: separators in the TPath form ("\\"), through its
// normalisation.
TPath ToNativePathString(const QString& path);
