#include "source/codecs/encoding_dialog_hooks.h"

TEncodingDialogHooks& EncodingDialogHooks()
{
    static TEncodingDialogHooks hooks;
    return hooks;
}
