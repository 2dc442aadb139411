#pragma once

// The process-wide list of audio formats beyond the native WAV, AIFF, AU,
// raw, u-law and a-law handling: file I/O plug-ins (".so" libraries in
// "System/Fio" below the program folder, entry "FIO_InitPlugin") first, then
// the built-in codecs, which register through the same init protocol.
//
// Filled on the main thread during start-up (InitFioPlugins, then
// InitAudioFileFormat) before any file opens; read without locks from any
// thread afterwards; plug-ins unloaded by EndFioPlugins; entries deleted by
// the settings group "FileInputOutputPlugin" at the very end.

#include "source/audio_files/formats/fio_interface.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <vector>

class QLibrary;
class SuffixFilter;
class TFileDialogFilter;
struct TFileFormatEntry;

// In registration order; the list owns its entries.
const std::vector<TFileFormatEntry*>& FileFormatEntries();
// The loaded plug-in libraries, in load order.
const std::vector<QLibrary*>& FioLibraries();
// The readable type names for the add-files dialog, sorted case-sensitively.
const QStringList& AudioTypeNames();
// Every known audio suffix; accepts nothing until InitAudioFileFormat ran.
const SuffixFilter& AudioSuffixFilter();

// Calls init for index 0, 1, 2 ... until it returns 0, appending each filled
// entry (with its filters) to FileFormatEntries and to entriesOut when
// given. The first entry, or null when index 0 described nothing.
TFileFormatEntry* LoadFileFormatEntries(FIO_InitFunction init, std::vector<TFileFormatEntry*>* entriesOut);

TFileFormatEntry* FindFileFormatEntry(int32_t typeId);
// Exact, case-sensitive key; null for a null key.
TFileFormatEntry* FindFileFormatEntryByKey(const char* key);

// The plug-in folder: "System/Fio" made absolute from the program folder.
QString FioPluginFolder();
// Loads every "*.so" of the plug-in folder that exports "FIO_InitPlugin" and
// describes at least one format, then runs the built-in registration.
void InitFioPlugins();
// The plug-in part of InitFioPlugins for one absolute folder; a relative or
// empty folder loads nothing.
void LoadFioPlugins(const QString& folder);
// The codec layer installs the registration of the built-in formats
// (in their fixed order); InitFioPlugins runs it after the plug-ins.
void SetBuiltInFormatRegistration(std::function<void()> registration);

// The audio suffix filter and AudioTypeNames from the native suffixes and
// every entry's suffixes.
void InitAudioFileFormat();
// Unloads the plug-in libraries; their entries stay (without their file
// decoders, whose code went with the library) until DeleteFileFormatEntries.
void EndFioPlugins();
// The exit hook of "FileInputOutputPlugin": deletes every entry and empties
// the type names.
void DeleteFileFormatEntries();

// "{wav}Wave (*.wav;*.bwf)|*.wav;*.bwf", translated.
QString WaveFilterText();
// The save filter: the native formats, then every writable entry not marked
// kFioNotInSaveFilter.
TFileDialogFilter MakeAudioSaveFilter();
QString AudioSaveFilterText();

// The host record given to every init function.
FIO_THostInfo MakeFioHostInfo();
