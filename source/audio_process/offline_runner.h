#pragma once

// The runners that drive block processors: ProcessWaveRange streams a range
// of an audio file through a processor into an output task, in blocks of
// 4096 frames and in as many passes as the processor asks for; the analysis
// twins read without output, the buffer twins run over memory. A run shows
// one progress display per pass (or reports to the caller's observer) and
// works on the calling thread.

#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/audio_objects/audio_range.h"
#include "source/audio_process/block_processor.h"
#include "source/shared/retain_ptr.h"
#include "source/wave/wave_version_manager.h"

#include "lib.qtx/source/docking/dock_location.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class IProgressObserver;
class QWidget;
class TWave;
class TWaveModel;

// Everything of a ProcessWaveRange call besides the document, the range and
// the processor.
struct TProcessWaveRangeOptions
{
    // An edit opened by the caller that the delivery continues; dropped
    // uncommitted when the run fails.
    std::unique_ptr<TScopedWaveTransaction> openTransaction;
    TAudioFileFormatConfig format; // of a file result
    int32_t margin = 0; // frames read before and after the range (zeros outside the file)
    int32_t sampleRate = -1; // -1: the document's
    int32_t channelCount = -1; // output channels; -1: the range's
    QString title; // progress text, and the undo text with withUndo
    const QString* outputPath = nullptr; // a file result; null: back into the document
    IProgressObserver* observer = nullptr; // null: the runner's own progress display
    bool toNewDocument = false;
    std::optional<TDockLocation> dockLocation; // of a new document's window
    int32_t stereoMode = 0; // 1: the range's channels are mid and side of the pair
    bool commitEmpty = false; // deliver even when nothing was written
    bool withUndo = false; // the in-place edit is one undo step named by the title
    bool neverRescaleMarkers = false;
    QStringList* outputPaths = nullptr; // receives the native paths written
    TRetainPtr<TWave>* newDocument = nullptr; // receives a new document
};

// True when every pass succeeded and the result was delivered. A mask of 0
// means every channel of the document. Cancelling the runner's own progress
// display raises the silent TException; nothing is committed then.
[[nodiscard]] bool ProcessWaveRange(QWidget* parent, TWave& document, const TAudioRange& range,
                                    IReadWriteProcessor<double>& processor, TProcessWaveRangeOptions options);

// Reads the range of the version through the processor; no output.
[[nodiscard]] bool AnalyseWaveRange(QWidget* parent, const TRetainPtr<TWaveModel>& version,
                                    const TAudioRange& range, IReadOnlyProcessor<double>& processor,
                                    int32_t stereoMode, const QString& title, IProgressObserver* observer);
// As AnalyseWaveRange over float samples, with a margin; progressMode goes
// to the progress display.
[[nodiscard]] bool AnalyseWaveRangeFloat(QWidget* parent, const TRetainPtr<TWaveModel>& version,
                                         const TAudioRange& range, int32_t margin,
                                         IReadOnlyProcessor<float>& processor, int32_t stereoMode,
                                         const QString& title, IProgressObserver* observer, int32_t progressMode);

// The source's frames (with margin zeros around them) through the
// processor, appended to the destination, which grows to take every frame
// produced. Each pass starts the destination again.
[[nodiscard]] bool ProcessBuffer(QWidget* parent, const TSampleBuffer<double>& source,
                                 TSampleBuffer<double>& destination, int32_t margin,
                                 IReadWriteProcessor<double>& processor, IProgressObserver* observer);
// The float twin; it catches a TException of the run (a cancel as well),
// hands it to the error hook and answers false.
[[nodiscard]] bool ProcessBufferFloat(const TSampleBuffer<float>& source, TSampleBuffer<float>& destination,
                                      int32_t margin, IReadWriteProcessor<float>& processor,
                                      IProgressObserver* observer);
