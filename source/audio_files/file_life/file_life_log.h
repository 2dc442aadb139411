#pragma once

// The file-life log: audio files whose lifetime the program manages beyond
// one run - files it made for montages and must delete once nothing uses
// them, and recordings cut short when the program stopped. One process-wide
// table sorted by path, written to "Cache/AudioFileLog2.dat" below the
// settings folder when asked, cleaned at start-up, offered for recovery once
// the main window stands. The file layer's event hook reports openings,
// closings, deletions and renamings; closing a file marked for deletion
// deletes it.
//
// Only files the program made itself are ever deleted (inside a montage
// data folder, the cache or the temporary folder, or a generated "{...}"
// name): a path read from the log file proves nothing about who made it.
//
// One recursive mutex guards the table and every operation; it exists from
// cleanLogAtStart until the exit hook, and file events outside that time
// are ignored.

#include "audio_types/sample_pattern.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

enum EFileLifeState : int32_t {
    kLostRecording = 0, // a recording that was not finished
    kProgramFile = 1, // a file the program made and owns
    kStateUnknown = -1, // read without a value
};

struct TFileLifeEntry
{
    QString path;
    int32_t state = kProgramFile;
    TSamplePattern format = kDefaultSamplePattern;
    bool deleteWhenUnused = false;
    bool fromLogFile = false; // read from the file, not added by this run; not stored
};

// What the layers above do for the log: the application's count of open
// files and its signals, the recovery question and the opening of a
// recovered recording. Empty entries do nothing; without a question the
// recording stays for the next start.
struct TFileLifeLogHooks
{
    void (*fileOpened)(const QString& path, bool forWriting) = nullptr;
    void (*fileClosed)(const QString& path, bool forWriting) = nullptr;
    void (*fileRenamed)(const QString& path) = nullptr;
    // 1 OK (recover), 0 Cancel.
    int (*askRecovery)(const QString& text) = nullptr;
    // Opens the recording as a document; false when that failed.
    bool (*openRecovered)(const QString& path, const TSamplePattern& format, int64_t dataSize) = nullptr;
};
TFileLifeLogHooks& FileLifeLogHooks();

namespace FileLifeLog {

void registerFile(const QString& path, bool save);
void markForDeletion(const QString& path, bool save);
void forgetFile(const QString& path, bool save);
// False after logging "Can't serialize to file" and the path.
bool saveLog();
// Reads and cleans the log, deletes its file, creates the mutex and
// installs the file-event hook.
void cleanLogAtStart();
void offerLostRecordings();
std::optional<TFileLifeEntry> takeEntry(const QString& path);

// The settings group's exit step: deletes the log file and the mutex.
void endLog();
// "Cache/AudioFileLog2.dat" below the settings folder.
QString logPath();
// A copy of the table, in path order.
std::vector<TFileLifeEntry> entries();
// Whether the program made the file: see above.
bool isProgramFile(const QString& path);
// The file-event handler (installed by cleanLogAtStart).
void handleFileEvent(const QString& path, int event, bool forWriting);
// Tests: an empty table and no mutex.
void resetForTests();

} // namespace FileLifeLog
