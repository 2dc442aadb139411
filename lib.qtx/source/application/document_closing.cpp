#include "lib.qtx/source/application/document_closing.h"

namespace {
TDocumentClosingHooks gHooks;
} // namespace

void SetDocumentClosingHooks(const TDocumentClosingHooks& hooks)
{
    gHooks = hooks;
}

bool DocumentsRefuseClosing(bool interactive)
{
    return gHooks.refuseClosing && gHooks.refuseClosing(interactive);
}

bool IsDocumentBeingProcessed(const QObject* object)
{
    return gHooks.isBeingProcessed && gHooks.isBeingProcessed(object);
}
