#pragma once

// What the actions need of MIDI input: the event through which a MIDI
// message reaches the application (which turns it into a key press of its
// pseudo key code, so that Qt's shortcut matching finds the command), and
// the interface of the MIDI input that the remote control implements and
// the shortcut catchers attach to.

#include "lib.qtx/source/application/gui_application.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>

class EvMidi : public TSyntheticShortcutEvent
{
public:
    // code: status in bits 0 to 7, data bytes in bits 8 to 23.
    EvMidi(int32_t code, int64_t timeStamp);
    int32_t code() const { return value; }
    int64_t timeStamp = 0;
};

// Posts a MIDI message to the application; any thread.
void PostMidiEventToApplication(int32_t code, int64_t timeStamp);

class AMidiInputHandler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void attachCatcher(QObject* catcher, int mode) = 0;
    virtual void detachCatcher(QObject* catcher) = 0;
    virtual QString eventName(int32_t code) const;
    virtual bool acceptsMidiEvent(const EvMidi& event) const;
    // Whether remote control already uses the event (channel, status kind,
    // first data byte); the name of that assignment goes to name.
    virtual bool isUsedByRemoteControl(int channel, int statusKind, int data1, QString* name) const = 0;
};
