#pragma once

// What the document layer tells the application about closing: whether any
// open document is being processed and cannot close now.

class QObject;

// Each document that is being processed says so itself when interactive is
// set (or "Log.Flow" logs at info level). Main thread.
bool DocumentsRefuseClosing(bool interactive);
// Whether the object is a document being processed; asked without message.
bool IsDocumentBeingProcessed(const QObject* object);
