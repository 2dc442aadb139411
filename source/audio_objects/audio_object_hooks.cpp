#include "source/audio_objects/audio_object_hooks.h"

#include "source/audio_objects/audio_object.h"

#include <QtGui/QGuiApplication>

TAudioObjectHooks& AudioObjectHooks()
{
    static TAudioObjectHooks hooks;
    return hooks;
}

const TTransportSettings* TransportSettingsOf(const TAudioObject& object)
{
    return object.transportSettings();
}

bool TransportAllowsSelectionRestart(const TAudioObject& object)
{
    const TTransportSettings* settings = object.transportSettings();
    return !settings || settings->selectionSetsRestart;
}

bool TransportKeepsStartPosition(const TAudioObject& object)
{
    const TTransportSettings* settings = object.transportSettings();
    if (!settings)
        return false;
    return settings->looping ? settings->keepStartLooped : settings->keepStartUnlooped;
}

Qt::KeyboardModifiers CurrentKeyboardModifiers()
{
    if (AudioObjectHooks().keyboardModifiers)
        return AudioObjectHooks().keyboardModifiers();
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::keyboardModifiers()
                                                                        : Qt::NoModifier;
}
