#pragma once

// The main window's preset commands of the audio-file processes
// ("ActExplicit…"): each runs its process with the chosen preset on the
// active audio file. Main thread only.

// Installs the program's command services of the main window; the main
// window keeps the pointer for the run of the program.
void InstallProcessCommandServices();
