#pragma once

// Running an external program to its end and collecting its output. The
// program is started directly with an argument list, never through a shell.
// Both runners block the calling thread until the program ends (no time
// limit); the output arrives on that thread.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>

struct TProcessOutput
{
    QByteArray standardOutput;
    QByteArray standardError;
    // The program's exit code; -1 while it runs, and when it could not be
    // started or crashed, so that neither reads as success.
    int32_t exitCode = -1;
};

// Everything the program wrote on both channels, and its exit code.
TProcessOutput RunProcessCapture(const QString& program, const QStringList& arguments);

// Receives each piece of output as it arrives: the new standard output bytes
// with an empty error array, or the other way round.
using ProcessOutputCallback = std::function<void(const QByteArray& standardOutput, const QByteArray& standardError)>;

// Calls the callback with each piece as it arrives and once more after the
// end with whatever was still unread on both channels (possibly both empty).
// Returns the exit code (-1 as above). An empty callback throws
// std::bad_function_call before anything starts.
int32_t RunProcessWithCallback(const QString& program, const QStringList& arguments,
                               const ProcessOutputCallback& callback);
