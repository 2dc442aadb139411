#pragma once

// The start-up switches of the application object, read once from the
// start-up file "Startup.ini" when the application is built, then read by
// the whole program.

#include <cstdint>

class QSettings;

struct TStartupSwitches
{
    int32_t sampleRateMethod = 0;       // "SampleRateMethod"
    bool noMontageImport = false;       // "NoMontageImport"
    bool check64BitVst3 = true;         // "Check64bit_Vst3"
    bool helperPlugins = false;         // "HelperPlugins"; always on during acceptance tests
    bool noExchange = false;            // "NoExchange": no link with the sequencer, no remote trigger
    int32_t pluginReplacementScope = 0; // "PluginReplacementScope"
    int32_t pluginReplacementOpcode = 0; // "PluginReplacementOpcode"
    bool videoThumbnailCache = true;    // "VideoThumbnailCache"
    int32_t plugScan = 0;               // "PlugScan"
};

// The keys of file, in this order; a missing key or file gives the default.
// With an acceptance-testing id "HelperPlugins" is on and not read.
TStartupSwitches ReadStartupSwitches(QSettings* file, bool acceptanceTesting);

// The process-wide switches; set once by the application object.
const TStartupSwitches& StartupSwitches();
void SetStartupSwitches(const TStartupSwitches& switches);
// Whether the application object has read them.
bool StartupSwitchesRead();
