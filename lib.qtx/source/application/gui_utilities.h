#pragma once

// Small shared services of windows and dialogs: where window configurations
// are kept, colours in settings archives, run-time libraries, the printer
// check of print previews, the paint-flush switch, and a few conversions.
// Main thread only, except the conversions.

#include <QtCore/QByteArray>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtGui/QColor>

class QLibrary;
class QPrinter;
class TArchiveDeserializer;
class TArchiveSerializer;
class TPath;
struct TArchiveKey;

// "Cache/Window Config/" + name + ".dat" of the settings in use.
QString WindowConfigPath(const char* name);
// The writable standard location, normalised.
TPath StandardLocationPath(QStandardPaths::StandardLocation location);

// Markup archives: a section with "R", "G", "B" and "A"; binary ones: the
// RGBA value as one integer.
void WriteColorSetting(const QColor& color, TArchiveSerializer& writer, TArchiveKey key);
// Missing components keep the colour's current values; always true.
bool ReadColorSetting(QColor& color, TArchiveDeserializer& reader, TArchiveKey key);

// The loaded library (the caller owns it), or null.
QLibrary* LoadRunTimeLibrary(const QString& path);
// Unloads and deletes it; the pointer becomes null.
void UnloadRunTimeLibrary(QLibrary** library);

// Without a valid printer the print preview shows nothing: the user is told.
void WarnIfNoPrinter(const QPrinter* printer);
// Any of QT_FLUSH_UPDATE, QT_FLUSH_PAINT, QT_FLUSH_PAINT_EVENT holds a
// non-zero integer; read once per process.
bool PaintFlushRequested();

// 4 bytes, big-endian, as QDataStream writes them; reading fewer than 4
// bytes gives 0.
QByteArray IntToByteArray(int value);
int ByteArrayToInt(const QByteArray& bytes);
QByteArray ReversedByteArray(const QByteArray& bytes);
// a + (b - a)(1 - x) per component, opaque: 1 gives a, 0 gives b.
QColor BlendColors(const QColor& a, const QColor& b, float x);

// Tests of the file browser's file action.
bool IsFileActionZeroOrTwo(int action);
bool IsFileActionThreeToFive(int action);
