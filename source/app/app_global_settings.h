#pragma once

// The application-wide settings group "AppGlobal" (two user-interface
// options) and the character entities of the graphics recorder's XML
// writer. (The maker's names are those of the import of older settings.)
// Main thread only.

#include <cstdint>

// "canShowShortcutHintBar": the main window may show its bar of shortcut hints.
bool& CanShowShortcutHintBar();
// "editCursorBlinkTimeout": changes per second of the audio views' edit
// cursor; 0 keeps it visible.
int32_t& EditCursorBlinkTimeout();

struct TXmlCharacterEntity
{
    char16_t character;
    const char* entity;
};
extern const TXmlCharacterEntity kXmlCharacterEntities[6];
