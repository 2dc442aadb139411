#pragma once

// The ID3v2 frames the program knows: their display names, the order in
// which the common ones are listed, the ids the tag model edits, and the
// version-2 ids with their four-character forms. Built once on first use
// (safe against two threads), then only read.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>

// Id to display name (translated under "Audio"), 50 entries; "TXXX" and
// "WXXX" have an empty name (their rows show each frame's description).
const QMap<QByteArray, QString>& Id3FrameNames();
// The 21 ids listed first, in their order.
const QList<QByteArray>& Id3StandardFrameOrder();
// Every id of the names, "USLT" and "APIC".
const QSet<QByteArray>& Id3EditableFrameIds();
// Builds the three tables above; later calls do nothing.
void InitId3FrameTables();

// The display name; empty for an id outside the names.
QString Id3FrameName(const QByteArray& id);
// The four-character id of a version-2 id ("TT2" gives "TIT2"); empty when unknown.
QByteArray Id3v22FrameId(const QByteArray& id);
// The standard ids first in their order, then the others by their bytes.
bool Id3FrameIdLess(const QByteArray& a, const QByteArray& b);
