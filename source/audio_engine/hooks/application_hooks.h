#pragma once

// What the engine asks of the application, which sits above it: the
// application object installs its implementation at start-up. Without one
// the engine knows no background tasks, shows errors through the
// foundation's error hook, and waits without keeping an interface alive.

#include <QtCore/QString>

#include <cstdint>

class TThread;

// The controller of a background task that started a rendering queue; it
// follows the attached thread's progress and end.
class IBackgroundTaskController
{
public:
    virtual ~IBackgroundTaskController() = default;
    virtual void attachThread(TThread* thread) = 0;
};

class IEngineApplicationHooks
{
public:
    virtual ~IEngineApplicationHooks() = default;

    // The text of engine error 1011, with one placeholder for the plug-in name.
    virtual QString pluginFailureText() const { return {}; }
    // The background-task list, by queue or thread key.
    virtual bool hasBackgroundTask(int64_t /*key*/) const { return false; }
    virtual bool backgroundTaskOwnsErrors(int64_t /*key*/) const { return false; }
    virtual void setBackgroundTaskError(int64_t /*key*/, const QString& /*text*/) {}
    // The notice titled "No Audio Inputs Selected"; without an application
    // the text goes to the error hook instead.
    virtual void showNoAudioInputsNotice(const QString& text);
    // The count of waits that must keep the user interface responsive.
    virtual void beginResponsiveWait() {}
    virtual void endResponsiveWait() {}
    // Queued: stop playback and start it again ("_StopThenPlayAgain").
    virtual void stopThenPlayAgain() {}
    // Set once the application has begun its irreversible quit.
    virtual bool isQuitting() const { return false; }
    // True while the main window handles a close request.
    virtual bool isClosingMainWindow() const { return false; }
    // Playback only builds its read map into the device mediator and
    // relocation does nothing.
    virtual bool isDeviceLessMode() const { return false; }
    // True while the audio connections are being edited; playback waits.
    virtual bool isEditingAudioConnections() const { return false; }
};

// Null restores the default. Written at start-up.
void InstallEngineApplicationHooks(IEngineApplicationHooks* hooks);
IEngineApplicationHooks& EngineApplicationHooks();

// Shows a text to the user through the program's error path (the no-throw
// form of RaiseException).
void ShowEngineErrorText(const QString& text);
