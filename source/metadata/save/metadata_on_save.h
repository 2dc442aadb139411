#pragma once

// How metadata reaches a written WAV or RF64 file. Before the audio is
// written, a format preset turns its metadata (by its policy: none, the
// source file's, its own) into the chunk records the WAV writer puts into
// the header. After the audio, the file output task appends the metadata
// chunks: the kept records, regenerated bext, iXML and cart chunks, sampler
// and marker chunks, an "MD5 " chunk, and patches ReplayGain values into
// the ID3 chunk in place. Both run on the caller's thread without locks.

#include "source/metadata/chunks/process_options.h"
#include "source/metadata/chunks/save_info.h"
#include "source/metadata/variables/text_variable.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

class TChunkRecords;
class TSamplePattern;
struct TFormatPresetMetaData;

// WAV and MP3, and AAC when its switch is on.
bool CarriesRiffMetaData(int32_t fileType);

// Brings the two record sets into the form the WAV writer needs: ID3
// chunks to trailing, every other metadata chunk to kept; marker and
// sampler records go, they are made anew after the audio. variables, when
// given, are the operation's text variables (a variables registry is in
// use); wantDefault asks for the stored default metadata of the type when
// there is nothing else.
void PrepareMetaDataForWriting(TFormatPresetMetaData& preset, TChunkRecords& trailing, TChunkRecords& kept,
                               const QList<TTextVariable>* variables, bool wantDefault, const QByteArray& source,
                               double timeReferenceFactor);

// A record per chunk of the list (after its variables are expanded),
// replacing every record of its id: to trailing for an ID3 id, else to
// kept. False for an empty or invalid list (the latter with a one-time
// warning in "Log.NoGoZone").
bool UpdateChunkListWithEditableMetaData(const QByteArray& list, TChunkRecords& trailing, TChunkRecords& kept,
                                         const QList<TTextVariable>& variables = {});

// The chunk map of the save, in key order (see save_info.h).
TChunkMap MakeAppendedChunks(const TMetaDataSaveInfo& info, const TSamplePattern& pattern,
                             TMetaDataProcessOptions& options);

// Appends the metadata chunks to the closed file and fixes its header; with
// "RPG" also the ReplayGain values of its ID3 chunk: the measured ones in
// place of their placeholders, and no placeholder left. False when not all
// metadata went in: the user has been told (the application's error report,
// or the warning of a file that would pass 2 GiB without RF64) and the
// thread's error report scope is marked. The audio stays as it was written.
[[nodiscard]] bool AppendMetaDataToFile(const QString& path, const TMetaDataSaveInfo& info,
                                        const TSamplePattern& pattern, TMetaDataProcessOptions options);
