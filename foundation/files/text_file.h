#pragma once

// Plain text files read and written whole: lists of folders and paths,
// scanner answers, keyword lists, scripts. Writers end every line with
// CR LF; readers skip a UTF-8 byte-order mark and accept LF, CR LF or CR.
// All run on the calling thread and keep no state.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>

class TPath;

// Empties bytes; when the file exists, reads it whole. Raises when a file
// that exists cannot be read whole. (ReadFileBytes(path, maximum) is the
// form that never raises.)
void ReadFileBytes(const QString& path, QByteArray& bytes);

// The lines of the file: a line ends at the next LF, or at the next CR when
// no LF is left. Each line is trimmed of " \t\n\r" (trimBlanks) or of
// "\n\r"; empty results are kept only without skipEmpty. A missing or empty
// file leaves lines as they were; otherwise lines is emptied first. Raises
// when a file that exists cannot be read whole.
void ReadTextLines(const QString& path, QList<QByteArray>& lines, bool trimBlanks, bool skipEmpty);
// The same rules on the text decoded from UTF-8; only line ends are trimmed.
void ReadTextFileLines(const QString& path, QStringList& lines, bool skipEmpty);
// ReadTextLines trimming blanks and skipping empty lines; each line is
// appended to paths as a TPath.
void ReadPathListFile(const QString& path, QList<TPath>& paths);

// Each line and CR LF (one CR LF for an empty list), written in one piece
// through a temporary file. A byte-order mark comes first when any byte is
// not ASCII, unless the first line already begins with one. Raises.
void WriteTextLines(const QString& path, const QList<QByteArray>& lines);
// Each string as UTF-8 and CR LF, no byte-order mark; an empty list writes
// CR LF alone. Raises.
void WriteTextFileLines(const QString& path, const QStringList& lines);

// The lines of a UTF-8 text; an empty line inside the text counts, a final
// line end adds none. Empty when the file cannot be opened.
QStringList ReadStreamLines(const QString& path);
// The lines cut at LF, each with every CR and LF removed from both ends.
// Empty when the file cannot be opened.
QStringList ReadRawLines(const QString& path);
// The whole file as UTF-8, without any leading byte-order marks. Empty when
// the file cannot be read.
QString ReadTextFile(const QString& path);
// Truncates and writes the text as UTF-8 with a byte-order mark; CRs are
// dropped and each LF is written as CR LF. False when it cannot be written.
bool WriteTextFile(const QString& path, const QString& text);
// Each string and CR LF, as UTF-8 with a byte-order mark. False when it
// cannot be written.
bool WriteStreamLines(const QString& path, const QStringList& lines);
// The same without byte-order mark: the keyword order list
// ("Preferences/KeywordsOrder.txt"), read back with ReadStreamLines.
bool WriteNameListFile(const QString& path, const QStringList& names);

// The span of [start, start + length) without the characters of the
// NUL-terminated set at both ends; an empty span (length 0) when only they remain.
std::pair<const char*, qsizetype> TrimCharacterSet(const char* start, qsizetype length, const char* set);
std::pair<const char16_t*, qsizetype> TrimCharacterSet(const char16_t* start, qsizetype length, const char16_t* set);
