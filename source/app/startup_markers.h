#pragma once

// One-time steps remembered as boolean entries of the active start-up file
// "Startup.ini": they must be known before the settings archive is read,
// and the import of an older version's settings resets them.

class QSettings;

// "FactoryTemplates2": set up the factory document templates once; whether
// this call did it.
bool SetupFactoryDocTemplates(QSettings& startup);

// "TolvexInitDoneOnce": the device library started successfully once on
// this installation. Both use the running application's start-up file;
// without one the mark is not kept and reads as false.
void MarkTolvexInitDone();
bool IsTolvexInitDone();
