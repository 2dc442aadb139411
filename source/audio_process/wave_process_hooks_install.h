#pragma once

// Connects the audio-file view's commands to the processes of this
// library: the clipboard and range edits, pasting, file insertion, muting,
// nudging, phase inversion, reverse, channel swap, DC offset removal and
// the process windows. The program calls it once at start; entries the
// program fills itself (the clipboard's system side, neighbours of other
// subsystems) are left as they are. Main thread.

void InstallWaveProcessHooks();
