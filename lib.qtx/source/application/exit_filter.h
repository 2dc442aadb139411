#pragma once

// Installed on the application once quitting has begun: user input,
// painting and geometry changes no longer reach any object, while timers and
// queued calls still run.

#include <QtCore/QObject>

class TExitFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override;
    // The event types swallowed while quitting.
    static bool isSwallowed(int eventType);
};

// Set when quitting began while "Log.Quitting" logged at info level.
bool QuitLoggingActive();
