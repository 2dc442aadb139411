#pragma once

// Lines for the console the program was started from, written at once: some
// are written before Qt's own message handling exists.

#include <QtCore/QString>

#include <cstdio>

inline void WriteStandardError(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}
