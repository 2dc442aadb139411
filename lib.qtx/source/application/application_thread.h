#pragma once

// Whether the caller runs on the thread of the application object; false
// before one exists.

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

inline bool OnMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}
