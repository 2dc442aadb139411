#pragma once

// The audio-file editor's commands in the main window's registry: their
// key and MIDI shortcuts, menus and toolbars work wherever the focus is,
// while the focused editing control or document carries them out. The
// ruler-format commands of each view exclude one another. Main thread, once
// while the main window is built.

class QObject;

// The registry is the main window's TActionRegistry; anything else is left
// alone. A key already registered keeps its action; a key without a
// descriptor yields none and is skipped in its group.
void RegisterWaveEditorActions(QObject* registry);
