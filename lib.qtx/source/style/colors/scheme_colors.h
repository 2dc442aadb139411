#pragma once

// Builds the palettes and colours of a colour scheme into style colours: the
// built-in defaults of every role, overridden by the scheme's Default palette
// file; and the palette files of a scheme (slot -1 the Default file, slots 0
// to 2 the user's presets #1 to #3). Main thread only.

#include <QtCore/QString>
#include <QtGui/QPalette>

class TStyleColors;

// The second pass takes the base palette from the registry.
void BuildSchemeColors(TStyleColors& colors, bool secondPass);
// The full build for the active scheme.
void ApplySchemeColors(TStyleColors& colors);
// The catalogue's step of the build (every named role and derived palette).
void BuildCatalogueColors(TStyleColors& colors);

// The built-in light palette of the first pass.
QPalette BuiltInLightPalette(const QPalette& start);

// Empty without a settings folder. With fallBack, a missing file answers the
// built-in copy in the resources (":/Preferences/Style/...").
QString PaletteFilePath(int slot, bool fallBack);
[[nodiscard]] bool LoadPaletteFile(TStyleColors& colors, int slot);
// Raises TException when the folder cannot be made.
[[nodiscard]] bool SavePaletteFile(int slot);

// The settings folder the palette files lie below; by default the
// application's settings folder in use. Runs without an application object
// (tools, tests) set one here; an empty text goes back to the default.
void SetPaletteSettingsFolder(const QString& folder);
QString PaletteSettingsFolder();
