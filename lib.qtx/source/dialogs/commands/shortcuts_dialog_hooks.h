#pragma once

// What the shortcuts dialog and its catchers ask of the layers above the
// dialogs: colours of the style, the keyword list of the menus and the MIDI
// source of remote control. Those layers install their entries at start; an
// entry that is not installed gives the neutral answer noted beside it.
// Main thread only.

#include "lib.qtx/source/actions/action_key.h"

#include <QtGui/QColor>

#include <functional>

class AMidiInputHandler;

struct TShortcutsDialogHooks
{
    // --- style ---
    // The background of a focused catcher; a pale yellow.
    std::function<QColor()> focusBackground;
    // The conflict colours: 1 for a conflict that must be resolved, 2 for one
    // that may stand; red and dark orange.
    std::function<QColor(int which)> conflictColour;

    // --- keywords (style and menus) ---
    // Whether the program offers keywords; no.
    std::function<bool()> offersKeywords;
    // The command's keyword; empty.
    std::function<QString(const TActionKey& key)> keywordOf;
    // The command that owns a keyword; empty.
    std::function<TActionKey(const QString& keyword)> keywordOwner;
    // Sets (empty: removes) a command's keyword; returns whether it changed; false.
    std::function<bool(const TActionKey& key, const QString& keyword)> setKeyword;

    // --- remote control ---
    // Whether the program offers MIDI shortcuts; no.
    std::function<bool()> offersMidiShortcuts;
    // The MIDI source for learning, told again with null when the dialog
    // closes; none.
    std::function<AMidiInputHandler*(bool opening)> midiSourceForLearning;
};

TShortcutsDialogHooks& ShortcutsDialogHooks();

// The hooks' answers, neutral where none is installed.
QColor CatcherFocusBackground();
QColor ShortcutConflictColour(int which);
