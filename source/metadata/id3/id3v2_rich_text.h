#pragma once

// An ID3v2 tag as the metadata panel shows it: rich-text lines of the
// frames the program knows, in the standard order, and the first picture;
// or, with a map, the frames' values under their variable tokens
// ("@Id3v2_TIT2@"). Lyrics, pictures and unknown frames give no lines.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>

class QPixmap;

// Nothing for empty tag bytes. Labels are the frames' display names, or
// their descriptions (escaped like the values). Without values (main
// thread only) the first picture of the tag, when it has one, is decoded
// into picture.
void Id3v2ToRichText(const QByteArray& tag, QString& text, QPixmap& picture, QMap<QString, QString>* values = nullptr);
// "Id3v2_" + id and the display name, for every known frame id in order.
QList<QPair<QString, QString>> Id3v2VariableList();
