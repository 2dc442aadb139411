#pragma once

// The Windows Media attributes the program reads and lets the user edit
// (WmAttributeTable: name, type letter, description; "-" rows separate
// groups), the attributes that stand for the generic field names of the
// metadata layer, and the names under which FFmpeg's ASF muxer and demuxer
// carry the attributes they know.

#include "source/codecs/codec_hooks.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <span>

// The 61 rows, then the end row of three empty strings.
std::span<const TTagFieldRow> WmAttributeTable();

// The attribute of a generic field name ("title", "artist", ...); empty for
// a name not listed (exact comparison).
QByteArray WmAttributeOfGenericName(const char* genericName);

// The key FFmpeg stores an attribute under ("title" for "Title", "album"
// for "WM/AlbumTitle"); the attribute name itself for the others.
QString WmAttributeStorageName(const QString& attribute);
