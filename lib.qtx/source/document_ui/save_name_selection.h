#pragma once

// The name selection of a save: the save selector prepared for a document
// (type filters, proposed name and folder, caption), the save-as dialog on
// it, and the write to the chosen path. The documents library reaches it
// through its hooks. Main thread only.

#include "lib.qtx/source/documents/save_request.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class QWidget;
class TDocument;
class TFileSelector;

// Fills the selector for a save of the document. fileTypeKey and
// formatOut, when given, receive the key the save-as dialog remembers and
// the format the save writes in.
void PrepareSaveAs(TDocument* document, TFileSelector* selector, const TSaveRequest& request,
                   const TFileFormatPtr& format, QByteArray* fileTypeKey, TFileFormatPtr* formatOut);

// The path written, or empty when the user cancelled or the save failed.
QString SelectNameAndSave(TDocument* document, QWidget* parent, bool wait, const TSaveRequest& request,
                          const TFileFormatPtr& format, const TSaveOptionsPtr& options, const QString& helpToken);

// The second half, for a selector the user has already answered (the
// backstage save-as page): checks the path and writes.
bool SaveNowFromSaveAsPage(TDocument* document, QWidget* parent, bool wait, TFileSelector* selector,
                           const TSaveRequest& request, const TFileFormatPtr& format, const TSaveOptionsPtr& options,
                           bool rememberFolder, QString* writtenPath);
