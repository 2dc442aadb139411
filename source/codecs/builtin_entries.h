#pragma once

// The built-in file-format entries: the descriptions every built-in codec
// fills into its record (names, ids, flags, sample formats and extensions),
// in the order the file layer registers them after the file I/O plug-ins,
// and the installation of the codec layer into the file layer at start-up.

#include "source/codecs/codec_entry.h"

#include <cstdint>
#include <span>

struct TBuiltInEntryDescription
{
    int32_t order; // registration order; the two Windows Media formats share 6
    int32_t index; // the entry function's index of this format
    const char* name;
    int32_t formatId;
    uint32_t flags;
    uint32_t sampleFormats;
    int32_t writeSampleType;
    const char* description;
    const char* shortName;
    const char* defaultExtension;
    const char* readExtensions;
    const char* fullName;
    bool writes; // writeExtensions equals readExtensions; else it stays empty
};

// Every row in registration order.
std::span<const TBuiltInEntryDescription> BuiltInEntryDescriptions();
// The row of a format id, or null.
const TBuiltInEntryDescription* FindBuiltInEntryDescription(int32_t formatId);
// Fills the record's numbers and texts from the row; slots stay as they are.
void FillEntryDescription(TFIO_PluginInfo& info, const TBuiltInEntryDescription& row);

// The entry functions of the built-in codecs that exist, in registration
// order.
std::span<const FIO_InitFunction> BuiltInEntryFunctions();
// Registers them (the file layer's InitFioPlugins runs this after the
// plug-ins).
void RegisterBuiltInFileFormatEntries();
// Start-up, main thread, before any file opens: the registration above and
// the decoder of entry formats go into the file layer.
void InstallCodecEntries();
// The application's de-initialisation: unloads the codec libraries that
// were loaded at run time.
void EndCodecLibraries();
