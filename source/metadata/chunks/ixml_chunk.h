#pragma once

// The XML chunks of a metadata chunk list: "iXML" (the production-recorder
// format) and the aXML chunk ("axml", also read as "aXML"), both UTF-8 text.
// On save the Broadcast Wave values go into the iXML document as a BEXT
// block; before writing, the project-path attributes that the companion
// sequencer leaves in iXML are removed.

#include "source/metadata/chunks/save_info.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The document used when there is no iXML chunk yet.
QString IxmlSkeleton();
// The aXML data: "axml" first, then "aXML".
QByteArray FindAxmlChunk(const QByteArray& list);

// Appends "\t<name>value</name>" (the value XML-escaped) when the value is
// not empty; removes every "<name>...</name>" on one line from the document.
void AddIxmlEntry(QStringList& lines, const QString& name, const QString& value, QString& document);
// Writes the map's "bext" values into its "iXML" chunk (made from the
// skeleton when missing): FILE_UID and a BEXT block before "</BWFXML>".
// Nothing without a "bext" chunk. White space between tags becomes one line
// feed; texts inside entries keep theirs.
void UpdateIxmlForSave(TChunkMap& map);
// Removes the "ZUDProjectPath", "ZUDAssetLength" and "ZUDAssetStartTime"
// attributes from the list's iXML chunk; the chunk is rewritten only when
// something was removed.
void RemoveDrovarnPath(QByteArray& list);
