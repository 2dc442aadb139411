#include "lib.qtx/source/actions/shortcuts/midi_event.h"

#include "lib.qtx/source/actions/shortcuts/midi_shortcuts.h"

#include <QtCore/QCoreApplication>

EvMidi::EvMidi(int32_t code, int64_t timeStamp)
    : TSyntheticShortcutEvent(code)
    , timeStamp(timeStamp)
{
}

void PostMidiEventToApplication(int32_t code, int64_t timeStamp)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, new EvMidi(code, timeStamp));
}

QString AMidiInputHandler::eventName(int32_t code) const
{
    return GetMidiEventName(code);
}

bool AMidiInputHandler::acceptsMidiEvent(const EvMidi&) const
{
    return true;
}
