#include "source/wave/wave_options.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/markers/marker.h"
#include "source/wave/wave_companion_files.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/settings/auto_setting.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

#include <atomic>

namespace Wave {

namespace {

std::atomic<TOptions*> currentOptions{nullptr};
std::atomic<bool> specialRunMode{false};

TOptions* Current()
{
    TOptions* options = currentOptions.load(std::memory_order_acquire);
    if (options)
        return options;
    // First use: the default, with the one further reference the pointer takes.
    TOptions* const defaults = DefaultOptions();
    defaults->retain();
    if (!currentOptions.compare_exchange_strong(options, defaults, std::memory_order_acq_rel))
        TOptions::release(defaults);
    return currentOptions.load(std::memory_order_acquire);
}

class TAutoSetting_WavePref final : public TAutoSetting
{
public:
    TAutoSetting_WavePref()
        : TAutoSetting(200, "WavePref", 7)
    {
    }
    void read(TArchiveDeserializer& reader) override { ReadWavePreferences(reader); }
    void write(TArchiveSerializer& writer) override { WriteWavePreferences(writer); }
};

TAutoSetting_WavePref wavePrefGroup;

// Until the general preferences have a group of their own, the history's
// two keys of "GeneralPref" are read and written here.
class TAutoSetting_GeneralPref final : public TAutoSetting
{
public:
    TAutoSetting_GeneralPref()
        : TAutoSetting(200, "GeneralPref", 7)
    {
    }
    void read(TArchiveDeserializer& reader) override { ReadHistoryPreferences(reader); }
    void write(TArchiveSerializer& writer) override { WriteHistoryPreferences(writer); }
};

TAutoSetting_GeneralPref generalPrefGroup;

// The audio objects ask the preference through their query.
const bool processAllQueryInstalled = [] {
    SetProcessAllIfNoSelectionQuery([] { return Preferences().processAllIfNoSelection; });
    return true;
}();

} // namespace

TOptions* DefaultOptions()
{
    static TOptions* const defaults = [] {
        auto* made = new TOptions();
        made->retain();
        made->retain(); // pinned: never freed
        return made;
    }();
    return defaults;
}

const TOptions& CurrentOptions()
{
    return *Current();
}

TOptions& WritableOptions()
{
    TOptions* options = Current();
    if (options->referenceCount() <= 1)
        return *options;
    auto* copy = new TOptions();
    copy->waveEditCursorMode = options->waveEditCursorMode;
    copy->playFocusedChannels = options->playFocusedChannels;
    copy->retain();
    currentOptions.store(copy, std::memory_order_release);
    TOptions::release(options);
    return *copy;
}

THistoryPreferences& HistoryPreferences()
{
    static THistoryPreferences preferences;
    return preferences;
}

void ReadHistoryPreferences(TArchiveDeserializer& reader)
{
    THistoryPreferences& p = HistoryPreferences();
    p.keepUndoneInVersionHistory = reader.readBool(false, "keepUndoneInVersionHistory");
    p.undoRedoWithSnapshot = reader.readBool(false, "UndoRedoWithSnapshot2");
}

void WriteHistoryPreferences(TArchiveSerializer& writer)
{
    const THistoryPreferences& p = HistoryPreferences();
    writer.writeBool(p.keepUndoneInVersionHistory, "keepUndoneInVersionHistory");
    writer.writeBool(p.undoRedoWithSnapshot, "UndoRedoWithSnapshot2");
}

TPreferences& Preferences()
{
    static TPreferences preferences;
    return preferences;
}

void SetSpecialRunMode(bool special)
{
    specialRunMode.store(special);
}

bool SpecialRunMode()
{
    return specialRunMode.load();
}

void ApplyAncillaryFolderDefaults(TPreferences& preferences)
{
    if (preferences.foreignAncillaryFolder.isEmpty()) {
        QString cache = GetReliableGenericCacheFolder().toSystemPath();
        if (!cache.isEmpty() && !cache.contains(QStringLiteral("Korvane"), Qt::CaseInsensitive))
            cache = QDir(cache).filePath(QStringLiteral("Korvane"));
        preferences.foreignAncillaryFolder = cache;
    }
    if (preferences.foreignAncillaryFolder.isEmpty() || !QDir().mkpath(preferences.foreignAncillaryFolder)) {
        preferences.indPeakFilePath = false;
        preferences.ancSideToSide = true;
    }
}

void ReadWavePreferences(TArchiveDeserializer& reader)
{
    TPreferences& p = Preferences();
    p.showGridMainView = reader.readBool(p.showGridMainView, "showGridMainView");
    p.showGridOverView = reader.readBool(p.showGridOverView, "showGridOverView");
    p.restrictMarkerLinesToChannels = reader.readBool(true, "restrictMarkerLinesToChannels");
    // Never taken from the settings: background saving and dual-mono
    // opening start off in every run.
    p.backgroundFileSaving = false;
    p.riff64 = reader.readBool(true, "Riff-64");
    p.writeRiffMarkers = reader.readBool(true, "WriteRiffMarkers");
    p.writeBwfMarkers = reader.readBool(true, "WriteBwfMarkers");
    p.writeMrkMarkers = reader.readBool(false, "WriteMrkMarkers2") || SpecialRunMode();
    p.writePeakFiles = reader.readBool(true, "WritePeakFiles");
    p.deletePeakFiles = reader.readBool(false, "DeletePeakFiles");
    p.sampleRateQuality = reader.readInt(p.sampleRateQuality, "SampleRateQuality");
    const int32_t bits = reader.readInt(-32, "NumBitsInTempFiles");
    p.numBitsInTempFiles = bits == -32 || bits == -64 ? bits : -32;
    p.allowDualMonoOpen = false;
    p.defSampleRate = reader.readInt(8000, "DefSampleRate");
    p.warnOnMalformedHeader = reader.readBool(true, "WarnOnMalformedHeader");
    p.processAllIfNoSelection = reader.readBool(true, "ProcessAllIfNoSelection");
    p.clearUndoAfterSavingWave = reader.readBool(false, "ClearUndoAfterSavingWave");
    p.canXFadePasteOperations = reader.readBool(true, "canXFadePasteOperations");
    p.defFadeTimeMs = reader.readInt(10, "DefFadeTimeAsMs");
    p.defFadeShape = reader.readInt(0, "DefFadeShape");
    p.scrubberOnlyForPlayTool = reader.readBool(false, "ScrubberOnlyForPlayTool");
    const TOptions& current = CurrentOptions();
    const int32_t playFocused = reader.readInt(current.playFocusedChannels, "playFocusedChannels");
    WritableOptions().playFocusedChannels = uint8_t(playFocused);
    const int32_t cursorMode = reader.readInt(CurrentOptions().waveEditCursorMode, "waveEditCursorMode");
    WritableOptions().waveEditCursorMode = uint8_t(cursorMode);
    p.scrubberDelayMs = reader.readInt(300, "ScrubberDelay");
    p.interpolatedWaveZoomedCurve = reader.readBool(p.interpolatedWaveZoomedCurve, "InterpolatedWaveZoomedCurve");
    p.saveWaveSettings = reader.readBool(true, "SaveWaveSettings");
    p.ancProjMontageFolder = reader.readBool(p.ancProjMontageFolder, "AncProjMontageFolder");
    p.indPeakFilePath = reader.readBool(p.indPeakFilePath, "IndPeakFilePath");
    p.ancSideToSide = reader.readBool(p.ancSideToSide, "AncSideToSide");
    p.foreignAncillaryFolder = reader.readString(p.foreignAncillaryFolder, "ForeignAncillaryFolder");
    ApplyAncillaryFolderDefaults(p);
    if (SpecialRunMode()) {
        p.ancProjMontageFolder = false;
        p.indPeakFilePath = false;
        p.ancSideToSide = true;
    } else if (p.indPeakFilePath) {
        p.ancSideToSide = false;
    }
    HandCompanionSwitchesToImageFiles();
    p.noSnapIfHyperZoom = reader.readBool(true, "NoSnapIfHyperZoom");
    p.snapScanRange = reader.readInt(50, "SnapScanRange");
    p.openWaveSec = reader.readInt(10, "OpenWaveSec");
    p.displayWholeWave = reader.readBool(false, "DisplayWholeWave");
    p.rangeIndicatorOnWaveform = reader.readBool(false, "rangeIndicatorOnWaveform");
    p.openWaveWithOverView = reader.readBool(true, "OpenWaveWithOverView");
    p.waveChannelThresholdToOpenOverview =
        reader.readInt(p.waveChannelThresholdToOpenOverview, "waveChannelThresholdToOpenOverview");
    p.openWaveWithOverViewInExtraTabGroup = reader.readBool(false, "openWaveWithOverViewInExtraTabGroup");
    p.autoZoomOverview = reader.readBool(true, "AutoZoomOverview");
    p.saveErrorMarkers = reader.readBool(false, "SaveErrorMarkers");
    SetSaveErrorMarkers(p.saveErrorMarkers);
    p.snapToZeroCrossing = reader.readBool(true, "SnapToZeroCrossing");
    p.stopAfterPlaybackScrub = reader.readBool(false, "StopAfterPlaybackScrub");
    p.magnetFlags = reader.readInt(43294, "MagnetFlags2");
    p.useWaveUserMagnets = reader.readBool(p.useWaveUserMagnets, "UseWaveUserMagnets");
    const int32_t scroll = reader.readInt(1, "ScrollOnPlay");
    p.scrollOnPlay = scroll == 2 ? 3 : scroll;
    p.displayFileExtensions = reader.readBool(false, "displayFileExtensions");
}

void WriteWavePreferences(TArchiveSerializer& writer)
{
    const TPreferences& p = Preferences();
    writer.writeBool(p.showGridMainView, "showGridMainView");
    writer.writeBool(p.showGridOverView, "showGridOverView");
    writer.writeBool(p.restrictMarkerLinesToChannels, "restrictMarkerLinesToChannels");
    writer.writeBool(p.backgroundFileSaving, "BackgroundFileSaving");
    writer.writeBool(p.riff64, "Riff-64");
    writer.writeBool(p.writeRiffMarkers, "WriteRiffMarkers");
    writer.writeBool(p.writeBwfMarkers, "WriteBwfMarkers");
    writer.writeBool(p.writeMrkMarkers, "WriteMrkMarkers2");
    writer.writeBool(p.writePeakFiles, "WritePeakFiles");
    writer.writeBool(p.deletePeakFiles, "DeletePeakFiles");
    writer.writeInt(p.sampleRateQuality, "SampleRateQuality");
    writer.writeInt(p.numBitsInTempFiles, "NumBitsInTempFiles");
    writer.writeBool(p.allowDualMonoOpen, "AllowDualMonoOpen");
    writer.writeInt(p.defSampleRate, "DefSampleRate");
    writer.writeBool(p.warnOnMalformedHeader, "WarnOnMalformedHeader");
    writer.writeBool(p.processAllIfNoSelection, "ProcessAllIfNoSelection");
    writer.writeBool(p.clearUndoAfterSavingWave, "ClearUndoAfterSavingWave");
    writer.writeBool(p.canXFadePasteOperations, "canXFadePasteOperations");
    writer.writeInt(p.defFadeTimeMs, "DefFadeTimeAsMs");
    writer.writeInt(p.defFadeShape, "DefFadeShape");
    writer.writeBool(p.scrubberOnlyForPlayTool, "ScrubberOnlyForPlayTool");
    const TOptions& options = CurrentOptions();
    writer.writeInt(options.playFocusedChannels, "playFocusedChannels");
    writer.writeInt(options.waveEditCursorMode, "waveEditCursorMode");
    writer.writeInt(p.scrubberDelayMs, "ScrubberDelay");
    writer.writeBool(p.interpolatedWaveZoomedCurve, "InterpolatedWaveZoomedCurve");
    writer.writeBool(p.saveWaveSettings, "SaveWaveSettings");
    writer.writeBool(p.ancProjMontageFolder, "AncProjMontageFolder");
    writer.writeBool(p.indPeakFilePath, "IndPeakFilePath");
    writer.writeBool(p.ancSideToSide, "AncSideToSide");
    writer.writeString(p.foreignAncillaryFolder, "ForeignAncillaryFolder");
    writer.writeBool(p.noSnapIfHyperZoom, "NoSnapIfHyperZoom");
    writer.writeInt(p.snapScanRange, "SnapScanRange");
    writer.writeInt(p.openWaveSec, "OpenWaveSec");
    writer.writeBool(p.displayWholeWave, "DisplayWholeWave");
    writer.writeBool(p.rangeIndicatorOnWaveform, "rangeIndicatorOnWaveform");
    writer.writeBool(p.openWaveWithOverView, "OpenWaveWithOverView");
    writer.writeInt(p.waveChannelThresholdToOpenOverview, "waveChannelThresholdToOpenOverview");
    writer.writeBool(p.openWaveWithOverViewInExtraTabGroup, "openWaveWithOverViewInExtraTabGroup");
    writer.writeBool(p.autoZoomOverview, "AutoZoomOverview");
    writer.writeBool(p.saveErrorMarkers, "SaveErrorMarkers");
    writer.writeBool(p.snapToZeroCrossing, "SnapToZeroCrossing");
    writer.writeBool(p.stopAfterPlaybackScrub, "StopAfterPlaybackScrub");
    writer.writeInt(p.magnetFlags, "MagnetFlags2");
    writer.writeBool(p.useWaveUserMagnets, "UseWaveUserMagnets");
    writer.writeInt(p.scrollOnPlay, "ScrollOnPlay");
    writer.writeBool(p.displayFileExtensions, "displayFileExtensions");
}

} // namespace Wave
