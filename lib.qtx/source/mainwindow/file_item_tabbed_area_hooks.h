#pragma once

// What file tab areas ask of the program's application object, which lives
// above the main window library: it installs these at start. Without an
// entry the neutral answer holds (two file tab groups, no entries of its
// own, the document's own information, opening never suspended). Main
// thread only.

#include "lib.qtx/source/documents/project/project_ids.h"

#include <QtCore/QList>

#include <functional>

class QMenu;
class TDocument;
class TMetaDocument;

struct TFileItemTabbedAreaHooks
{
    // How many file tab groups the application allows side by side.
    std::function<int()> maxFileTabGroups;
    // Adds the application's entries for the file's document (or for its
    // type, when it is not open) to a file tab menu; whether it added any.
    std::function<bool(QMenu* menu, TMetaDocument* type, TDocument* document, const QList<TFileItemId>& items)>
        addDocumentEntries;
    // The application's document information command.
    std::function<void()> showDocumentInformation;
    // While true, pending file tabs make no view (the project opens files
    // in bulk).
    std::function<bool()> fileOpeningSuspended;
};

TFileItemTabbedAreaHooks& FileItemTabbedAreaHooks();
