#pragma once

// The widget application object of a benchmark or a test program that has
// no test runner to make it: offscreen, made once, kept to the end of the
// run (widgets, timers and delayed calls need it).

#include <QtCore/QByteArray>
#include <QtWidgets/QApplication>

inline void EnsureOffscreenApplication(const char* programName)
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static QByteArray name(programName);
    static char* argv[] = {name.data(), nullptr};
    new QApplication(argc, argv);
}
