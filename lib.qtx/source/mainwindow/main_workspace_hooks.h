#pragma once

// What the main workspace asks of the layers above the main window: the
// device layer, the meters, the audio views, the audio-file editor's drops
// and processes, the montage, the master section, remote control, the
// acceptance tests and the program's start-up switches. The program
// installs the entries at start; an entry that is not installed does
// nothing, or answers with the value noted beside it (nothing plays, no
// audio view exists). Main thread only.

#include "lib.qtx/source/documents/doc_view_placement.h"

#include <QtCore/QByteArray>
#include <QtCore/QMetaObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>

class QMimeData;
class QObject;
class QWidget;
class TDocument;

struct TMainWorkspaceHooks
{
    // --- playback ---
    // Calls the handler, in the context's thread and lifetime, with the
    // play session and the last play position whenever the device
    // mediator's playback stopped; nothing.
    using TPlaybackStopHandler = std::function<void(int playSessionId, qint64 lastPlayPos)>;
    std::function<QMetaObject::Connection(QObject* context, TPlaybackStopHandler handler)> connectPlaybackStopped;

    // --- start-up and the layout hooks ---
    // The device mediator connects to the objects that follow the device
    // state (only its first call connects).
    std::function<void()> initStakeholderConnections;
    // The audio meter manager's mode.
    std::function<void(int mode, bool on)> setMeterManagerMode;
    // The numeric-pad shortcut handlers on the window.
    std::function<void(QWidget* window)> installNumPadShortcuts;
    // The dock site's docking, the action informer's, the time formats',
    // the numeric shortcuts' and the montage's commands join the registry.
    std::function<void(QWidget* window)> addModuleActions;
    // The audio-file editor's commands and their exclusive ruler-format
    // groups join the registry (a TActionRegistry), after the modules' and
    // before the window's own playback and workspace commands.
    std::function<void(QObject* registry)> addWaveEditorActions;
    // A cut-short recording is offered for recovery.
    std::function<void()> offerLostRecordings;
    // The sequencer link's service discovery; remote control.
    std::function<void()> startServiceDiscovery;
    std::function<void()> startRemoteControl;
    // The Startup.ini switches "NoExchange" and "DeveloperUi"; false.
    std::function<bool()> sequencerLinkDisabled;
    std::function<bool()> monitoringEnabled;
    // The value-monitoring and audio-queue monitor windows.
    std::function<void()> openMonitoringWindows;
    // The acceptance tests named on the command line start.
    std::function<void()> startCommandLineAcceptanceTests;
    // The master section takes the state stored with the project, once,
    // after the first layout restore.
    std::function<void()> restoreMasterSection;

    // --- the start-up choices ---
    // A montage from the listed audio files, with the setup's text.
    std::function<void(const QStringList& paths, const QString& text, bool atStart)> createMontageFromFiles;
    // A montage from audio files the user selects.
    std::function<void(QWidget* parent)> createMontageFromSelectedFiles;
    std::function<void()> createEmptyMontage;

    // --- the audio objects and their views ---
    // The active montage document; null.
    std::function<TDocument*()> activeMontage;
    // Inserts the files into the montage at its model's current position,
    // on no particular track.
    std::function<void(TDocument* montage, QWidget* parent, const QStringList& paths)> insertFilesIntoMontage;
    // The active (previous: the previously active) document of the audio
    // file (kind 1) and montage (kind 2) notification centres; null.
    std::function<TDocument*(int kind, bool previous)> notificationCentreDocument;
    // The active audio-file view and the active montage view; null.
    std::function<QObject*()> activeWaveView;
    std::function<QObject*()> activeMontageView;
    // The audio-file editor's mode test for commands that may go to the
    // active document view; false.
    std::function<bool()> waveEditorTargetsView;
    // An audio-file view's overview control (overview) or its main
    // control; null when the view has none.
    std::function<QObject*(QObject* waveView, bool overview)> waveViewControl;
    // The application's default target of audio-file commands; null.
    std::function<QObject*()> applicationDefaultTarget;
    // The widget that takes the focus: the active montage view's edit
    // widget, else the active audio-file view's main control; null.
    std::function<QWidget*()> bestFocusWidget;
    // The focused view of the active or last audio object; null.
    std::function<QObject*()> activeAudioObjectView;
    // The view's master-section indicator shows its normal (true) or its
    // alert state.
    std::function<void(QObject* view, bool normal)> showMasterSectionIndicator;
    // The view follows the navigation record when it is an audio object
    // view; other views ignore it.
    std::function<void(QWidget* view, const QVariant& record)> followNavigation;
    // Refreshes the active audio-file view (the sequencer's audio-event
    // file changed).
    std::function<void()> refreshActiveWaveView;

    // --- drops ---
    // The data is an audio-file document payload; the data carries audio
    // objects. False.
    std::function<bool(const QMimeData* data)> isWaveDocumentPayload;
    std::function<bool(const QMimeData* data)> hasAudioObjects;
    // The audio-file editor's drop on the main window.
    std::function<void(const QMimeData* data, int kind, QWidget* parent, int action,
                       const TDocViewPlacement& placement)>
        dropAudioOnWindow;

    // --- closing ---
    // The acceptance tests run; whether they let the application close (true).
    std::function<bool()> acceptanceTestingEnabled;
    std::function<bool()> testerAllowsClose;
    // The project's closing step before the document questions.
    std::function<void()> prepareProjectClosing;
    // The plug-in slot menus are reset when the main window goes.
    std::function<void()> resetPluginSlotMenus;
};

TMainWorkspaceHooks& MainWorkspaceHooks();
