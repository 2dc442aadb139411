#pragma once

// The settings group "TableExporterDialog". The program stores its values
// but gives them no use; keys, types and defaults stay for compatible files.

#include "lib.qtx/source/dialogs/settings/dialog_settings.h"

#include <QtCore/QString>

#include <cstdint>

class TAutoSetting;

struct TTableExporterSettings
{
    int32_t tft = 4;
    QString comment;
    int32_t fne = 0;
    bool tab = true;
    bool fli = false;
    TReportMedium medium{2, 2, QString()};
};

TTableExporterSettings& TableExporterSettings();
TAutoSetting& TableExporterDialogGroup();
