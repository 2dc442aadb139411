#pragma once

// Functions on whole files: read them into memory, write them, compare them
// byte for byte, hash them by MD5 with ranges left out, find free temporary
// names, and read delimited text files into rows of fields.

#include "foundation/containers/range.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

class QRegularExpression;
class QRegularExpressionMatch;

// The whole file, or its first maximum bytes when maximum is above 0. Empty
// when the file is missing, empty or unreadable, and when the bytes asked
// for do not fit one array (never a silently shortened file). Never raises.
QByteArray ReadFileBytes(const QString& path, uint32_t maximum = 0);

// Replaces the file by the bytes; a failure leaves an existing file as it
// was. createFolder makes the folder and its missing parents first. hidden
// has no counterpart here. Raises the file layer's messages.
void WriteFileBytes(const QString& path, const void* data, uint32_t length, bool hidden, bool createFolder);
void WriteFileByteArray(const QString& path, const QByteArray& bytes, bool hidden, bool createFolder);

// Whether both files exist and hold the same bytes (two empty files are
// equal; a path compared with itself is equal when the file exists). False
// when a file cannot be read.
bool FilesEqual(const QString& a, const QString& b);

// The 16-byte MD5 digest of the file's bytes with the excluded ranges cut
// out, in file order; ranges beyond the end are harmless. Empty for an
// empty or unreadable file. Never raises.
QByteArray FileMd5(const QString& path, const QList<TRange>* excluded = nullptr);

// Paths that do not exist yet (nothing is created).
// A new unique name with the suffix "$$$", in folder (the temporary folder
// when folder is empty or cannot be made).
QString TempFilePath(const QString& folder);
QString TempFilePathWithExtension(const QString& folder, const QString& extension);
// In the program's temporary folder; a new unique name when baseName is empty.
QString TempFilePathInTempFolder(const QString& baseName, const QString& extension);
// name made a valid file name, then "." and the extension, in folder (which
// is created; empty when that fails); "_2", "_3" ... before the extension
// while the path is taken.
QString TempFilePathForName(const QString& folder, const QString& name, const QString& extension);

// Whether the last match of the expression ends at the end of the text;
// match, when given, receives it.
bool EndsWithMatch(const QString& text, const QRegularExpression& expression, QRegularExpressionMatch* match);

// Rows of fields of a UTF-8 text file: fields split at separator, rows at
// line breaks (empty lines make no rows), quotes around fields that hold
// separators or line breaks, "" for a quote. Empty when the file cannot be
// opened.
QList<QStringList> ReadDelimitedTextFile(const QString& path, QChar separator);
