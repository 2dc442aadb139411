#pragma once

// Which audio object the user works on: the one of the active view, the
// one under the mouse, and the audio file the companion sequencer has just
// rendered anew. Main thread.

#include <QtCore/QPoint>
#include <QtCore/QString>

#include <cstdint>

class QWidget;
class TAudioObject;

// The face of the display scenes of the audio-file and the montage views.
class IAudioObjectScene
{
public:
    virtual ~IAudioObjectScene() = default;

    virtual TAudioObject* sceneAudioObject() const = 0;
    // The time-line position at a horizontal widget coordinate.
    virtual int64_t positionAtX(int32_t x) const = 0;
};

// The object of the active audio-file view, else of the active montage view.
TAudioObject* GetActiveAudioObject();
// That, else the object of the previously active audio-file, then montage view.
TAudioObject* GetActiveOrLastAudioObject();
bool HasActiveAudioObject();

// When the widget is a display scene: its object and the position under the
// global point.
bool AudioObjectAt(QWidget* widget, QPoint globalPosition, TAudioObject** object, int64_t* position);
// The same for the widget under the mouse.
bool AudioObjectUnderMouse(TAudioObject** object, int64_t* position);

// "…is already being edited", with an option not to show it again.
void ShowAlreadyBeingEditedMessage(TAudioObject& object);

// The open audio file of the path re-reads its file from disk (the montages
// that play it may adapt their clips); nothing when none is open.
void ReloadAudioFileFromDisk(const QString& path);
