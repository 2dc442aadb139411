#pragma once

// Rendering an audio file to files: the document's side. A request is
// checked against the document, the frame range, channels, output format
// and output names are worked out into a job, and the job goes to the
// master section, which runs it through the offline rendering queue. Until
// the master section and the rendering queue install their hooks, the
// master section passes audio through: the job's range and channels are
// written as they are, on the calling thread.
//
// Main thread, except TWave::exportToFile, which runs on the calling thread.

#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/shared/retain_ptr.h"
#include "source/wave/wave_model.h"

#include "foundation/numbers/time_format_context.h"

#include "lib.qtx/source/documents/document.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QObject;
class TArchiveDeserializer;
class TArchiveSerializer;
class TWave;
struct TArchiveKey;

// "Range3": what part of the file is rendered.
enum class EWaveRenderRange : int32_t {
    WholeFile = 0,
    Selection = 1,
    MarkedRegion = 4, // the region of the render target
    EveryRegion = 100, // every region of one kind into its own file
};

// "Outcome": where the rendered audio goes.
enum class EWaveRenderOutcome : int8_t {
    InPlace = 1,
    InPlaceAudioFile = 2,
    TemporaryFile = 3,
    NamedFile = 4,
};

// The audio-file rendering preset: the fields the document reads.
struct TWaveRenderingConfig
{
    EWaveRenderRange range = EWaveRenderRange::WholeFile;
    int32_t regionKind = 11; // the marker type that starts a region ("Region")
    EWaveRenderOutcome outcome = EWaveRenderOutcome::NamedFile;
    bool ignoreEcho = false; // "IgnoreEcho"
    bool crossfade = false; // "XFade": fade the edges of the rendered range
    bool mutes = false; // "Mutes"
    bool copyMarkers = false; // "CopyMrk"
    bool copyPluginEffects = false; // "cpf"
    bool masterMode4 = false; // "skm"
    bool bypassPass = false; // "bpr": processing-pass field 0, else 2
    bool keepClosed = false; // "ofa": the rendered file is not opened afterwards
    bool rex = false; // "rex"
    bool regionPreRoll = false; // "rpb"
    bool regionPostRoll = false; // "rpa"
    bool reopenQSheet = false; // "ReopenQSheet"
    TAudioFileFormatConfig format; // the output format of a named file

    // The preset's fields in a section of their own.
    void writeTo(TArchiveSerializer& writer, TArchiveKey key) const;
    // False, with nothing taken, when the section is missing or a value is
    // out of range; the older keys "Range2" and "Result" are read too.
    [[nodiscard]] bool readFrom(TArchiveDeserializer& reader, TArchiveKey key);
};

// Where and what a request renders.
struct TWaveRenderTarget
{
    QString folder;
    QString name;
    std::pair<int64_t, int64_t> region{0, -1}; // first and last frame (Range3 4)
    bool copyMetadata = false;
    int32_t metadataValue = 0;
    int64_t metadataValue2 = 0;
    QByteArray metadataBytes;
    int64_t metadataValue3 = 0;
    uint32_t outputOptions = 0;
    std::shared_ptr<TAudioFileFormatConfig> format;
    bool nameIsFinal = false; // skips the name check
    uint8_t lastByte = 0;
    QString text; // the job's title when set
};

enum class EWaveRenderMode : int32_t {
    Interactive = 0,
    Silent = 1, // no message boxes
    PrepareOnly = 2, // fills the job, starts nothing
};

struct TWaveRenderJob;

struct TWaveRenderRequest
{
    EWaveRenderMode mode = EWaveRenderMode::Interactive;
    bool refuseLocked = true;
    // Receives the controller of a started rendering (null for a job that
    // finished at once).
    std::shared_ptr<QObject>* controller = nullptr;
    // Receives the filled job (every mode).
    std::shared_ptr<TWaveRenderJob>* job = nullptr;

    bool silent() const { return mode != EWaveRenderMode::Interactive; }
};

// The naming registry of one rendering: what output names may draw on.
// The batch and naming component fills names from its variables; at its
// least the name is taken as it is.
struct TWaveRenderNaming
{
    QString defaultName = QStringLiteral("foo.wav");
    QString folder;
    QString documentPath;
    QString documentTitle;
};

