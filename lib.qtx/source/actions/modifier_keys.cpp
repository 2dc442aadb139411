#include "lib.qtx/source/actions/modifier_keys.h"

#include <QtGui/QGuiApplication>

bool IsShiftPressed()
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool IsAltPressed()
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
}
