#pragma once

// The translation context the texts of the audio values share.

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

inline QString AudioText(const char* text)
{
    return QCoreApplication::translate("Audio", text);
}
