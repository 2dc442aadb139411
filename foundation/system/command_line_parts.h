#pragma once

// Splitting an 8-bit command line into arguments and sorting them into
// options, switches and plain arguments.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QStringList>

// The arguments of a command line by the Microsoft C runtime rules: blanks
// and tabs separate arguments outside double quotes; n backslashes before a
// quote give n / 2 backslashes, and the quote is literal when n is odd;
// inside quotes, two quotes give one literal quote and end the quoting.
QList<QByteArray> SplitCommandLine(const char* commandLine);

// Every argument, the program name included, sorted: "-key=value" goes as
// "key=value" into valueOptions, any other "-name" as "name" into switches,
// the rest into arguments; all of them unchanged into rawArguments. The
// strings are the bytes read as Latin-1.
struct TCommandLineParts
{
    explicit TCommandLineParts(const char* commandLine);

    QStringList valueOptions;
    QStringList arguments;
    QStringList switches;
    QList<QByteArray> rawArguments;
};
