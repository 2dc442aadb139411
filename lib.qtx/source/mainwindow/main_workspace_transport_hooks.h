#pragma once

// What the main workspace's transport, playback, recording and view commands
// ask of the audio layers above the main window: the engine's global
// playback, the device mediator, the audio objects and their views, the
// master section, the recording dialog, the render page and remote control.
// Audio objects and views travel as plain QObject pointers; the layers above
// know what they are. The program installs its implementation at start-up;
// without one nothing plays, there is no audio object and no view, and every
// request goes nowhere. Main thread only.

#include "foundation/numbers/time_format_context.h"

#include <QtCore/QString>

#include <cstdint>

class QObject;
class IPrevNextTabBar;
class QWidget;
class TActionRegistry;

// A montage view or an audio-file view's editing control (its main or its
// overview display) as the main workspace drives it. Values and modes are
// passed on unchanged; the control decides what they mean.
class IAudioViewControl
{
public:
    virtual ~IAudioViewControl() = default;

    virtual void zoomTimeLine(double /*value*/, int /*mode*/) {}
    virtual void scrollTime(double /*value*/, int /*mode*/) {}
    virtual void zoomLevel(double /*value*/, int /*mode*/) {}
    // Audio-file controls only.
    virtual void scrollVertically(double /*value*/, int /*mode*/) {}
    // Montage views only: its tracks, and the track selection by a step of +1 or -1.
    virtual void scrollTracks(double /*value*/, int /*mode*/) {}
    virtual void selectTrack(int /*step*/) {}

    // The navigation history. With a registry during a command update the
    // operation only reports whether a step exists; it acts on a trigger (an
    // audio-file control then emits its navigation signal).
    virtual void undoNavigation(TActionRegistry* /*registry*/, int /*value*/) {}
    virtual void redoNavigation(TActionRegistry* /*registry*/, int /*value*/) {}

    // The control's time format: its flags and its metrics; false when it has none.
    virtual bool timeFormat(int& /*flags*/, TTimeFormatContext& /*metrics*/) const { return false; }
    virtual QString lengthText(qint64 /*value*/) const { return {}; }
    // The format's time offset added when addOffset is true.
    virtual QString positionText(qint64 /*position*/, bool /*addOffset*/) const { return {}; }
};

class IMainWorkspaceAudio
{
public:
    virtual ~IMainWorkspaceAudio() = default;

    // --- the audio objects ---
    virtual QObject* activeAudioObject() const { return nullptr; }
    virtual QObject* activeOrLastAudioObject() const { return activeAudioObject(); }
    // The identity of the object's document; 0 for none.
    virtual int64_t documentIdentity(const QObject* /*object*/) const { return 0; }
    // The document manager's audio object of that identity; null when none.
    virtual QObject* audioObjectOfDocument(int64_t /*identity*/) const { return nullptr; }
    virtual int64_t cursorPosition(const QObject* /*object*/) const { return 0; }
    // The lead sequence's resume position in frames; -1 for none.
    virtual int64_t resumePosition(const QObject* /*object*/) const { return -1; }
    virtual void setResumePosition(QObject* /*object*/, int64_t /*position*/) {}
    // The object's play operation with a lead-sequence request (kind 4) at the position.
    virtual void playLeadSequence(QObject* /*object*/, int64_t /*position*/) {}

    // --- the engine's global playback ---
    virtual void startPlayback(QObject* /*object*/, int /*playRangeOptions*/) {}
    // Returns at once when nothing plays.
    virtual void stopPlayback(bool /*quiet*/) {}
    virtual void playStop(QObject* /*object*/) {}

    // --- the device mediator ---
    virtual bool isPlaying() const { return false; }
    virtual int currentPlaySessionNumber() const { return 0; }
    virtual bool isPlayingObject(const QObject* /*object*/) const { return false; }

    // --- the views ---
    // The view of the montage notification centre.
    virtual IAudioViewControl* activeMontageView() const { return nullptr; }
    // The active audio-file view's main editing control and overview control.
    virtual IAudioViewControl* activeWaveMainControl() const { return nullptr; }
    virtual IAudioViewControl* activeWaveOverviewControl() const { return nullptr; }
    // The focused view of the active or last audio object: its audio-file
    // main control, or the montage view; null for any other view or none.
    virtual IAudioViewControl* focusedViewOfCurrentObject() const { return nullptr; }
    // Repaints the active audio view (a playback display switch changed).
    virtual void repaintActiveAudioView() {}

    // --- master section, recording, rendering, remote control ---
    virtual void refreshMasterSection() {}
    // The montage's record logic; true when it handled the request.
    virtual bool montageRecordButton() { return false; }
    virtual bool isRecordDialogActive() const { return false; }
    // Starts recording in the active recording dialog, or stops it when it runs.
    virtual void toggleRecordingInDialog() {}
    // Opens the recording dialog (nothing while the audio connections need attention).
    virtual void openRecordDialog() {}
    // The start-render callback of the edit area; false when it holds none.
    virtual bool startRenderCallback(bool /*realTime*/) { return false; }
    // The render page for the object (null: the active or last one); by
    // default the backstage's render page (page 5, sub-page 8).
    virtual void openRenderPage(QWidget* window, QObject* object);
    // Modifier index 0 Shift, 1 Alt, 2 Control, 3 Meta.
    virtual void simulateModifier(int /*index*/, bool /*pressed*/) {}
    virtual void lockParameterAtMouse(bool /*lock*/, QWidget* /*window*/) {}

    // --- plug-in windows ---
    // Whether the active window is a plug-in window with tabs, and the tab
    // bar of its tab area (null when that area has none).
    virtual bool activePluginWindowHasTabs() const { return false; }
    virtual IPrevNextTabBar* activePluginWindowTabBar() const { return nullptr; }
};

// Null restores the default (nothing plays). Not owned; written at start-up.
void InstallMainWorkspaceAudio(IMainWorkspaceAudio* audio);
IMainWorkspaceAudio& MainWorkspaceAudio();
