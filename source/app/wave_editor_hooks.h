#pragma once

// The audio-file editor's entries that reach the program: the registered
// pop-up menus of the main window with the commands of its registry, the
// markers tool window, the status of the active window, the audio
// clipboard's formats for drops, the editing control's edge auto-scroll,
// the transport's play ranges, the sequencer's edited file and the
// overwrite question of rendering. The start-up calls it once, after the
// libraries installed theirs; entries without a service in the program are
// left to their owners.

void InstallWaveEditorHooks();
