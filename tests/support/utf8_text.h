#pragma once

// Tests write their non-ASCII names and paths as UTF-8 literals.

#include <QtCore/QString>

inline QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}
