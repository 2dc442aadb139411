#pragma once

// Texts of the translation context "UI" shared across the interface.

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

inline QString UiText(const char* text)
{
    return QCoreApplication::translate("UI", text);
}
