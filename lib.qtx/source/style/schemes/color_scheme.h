#pragma once

// The active colour scheme (0 light, 1 light under a second id, 2 dark, 100
// custom), the current style colours, the schemes' settings folders, and the
// resolution of resource paths to a scheme's "Dark/" or "Light/" variant.
// Main thread only.

#include <QtCore/QString>
#include <QtGui/QColor>

class TStyleColors;

inline constexpr int kLightColorScheme = 0;
inline constexpr int kSecondLightColorScheme = 1;
inline constexpr int kDarkColorScheme = 2;
inline constexpr int kCustomColorScheme = 100;

// The first call also creates the lasting style colours, built for the id.
void SetColorScheme(int id);
int GetColorScheme();
bool IsDefaultColorScheme();
bool IsDarkColorScheme();
// "Text Color" roles 1 "Blue" to 10 "ForDarkBackground"; invalid otherwise.
QColor GetSchemeColor(int role);
// Never null from static initialisation until process exit.
TStyleColors* CurrentStyleColors();

// "Light/" for 0 and 1, "Dark/" for 2, empty otherwise.
QString ColorSchemeFolder(int id);
// The scheme's settings folder name; other ids ask the application object.
QString ColorSchemeName(int id);
// Relative to the settings folder: "Preferences/Style/<scheme>/<name>", or
// "Preferences/Style/<name>" for id -1.
QString StyleSettingsPath(const QString& name, int id);

QString ResolveSchemeResource(const QString& path);
// The same through a cache keyed by the requested path.
QString SchemeResourcePath(const QString& path);
void ClearSchemeResourceCache();
