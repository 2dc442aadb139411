#include "lib.qtx/source/documents/document_ui_hooks.h"

TDocumentUiHooks& DocumentUiHooks()
{
    static TDocumentUiHooks hooks;
    return hooks;
}
