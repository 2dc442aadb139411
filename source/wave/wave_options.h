#pragma once

// The preferences of the audio-file editor (settings group "WavePref") and
// the two channel-editing modes that views toggle at run time, kept in a
// small shared copy-on-write object, Wave::TOptions, behind an atomic
// current pointer so that streaming threads read them without a lock.
//
// Settings values: main thread. The two mode bytes: written on the main
// thread, read anywhere.

#include "source/shared/ref_counted.h"

#include <QtCore/QString>

#include <cstdint>

class TArchiveDeserializer;
class TArchiveSerializer;

namespace Wave {

class IOptions
{
public:
    virtual ~IOptions() = default;
};

struct TOptions final : public IOptions, public TRefCounted<TAtomicReferenceCounter>
{
    // 1: the edit cursor and every edit span all channels; 0: the focused ones.
    uint8_t waveEditCursorMode = 0;
    // With mode 0, playback plays only the focused channels.
    uint8_t playFocusedChannels = 0;
};

// The process-wide default, never freed.
TOptions* DefaultOptions();
// The current options; valid until the next writableOptions on the main thread.
const TOptions& CurrentOptions();
// The current options made private first (main thread).
TOptions& WritableOptions();

// The values of "WavePref", read by the editor's layers.
struct TPreferences
{
    bool showGridMainView = false;
    bool showGridOverView = false;
    bool restrictMarkerLinesToChannels = true;
    bool backgroundFileSaving = false; // never read from the settings
    bool riff64 = true;
    bool writeRiffMarkers = true;
    bool writeBwfMarkers = true;
    bool writeMrkMarkers = false;
    bool writePeakFiles = true;
    bool deletePeakFiles = false;
    int32_t sampleRateQuality = 1;
    int32_t numBitsInTempFiles = -32; // -32 or -64: float temporary files
    bool allowDualMonoOpen = false; // never read from the settings
    int32_t defSampleRate = 8000;
    bool warnOnMalformedHeader = true;
    bool processAllIfNoSelection = true;
    bool clearUndoAfterSavingWave = false;
    bool canXFadePasteOperations = true;
    int32_t defFadeTimeMs = 10;
    int32_t defFadeShape = 0;
    bool scrubberOnlyForPlayTool = false;
    int32_t scrubberDelayMs = 300;
    bool interpolatedWaveZoomedCurve = true;
    bool saveWaveSettings = true;
    bool ancProjMontageFolder = true;
    bool indPeakFilePath = false;
    bool ancSideToSide = true;
    QString foreignAncillaryFolder;
    bool noSnapIfHyperZoom = true;
    int32_t snapScanRange = 50;
    int32_t openWaveSec = 10;
    bool displayWholeWave = false;
    bool rangeIndicatorOnWaveform = false;
    bool openWaveWithOverView = true;
    int32_t waveChannelThresholdToOpenOverview = 2;
    bool openWaveWithOverViewInExtraTabGroup = false;
    bool autoZoomOverview = true;
    bool saveErrorMarkers = false;
    bool snapToZeroCrossing = true;
    bool stopAfterPlaybackScrub = false;
    int32_t magnetFlags = 43294;
    bool useWaveUserMagnets = true;
    int32_t scrollOnPlay = 1;
    bool displayFileExtensions = false;
};

// Main thread.
TPreferences& Preferences();

// The keys of the general preferences ("GeneralPref") that the audio-file
// history reads. Main thread.
struct THistoryPreferences
{
    bool keepUndoneInVersionHistory = false; // "keepUndoneInVersionHistory", labelled "Keep Undone Versions"
    bool undoRedoWithSnapshot = false; // "UndoRedoWithSnapshot2": undo also restores zoom and scroll
};
THistoryPreferences& HistoryPreferences();
// The two keys inside the "GeneralPref" section; the others of the group
// belong to the general preferences.
void ReadHistoryPreferences(TArchiveDeserializer& reader);
void WriteHistoryPreferences(TArchiveSerializer& writer);

// The application's special run mode: marker files are always written and
// ancillary files stay beside the audio.
void SetSpecialRunMode(bool special);
bool SpecialRunMode();

// The ancillary-folder defaults: an empty folder becomes the product's
// folder in the generic cache folder; an unusable one turns the
// independent peak path off.
void ApplyAncillaryFolderDefaults(TPreferences& preferences);

// The group's read and write operations, inside its section.
void ReadWavePreferences(TArchiveDeserializer& reader);
void WriteWavePreferences(TArchiveSerializer& writer);

} // namespace Wave
