#pragma once

// Names for new files and folders: the next numbered name beside an existing
// file, free names with a counter, the ancestor folder that holds a given
// sub-folder, and a temporary folder that exists.

#include "foundation/paths/path.h"
#include "source/shared/function_view.h"
#include "source/shared/no_case_string_set.h"

#include <QtCore/QChar>
#include <QtCore/QString>
#include <QtCore/QStringView>

class SuffixFilter;

// The application's temporary folder when it exists, else the system's.
TPath UsableTempFolder();

// path itself when no file is there; otherwise the same folder and base name
// with the next number after the highest one its numbered siblings carry,
// at least two digits: beside Take_03.wav and Take_07.wav it is Take_08.wav,
// beside Mix.wav alone Mix_02.wav. The base name is cut at its last
// separator (0 stands for "_"), so My_Song.wav gives My_02.wav. A marker at
// the end of the base name is left out of the numbering and put back after
// the number when keepMarker is set. A name without suffix gets no dot.
QString NextNumberedFileName(const QString& path, QChar separator, QStringView marker, bool keepMarker);

// The resolved path of the nearest folder, from startFolder upwards, that
// holds relativeFolder; the root itself is never tried. Empty when none.
QString FindAncestorContaining(const QString& startFolder, const QString& relativeFolder);

// The first candidate that accept takes: folder/name itself unless
// numberedOnly, then stem, counterMarker, "_" and 2, 3, ... followed by the
// suffix of name. The stem is name without the suffix that the filter
// accepts, cut where counterMarker first occurs after its first character,
// so that a name numbered before is numbered again from its stem. Candidates
// in namesInUse (ignoring case) are skipped. Ends only when accept takes one.
QString UniqueFileName(const QString& folder, const QString& name, const char16_t* counterMarker,
                       const SuffixFilter& filter, TFunctionView<bool(const QString& path)> accept,
                       const TNoCaseStringSet* namesInUse, bool numberedOnly);

// Creates folder when needed (empty result when that fails), then the first
// candidate of UniqueFileName at which no file exists.
QString UniqueNewFileName(const QString& folder, const QString& name, const char16_t* counterMarker,
                          const SuffixFilter& filter, const TNoCaseStringSet* namesInUse, bool numberedOnly);
