#pragma once

// The style's compiled-in artwork: pictures of icons, cursors, style images
// and splash images, and the shipped light and dark palette files, written
// below a folder together with the resource list that rcc compiles.

#include <QtCore/QString>
#include <QtCore/QStringList>

// Each appends the paths it wrote, relative to the root.
bool WriteArtworkImages(const QString& root, QStringList& files);
bool WriteShippedPalettes(const QString& root, QStringList& files);
