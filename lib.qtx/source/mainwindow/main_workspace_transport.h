#pragma once

// The play request of the main workspace's play commands: a focused list
// (the marker lists of audio files and montages, the clip list) may play its
// own selection instead of the document. Such a list offers the slot
//     QString _Play(const QString& hint, FPlayRangeOptions options = 0)
// and returns a non-empty text when it played something. Main thread only.

#include <QtCore/QString>

class TMainWindow;

// The play-range option bits a list's _Play receives, as the engine's
// play commands take them.
using FPlayRangeOptions = int;

// From the application's focus widget up to its window (or the panel that
// holds it), the first widget with a _Play slot plays; its text becomes the
// last play hint. True when that text is not empty; false without a focus
// widget or such a slot.
bool PlayRequestOfFocusWidget(const QString& hint, FPlayRangeOptions options);

// The process-wide last play hint; the lists set it too when they play an
// item themselves.
void SetLastPlayHint(const QString& hint);
const QString& LastPlayHint();

// The main workspace's construction adds the transport presets and the
// explicit-process commands: the preset variants of "ActApplyTransportPreset"
// with their preset paths as data, then, added to the window so that their
// shortcuts work everywhere in it, "ActApplyTransportPreset", the registered
// commands of context 0x400, "ActExplicitOpenTemplate", those of the contexts
// 0x10300 and 0x10100 and the "ActExplicit" process commands.
void AddTransportPresetAndExplicitActions(TMainWindow& window);
