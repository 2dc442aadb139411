#pragma once

// What the file layer needs of the layers above it: the header readers and
// writers of the codec and metadata layers, the decoders, the raw-settings
// dialog, the documents that show image-build progress, and a few of the
// application's settings. The higher layers install these during start-up,
// before other threads open files; a hook left empty makes the file layer
// behave as if that service were not there (see each entry).

#include "source/audio_files/formats/wave_format_header.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class AExecutor;
class QWidget;
class TAudioFile;
class TAudioFileFormatConfig;
class TFile;
class TFileFormatSpec;
class TSamplePattern;
class TSpecialAudioFileConfig;
struct TMetadataChunkList;
struct TSamplerMetaData;

struct TAudioFileHooks
{
    // ---- Header readers (they raise TException on a bad file). An empty
    // WAV reader means the built-in reader of plain WAV files; an empty AIFF,
    // AU or AVI reader makes those files unrecognised.
    void (*readWaveInfo)(TAudioFile& file, const QString& path, TWaveFormatHeaderPtr& header, uint8_t option) =
        nullptr;
    void (*readAiffHeader)(TAudioFile& file, const QString& path) = nullptr;
    void (*readAuHeader)(TAudioFile& file, const QString& path) = nullptr;
    void (*readAviAudio)(TAudioFile& file, const QString& path, TWaveFormatHeaderPtr& header) = nullptr;
    // True when the descriptor and its "$$$" data file are valid.
    bool (*readDescriptor)(const QString& path, TSamplePattern& pattern, TFileFormatSpec& spec,
                           int64_t& frameCount) = nullptr;

    // ---- Header writers at the end of writing; empty ones fail.
    bool (*finishWaveHeader)(TFile& file, int64_t dataBytes, int64_t frameCount, const QByteArray& trailingChunks,
                             int64_t reserve) = nullptr;
    bool (*finishAiffHeader)(TFile& file, int64_t dataBytes, const void* metadataSource) = nullptr;
    bool (*finishAuHeader)(TFile& file, int64_t dataBytes) = nullptr;

    // ---- Header writers of new files (they raise TException on failure);
    // size is handed through in and out. An empty AU or AIFF writer refuses
    // those types; an empty WAV writer means the built-in writer of plain
    // WAV headers, and an empty chunk builder means no metadata chunks.
    void (*writeAuHeader)(const QString& path, const TSamplePattern& pattern, uint32_t& size) = nullptr;
    void (*writeAiffHeader)(const QString& path, const TSamplePattern& pattern,
                            const TMetadataChunkList* sourceMetadata, uint32_t& size,
                            const TSamplerMetaData* samplerData) = nullptr;
    // Returns the data-size field position; factPosition (when asked) gets
    // the position of the "fact" chunk's sample count.
    int64_t (*writeWaveHeader)(const QString& path, const TAudioFileFormatConfig& preset,
                               const TSamplePattern& pattern, const TMetadataChunkList& chunks, int64_t& size,
                               int64_t* factPosition) = nullptr;
    void (*buildWaveChunks)(const TAudioFileFormatConfig& preset, const TMetadataChunkList* sourceMetadata,
                            const void* variablesRegistry, const QByteArray& chunkText, int64_t chunkValue,
                            TMetadataChunkList& chunks) = nullptr;

    // ---- Decoders into opened copies; empty ones leave a file that needs
    // them unopened.
    std::shared_ptr<TAudioFile> (*decodeAviAudio)(QWidget* parent, const QString& path, const TSamplePattern& pattern,
                                                  const TWaveFormatHeader* header, int64_t byteLength) = nullptr;
    std::shared_ptr<TAudioFile> (*decodeMp3File)(QWidget* parent, const QString& path, const TSamplePattern& pattern,
                                                 const TWaveFormatHeader* header, bool option) = nullptr;
    std::shared_ptr<TAudioFile> (*decodeThroughPlugin)(QWidget* parent, const QString& path,
                                                       const TFileFormatSpec& spec, bool options,
                                                       AExecutor* executor) = nullptr;
    // The system's converter of other WAVE format tags.
    bool (*systemCodecHasDriver)(uint16_t formatTag) = nullptr;
    std::shared_ptr<TAudioFile> (*convertWithSystemCodec)(QWidget* parent, const QString& path, int64_t dataOffset,
                                                          int64_t frameCount, const TWaveFormatHeader* header) =
        nullptr;
    bool aacDecodingAvailable = false;

    // ---- The raw-settings question: true when the user confirmed result.
    // Installed by the dialog layer, which asks only while the application
    // can show it; empty means nobody is asked.
    bool (*runRawSettingsDialog)(QWidget* parent, const TSpecialAudioFileConfig* initial,
                                 TSpecialAudioFileConfig& result) = nullptr;

    // ---- Metadata read for the file layer.
    // The track number in a RIFF-style metadata chunk list (INFO entries,
    // then the other chunks the metadata layer knows); nullopt when none
    // gives one. Empty: no file has a track number.
    std::optional<int64_t> (*readTrackNumber)(const QByteArray& attributeBytes) = nullptr;

    // ---- Documents and image files.
    // Tells the documents that use the file about image-build progress; true
    // when one did. Empty: no document uses any file.
    bool (*notifyDocumentsOfImageChange)(const TAudioFile* file, float progress, bool refresh) = nullptr;
    // Writes the audio file's time into an image file's header; errors are
    // the stamper's to swallow.
    void (*stampImageFile)(int32_t kind, const QString& imagePath, const QString& audioPath,
                           const QDateTime& audioModified) = nullptr;

    // ---- Settings handed over by their owners.
    std::atomic<bool> deletePeakFiles{false}; // the preference "DeletePeakFiles"
    std::atomic<int32_t> defaultSampleRate{8000}; // the preference "DefSampleRate"
    // Set when the program's main run ended and by PreDtorDeinit: closing
    // files then leaves the image files alone.
    std::atomic<bool> shuttingDown{false};
    // The folder of shadow copies; empty gives the temporary folder.
    QString (*cacheFolder)() = nullptr;
};

TAudioFileHooks& AudioFileHooks();
