#pragma once

// Files and text on the system clipboard, and the MIME data of files and of
// objects of this process that drags carry. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QMimeData;

// Always true.
bool CopyTextToClipboard(const QString& text);
// New MIME data (the caller owns it) holding the path's local-file URL.
QMimeData* MimeDataWithUrl(const QString& path);
// The path's URL, the path as text (native form) and, with a MIME type,
// the data under that type.
void CopyPathToClipboard(const QString& path, const QString& mimeType, const QByteArray& data);
// The local files of the clipboard's URLs (only the first unless several);
// with document types, the files each type accepts, type by type (a file
// two types accept is listed twice).
QStringList ClipboardFilePaths(bool several, const QList<QByteArray>& documentTypes);
// "application/Ptr" and the pointer in decimal: drag data that refers to an
// object of this process.
QString MimeTypeForPointer(const void* pointer);
