#pragma once

// The translation context the texts of the output format choices share.

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

inline QString FormatText(const char* text, const char* disambiguation = nullptr)
{
    return QCoreApplication::translate("QFile", text, disambiguation);
}
