#pragma once

// The marker file beside an audio file: the audio file's path with the
// suffix "mrk", a TConfig text file with the root "Markers" and one section
// "Marker" plus the marker's index per stored marker. It keeps the markers
// of file types that cannot hold them, and the ids and links of all others.

#include "source/markers/marker_sequence.h"

#include <QtCore/QString>

// The audio path with its suffix replaced by "mrk"; empty for an empty path.
QString MarkerFilePathFor(const QString& audioPath);

// Writes the persistent markers of the sequence (IsMarkerSavedToFile) to the
// marker file of the audio path; with none, the marker file is deleted.
// False when the path is empty or the file could not be written.
[[nodiscard]] bool WriteMarkerFile(const TMarkerSequence& markers, const QString& audioPath);

// Reads the marker file of the audio path into the sequence (which is
// emptied first when the file exists), sorted. False when there is no
// marker file or it is not one; a file that holds damaged sections gives
// the markers before the first of them. Types outside 0 to 16 read as
// Generic, negative positions as 0.
[[nodiscard]] bool ReadMarkerFile(const QString& audioPath, TMarkerSequence& into);

// Deletes the marker file of the audio path without telling the user;
// a missing file is no error.
bool DeleteMarkerFile(const QString& audioPath);
