#pragma once

// Gives the codec layer its encoding dialogs (FLAC, MPEG-1 Layer 2); called
// once at start-up, main thread.
void InstallCodecDialogs();
