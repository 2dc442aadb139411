#pragma once

// The text of the exception being handled, for log lines of code that must
// not let it escape (observers, delayed calls, event handlers).

#include <QtCore/QString>

// Only inside a catch block: TException's message, what() of a standard
// exception, else "(unknown exception)". An empty message reads
// "(untitled exception)".
QString CurrentExceptionText();
