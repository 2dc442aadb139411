#pragma once

// Turning a path into an opened, shared, registered TAudioFile: the file
// type is found from the first bytes and the suffix (asking the registered
// format entries when no native type matches), the header is read, raw
// settings are asked for when nothing recognises the file, and the samples
// are read in place, from a shadow copy (a private copy in the cache folder
// of a file that belongs to a workstation project), or from a decoded copy.
//
// Runs on the caller's thread; only the raw-settings question needs the
// main thread, and the dialog layer asks it only where it can.

#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "audio_types/sample_pattern.h"

class AExecutor;
class QWidget;
class TAudioFile;
class TSamplePattern;
class TSpecialAudioFileConfig;
struct TFileFormatEntry;

enum EOpenMode : int32_t {
    kOpenInPlace = 0,
    kOpenDeleteOnClose = 1,
    kOpenShadowCopy = 2,
    kOpenShadowCopyDeleteOnClose = 3,
};

struct TAudioFileOpenOptions
{
    QWidget* parent = nullptr; // of dialogs
    int32_t storageMode = -1; // -1 counts as 0 (disk)
    QString path;
    bool mayAsk = false; // the raw-settings question may be shown (never in test runs)
    bool reportErrors = false; // failures reach the user or the log with their text
    const TSamplePattern* pattern = nullptr; // the format of raw data
    // With rawWithPattern the frame count; otherwise the WAV reader's option.
    int64_t frameCountOrWavOption = 0;
    int32_t openMode = kOpenInPlace;
    bool decodeOption = false; // handed to the decoders of compressed WAV data
    const TSpecialAudioFileConfig* rawSettings = nullptr; // their origin decides how they are used
    AExecutor* executor = nullptr; // for decoding work
    bool rawWithPattern = false; // no detection: the pattern and frame count as given
    bool noDecoding = false; // nothing instead of a decoded copy
    bool checkProjectReference = false; // a shadow copy for files of a workstation project
    bool forceVideoAudio = false; // through the "audio in video" entry without detection
};

// The opened file, or empty on failure; never throws. With reportErrors a
// failure's text goes to the application's error report.
std::shared_ptr<TAudioFile> OpenAudioFile(const TAudioFileOpenOptions& options);
// The shadow copy of options.path in the cache folder, made when missing or
// older than the source, then opened (open mode 2, or 3 for a second copy
// next to one that is open).
std::shared_ptr<TAudioFile> ReopenOrCreateShadowCopy(const TAudioFileOpenOptions& options);

struct TReuseOptions
{
    bool reportErrors = false;
    bool decodeOption = false;
    bool forceNew = false; // never reuse an open file
    const TSamplePattern* pattern = nullptr;
    const TSpecialAudioFileConfig* rawSettings = nullptr;
    AExecutor* executor = nullptr;
    bool noDecoding = false;
    bool mayAsk = false;
    bool forceVideoAudio = false;
};

// The registered file already open at path (opened stays false), or a new
// opening with the project check (opened true when a file came back).
std::shared_ptr<TAudioFile> OpenOrReuseAudioFile(QWidget* parent, const QString& path, bool* opened,
                                                 const TReuseOptions& options);
// Reopens a written file: no asking, no report, the pattern and open mode
// given, decoding on, the project check on; the file gets the sampler data.
std::shared_ptr<TAudioFile> OpenAudioFileWithPattern(const QString& path, const TSamplePattern* pattern,
                                                     int64_t wavOption, int32_t openMode,
                                                     std::shared_ptr<struct TSamplerMetaData> samplerData);

struct TProbedFormat
{
    std::optional<TSamplePattern> pattern; // empty when nothing could be read
    int64_t frameCount = -1; // -1: unknown
};
// The format of a file without opening it for reading: with rawPcm 16-bit
// stereo 44100 Hz (size / 4 frames), else what the header says.
TProbedFormat ProbeAudioFormat(const QString& path, bool rawPcm);

// The file's header into the file: pattern, data offset, frame count,
// format context and WAVE header. Throws TException on failure (without
// text when the failure is quiet or not to be reported).
void ReadAudioHeader(TAudioFile& file, QWidget* parent, const QString& path, bool mayAsk, bool reportErrors,
                     const TSamplePattern* pattern, int64_t wavOption, const TSpecialAudioFileConfig* rawSettings,
                     bool* failed, bool forceVideoAudio);
// The type id of the file: a native type, 35, or the type id of the first
// registered entry whose probe claims it (stored in entry); without any,
// raw (1 or 2) from the pattern or a raw suffix, else 0. Never throws.
int32_t DetectAudioFileType(const QString& path, TFileFormatEntry** entry, const TSamplePattern* pattern);

// The tag of the montage's missing-files handling: while a task scope with
// its key is entered on the thread, an unrecognised "image.dat" opens as raw
// 16-bit stereo data.
struct kEditMissingMontageFiles_tag
{
};
const void* EditMissingMontageFilesScopeKey();
