#include "lib.qtx/source/documents/document_closing.h"

// Until the document manager exists no document is open, so none refuses.
bool DocumentsRefuseClosing(bool)
{
    return false;
}

bool IsDocumentBeingProcessed(const QObject*)
{
    return false;
}
