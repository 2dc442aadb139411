#pragma once

// Logs the start, timed steps and the end of a stretch of work at info
// level. Callers create one on the heap only when the category's info
// output is on; each line checks the level again, so a marker is harmless
// when the rules change while it lives.

#include "foundation/system/stopwatch.h"

#include <QtCore/QByteArray>

class QLoggingCategory;

class TTimedLogMarker
{
public:
    // Starts timing and logs "Start of" and the name.
    TTimedLogMarker(const QLoggingCategory& category, const char* name);
    // Logs "End of" and the name.
    ~TTimedLogMarker();

    TTimedLogMarker(const TTimedLogMarker&) = delete;
    TTimedLogMarker& operator=(const TTimedLogMarker&) = delete;

    // Logs the text and the whole milliseconds since the previous step
    // (since construction for the first), e.g. "After build 12 ms".
    void step(const char* text);

    // Milliseconds from construction to the last step; 0 before the first.
    double lastStepMs() const { return m_lastStepMs; }

private:
    TStopwatch m_stopwatch;
    const QLoggingCategory* m_category;
    double m_lastStepMs = 0.0;
    QByteArray m_name;
};
