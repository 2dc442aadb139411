#pragma once

// The file-information cache: what the program learned about each audio or
// montage file (format name, channels, rate, frames, bit depth, bit rate),
// kept per folder so that the file browser and the recent-file lists show
// these columns without opening every file again. In memory a map of
// folders; on disk one "FileInfoCache.dat" per folder, in a mirror of the
// folder tree below the generic temporary folder, written at most once per
// quiet period of 10 s and at shutdown.
//
// Keys are the exact folder path and file name (case-sensitive file
// systems). Main thread only: the cache has no lock.

#include "audio_types/sample_pattern.h"

#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <cstdint>
#include <functional>

struct TCachedAudioFileInfo
{
    QString fileName;          // "tit": as found on disk
    int64_t modificationTime = 0; // "tm": ms since the epoch when stored
    QString formatName;        // "typ"
    int32_t channels = 0;      // "cha"
    int32_t sampleRate = 0;    // "st": 0 when the file gave none
    int64_t frames = 0;        // "nfr"
    int32_t bitRate = 0;       // "br": kbit/s for compressed formats
    int32_t bitDepth = 0;      // "bd": negative for float, -32 for a montage
    bool variableBitRate = false; // "vbr"
    bool unreadable = false;   // "unk": reading failed; not read again until it changes

    // A failed read counts, so that the file is not read again.
    bool isValid() const { return sampleRate != 0 || unreadable; }
    bool operator==(const TCachedAudioFileInfo&) const = default;
};

using TFolderFileInfo = QHash<QString, TCachedAudioFileInfo>;

// From the cache or freshly read; an empty entry for files that are
// missing, empty or of no audio or montage type.
TCachedAudioFileInfo GetCachedAudioFileInfo(const QFileInfo& file);
// The valid cached entry of the file's current modification time; else an
// empty entry. Loads the folder's cache file on first use of the folder.
TCachedAudioFileInfo LookupCachedFileInfo(const QFileInfo& file);
// A copy with the file's name and modification time; nothing is written yet.
void StoreCachedFileInfo(const QFileInfo& file, const TCachedAudioFileInfo& info);
void RemoveCachedFileInfo(const QString& filePath);
// The folder's entries from its cache file (entries of files that are gone
// are dropped); the folder enters the map when its file could be read.
TFolderFileInfo LoadFolderFileInfoCache(const QString& folder);
// Writes the files of changed folders: when forced, else only after 10 s
// without a change or write. The periodic hook calls it unforced, the
// shutdown forced.
void FlushFileInfoCache(bool force);
QString FileInfoCachePath(const QString& folder);
// Forgets everything in memory without writing (a new run, for tests).
void ForgetFileInfoCache();

// The process clock of the quiet period (ElapsedMilliseconds); tests step
// it. An empty function restores the process clock.
void SetFileInfoCacheClock(std::function<int64_t()> clock);

// The montage layer reads a montage file's rate and channel count; without
// a reader every montage file counts as unreadable.
using TMontageFormatReader = std::function<bool(const QString& path, int32_t& sampleRate, int32_t& channels)>;
void SetMontageFormatReader(TMontageFormatReader reader);

// What GetAudioFileInfo learns of an audio file.
struct TAudioFileFacts
{
    TSamplePattern format{0, 0, 0};
    int64_t frames = 0;
    QString formatName;
    int64_t bitRate = 0; // bits per second over the audio data
    bool compressed = false;
    bool variableBitRate = false;
};
// From the open file of that path when the program has one, else from the
// file's header; false (with error set) when the file cannot be read.
bool GetAudioFileInfo(const QString& path, TAudioFileFacts& facts, bool& error);
