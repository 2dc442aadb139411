#pragma once

// Enters the document framework into the application's hooks: the GUI
// application creates the document manager through it, opens the files of
// the command line with it and loads and stores the recent files, the
// start-up starts the run's project through it, and the quit asks the open
// documents whether one of them is being processed. The start-up calls it
// once, before the application object exists.

void InstallDocumentHooks();
