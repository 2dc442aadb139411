#pragma once

// The metadata processing options: nine flags that say what the save path
// computes or generates when a file is written, with their archive form
// (the data of the private "$mp$" chunk); and the cache of the default
// metadata of new files, per file type.

#include "source/audio_files/formats/metadata_chunks.h"

#include <QtCore/QByteArray>

#include <cstdint>

// Flags in order: "128" loudness into bext, "RPG" ReplayGain, "md5" MD5
// chunk, "ixm" bext values into iXML, "cmk" cart time markers (the one on by
// default), "usi" USID, "umi" UMID, "oot" origination date and time, "otm"
// time reference.
using TMetaDataProcessOptions = TMetadataOptions;

enum EProcessOption : int {
    kOptionLoudness = 0,
    kOptionReplayGain = 1,
    kOptionMd5 = 2,
    kOptionIxml = 3,
    kOptionCartMarkers = 4,
    kOptionUsid = 5,
    kOptionUmid = 6,
    kOptionOriginationTime = 7,
    kOptionTimeReference = 8,
};

inline bool HasOption(const TMetaDataProcessOptions& options, EProcessOption option)
{
    return options.flags[size_t(option)];
}

// A binary archive named "MetaDataProcess" with the section "sta" of nine
// booleans; empty when writing fails.
QByteArray WriteProcessOptionsArchive(const TMetaDataProcessOptions& options);
// False, options unchanged, for empty bytes, another archive or a missing
// "sta"; a missing key keeps its flag. A damaged archive logs "Can't stream
// from byte array MetaDataProcess" and gives false.
bool ReadProcessOptionsArchive(const QByteArray& bytes, TMetaDataProcessOptions& options);
// Only "cmk" on.
bool IsDefaultProcessOptions(const TMetaDataProcessOptions& options);
// Sets in target every flag set in source; clears none.
void CombineProcessOptions(TMetaDataProcessOptions& target, const TMetaDataProcessOptions& source);

// The default metadata chunk list of new files of the type, loaded once
// through the hook that reads the stored default preset and then cached (an
// empty list too). Any thread.
QByteArray DefaultMetaDataChunkList(int32_t fileType);
// Forgets every cached list; the next request loads again. Copies handed
// out before keep their bytes.
void ClearDefaultMetaDataCache();
