#pragma once

// TWaveNotificationCenter: the one process-wide object through which tool
// windows, the ribbon, meters and dialogs hear about "the active audio
// file" without holding on to a document or a window. While an audio-file
// window is active the centre relays that window's and its document's
// changes as its own signals; a change of the active window replaces the
// whole set of connections. Main thread only.

#include "source/audio_objects/audio_object.h"
#include "source/audio_objects/views/doc_notification_center.h"
#include "source/wave_view/display_types.h"

#include <QtCore/QObject>

class TWave;
class TWaveView;

class TWaveNotificationCenter : public QObject, public TDocNotificationCenter<TWave, TWaveView>
{
    Q_OBJECT

public:
    TWaveNotificationCenter();
    ~TWaveNotificationCenter() override;

    // Wires the centre to the view and its document; emits
    // signalNewActiveWave, or signalNoActiveWave when no live view with a
    // document is left. Nothing when the view is already the active one.
    bool setActiveView(TWaveView* view) override;

    // The document of the active view; null when none.
    TWave* activeDocument() const;
    // The document of the view active before the last change; null.
    TWave* previousDocument() const;

signals:
    void signalNewAnalysis();
    // Data, size, channels, bit format or sample rate of the active file.
    void signalUpdatedWave();
    void signalWaveSelectionChanged(TWave* wave, BUserAction userAction);
    // Emitted by the peak-file builder.
    void signalUpdatedPeakFile();
    void signalNewWaveCursorPosition(TWave* wave, BUserAction userAction);
    void signalNewWaveCursorChannel(TWave* wave);
    void signalNewActiveWave();
    void signalPossibleStyleSwitch();
    // The active window's main scene shows another range.
    void signalNewVisibleRange();
    void signalNewMasterSectionRouting();
    void signalSpectrumEditing(bool on);
    // Emitted by the spectrum editor.
    void signalSpectrumRegionChange();
    void signalWaveRepresentationChange(EWaveRepresentation main, EWaveRepresentation overview);
    // Emitted by the editing control's cursor-mode command.
    void signalCursorModeChange();
    void signalNoActiveWave();
};

// The global centre: created on first use, no Qt parent, lives for the run.
TWaveNotificationCenter* GetWaveNotificationCenter();

// Connects the global centre's signalUpdatedWave() and
// signalWaveSelectionChanged(TWave*, BUserAction) to the receiver's slot,
// given as SLOT(...) ("1name(...)"); dialogs follow the active file this
// way. False when either connection failed.
[[nodiscard]] bool ConnectToWaveNotifications(QObject* receiver, const char* slot);

// What the program installs once at start, after the document hooks: the
// centre follows the main workspace's active view (the document manager's
// signalNewActiveView), the main workspace asks it for the active audio-file
// view and document, and the main window registers the audio-file editor's
// commands. Entries already filled stay as they are.
void InstallWaveNotificationHooks();
