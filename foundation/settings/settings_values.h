#pragma once

// Small QSettings routines. The settings pointer may be null: reads then
// give an invalid QVariant (or the defaults), writes do nothing.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>
#include <utility>

class QSettings;

using TSkipSection = std::pair<int64_t, int64_t>;

// key is UTF-8.
QVariant SettingsValue(const QSettings* settings, const char* key, const QVariant& defaultValue);
void SetSettingsValue(QSettings* settings, const char* key, const QVariant& value);

// "skipSections": a string list of decimal numbers read two at a time into
// (first, second) pairs; an odd last number is ignored. Without the key the
// defaults.
QList<TSkipSection> ReadSkipSections(const QSettings* settings, const QList<TSkipSection>& defaults);
void WriteSkipSections(QSettings* settings, const QList<TSkipSection>& sections);

// One value of an INI file.
QVariant ReadIniValue(const QString& filePath, const QString& key, const QVariant& defaultValue);
