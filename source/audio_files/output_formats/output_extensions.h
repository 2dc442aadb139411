#pragma once

// File extensions of written audio files: the default extension of a type,
// the extensions a type may carry, and the Wave-family checks. Every
// comparison ignores case.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayList>
#include <QtCore/QString>

#include <cstdint>

struct TFileFormatEntry;

// The extension a file of that type gets, keeping current when the type
// accepts it.
QByteArray DefaultFileExtension(const QByteArray& current, int32_t fileType, const TFileFormatEntry* entry,
                                 const QByteArray& encodingSettings);
// The extensions of a type from the entry's extension text, else the
// built-in lists; whether the list is not empty.
bool FileExtensionsForType(const QString& entryExtensionText, int32_t fileType, QByteArrayList& list,
                           const QByteArray& encodingSettings);
// Items of an extension text split at "|", ";" and ",".
QByteArrayList SplitExtensionText(const QString& text);

// Wave PCM, MPEG Layer-3 and AAC: encodings that live in Wave-family files.
bool IsWaveFamilyEncoding(int32_t id);
bool IsWaveFamilyExtension(const QString& ext);
// mode 0: amb or ambix; mode 1: amb only.
bool IsAmbisonicsExtension(const QString& ext, int32_t mode);
bool HasAmbExtension(const QString& path);
QString FileExtensionOf(const QString& path);
QString ForceWaveExtension(const QString& path);
// Replaces the extension (or appends one) of the file name in path.
QString ReplaceExtension(const QString& path, const QString& extension);

// Whether the AAC encoding settings are usable and which encoder they choose
// (0 the codec library's own, 1 the platform's); the codec layer installs
// the reader, without one the settings count as unusable.
struct TAacSettingsInfo
{
    bool valid = false;
    int32_t encoder = 0;
};
using TAacSettingsReader = TAacSettingsInfo (*)(const QByteArray& encodingSettings);
void SetAacSettingsReader(TAacSettingsReader reader);
TAacSettingsInfo ReadAacSettings(const QByteArray& encodingSettings);
