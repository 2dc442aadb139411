#pragma once

// What audio objects ask of the layers above them - the views, the
// transport bar, the main window, the application and the audio-file and
// montage documents - through hooks those layers install at start-up.
// A hook that nobody installed answers as if that layer had nothing to
// say: no view, no transport settings, no active object. Main thread.

#include "source/audio_engine/hooks/playback_document.h"

#include <QtCore/QString>
#include <QtCore/Qt>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class TAudioObject;

// The face of an audio object's view (its first view implements it next to
// IDocView).
class IAudioObjectView
{
public:
    virtual ~IAudioObjectView() = default;

    // direction 0 none, 1 right, 2 left; unit as the controller sends it.
    virtual void moveCursorBy(int32_t direction, int64_t amount, int32_t unit) = 0;
    // A position in the view's time format; formatted off: the short form.
    virtual QString timeText(int64_t position, bool formatted) const = 0;
};

// The transport bar's settings for one kind of document.
struct TTransportSettings
{
    bool playSelection = false; // the play-selection switch
    bool playRange = false;     // the range switch
    int32_t rangeChoice = 0;    // 4: the titles
    int32_t loopCount = 0;
    bool looping = false;
    // Whether playback keeps its start position, for looped and unlooped play.
    bool keepStartLooped = false;
    bool keepStartUnlooped = false;
    bool selectionSetsRestart = true;
    // While set, the play start bookkeeping stands still.
    bool suspendPlayStartUpdates = false;
    // Pre-roll and post-roll in milliseconds: Control, the chosen entry, Shift.
    std::array<int32_t, 3> preRollMilliseconds{500, 1000, 2000};
    std::array<int32_t, 3> postRollMilliseconds{500, 1000, 2000};
    int32_t rollChoice = 1;
};

// The play options record: what playbackOptions adjusts and the engine keeps
// per object.
struct TPlayOptions
{
    enum ERangeKind : int32_t {
        kPlain = 1,
        kRangeWithoutSelection = 5,
        kSelection = 6,
        kTitles = 7,
    };

    int32_t rangeKind = kPlain;
    int32_t selectionMode = 0; // 0 none, 1 the selection
    int64_t rangeStart = 0;
    bool fromTransport = false;
    int32_t repeats = 0;

    friend bool operator==(const TPlayOptions&, const TPlayOptions&) = default;
};

struct TAudioObjectHooks
{
    // The transport bar.
    std::function<TTransportSettings*(EDocumentType type)> transportSettings;
    std::function<bool(TAudioObject& object, TPlayOptions& options)> computeTransportPlayOptions;
    std::function<void()> refreshTransport;
    std::function<void()> gotoPreviousAnchor;
    std::function<void()> gotoNextAnchor;

    // The main window: the object of the active (or the previously active)
    // audio-file or montage view.
    std::function<TAudioObject*(EDocumentType type)> activeAudioObject;
    std::function<TAudioObject*(EDocumentType type)> previousAudioObject;

    // The application: the modifiers of the last input event.
    std::function<Qt::KeyboardModifiers()> keyboardModifiers;
    // The mode in which the application stays when its last window closes.
    std::function<bool()> keepsRunningWithoutWindows;
    // direction 0 stop, 1 forwards, 2 backwards.
    std::function<void(TAudioObject* object, int32_t direction)> setCursorMotion;

    // The engine and the device mediator.
    std::function<bool()> externalPlayerDrives;
    std::function<std::optional<TPlayOptions>(const TAudioObject& object)> enginePlayOptions;
    std::function<void(const TPlayOptions& options)> restartPlayback;
    // Held while a change rebuilds the engine.
    std::function<void()> beginEngineChange;
    std::function<void()> endEngineChange;
    std::function<void()> restartLiveInput;

    // The audio-file document: give it its current file again as its root
    // file list; open the path anew and make it the root file (false when
    // it cannot be opened).
    std::function<void(TAudioObject& audioFile)> reinstallCurrentFile;
    std::function<bool(TAudioObject& audioFile, const QString& path)> replaceWithFileAt;
    // The montages that play the file adapt their clips to its new length
    // (when their preference says so).
    std::function<void(TAudioObject& audioFile)> rippleMontagesUsing;
};

TAudioObjectHooks& AudioObjectHooks();
// The installed modifiers, else the GUI application's.
Qt::KeyboardModifiers CurrentKeyboardModifiers();

// The transport settings of the object's view; null without a view.
const TTransportSettings* TransportSettingsOf(const TAudioObject& object);
// True without transport settings.
bool TransportAllowsSelectionRestart(const TAudioObject& object);
// False without transport settings.
bool TransportKeepsStartPosition(const TAudioObject& object);
