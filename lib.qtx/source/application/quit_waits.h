#pragma once

// Waits that scripts use before they touch a document or end: nested event
// loops without user input that return once a condition has held through
// two undisturbed passes in a row. No time limit. Main thread.

#include <functional>

class QObject;

// A pass lasts at least period / 2 ms after the condition last failed; the
// condition is checked every period / 8 ms.
void StableWait(int periodMs, const std::function<bool()>& condition);
// Until the object is destroyed or is not a document being processed.
void WaitsUntilNotUsed(QObject* object);
// Until the application can quit (canQuit without message).
void WaitsUntilAllTasksFinished();
