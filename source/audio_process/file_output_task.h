#pragma once

// The output of an offline process run: blocks of 64-bit float frames go
// into a scratch file; terminate either drops everything or delivers the
// result back over the range of the document as one undoable edit (through
// the rendered-audio delivery, on the main thread), as a new untitled
// document, or as a file at a path. Calling thread otherwise.

#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/audio_objects/audio_range.h"
#include "source/markers/marker_sequence.h"
#include "source/shared/retain_ptr.h"
#include "source/wave/wave_version_manager.h"

#include "audio_types/sample_pattern.h"
#include "lib.qtx/source/docking/dock_location.h"

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TAudioFile;
class TWave;

// How the delivery treats the markers of the range.
enum class EProcessMarkerMode : int32_t {
    Rescale = 0,
    Keep = 2,
    NeverRescale = 9,
};

// What a run hands to terminate besides the audio.
struct TProcessFinishRecord
{
    double startTime = 0.0; // seconds since the epoch when the run started
    std::optional<TDockLocation> dockLocation; // of a new document's window
    // Continued by the delivery; closed (committing its step) after it.
    std::unique_ptr<TScopedWaveTransaction> openTransaction;
    bool withUndo = false; // the in-place edit is named by the title
    bool toNewDocument = false;
    TRetainPtr<TMarkerSequence> markers; // for a new document or a file
    // Keep rescales the markers of the range when an in-place result has
    // another length. A caller that moves them itself leaves the default;
    // the runner always sets it.
    EProcessMarkerMode markerMode = EProcessMarkerMode::NeverRescale;
    bool postToMainThread = true;
    bool openResult = false; // the written audio becomes a document
};

class TFileOutputTask
{
public:
    // pattern: the blocks' channels and rate (the sample format is always
    // 64-bit float); deliveryMask: the document channels an in-place result
    // replaces, in order.
    TFileOutputTask(const TSamplePattern& pattern, const TAudioFileFormatConfig& format, const QString& title,
                    TWave* document, const TAudioRange& range, uint64_t deliveryMask, const QString* outputPath);
    // Removes the scratch file unless terminate delivered it.
    ~TFileOutputTask();
    TFileOutputTask(const TFileOutputTask&) = delete;
    TFileOutputTask& operator=(const TFileOutputTask&) = delete;

    // False when the scratch file cannot take the frames.
    [[nodiscard]] bool write(const double* const* channels, int32_t frames);
    int64_t framesWritten() const { return m_frames; }

    // Without commit (or cancelled) the scratch file goes and nothing
    // changes (true unless cancelled). With commit the result is delivered; the native paths of the
    // written files are appended to outputPaths. True when the delivery
    // succeeded. Throws TException when a file cannot be written.
    [[nodiscard]] bool terminate(bool commit, TProcessFinishRecord& record, bool cancelled, QStringList* outputPaths);

    // The new document of a delivery that made one.
    const TRetainPtr<TWave>& newDocument() const { return m_newDocument; }

private:
    // The written frames as an audio file; an empty one when nothing was written.
    std::shared_ptr<TAudioFile> resultFile();
    TRetainPtr<TWave> resultDocument(const std::shared_ptr<TAudioFile>& file, const TProcessFinishRecord& record);
    bool deliverInPlace(const std::shared_ptr<TAudioFile>& file, TProcessFinishRecord& record);

    TSamplePattern m_pattern;
    TAudioFileFormatConfig m_format;
    QString m_title;
    TRetainPtr<TWave> m_document;
    TAudioRange m_range;
    uint64_t m_deliveryMask = 0;
    int32_t m_midSideEditChannel = -1; // the one channel of a mid/side run over the pair
    std::optional<QString> m_outputPath;
    QFile m_scratch;
    bool m_scratchOpen = false;
    bool m_terminated = false;
    int64_t m_frames = 0;
    std::vector<double> m_interleaved;
    TRetainPtr<TWave> m_newDocument;
};
