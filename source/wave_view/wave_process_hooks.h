#pragma once

// What the audio-file view asks of the audio processes. The process library
// fills the hooks at start; until it does, the stand-ins here act, written
// over the document's own frame reading and memory files. Main thread only.

#include "source/audio_objects/audio_range.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>

class QWidget;
class TMetaDocument;
class TWave;

struct TWaveProcessHooks
{
    // The channel process: a range of a two-channel file mixed into a new
    // mono document (subtract: left minus right), which it places in the
    // project itself. Null when it made none. Without it: MixStereoRangeToMono,
    // placed by the view.
    std::function<TRetainPtr<TWave>(TWave& source, const TAudioRange& range, bool subtract)> channelProcess;

    // edit commands
    // What the editing control's edit commands run. The process library
    // fills the edits and processes it has (InstallWaveProcessHooks); the
    // program fills the neighbours' entries. Without an entry its command
    // does nothing and a query answers no.

    // The document is the audio clipboard's own.
    std::function<bool(const TWave& document)> isClipboardDocument;
    // The clipboard holds audio; with ensure it is first built from the
    // system clipboard when it has none.
    std::function<bool(bool ensure)> clipboardHasAudio;
    std::function<void(TWave& document, bool crossfade)> cutSelection;
    std::function<void(TWave& document)> copySelection;
    // mode 0 insert, 2 overwrite, 4 append, 8 prepend.
    std::function<void(TWave& document, int32_t mode, int32_t copies)> pasteFromClipboard;
    // stereoMode: the control's channel display mode (0 left/right, 1 mid/side).
    std::function<void(TWave& document, int32_t stereoMode)> cropToSelection;
    // A smooth delete with crossfade, else a plain one, of the selection.
    std::function<void(TWave& document, bool crossfade, int32_t stereoMode)> removeSelectedAudio;
    std::function<void(QWidget* control, TWave& document, int32_t stereoMode, bool crossfade)> muteRange;
    // The splice of a file insertion, inside the caller's transaction: the
    // source range at position on the channels, with flags of the paste
    // word (0x10: a marker at a position above 0) and, with crossfade, the
    // preference crossfade. False when nothing was spliced.
    std::function<bool(TWave& destination, uint32_t flags, TWave& source, const TAudioRange& sourceRange,
                       int64_t position, uint64_t channelMask, bool crossfade, bool selectResult)>
        insertAudio;
    std::function<void(QWidget* control, TWave& document, const TAudioRange& range, int32_t stereoMode)> invertPhase;
    std::function<void(QWidget* control, TWave& document, const TAudioRange& range)> reverse;
    std::function<void(QWidget* control, TWave& document, int32_t stereoMode)> removeDcOffset;
    std::function<void(TWave& document)> swapChannels;
    // The process windows, one of each on the main workspace.
    std::function<void()> showSilenceWindow;
    std::function<void()> showBleepCensorWindow;
    std::function<void()> showLevelEnvelopeWindow;
    std::function<void()> showPitchBendWindow;
    std::function<void()> showGainWindow;
    std::function<void()> showNormalizerWindow;
    std::function<void()> showLoudnessNormalizerWindow;
    std::function<void()> showTimeStretchingWindow;
    std::function<void()> showPitchCorrectionWindow;
    // Neighbours the program fills.
    std::function<void(QWidget* parent, TWave& document)> convertSampleRate;
    std::function<void(QWidget* parent, TWave& document)> globalAnalysis;
    std::function<void(QWidget* parent, TWave& document)> showFrequencyAnalysis3D;
    std::function<void(TWave& document, bool midSide)> rebuildPeakFile;
    // The range rendered to a temporary file put on the system clipboard.
    std::function<void(TWave& document, const TAudioRange& range, bool withEffects)> copyRenderingToSystemClipboard;
    std::function<void(TWave& document)> createMontageFromWave;
    // The companion sequencer's link.
    std::function<bool()> sequencerConnected;
    std::function<void(const QString& nativePath)> sequencerFinishedFileEdit;
    std::function<void(const QString& nativeProjectPath, double assetLength, double assetStartTime)>
        sequencerOpenProject;
    // The audio files the user picks to insert, opened; without it the
    // document manager's open-files dialog of the audio-file type.
    std::function<QList<TRetainPtr<TWave>>(QWidget* parent)> chooseAudioFiles;
    // The audio files of a recent-file menu's entries, opened; without it
    // the document manager opens them without a window.
    std::function<QList<TRetainPtr<TWave>>(const QStringList& paths)> openRecentAudioFiles;
    // end of edit commands
};
TWaveProcessHooks& WaveProcessHooks();

// The stand-in channel process: the halved sum (or difference) of the first
// two channels over the range (an empty range: the whole file), so never
// beyond full scale, as an untitled 32-bit float document of the source's
// rate. Null for a source without two channels or without frames.
TRetainPtr<TWave> MixStereoRangeToMono(TMetaDocument* type, TWave& source, const TAudioRange& range, bool subtract);
