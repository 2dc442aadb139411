#pragma once

// What the main workspace's play commands reach in the program: the active
// document when it is an audio object, the engine's global playback and the
// device mediator's playing state; and what the engine asks of the
// documents (an audio object by its id, the active one). Installed once at
// start; the views, the master section, recording and rendering keep their
// neutral answers until their services exist. Main thread only.

// Installs the one instance into the main workspace and the engine.
void InstallMainWorkspaceAudioServices();
