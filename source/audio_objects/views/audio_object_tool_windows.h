#pragma once

// Puts the history and markers panels of this library in place of the
// empty tool windows the main workspace's panel factory makes for
// "HistoryWindow" and "MarkersWindow"; other keys go on to the hook
// installed before. The program calls it once at start-up, before the
// main workspace builds its panels. Main thread only.

void InstallAudioObjectToolWindows();
