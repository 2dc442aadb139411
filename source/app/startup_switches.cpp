#include "source/app/startup_switches.h"

#include <QtCore/QSettings>

namespace {

TStartupSwitches gSwitches;
bool gSwitchesRead = false;

} // namespace

TStartupSwitches ReadStartupSwitches(QSettings* file, bool acceptanceTesting)
{
    TStartupSwitches switches;
    if (!file) {
        switches.helperPlugins = acceptanceTesting;
        return switches;
    }
    const auto value = [file](const char* key, const QVariant& fallback) {
        return file->value(QLatin1String(key), fallback);
    };
    switches.sampleRateMethod = value("SampleRateMethod", 0).toInt();
    switches.noMontageImport = value("NoMontageImport", false).toBool();
    switches.check64BitVst3 = value("Check64bit_Vst3", true).toBool();
    switches.helperPlugins = acceptanceTesting || value("HelperPlugins", false).toBool();
    switches.noExchange = value("NoExchange", false).toBool();
    switches.pluginReplacementScope = value("PluginReplacementScope", 0).toInt();
    switches.pluginReplacementOpcode = value("PluginReplacementOpcode", 0).toInt();
    switches.videoThumbnailCache = value("VideoThumbnailCache", true).toBool();
    switches.plugScan = value("PlugScan", 0).toInt();
    return switches;
}

const TStartupSwitches& StartupSwitches()
{
    return gSwitches;
}

void SetStartupSwitches(const TStartupSwitches& switches)
{
    gSwitches = switches;
    gSwitchesRead = true;
}

bool StartupSwitchesRead()
{
    return gSwitchesRead;
}