// One rendering job: the document, the range, the output and the options.
struct TWaveRenderJob
{
    TRetainPtr<TWave> source;
    TDocSessionId documentId;
    int64_t callerValue = 0;
    void* callerData = nullptr;
    int32_t processingFlag = 0; // 2 when the caller's value is not 0
    QString nameText; // the document's first file path
    QString titleText;
    std::pair<int64_t, int64_t> range{0, -1};
    uint64_t channelMask = 0;
    int32_t channelCount = 0;
    TAudioFileFormatConfig outputFormat;
    QString outputPath;
    QStringList outputPaths; // the final file names
    // Every marked region with its own file (Range3 100).
    QList<std::pair<std::pair<int64_t, int64_t>, QString>> regions;
    TWaveRenderNaming naming;
    bool toFile = false;
    int32_t processingPass = 2;
    bool openAfterwards = false;
    bool rex = false;
    bool inPlace = false;
    bool ignoreEcho = false;
    bool mutes = false;
    bool copyMarkers = false;
    bool fadeIn = false;
    bool fadeOut = false;
    bool copyMetadata = false;
    uint32_t outputOptions = 0;
    bool nameIsFinal = false;
    uint8_t lastByte = 0;
    bool hasFileInfo = false;
    // The current model's file information when the render started (null
    // without any): later edits of the document leave it as it was.
    std::shared_ptr<const TWaveMetadata> fileInfo;
    // The master section's channel selection, when its selector applies to
    // the document.
    std::optional<uint64_t> channelSelection;
    // The time-format settings the job's texts use: the defaults (flags 961,
    // 44,100 Hz, 25 frames per second, frame length -1000, 120 beats per
    // minute, 480 ticks, 4/4), then the document's rate and musical context.
    uint32_t timeFormatFlags = 961;
    TTimeFormatContext timeFormat{44100.0};
    bool temporaryFile = false; // the outcome is a temporary file
    int32_t masterMode = 0; // 4 with "skm" outside the in-place and temporary outcomes
    uint64_t queueOptions = 0;
    bool startQueueNow = true; // false: the caller holds the queue and starts it
    bool progressDialog = false;
    TDocumentLocker locker; // the document stays locked while the job exists
};

// What rendering needs of the layers above; installed at start-up.
struct TWaveRenderingHooks
{
    // The master section: builds the chain for the job and starts the
    // offline rendering controller (the progress dialog "Rendering audio
    // file" when the job asks). False when no chain could be built. Without
    // it the master section passes audio through.
    std::function<bool(const std::shared_ptr<TWaveRenderJob>& job, std::shared_ptr<QObject>* controller)> render;
    // The output-name check of the naming component; without it a name is
    // valid when it names a file inside the target folder.
    std::function<bool(const TWaveRenderRequest& request, const TWaveRenderNaming& naming, const QString& name)>
        checkOutputFileName;
    // Asks before files are overwritten; without it they are.
    std::function<bool(const QStringList& existing)> confirmOverwrite;
    // The stored last audio-file rendering settings.
    std::function<TWaveRenderingConfig()> lastSettings;
    // The master section's channel selector: whether it applies to the
    // document, and then its selection. Without it: no selection.
    std::function<bool(const TWave& wave, uint64_t& selection)> channelSelection;
    // Opens a finished temporary-file render as a document of its own.
    // Without it the document manager opens it and it is marked temporary.
    std::function<void(const QString& path)> openRenderedFile;
};
TWaveRenderingHooks& WaveRenderingHooks();

// 0 started (or prepared, in PrepareOnly), 1 nothing to render (a reason
// was shown unless silent), 2 failed or declined. Byte 5 of options set:
// the caller fixed the range already.
int32_t RenderAudioFile(const TWaveRenderRequest& request, TWave& wave, const TWaveRenderingConfig& config,
                        const TWaveRenderTarget& target, bool holdQueue, uint64_t options, int64_t callerValue,
                        void* callerData, bool progressDialog);

// Kind 3 processes the selection in place; kind 2 renders into a temporary
// file with the last-used settings.
void RenderAudioFileCommand(TWave& wave, int32_t kind);

// Renders the whole document into the path; true when it started.
bool RenderAudioFileTo(TWave& wave, const QString& path, const TAudioFileFormatConfig& format);

// The regions of a kind (its start type) as first and last frame with the
// start marker's name: a start and the next end of the partner type.
QList<std::pair<std::pair<int64_t, int64_t>, QString>> MarkedRegions(const TWave& wave, int32_t startType);

// Writes frames [first, last] of the channels into a new file at path,
// through a temporary file beside it: on failure nothing is left there.
// frameCounter, when given, grows by the frames written; the metadata
// chunks go into the header. Throws TException.
void WriteWaveRange(const TWave& wave, std::pair<int64_t, int64_t> range, uint64_t channels,
                    const TAudioFileFormatConfig& format, const QString& path, int64_t* frameCounter,
                    const TMetadataChunkList& metadata = TMetadataChunkList());
