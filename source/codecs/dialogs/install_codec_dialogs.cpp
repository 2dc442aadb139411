#include "source/codecs/dialogs/install_codec_dialogs.h"

#include "source/codecs/dialogs/flac_encoding_dialog.h"
#include "source/codecs/dialogs/mp2_export.h"
#include "source/codecs/encoding_dialog_hooks.h"
#include "source/codecs/mp2/mp2_entry.h"

void InstallCodecDialogs()
{
    EncodingDialogHooks().showFlacEncodingDialog = &RunFlacEncodingDialog;
    Mp2SettingsDialog() = &RunMp2Export;
}
